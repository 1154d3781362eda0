// A preloaded library that makes file calls under one folder fail, for the
// host-folder fault tests. The test program arms it through the functions at
// the end (found with dlsym); without them armed every call goes through.
//
// Armed, it counts the calls of the chosen kinds whose path lies under the
// prefix (for write and fsync: whose descriptor was opened there for
// writing). At the k-th such call it either fails the call with the chosen
// error (once, or that call and every later one), or lets the call run and
// then renames the prefix folder away, as a share that drops off the network.
//
// Apart from the faults it can make a folder answer as a share without hard
// links, no-replace rename or flush (tarvo_fault_share), and it can stop the
// process dead when a file reaches a folder (TARVO_FAULT_STOP_AT) or after
// its k-th operation in a folder (TARVO_FAULT_STOP_AFTER, below), and it can
// make calls fail at random moments (TARVO_FAULT_RANDOM, below).
//
// An operation is one call that changed which files a folder holds, or
// emptied one: a rename, link or unlink (each of their *at forms) that
// succeeded, or an open that created a file or truncated one. Writes and
// flushes on an open file are not operations of their own (a stop after an
// operation leaves the files it opened as far as they were written), nor is
// an open for writing of a file that is there. Nor are the calls on the
// side files a database makes and removes with each connection (names
// ending in "-wal", "-shm" or "-journal"): a stop between them leaves the
// same database, whose contents change by writes. With TARVO_FAULT_STOP_UNDER
// naming a folder (a parent of the host folder and the station's folder
// counts both), the library numbers the operations whose path, or either
// path of a rename or link, lies under it:
//   TARVO_FAULT_STOP_AFTER=k   the process raises SIGKILL right after
//                              operation k returned
//   TARVO_FAULT_COUNT_TO=FILE  each operation appends a line to FILE:
//                              "<k> <call> <path>[ <second path>]", so the
//                              file's last line numbers the operations run

#include "fault_shim.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

struct Plan {
    std::string prefix; // ends with "/"
    unsigned kinds = 0;
    int k = 0;
    bool persistent = false;
    int error = EIO;
    bool vanish = false;
    bool after = false; // the failing call runs, then answers the error
};

Plan plan;
bool armed = false;
int calls = 0;
int fired = 0;
constexpr int maxFd = 4096;
bool tracked[maxFd]; // descriptors opened for writing under the prefix
// The share's folder, ending with "/"; empty: no share. A program that
// does not arm the library itself names it in TARVO_FAULT_SHARE.
std::string withSlash(const char* path) {
    std::string prefix = path ? path : "";
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    return prefix;
}

std::string& sharePrefix() {
    static std::string prefix = withSlash(std::getenv("TARVO_FAULT_SHARE"));
    return prefix;
}
bool onShare[maxFd]; // descriptors opened under the share

template <typename F> F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool under(const char* path) {
    return armed && path && std::strncmp(path, plan.prefix.c_str(), plan.prefix.size()) == 0;
}

bool onSharePath(const char* path) {
    const std::string& prefix = sharePrefix();
    return !prefix.empty() && path &&
           (std::strncmp(path, prefix.c_str(), prefix.size()) == 0 ||
            std::string(path) + "/" == prefix);
}

// The share's answer to a call it does not offer.
int refused(int error) {
    errno = error;
    return -1;
}

bool underAt(int dirfd, const char* path) {
    if (!armed || !path)
        return false;
    if (path[0] == '/' || dirfd != AT_FDCWD)
        return under(path);
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return false;
    return under((std::string(cwd) + "/" + path).c_str());
}

void vanishNow() {
    std::string folder = plan.prefix.substr(0, plan.prefix.size() - 1);
    auto rename = real<int (*)(const char*, const char*)>("rename");
    const bool was = armed;
    armed = false;
    rename(folder.c_str(), (folder + ".gone").c_str());
    armed = was;
    ++fired;
}

