#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace tarvo::testing {

// The environment of a process the test starts with a library preloaded (the
// fault library of tests/fleet): `base` with LD_PRELOAD naming the library,
// and the address sanitizer's options that let a preload come before it and
// that leave the leak check to the test's own process. Options already set
// in ASAN_OPTIONS stay; these two come last, so they win.
QProcessEnvironment
preloadedEnvironment(const QString& library,
                     const QProcessEnvironment& base = QProcessEnvironment::systemEnvironment());

} // namespace tarvo::testing
