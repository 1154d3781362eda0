#include "file_pattern.h"

#include "host_files.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace tarvo::host {

namespace {

bool sameLetter(QChar a, QChar b) {
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Matching by dynamic programming over (pattern position, name position), so
// that long names and many stars stay linear in their product.
bool matchesOne(QStringView name, QStringView pattern) {
    const qsizetype n = name.size();
    const qsizetype m = pattern.size();
    // reach[j]: the first i pattern characters can match the first j name characters.
    std::vector<char> reach(n + 1, 0), next(n + 1, 0);
    reach[0] = 1;
    for (qsizetype i = 0; i < m; ++i) {
        const QChar p = pattern[i];
        std::fill(next.begin(), next.end(), 0);
        const bool optionalQuestion =
            p == u'?' && (i + 1 == m || pattern[i + 1] == u'.');
        const bool finalDotStar = p == u'.' && i + 2 == m && pattern[i + 1] == u'*';
        for (qsizetype j = 0; j <= n; ++j) {
            if (!reach[j])
                continue;
            if (p == u'*') {
                for (qsizetype k = j; k <= n; ++k)
                    next[k] = 1;
                break;
            }
            if (optionalQuestion || finalDotStar)
                next[j] = 1; // matches no character
            if (j < n && (p == u'?' || sameLetter(p, name[j])))
                next[j + 1] = 1;
        }
        std::swap(reach, next);
        if (finalDotStar) {
            // ".*" at the end: the star after the optional dot takes the rest.
            for (qsizetype j = 0; j <= n; ++j)
                if (reach[j]) {
                    for (qsizetype k = j; k <= n; ++k)
                        reach[k] = 1;
                    break;
                }
            return reach[n];
        }
    }
    return reach[n];
}

bool nameOrder(const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

bool matchesPattern(QStringView name, QStringView pattern) {
    for (const auto part : pattern.split(u';', Qt::SkipEmptyParts))
        if (matchesOne(name, part.trimmed()))
            return true;
    return false;
}

QString patternText(QStringView text) {
    QString literal = text.toString();
    for (QChar& c : literal)
        if (c == u'*' || c == u'?' || c == u';')
            c = u'?';
    return literal;
}

std::optional<QStringList> listFiles(const QString& folder, QStringView pattern,
                                     Failure* failure) {
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = opendir(path.constData());
    if (!dir) {
        if (failure)
            *failure = systemFailure(errno, folder);
        return std::nullopt;
    }
    QStringList names;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!matchesPattern(name, pattern))
            continue;
        // A link is not listed, whatever it points to.
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info;
            regular = ::fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISREG(info.st_mode);
        }
        if (regular)
            names << name;
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), nameOrder);
    return names;
}

} // namespace tarvo::host