// Whether this call of the kind fails; for a vanish, `after` tells the
// caller to take the folder away once the call has run.
bool failsNow(unsigned kind, bool matches, bool* after) {
    *after = false;
    if (!matches || !(plan.kinds & kind))
        return false;
    ++calls;
    if (plan.vanish) {
        *after = calls == plan.k;
        return false;
    }
    if (calls == plan.k || (plan.persistent && calls > plan.k)) {
        ++fired;
        return true;
    }
    return false;
}

template <typename Call> auto guarded(unsigned kind, bool matches, Call call) -> decltype(call()) {
    bool after = false;
    if (failsNow(kind, matches, &after)) {
        if (plan.after)
            call();
        errno = plan.error;
        return -1;
    }
    auto result = call();
    if (after) {
        const int saved = errno;
        vanishNow();
        errno = saved;
    }
    return result;
}

// The folder whose operations are numbered, the operation after which the
// process stops (0: none) and the file that lists them (empty: none).
struct StopPlan {
    std::string folder;
    long after = 0;
    std::string countFile;
};

const StopPlan& stopPlan() {
    static const StopPlan stop = [] {
        const char* after = std::getenv("TARVO_FAULT_STOP_AFTER");
        const char* countFile = std::getenv("TARVO_FAULT_COUNT_TO");
        return StopPlan{withSlash(std::getenv("TARVO_FAULT_STOP_UNDER")),
                        after ? std::atol(after) : 0, countFile ? countFile : ""};
    }();
    return stop;
}

std::atomic<long> operations{0};

// A path as the kernel resolves it: relative ones against the working folder
// or the folder a descriptor names.
std::string absolutePath(int dirfd, const char* path) {
    if (!path)
        return {};
    if (path[0] == '/')
        return path;
    char base[4096];
    if (dirfd == AT_FDCWD) {
        if (!getcwd(base, sizeof base))
            return {};
    } else {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        const ssize_t n = readlink(link, base, sizeof base - 1);
        if (n < 0)
            return {};
        base[n] = '\0';
    }
    return std::string(base) + "/" + path;
}

bool endsWith(const std::string& text, const char* end) {
    const size_t size = std::strlen(end);
    return text.size() >= size && text.compare(text.size() - size, size, end) == 0;
}

bool inStopFolder(const std::string& path) {
    const std::string& folder = stopPlan().folder;
    return !path.empty() && (path.compare(0, folder.size(), folder) == 0 || path + "/" == folder) &&
           !endsWith(path, "-wal") && !endsWith(path, "-shm") && !endsWith(path, "-journal");
}

// After a call that may have changed a folder: numbers it when it did so
// under the stop folder, lists it, and stops the process after operation k.
void afterChange(bool changed, const char* call, int fromfd, const char* from, int tofd = AT_FDCWD,
                 const char* to = nullptr) {
    const StopPlan& stop = stopPlan();
    if (!changed || stop.folder.empty())
        return;
    const std::string first = absolutePath(fromfd, from);
    const std::string second = absolutePath(tofd, to);
    if (!inStopFolder(first) && !inStopFolder(second))
        return;
    const int saved = errno;
    const long k = ++operations;
    if (!stop.countFile.empty()) {
        static const auto open = real<int (*)(const char*, int, ...)>("open");
        static const auto write = real<ssize_t (*)(int, const void*, size_t)>("write");
        static const auto close = real<int (*)(int)>("close");
        const std::string line = std::to_string(k) + " " + call + " " + first +
                                 (second.empty() ? "" : " " + second) + "\n";
        const int fd =
            open(stop.countFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            write(fd, line.data(), line.size());
            close(fd);
        }
    }
    if (stop.after > 0 && k == stop.after)
        raise(SIGKILL);
    errno = saved;
}

bool writes(int flags) {
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

int track(int fd, bool matches, int flags, bool shared) {
    if (fd >= 0 && fd < maxFd) {
        tracked[fd] = matches && writes(flags);
        onShare[fd] = shared;
    }
    return fd;
}

mode_t modeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
}

