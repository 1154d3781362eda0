#include "core/text.h"

namespace tarvo {

QString escapeAmpersands(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c == u'&')
            result += QStringLiteral("&&");
        else
            result += c;
    }
    return result;
}

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text[first] == u' ')
        ++first;
    while (end > first && text[end - 1] == u' ')
        --end;
    return text.sliced(first, end - first);
}

QVariant blankIfNull(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QStringLiteral(" ");
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QStringLiteral(" ");
    return value;
}

} // namespace tarvo
