#include "host/host_files.h"
#include "host/codepage.h"
#include "host/host_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tarvo::host {

namespace {

bool exists(const QByteArray& path) {
    struct stat info;
    return ::stat(path.constData(), &info) == 0;
}

bool isAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// A path as the file system holds it. The folders are the station's own
// configuration and go as UTF-8. A file name of plain ASCII has one byte
// form; any other is written the way the folder holds it: as UTF-8 when a
// file of that UTF-8 name is there, else in the host's code page
// (Windows-1252) when a file of that name is there. A name not there yet
// takes the form of the name it comes from (a rename's or copy's target
// that of its source, a temporary that of its target, a return file that of
// its order's claimed file), and any other new name is UTF-8, as on an SMB
// mount, which shows every name as UTF-8 and takes no other; a name with
// characters outside the code page can only be UTF-8. So a pair
// the host queued under code-page bytes is claimed, returned and finalized
// under names of the same bytes, and listFiles, which decodes names the same
// way (decodeFileName), lists every one of them as the station opens it.
enum class NameForm { Any, Utf8, CodePage };

struct NativeName {
    QByteArray path;
    NameForm form = NameForm::Any;
};

NativeName nativeName(const QString& path, NameForm like = NameForm::Any) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    if (isAscii(name))
        return {QFile::encodeName(path), NameForm::Any};
    const QByteArray folder = QFile::encodeName(path.left(slash + 1));
    const QByteArray utf8 = folder + name.toUtf8();
    const QByteArray codePageName = encode1252(name);
    const bool inCodePage = decode1252(codePageName) == name;
    const QByteArray codePage = folder + codePageName;
    if (exists(utf8))
        return {utf8, NameForm::Utf8};
    if (inCodePage && exists(codePage))
        return {codePage, NameForm::CodePage};
    if (inCodePage && like == NameForm::CodePage)
        return {codePage, NameForm::CodePage};
    return {utf8, NameForm::Utf8};
}

QByteArray nativePath(const QString& path) {
    return nativeName(path).path;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        done += n;
    }
    return true;
}

// Flushes a file to disk. A file system that has no flush at all (some FUSE
// and network mounts answer EINVAL or ENOSYS) hands the data to its server
// at close, whose answer the caller checks.
bool flushFile(int fd) {
    if (::fsync(fd) == 0)
        return true;
    return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP;
}

// Flushes a folder's entries, so a rename into it survives a power loss.
// Shares that refuse to flush a folder are not an error: the file in it is
// written and renamed, and the server keeps its own folders.
void syncFolder(const QString& file) {
    const int fd = ::open(nativePath(QFileInfo(file).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Errors that say a call or one of its flags is not available on this file
// system (a FUSE or SMB mount has no no-replace rename; SMB and some NAS
// exports have no hard links), as opposed to a failure of this one call.
bool unsupported(int error) {
    switch (error) {
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
    case EPERM:
    case EXDEV:
    case EMLINK:
        return true;
    default:
        return false;
    }
}

// The no-replace rename where the file system offers it, else a hard link
// and the unlink of the source, else a plain rename into a name seen free.
// The last can replace a file that appears between the look and the rename;
// the station's renames go to names that only its own claim makes, and the
// source's rename still succeeds for one caller only.
int renameWithoutReplacing(const QByteArray& source, const QByteArray& target) {
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return 0;
    if (errno == EPERM || !unsupported(errno))
        return -1;
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) == 0)
            return 0;
        const int error = errno;
        ::unlink(target.constData());
        errno = error;
        return -1;
    }
    if (!unsupported(errno))
        return -1;
    struct stat info;
    if (::lstat(target.constData(), &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT)
        return -1;
    return ::rename(source.constData(), target.constData());
}

// A file that another station or the host holds open cannot be renamed or
// deleted on an SMB share (a sharing violation, EBUSY). Such a hold lasts as
// long as a read, so the call is tried again for about two seconds.
template <typename Call> int whileBusy(Call call) {
    constexpr int pausesMs[] = {10, 20, 40, 80, 150, 200, 250, 300, 400, 500};
    for (const int pause : pausesMs) {
        if (call() == 0)
            return 0;
        if (errno != EBUSY)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    return call();
}

} // namespace

Failure systemFailure(int error, const QString& path) {
    return {error, QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(": ") + path};
}

Result<void> renameNoReplace(const QString& from, const QString& to) {
    return onHost([&]() -> Result<void> {
        const NativeName sourceName = nativeName(from);
        const QByteArray& source = sourceName.path;
        const QByteArray target = nativeName(to, sourceName.form).path;
        if (whileBusy([&] { return renameWithoutReplacing(source, target); }) == 0)
            return {};
        const int error = errno;
        // A network file system can answer an error for a rename it carried
        // out (a replayed call answers ENOENT): with the source gone and the
        // target there, it happened. Only EEXIST is certain: the target was
        // there before.
        if (error != EEXIST && exists(target) && !exists(source))
            return {};
        return systemFailure(error, from);
    });
}

Result<void> renameToOwnName(const QString& from, const QString& to) {
    return onHost([&]() -> Result<void> {
        const NativeName sourceName = nativeName(from);
        const QByteArray& source = sourceName.path;
        const QByteArray target = nativeName(to, sourceName.form).path;
        if (whileBusy([&] { return ::rename(source.constData(), target.constData()); }) == 0)
            return {};
        const int error = errno;
        // The target carries a token no one else makes: there, it is this rename's.
        if (exists(target))
            return {};
        return systemFailure(error, from);
    });
}

bool fileExists(const QString& path) {
    return onHost([&] { return exists(nativePath(path)); });
}

Result<void> checkHostFileName(const QString& name) {
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
            return Failure{EILSEQ, QStringLiteral("The file name %1 holds a byte that is no "
                                                  "character of the host's code page "
                                                  "(Windows-1252): it cannot be claimed.")
                                       .arg(name)};
    }
    if (decode1252(encode1252(name)) != name)
        return Failure{EILSEQ, QStringLiteral("The file name %1 holds characters that the host's "
                                              "code page (Windows-1252) does not have: it "
                                              "cannot be claimed.")
                                   .arg(name)};
    return {};
}

