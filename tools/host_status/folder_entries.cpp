#include "host_status/folder_entries.h"

#include "host/codepage.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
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

} // namespace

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

// The attributes of the names a listing picks, taken on other threads in
// batches as the listing hands them over; the listing's thread takes its
// share once it is done. Each batch holds its own results, read only after
// every thread has been joined.
class HostFolder::LookAhead {
public:
    LookAhead(int folder, const std::function<bool(QByteArrayView)>& wanted)
        : folder_(folder), wanted_(wanted) {}
    ~LookAhead() { finish(); }

    // A name just listed; its bytes stay where they are.
    void add(qsizetype name, const char* raw, std::size_t size) {
        if (!wanted_(QByteArrayView(raw, qsizetype(size))))
            return;
        filling_.names.emplace_back(name, raw);
        if (filling_.names.size() < batch)
            return;
        if (!started_ && held_.empty()) {
            // A few names are looked at as they are asked for: threads only
            // for a second batch.
            held_.push_back(std::move(filling_));
            filling_ = {};
            return;
        }
        if (!started_)
            start();
        hand(std::move(filling_));
        filling_ = {};
    }

    // No more names: with threads begun, the rest is handed over, and the
    // threads go on with it while the listing's thread does other work.
    void close() {
        if (closed_ || !started_)
            return;
        if (!filling_.names.empty())
            hand(std::move(filling_));
        filling_ = {};
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

    // Takes the batches left here too, and returns once every batch is done.
    void finish() {
        close();
        if (finished_ || !started_)
            return;
        finished_ = true;
        work();
        for (std::thread& helper : helpers_)
            helper.join();
    }

    // The batches handed over, their attributes taken; none without threads.
    std::deque<Batch> take() { return std::move(batches_); }

private:
    static constexpr std::size_t batch = batchSize;

    void start() {
        started_ = true;
        credentials();
        for (Batch& held : held_)
            hand(std::move(held));
        held_.clear();
        const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1U, 4U) - 1;
        for (unsigned n = 0; n < workers; ++n) {
            try {
                helpers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break; // the listing's thread takes the rest once listed
            }
        }
    }

    void hand(Batch&& full) {
        {
            const std::lock_guard lock(mutex_);
            batches_.push_back(std::move(full)); // a deque: the batches taken stay in place
        }
        ready_.notify_one();
    }

    void work() {
        for (;;) {
            Batch* taken = nullptr;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return next_ < batches_.size() || closed_; });
                if (next_ == batches_.size())
                    return;
                taken = &batches_[next_++];
            }
            taken->entries.resize(taken->names.size());
            for (std::size_t i = 0; i < taken->names.size(); ++i)
                takeAttributes(folder_, taken->names[i].second, taken->entries[i]);
        }
    }

    const int folder_;
    const std::function<bool(QByteArrayView)>& wanted_;
    Batch filling_;
    std::vector<Batch> held_; // the first batch, until a second one asks for threads
    bool started_ = false;
    bool finished_ = false;
    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Batch> batches_; // handed over
    std::size_t next_ = 0;      // the first batch no thread has taken
    bool closed_ = false;       // every batch is handed over
};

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
    // The lists grow once. A folder's size, where the file system gives
    // one, counts some 20 bytes or more for each name.
    struct stat folderInfo;
    if (::fstat(fd_, &folderInfo) == 0 && folderInfo.st_size > 0) {
        const std::size_t names =
            std::size_t(std::min<off_t>(folderInfo.st_size, off_t(64) << 20) / 20);
        raw_.reserve(names);
        sizes_.reserve(names);
        types_.reserve(names);
    }
    if (lookAhead)
        ahead_ = std::make_unique<LookAhead>(fd_, lookAhead);
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::size_t size = std::strlen(entry->d_name);
        if (!(entry->d_name[0] == '.' && (size == 1 || (size == 2 && entry->d_name[1] == '.')))) {
            const char* raw = store(entry->d_name, size);
            if (ahead_)
                ahead_->add(qsizetype(raw_.size()), raw, size);
            raw_.push_back(raw);
            sizes_.push_back(quint16(size));
            types_.push_back(entry->d_type);
        }
        errno = 0;
    }
    error_ = errno; // a listing cut short is no complete folder
    ::closedir(dir);
    slots_.resize(raw_.size());
    if (ahead_)
        ahead_->close(); // the looks go on while the names are taken
    decode();
}

// The looks handed to other threads are done and their attributes found by
// name: before any question about a file.
void HostFolder::settle() const {
    if (!ahead_)
        return;
    ahead_->finish();
    batches_ = ahead_->take();
    ahead_.reset();
    for (std::size_t b = 0; b < batches_.size(); ++b) {
        const Batch& done = batches_[b];
        for (std::size_t i = 0; i < done.names.size(); ++i)
            slots_[std::size_t(done.names[i].first)] = quint32(b * batchSize + i + 1);
    }
}

