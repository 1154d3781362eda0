#include "host/file_pattern.h"
#include "host/codepage.h"

#include "host/host_files.h"
#include "host/host_wait.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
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
        const bool optionalQuestion = p == u'?' && (i + 1 == m || pattern[i + 1] == u'.');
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

// "*" and then characters without "*" or "?": the name ends with them, letter
// case aside. The most common pattern, matched without the general walk.
std::optional<bool> matchesEnding(QStringView name, QStringView pattern) {
    if (!pattern.startsWith(u'*'))
        return std::nullopt;
    const QStringView ending = pattern.sliced(1);
    if (ending.contains(u'*') || ending.contains(u'?'))
        return std::nullopt;
    if (name.size() < ending.size())
        return false;
    const QStringView tail = name.last(ending.size());
    for (qsizetype i = 0; i < ending.size(); ++i)
        if (!sameLetter(ending[i], tail[i]))
            return false;
    return true;
}

bool nameOrder(const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

// Sorts by nameOrder. A name of plain ASCII folds to its lower case, so its
// folded form is made once and compared byte by byte; other names take the
// full comparison.
void sortNames(QStringList& names) {
    struct Entry {
        QString name;
        QByteArray folded; // empty unless ascii
        bool ascii;
    };
    std::vector<Entry> entries;
    entries.reserve(std::size_t(names.size()));
    for (QString& name : names) {
        const bool ascii =
            std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
        QByteArray folded = ascii ? name.toLatin1().toLower() : QByteArray();
        entries.push_back({std::move(name), std::move(folded), ascii});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (!a.ascii || !b.ascii)
            return nameOrder(a.name, b.name);
        const int folded = a.folded.compare(b.folded);
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = std::move(entries[std::size_t(i)].name);
}

} // namespace

namespace {

QList<QStringView> patternParts(QStringView pattern) {
    QList<QStringView> parts;
    for (const auto part : pattern.split(u';', Qt::SkipEmptyParts))
        parts << part.trimmed();
    return parts;
}

bool matchesAny(QStringView name, const QList<QStringView>& parts) {
    for (const QStringView part : parts) {
        const std::optional<bool> ending = matchesEnding(name, part);
        if (ending ? *ending : matchesOne(name, part))
            return true;
    }
    return false;
}

} // namespace

bool matchesPattern(QStringView name, QStringView pattern) {
    return matchesAny(name, patternParts(pattern));
}

QString patternText(QStringView text) {
    QString literal = text.toString();
    for (QChar& c : literal)
        if (c == u'*' || c == u'?' || c == u';')
            c = u'?';
    return literal;
}

Result<QStringList> listFiles(const QString& folder, QStringView pattern) {
    return onHost([&]() -> Result<QStringList> {
        const QByteArray path = QFile::encodeName(folder);
        DIR* dir = opendir(path.constData());
        if (!dir)
            return systemFailure(errno, folder);
        const QList<QStringView> parts = patternParts(pattern);
        QStringList names;
        for (;;) {
            errno = 0;
            const dirent* entry = readdir(dir);
            if (!entry) {
                // A listing cut short by an error is no listing: what it
                // lacks may be the very file a caller looks for.
                if (errno != 0) {
                    const int error = errno;
                    closedir(dir);
                    return systemFailure(error, folder);
                }
                break;
            }
            if (entry->d_name[0] == '.')
                continue;
            const QString name = decodeFileName(entry->d_name);
            if (!matchesAny(name, parts))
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
        sortNames(names);
        return names;
    });
}

} // namespace tarvo::host
