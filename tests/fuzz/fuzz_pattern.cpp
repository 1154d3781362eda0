// File-name patterns: the input's first line is the pattern, the rest a name.

#include "host/file_pattern.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = text.indexOf(u'\n');
    const QString pattern = split < 0 ? text : text.left(split);
    const QString name = split < 0 ? QString() : text.mid(split + 1);
    tarvo::host::matchesPattern(name, pattern);
    // A pattern without wildcards matches exactly the names equal to it.
    if (!pattern.contains(u'*') && !pattern.contains(u'?') && !pattern.contains(u';') &&
        pattern == pattern.trimmed() && !pattern.isEmpty() &&
        !tarvo::host::matchesPattern(pattern, pattern))
        __builtin_trap();
    // A name's text in a pattern stands for that text.
    if (!tarvo::host::matchesPattern(u'x' + name + u'x',
                                     u'x' + tarvo::host::patternText(name) + u'x'))
        __builtin_trap();
    return 0;
}
