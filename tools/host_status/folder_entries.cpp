#include "host_status/folder_entries.h"

#include "host/codepage.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvo::tools {

namespace {

qint64 millis(const statx_timestamp& time) {
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

// This process's user and groups, as the permission bits are read against.
struct Credentials {
    uid_t user = ::geteuid();
    std::vector<gid_t> groups;

    Credentials() {
        groups.push_back(::getegid());
        const int count = ::getgroups(0, nullptr);
        if (count > 0) {
            std::vector<gid_t> more(std::size_t(count), 0);
            more.resize(std::size_t(std::max(0, ::getgroups(count, more.data()))));
            groups.insert(groups.end(), more.begin(), more.end());
        }
    }

    // Without the privileges that override the bits: a file they keep from
    // this user is opened to learn whether it can be read all the same.
    bool bitsLetRead(const struct statx& info) const {
        if (info.stx_uid == user)
            return info.stx_mode & S_IRUSR;
        if (std::find(groups.begin(), groups.end(), info.stx_gid) != groups.end())
            return info.stx_mode & S_IRGRP;
        return info.stx_mode & S_IROTH;
    }
};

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

// A name all in ASCII reads the same in every code page the host may use.
bool plainAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

FolderName::Type typeOf(unsigned char type) {
    switch (type) {
    case DT_REG:
        return FolderName::Type::Regular;
    case DT_UNKNOWN:
        return FolderName::Type::Unknown;
    default:
        return FolderName::Type::Other;
    }
}

} // namespace

HostFolder::HostFolder(const QString& hostPath, const char* folder) : folder_(folder) {
    fd_ = ::open(QFile::encodeName(hostPath + QLatin1String(folder)).constData(),
                 O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int listed = fd_ < 0 ? -1 : ::dup(fd_);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        error_ = errno;
        if (listed >= 0)
            ::close(listed);
        return;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView raw(entry->d_name);
        if (raw != "." && raw != "..") {
            names_.push_back(
                {plainAscii(raw) ? QString::fromLatin1(raw) : host::decodeFileName(raw),
                 typeOf(entry->d_type)});
            rawStart_.push_back(raw_.size());
            raw_.append(raw).append('\0');
        }
        errno = 0;
    }
    error_ = errno; // a listing cut short is no complete folder
    ::closedir(dir);
    facts_.resize(std::size_t(names_.size()));
}

HostFolder::~HostFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

const FileFacts& HostFolder::look(qsizetype name) const {
    static const Credentials credentials;
    std::optional<FileFacts>& cached = facts_[std::size_t(name)];
    if (cached)
        return *cached;
    FileFacts& facts = cached.emplace();
    const char* raw = raw_.constData() + rawStart_[name];
    struct statx info;
    // The attributes the mount holds since the listing will do: a share
    // need not be asked again for each file.
    constexpr unsigned mask =
        STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_MTIME | STATX_CTIME;
    if (::statx(fd_, raw, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, mask, &info) != 0) {
        facts.error = errno;
        return facts;
    }
    facts.regular = S_ISREG(info.stx_mode);
    facts.modifiedMs = millis(info.stx_mtime);
    facts.changedMs = (info.stx_mask & STATX_CTIME) != 0
                          ? std::max(millis(info.stx_ctime), facts.modifiedMs)
                          : facts.modifiedMs;
    if (facts.regular && !credentials.bitsLetRead(info))
        facts.readError = openError(fd_, raw);
    return facts;
}

} // namespace tarvo::tools