Result<void> lookUpFile(const QString& path) {
    return onHost([&]() -> Result<void> {
        struct stat info;
        if (::stat(nativePath(path).constData(), &info) == 0)
            return {};
        return systemFailure(errno, path);
    });
}

void forgetLocalNote(const QString& path) {
    if (fileExists(path) && deleteFile(path))
        syncFolder(path);
}

Result<void> replaceFile(const QString& from, const QString& to) {
    return onHost([&]() -> Result<void> {
        const NativeName sourceName = nativeName(from);
        const QByteArray& source = sourceName.path;
        const QByteArray target = nativeName(to, sourceName.form).path;
        if (whileBusy([&] { return ::rename(source.constData(), target.constData()); }) != 0)
            return systemFailure(errno, from);
        syncFolder(to);
        return {};
    });
}

static QString temporaryPrefix(const QFileInfo& target) {
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.';
}

std::optional<QString> temporaryTarget(const QString& name) {
    static const QRegularExpression temporary(QStringLiteral(R"(^\.(.+)\.[0-9a-f]{8}\.tmp$)"));
    const auto match = temporary.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// Deletes the temporaries of a folder's writes, of one target or, without a
// name, of any.
static void removeTemporaries(const QString& folder, const QString& targetName) {
    const QByteArray path = QFile::encodeName(folder) + '/';
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return;
    QList<QByteArray> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        const auto target = temporaryTarget(decodeFileName(raw));
        if (target && (targetName.isEmpty() || *target == targetName))
            stale << raw;
    }
    ::closedir(dir);
    for (const QByteArray& raw : stale)
        ::unlink((path + raw).constData());
}

void removeStaleTemporaries(const QString& target) {
    onHost([&] {
        const QFileInfo info(target);
        removeTemporaries(info.absolutePath(), info.fileName());
    });
}

void removeStaleTemporariesIn(const QString& folder) {
    onHost([&] { removeTemporaries(folder, {}); });
}

QString fixedTemporary(const QString& target) {
    return temporaryPrefix(QFileInfo(target)) + QStringLiteral("00000000.tmp");
}

namespace {

// Writes the temporary (a path in its byte form) through the writer, which
// returns a failure of its own (a read of the source) or none.
Result<void> writeTemporaryWith(const QString& target, const QByteArray& tempPath,
                                bool replaceLeftover,
                                const std::function<std::optional<Failure>(int fd)>& write) {
    if (replaceLeftover)
        ::unlink(tempPath.constData());
    const int fd = ::open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemFailure(errno, target);
    errno = 0;
    std::optional<Failure> failed = write(fd);
    if (!failed && !flushFile(fd))
        failed = systemFailure(errno, target);
    if (failed) {
        ::close(fd);
        ::unlink(tempPath.constData());
        return *failed;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tempPath.constData());
        return systemFailure(error, target);
    }
    return {};
}

