/*
 * Stateless helpers that rewrite a text or value for display, storage or logging. Each works from
 * its argument alone and leaves it unchanged.
 */
#include "core/text.h"

#include <algorithm>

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
    // This loop stops at first, so a text of blanks only ends with end equal to first and gives an
    // empty text, not a negative length.
    while (end > first && text[end - 1] == u' ')
        --end;
    return text.sliced(first, end - first);
}

QVariant blankIfNull(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QStringLiteral(" ");
    // An empty string that is not null passes the test above, so it needs its own.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return QStringLiteral(" ");
    return value;
}

QString escapeControls(const QString& text) {
    const auto needsEscape = [](QChar c) {
        return c < u'\x20' || (c >= u'\x7f' && c <= u'\x9f') || c == u'\\';
    };
    if (std::none_of(text.begin(), text.end(), needsEscape))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    // Two hex digits are enough, as the escaped range ends at U+009F: ESC (27) becomes \x1b.
    for (const QChar c : text) {
        if (!needsEscape(c))
            out += c;
        else if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QChar(u'0'));
    }
    return out;
}

} // namespace tarvo