int openCommon(const char* name, int dirfd, const char* path, int flags, mode_t mode) {
    const bool matches = dirfd == AT_FDCWD ? under(path) : underAt(dirfd, path);
    const unsigned kind = writes(flags) ? fault::OpenWrite : fault::OpenRead;
    const bool existed = !(flags & O_CREAT) || faccessat(dirfd, path, F_OK, 0) == 0;
    const int fd = guarded(kind, matches, [&] {
        if (std::strncmp(name, "openat", 6) == 0)
            return real<int (*)(int, const char*, int, ...)>(name)(dirfd, path, flags, mode);
        return real<int (*)(const char*, int, ...)>(name)(path, flags, mode);
    });

    afterChange(fd >= 0 && (!existed || (flags & O_TRUNC)), name, dirfd, path);
    return track(fd, matches, flags, onSharePath(path));
}

// Faults at random moments, for a fleet of stations that do not arm the
// library themselves: TARVO_FAULT_RANDOM="seed:rate:kinds:prefix" makes each
// call of the kinds under the prefix fail with the chance `rate`, drawn from
// the seed. The kinds, comma separated: "list" fails an opendir with EIO or
// cuts a listing short (a readdir ends with EIO after some names), "renamed"
// carries a rename out and then answers ENOENT or EIO, as a share whose reply
// was lost answers the replayed call. Each fault is one line in the file
// TARVO_FAULT_RANDOM_LOG when set: the process, the kind, the path.
struct RandomFaults {
    std::string prefix; // ends with "/"
    double rate = 0;
    bool list = false;
    bool renamed = false;
    std::uint64_t seed = 0;
    std::atomic<std::uint64_t> draws{0};
    std::string log;

    RandomFaults() {
        const char* setting = std::getenv("TARVO_FAULT_RANDOM");
        if (!setting)
            return;
        char kinds[64] = {};
        int used = 0;
        unsigned long long seedValue = 0;
        if (std::sscanf(setting, "%llu:%lf:%63[^:]:%n", &seedValue, &rate, kinds, &used) < 3 ||
            used == 0)
            return;
        seed = seedValue;
        prefix = withSlash(setting + used);
        const std::string k = std::string(",") + kinds + ",";
        list = k.find(",list,") != std::string::npos;
        renamed = k.find(",renamed,") != std::string::npos;
        if (const char* path = std::getenv("TARVO_FAULT_RANDOM_LOG"))
            log = path;
    }

    bool covers(const char* path) const {
        return !prefix.empty() && path &&
               (std::strncmp(path, prefix.c_str(), prefix.size()) == 0 ||
                std::string(path) + "/" == prefix);
    }

    // The next draw of the seeded sequence, from 0 up to 1.
    double draw() {
        std::uint64_t z = seed + (draws.fetch_add(1) + 1) * 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return double((z ^ (z >> 31)) >> 11) / double(1ULL << 53);
    }

    bool strikes(bool kind, const char* path) { return kind && covers(path) && draw() < rate; }

    void note(const char* kind, const char* path) const {
        if (log.empty())
            return;
        char line[4200];
        const int n = std::snprintf(line, sizeof line, "%d %s %s\n", int(getpid()), kind, path);
        const int fd = real<int (*)(const char*, int, ...)>("open")(
            log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        real<ssize_t (*)(int, const void*, size_t)>("write")(fd, line, size_t(n));
        real<int (*)(int)>("close")(fd);
    }
};

RandomFaults& randomFaults() {
    static RandomFaults faults;
    return faults;
}

// The listings opened under the random faults' prefix, which a readdir may
// cut short.
constexpr int maxListings = 64;
std::atomic<DIR*> listings[maxListings];

void trackListing(DIR* dir, bool track) {
    for (auto& slot : listings) {
        DIR* expected = track ? nullptr : dir;
        if (slot.compare_exchange_strong(expected, track ? dir : nullptr))
            return;
    }
}

bool listingTracked(DIR* dir) {
    for (auto& slot : listings)
        if (slot.load() == dir)
            return true;
    return false;
}

// A listing cut short: the end of the names, with EIO.
template <typename Entry> Entry* readEntry(const char* name, DIR* dir) {
    RandomFaults& faults = randomFaults();
    if (faults.list && listingTracked(dir) && faults.draw() < faults.rate) {
        faults.note("readdir-EIO", "");
        errno = EIO;
        return nullptr;
    }
    return real<Entry* (*)(DIR*)>(name)(dir);
}

// A rename that did happen answers an error.
int renamedAnswer(int result, const char* from) {
    RandomFaults& faults = randomFaults();
    if (result != 0 || !faults.strikes(faults.renamed, from))
        return result;
    const int error = faults.draw() < 0.5 ? ENOENT : EIO;
    faults.note(error == ENOENT ? "renamed-ENOENT" : "renamed-EIO", from);
    errno = error;
    return -1;
}

} // namespace