std::function<std::optional<Failure>(int fd)> writerOf(const QByteArray& bytes,
                                                       const QString& target) {
    return [&bytes, target](int fd) -> std::optional<Failure> {
        if (writeAll(fd, bytes))
            return std::nullopt;
        return systemFailure(errno, target);
    };
}

QString randomTemporary(const QString& target) {
    return temporaryPrefix(QFileInfo(target)) +
           QStringLiteral("%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                        QLatin1Char('0'));
}

// The second half of a write: the temporary under the target's name.
Result<void> moveIntoPlace(const QByteArray& tempPath, const QByteArray& targetPath,
                           const QString& target) {
    if (whileBusy([&] { return ::rename(tempPath.constData(), targetPath.constData()); }) != 0) {
        const int error = errno;
        ::unlink(tempPath.constData());
        return systemFailure(error, target);
    }
    syncFolder(target);
    return {};
}

} // namespace

Result<void> writeTemporaryAs(const QString& target, const QString& temporary,
                              const QByteArray& bytes, bool replaceLeftover, const QString& like) {
    return onHost([&]() -> Result<void> {
        const NameForm targetForm =
            nativeName(target, like.isEmpty() ? NameForm::Any : nativeName(like).form).form;
        const QByteArray tempPath = nativeName(temporary, targetForm).path;
        return writeTemporaryWith(target, tempPath, replaceLeftover, writerOf(bytes, target));
    });
}

Result<void> writeFileAtomically(const QString& target, const QByteArray& bytes,
                                 const QString& like) {
    return onHost([&]() -> Result<void> {
        const NativeName targetName =
            nativeName(target, like.isEmpty() ? NameForm::Any : nativeName(like).form);
        const QByteArray tempPath = nativeName(randomTemporary(target), targetName.form).path;
        if (auto written = writeTemporaryWith(target, tempPath, false, writerOf(bytes, target));
            !written)
            return written;
        return moveIntoPlace(tempPath, targetName.path, target);
    });
}

Result<QByteArray> readFile(const QString& path) {
    return onHost([&]() -> Result<QByteArray> {
        const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return systemFailure(errno, path);
        QByteArray bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                const int error = errno;
                ::close(fd);
                return systemFailure(error, path);
            }
            if (n == 0)
                break;
            bytes.append(buffer, n);
        }
        ::close(fd);
        return bytes;
    });
}

Result<void> openForReading(QFile& file, const QString& path) {
    return onHost([&]() -> Result<void> {
        const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            return {};
        const int failed = fd < 0 ? errno : EIO;
        if (fd >= 0)
            ::close(fd);
        return systemFailure(failed, path);
    });
}

Result<void> copyFileAtomically(const QString& source, const QString& target) {
    return onHost([&]() -> Result<void> {
        const NativeName sourceName = nativeName(source);
        const int in = ::open(sourceName.path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0)
            return systemFailure(errno, source);
        // The copy goes through in pieces: a file of any size costs one
        // buffer, not its size in memory. Its name takes the source's form.
        const NativeName targetName = nativeName(target, sourceName.form);
        const QByteArray tempPath = nativeName(randomTemporary(target), targetName.form).path;
        const auto written =
            writeTemporaryWith(target, tempPath, false, [&](int out) -> std::optional<Failure> {
                QByteArray buffer(65536, Qt::Uninitialized);
                for (;;) {
                    const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n < 0)
                        return systemFailure(errno, source);
                    if (n == 0)
                        return std::nullopt;
                    if (!writeAll(out, QByteArray::fromRawData(buffer.constData(), n)))
                        return systemFailure(errno, target);
                }
            });
        ::close(in);
        if (!written)
            return written;
        return moveIntoPlace(tempPath, targetName.path, target);
    });
}

Result<void> deleteFile(const QString& path) {
    return onHost([&]() -> Result<void> {
        const QByteArray file = nativePath(path);
        if (whileBusy([&] { return ::unlink(file.constData()); }) != 0)
            return systemFailure(errno, path);
        return {};
    });
}

} // namespace tarvo::host