HostFolder::~HostFolder() {
    settle();
    if (fd_ >= 0)
        ::close(fd_);
}

// Copies a listed name, its NUL with it, to the end of the last chunk, or
// to a new one where it does not fit.
const char* HostFolder::store(const char* raw, std::size_t size) {
    constexpr qsizetype chunkBytes = 64 * 1024; // far more than a name's
    if (chunks_.empty() || chunks_.back().used + qsizetype(size) + 1 > chunkBytes)
        chunks_.push_back({std::make_unique_for_overwrite<char[]>(std::size_t(chunkBytes)), 0,
                           qsizetype(raw_.size())});
    Chunk& chunk = chunks_.back();
    char* at = chunk.bytes.get() + chunk.used;
    std::memcpy(at, raw, size + 1);
    chunk.used += qsizetype(size) + 1;
    return at;
}

// A name all in ASCII, as a host's names are, is read as its bytes: a
// chunk all in ASCII is looked at in one go. Only a name beyond ASCII is
// decoded, once.
void HostFolder::decode() {
    for (std::size_t c = 0; c < chunks_.size(); ++c) {
        const Chunk& chunk = chunks_[c];
        if (plainAscii(QByteArrayView(chunk.bytes.get(), chunk.used)))
            continue;
        const qsizetype endName =
            c + 1 < chunks_.size() ? chunks_[c + 1].firstName : qsizetype(raw_.size());
        for (qsizetype name = chunk.firstName; name < endName; ++name) {
            const QByteArrayView raw(raw_[std::size_t(name)]);
            if (plainAscii(raw))
                continue;
            types_[std::size_t(name)] |= beyondAscii;
            decoded_.insert(name, host::decodeFileName(raw));
        }
    }
}

NameType HostFolder::type(qsizetype name) const {
    switch (types_[std::size_t(name)] & ~beyondAscii) {
    case DT_REG:
        return NameType::Regular;
    case DT_UNKNOWN:
        return NameType::Unknown;
    default:
        return NameType::Other;
    }
}

QLatin1StringView HostFolder::ascii(qsizetype name) const {
    if (types_[std::size_t(name)] & beyondAscii)
        return {};
    return QLatin1StringView(raw_[std::size_t(name)], sizes_[std::size_t(name)]);
}

QString HostFolder::name(qsizetype name) const {
    if (types_[std::size_t(name)] & beyondAscii)
        return decoded_.value(name);
    return QString::fromLatin1(raw_[std::size_t(name)], sizes_[std::size_t(name)]);
}

void HostFolder::takeAttributes(int folder, const char* raw, Entry& entry) {
    FileFacts& facts = entry.facts;
    entry.taken = true;
    struct statx info;
    // The attributes the mount holds since the listing will do: a share
    // need not be asked again for each file.
    constexpr unsigned mask =
        STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_MTIME | STATX_CTIME | STATX_SIZE;
    if (::statx(folder, raw, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, mask, &info) != 0) {
        facts.error = errno;
        return;
    }
    facts.regular = S_ISREG(info.stx_mode);
    facts.modifiedMs = millis(info.stx_mtime);
    if (info.stx_mask & STATX_SIZE)
        facts.bytes = qint64(info.stx_size);
    facts.changedMs = (info.stx_mask & STATX_CTIME) != 0
                          ? std::max(millis(info.stx_ctime), facts.modifiedMs)
                          : facts.modifiedMs;
    entry.bitsLetRead = !facts.regular || credentials().bitsLetRead(info);
}

HostFolder::Entry* HostFolder::entry(qsizetype name) const {
    settle();
    const quint32 slot = slots_[std::size_t(name)];
    if (slot == 0)
        return nullptr;
    if (slot & lateBit)
        return &late_[slot & ~lateBit];
    Batch& batch = batches_[(slot - 1) / batchSize];
    return &batch.entries[(slot - 1) % batchSize];
}

bool HostFolder::looked(qsizetype name) const {
    const Entry* found = entry(name);
    return found && found->looked;
}

const FileFacts& HostFolder::look(qsizetype name) const {
    Entry* found = entry(name);
    if (!found) {
        slots_[std::size_t(name)] = quint32(late_.size()) | lateBit;
        found = &late_.emplace_back();
    }
    Entry& entry = *found;
    if (entry.looked)
        return entry.facts;
    if (!entry.taken)
        takeAttributes(fd_, raw_[std::size_t(name)], entry);
    if (entry.facts.error == 0 && !entry.bitsLetRead)
        entry.facts.readError = openError(fd_, raw_[std::size_t(name)]);
    entry.looked = true;
    return entry.facts;
}

} // namespace tarvo::tools
