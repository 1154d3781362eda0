#include "host_status/folder_entries.h"

#include "host/codepage.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo::tools {

namespace {

QDateTime modifiedTime(const struct stat& info) {
    const qint64 ms = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// Opens the file as the station would read it, links not followed; without
// a change of its access time where the file system allows that.
int openError(int folder, const char* name) {
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(folder, name, flags | O_NOATIME);
    if (fd < 0 && errno == EPERM)
        fd = ::openat(folder, name, flags);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

} // namespace

FolderListing readFolder(const QString& folder) {
    FolderListing listing;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        listing.error = errno;
        return listing;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        FolderEntry file;
        file.name = host::decodeFileName(raw);
        struct stat info;
        if (::fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            file.openError = errno;
        } else {
            file.modified = modifiedTime(info);
            file.regular = S_ISREG(info.st_mode);
            if (file.regular)
                file.openError = openError(dirfd(dir), entry->d_name);
        }
        // A name gone since the listing was renamed or deleted by a station
        // meanwhile: it is no longer there to report.
        if (file.openError != ENOENT)
            listing.entries << file;
    }
    ::closedir(dir);
    return listing;
}

} // namespace tarvo::tools
