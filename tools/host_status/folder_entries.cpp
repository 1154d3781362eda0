#include "host_status/folder_entries.h"

#include "host/codepage.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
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

const Credentials& credentials() {
    static const Credentials ours;
    return ours;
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

// A name all in ASCII reads the same in every code page the host may use.
// Eight bytes are looked at at once.
bool plainAscii(QByteArrayView bytes) {
    constexpr quint64 high = 0x8080808080808080ULL;
    qsizetype at = 0;
    for (quint64 word; at + 8 <= bytes.size(); at += 8) {
        std::memcpy(&word, bytes.data() + at, 8);
        if ((word & high) != 0)
            return false;
    }
    return std::all_of(bytes.begin() + at, bytes.end(), [](char c) { return uchar(c) < 0x80; });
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

HostFolder::HostFolder(const QString& hostPath, const char* folder,
                       const std::function<bool(QByteArrayView)>& lookAhead)
    : folder_(folder) {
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
    // The bytes first, then one name each: the lists grow once. A folder's
    // size, where the file system gives one, is near the bytes of its names.
    struct stat folderInfo;
    if (::fstat(fd_, &folderInfo) == 0 && folderInfo.st_size > 0)
        raw_.reserve(qsizetype(std::min<off_t>(folderInfo.st_size, off_t(64) << 20)));
    std::vector<unsigned char> types;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView raw(entry->d_name);
        if (raw != "." && raw != "..") {
            rawStart_.push_back(raw_.size());
            raw_.append(raw).append('\0');
            types.push_back(entry->d_type);
        }
        errno = 0;
    }
    error_ = errno; // a listing cut short is no complete folder
    ::closedir(dir);
    entries_.resize(std::size_t(rawStart_.size()));
    // The decoded names lie one after the other in one buffer, and each
    // name reads its characters there: no allocation of its own. Names all
    // in ASCII, as a host's are, are decoded in one go, the NUL that ends
    // each with them.
    const auto decode = [&] {
        std::vector<qsizetype> starts, ends;
        if (plainAscii(raw_)) {
            chars_ = QString::fromLatin1(raw_);
            starts.assign(rawStart_.begin(), rawStart_.end());
            for (qsizetype at = 1; at < rawStart_.size(); ++at)
                ends.push_back(rawStart_[at] - 1);
            if (!rawStart_.isEmpty())
                ends.push_back(raw_.size() - 1);
        } else {
            chars_.reserve(raw_.size());
            for (qsizetype at = 0; at < rawStart_.size(); ++at) {
                const QByteArrayView raw(raw_.constData() + rawStart_[at]);
                starts.push_back(chars_.size());
                if (plainAscii(raw))
                    chars_.append(QLatin1String(raw));
                else
                    chars_.append(host::decodeFileName(raw));
                ends.push_back(chars_.size());
            }
        }
        names_.reserve(rawStart_.size());
        for (qsizetype at = 0; at < rawStart_.size(); ++at) {
            const std::size_t i = std::size_t(at);
            names_.push_back(
                {QString::fromRawData(chars_.constData() + starts[i], ends[i] - starts[i]),
                 typeOf(types[i])});
        }
    };
    if (lookAhead)
        this->lookAhead(lookAhead, decode);
    else
        decode();
}

HostFolder::~HostFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

void HostFolder::takeAttributes(qsizetype name, Entry& entry) const {
    FileFacts& facts = entry.facts;
    entry.taken = true;
    struct statx info;
    // The attributes the mount holds since the listing will do: a share
    // need not be asked again for each file.
    constexpr unsigned mask =
        STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_MTIME | STATX_CTIME;
    if (::statx(fd_, raw_.constData() + rawStart_[name], AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
                mask, &info) != 0) {
        facts.error = errno;
        return;
    }
    facts.regular = S_ISREG(info.stx_mode);
    facts.modifiedMs = millis(info.stx_mtime);
    facts.changedMs = (info.stx_mask & STATX_CTIME) != 0
                          ? std::max(millis(info.stx_ctime), facts.modifiedMs)
                          : facts.modifiedMs;
    entry.bitsLetRead = !facts.regular || credentials().bitsLetRead(info);
}

void runOnThreads(const std::function<void()>& work, const std::function<void()>& meanwhile) {
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1U, 4U) - 1;
    std::vector<std::thread> helpers;
    for (unsigned n = 0; n < workers; ++n) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // this thread does the rest
        }
    }
    if (meanwhile)
        meanwhile();
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

void HostFolder::lookAhead(const std::function<bool(QByteArrayView)>& wanted,
                           const std::function<void()>& meanwhile) {
    std::vector<qsizetype> chosen;
    for (qsizetype name = 0; name < rawStart_.size(); ++name)
        if (wanted(QByteArrayView(raw_.constData() + rawStart_[name])))
            chosen.push_back(name);
    // A few names are looked at as they are asked for.
    constexpr std::size_t batch = 256;
    if (chosen.size() < 2 * batch) {
        meanwhile();
        return;
    }
    credentials();
    // Each worker takes the next batch of names until none is left; each
    // name's attributes are written by one worker alone, and read only
    // after every worker has been joined.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t from; (from = next.fetch_add(batch)) < chosen.size();)
            for (std::size_t i = from; i < std::min(from + batch, chosen.size()); ++i)
                takeAttributes(chosen[i], entries_[std::size_t(chosen[i])]);
    };
    runOnThreads(work, meanwhile); // the helpers begin before meanwhile runs
}

const FileFacts& HostFolder::look(qsizetype name) const {
    Entry& entry = entries_[std::size_t(name)];
    if (entry.looked)
        return entry.facts;
    if (!entry.taken)
        takeAttributes(name, entry);
    if (entry.facts.error == 0 && !entry.bitsLetRead)
        entry.facts.readError = openError(fd_, raw_.constData() + rawStart_[name]);
    entry.looked = true;
    return entry.facts;
}

} // namespace tarvo::tools
