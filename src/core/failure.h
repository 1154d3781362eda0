#pragma once

#include <QString>

namespace tarvo {

// A failed operation as the picker sees it: the platform's error number and
// its description.
struct Failure {
    int number = 0;
    QString description;

    // "number description", the form most messages show.
    QString text() const { return QString::number(number) + u' ' + description; }
};

} // namespace tarvo
