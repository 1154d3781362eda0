#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace tarvo::testing {

// Files whose names are bytes, not UTF-8 text (a name in the host's code
// page), which QFile and QDir cannot name.

// Writes a file in the folder under the name's bytes.
inline bool putByName(const QString& folder, const QByteArray& name, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(folder + "/") + name, O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// The names of a folder's files as bytes, hidden ones left out, sorted.
inline QList<QByteArray> namesByBytes(const QString& folder) {
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr)
        if (entry->d_name[0] != '.')
            names << QByteArray(entry->d_name);
    if (dir)
        ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Deletes a folder tree whatever its names' bytes, which a QTemporaryDir
// cannot; for a test's guard.
struct ByteNamesCleanup {
    QString root;
    ~ByteNamesCleanup() {
        ::nftw(
            QFile::encodeName(root).constData(),
            [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); },
            16, FTW_DEPTH | FTW_PHYS);
    }
};

} // namespace tarvo::testing