extern "C" {

void tarvo_fault_arm(const char* prefix, unsigned kinds, int k, int persistent, int error,
                     int vanish) {
    plan = Plan{prefix, kinds, k, persistent != 0, error, vanish != 0, false};
    if (plan.prefix.empty() || plan.prefix.back() != '/')
        plan.prefix += '/';
    calls = fired = 0;
    armed = true;
}

void tarvo_fault_clear() {
    armed = false;
}

void tarvo_fault_after(int after) {
    plan.after = after != 0;
}

void tarvo_fault_share(const char* prefix) {
    sharePrefix() = withSlash(prefix);
}

int tarvo_fault_calls() {
    return calls;
}

int tarvo_fault_fired() {
    return fired;
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openCommon("open", AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openCommon("open64", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openCommon("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    return openCommon("openat64", dirfd, path, flags, mode);
}

int close(int fd) {
    static const auto next = real<int (*)(int)>("close");
    if (fd >= 0 && fd < maxFd)
        tracked[fd] = onShare[fd] = false;
    return next(fd);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto next = real<ssize_t (*)(int, const void*, size_t)>("write");
    const bool matches = armed && fd >= 0 && fd < maxFd && tracked[fd];
    return guarded(fault::Write, matches, [&] { return next(fd, buffer, count); });
}

bool flushRefused(int fd) {
    return fd >= 0 && fd < maxFd && onShare[fd];
}

int fsync(int fd) {
    if (flushRefused(fd))
        return refused(EINVAL);
    const bool matches = armed && fd >= 0 && fd < maxFd && tracked[fd];
    return guarded(fault::Fsync, matches, [&] { return real<int (*)(int)>("fsync")(fd); });
}

int fdatasync(int fd) {
    if (flushRefused(fd))
        return refused(EINVAL);
    const bool matches = armed && fd >= 0 && fd < maxFd && tracked[fd];
    return guarded(fault::Fsync, matches, [&] { return real<int (*)(int)>("fdatasync")(fd); });
}

// A station stopped dead the moment a file arrived: with TARVO_FAULT_STOP_AT
// naming a folder, the process kills itself right after a rename has put a
// file of a visible name there.
int stopIfArrived(const char* to, int result) {
    static const std::string folder = withSlash(std::getenv("TARVO_FAULT_STOP_AT"));
    if (result == 0 && !folder.empty() && to &&
        std::strncmp(to, folder.c_str(), folder.size()) == 0 && to[folder.size()] != '.' &&
        !std::strchr(to + folder.size(), '/'))
        raise(SIGKILL);
    return result;
}

int rename(const char* from, const char* to) {
    const int result = guarded(fault::Rename, under(from) || under(to), [&] {
        return real<int (*)(const char*, const char*)>("rename")(from, to);
    });
    afterChange(result == 0, "rename", AT_FDCWD, from, AT_FDCWD, to);
    return renamedAnswer(stopIfArrived(to, result), from);
}

int renameat(int fromfd, const char* from, int tofd, const char* to) {
    const int result = guarded(fault::Rename, underAt(fromfd, from) || underAt(tofd, to), [&] {
        return real<int (*)(int, const char*, int, const char*)>("renameat")(fromfd, from, tofd,
                                                                             to);
    });
    afterChange(result == 0, "renameat", fromfd, from, tofd, to);
    return renamedAnswer(result, from);
}

int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned flags) {
    if (flags != 0 && (onSharePath(from) || onSharePath(to)))
        return refused(EINVAL);
    const int result = guarded(fault::Rename, underAt(fromfd, from) || underAt(tofd, to), [&] {
        return real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
            fromfd, from, tofd, to, flags);
    });
    afterChange(result == 0, "renameat2", fromfd, from, tofd, to);
    return renamedAnswer(result, from);
}

int link(const char* from, const char* to) {
    if (onSharePath(from) || onSharePath(to))
        return refused(EPERM);
    const int result = guarded(fault::Link, under(from) || under(to), [&] {
        return real<int (*)(const char*, const char*)>("link")(from, to);
    });
    afterChange(result == 0, "link", AT_FDCWD, from, AT_FDCWD, to);
    return result;
}

int linkat(int fromfd, const char* from, int tofd, const char* to, int flags) {
    if (onSharePath(from) || onSharePath(to))
        return refused(EPERM);
    const int result = guarded(fault::Link, underAt(fromfd, from) || underAt(tofd, to), [&] {
        return real<int (*)(int, const char*, int, const char*, int)>("linkat")(fromfd, from, tofd,
                                                                                to, flags);
    });
    afterChange(result == 0, "linkat", fromfd, from, tofd, to);
    return result;
}

int unlink(const char* path) {
    const int result = guarded(fault::Unlink, under(path),
                               [&] { return real<int (*)(const char*)>("unlink")(path); });
    afterChange(result == 0, "unlink", AT_FDCWD, path);
    return result;
}

int unlinkat(int dirfd, const char* path, int flags) {
    const int result = guarded(fault::Unlink, underAt(dirfd, path), [&] {
        return real<int (*)(int, const char*, int)>("unlinkat")(dirfd, path, flags);
    });
    afterChange(result == 0, "unlinkat", dirfd, path);
    return result;
}

DIR* opendir(const char* path) {
    RandomFaults& faults = randomFaults();
    if (faults.strikes(faults.list, path)) {
        faults.note("opendir-EIO", path);
        errno = EIO;
        return nullptr;
    }
    bool after = false;
    if (failsNow(fault::List, under(path) || (armed && plan.prefix == std::string(path) + "/"),
                 &after)) {
        errno = plan.error;
        return nullptr;
    }
    DIR* dir = real<DIR* (*)(const char*)>("opendir")(path);
    if (after) {
        const int saved = errno;
        vanishNow();
        errno = saved;
    }
    if (dir && faults.list && faults.covers(path))
        trackListing(dir, true);
    return dir;
}

// The listing of a folder under the prefix ends in the error.
static bool listingFails(DIR* dir) {
    if (!armed || !(plan.kinds & fault::ReadDir))
        return false;
    char path[64];
    char target[4096];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", dirfd(dir));
    auto readlink = real<ssize_t (*)(const char*, char*, size_t)>("readlink");
    const ssize_t n = readlink(path, target, sizeof target - 2);
    if (n <= 0)
        return false;
    target[n] = '/';
    target[n + 1] = '\0';
    bool after = false;
    return failsNow(fault::ReadDir, under(target), &after);
}

struct dirent* readdir(DIR* dir) {
    if (listingFails(dir)) {
        errno = plan.error;
        return nullptr;
    }
    return readEntry<struct dirent>("readdir", dir);
}

struct dirent64* readdir64(DIR* dir) {
    if (listingFails(dir)) {
        errno = plan.error;
        return nullptr;
    }
    return readEntry<struct dirent64>("readdir64", dir);
}

int closedir(DIR* dir) {
    trackListing(dir, false);
    return real<int (*)(DIR*)>("closedir")(dir);
}

} // extern "C"
