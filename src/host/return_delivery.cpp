#include "host/return_delivery.h"

#include "host/host_files.h"
#include "host/host_wait.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace tarvo::host {

namespace {

QString notePath(const QString& appPath) {
    return appPath + QStringLiteral(".return");
}

struct Delivery {
    bool sent = false;
    QString rtnFileName;
    QString temporary; // while sending: the temporary's name in RTN
};

// None when there is no note or it cannot be read: a note that cannot be
// read says nothing, and the caller goes by what the host shows.
std::optional<Delivery> readDelivery(const QString& appPath) {
    QByteArray bytes;
    if (!QFileInfo::exists(notePath(appPath)) || !readFile(notePath(appPath), bytes))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() == 2 && lines[0] == u"sent")
        return Delivery{true, lines[1], {}};
    if (lines.size() == 3 && lines[0] == u"sending")
        return Delivery{false, lines[1], lines[2]};
    return std::nullopt;
}

bool writeDelivery(const QString& appPath, const Delivery& delivery, Failure* failure) {
    const QString text =
        delivery.sent
            ? QStringLiteral("sent\n%1\n").arg(delivery.rtnFileName)
            : QStringLiteral("sending\n%1\n%2\n").arg(delivery.rtnFileName, delivery.temporary);
    return writeFileAtomically(notePath(appPath), text.toUtf8(), failure);
}

bool present(const QString& path, int* error) {
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return true;
    *error = errno;
    return false;
}

} // namespace

bool sendReturnFile(const QString& hostPath, const QString& appPath, const QString& rtnFileName,
                    Failure* failure) {
    return onHost([&]() -> bool {
        const QString target = hostPath + QStringLiteral("RTN/") + rtnFileName;
        // Called when the return file did not reach RTN: an earlier note
        // goes before the temporary it names, so that no note ever names a
        // temporary gone without its rename. A temporary a send cut off by a
        // stop left is replaced by name, without a listing.
        forgetReturnDelivery(appPath);
        QByteArray bytes;
        const QString temporary = fixedTemporary(target);
        if (!readFile(appPath + rtnFileName, bytes, failure) ||
            !writeTemporaryAs(target, temporary, bytes, failure, true))
            return false;
        const Delivery sending{false, rtnFileName, QFileInfo(temporary).fileName()};
        if (!writeDelivery(appPath, sending, failure)) {
            deleteFile(temporary);
            return false;
        }
        Failure renamed;
        if (!replaceFile(temporary, target, &renamed)) {
            // An error answered for a rename that happened: the temporary
            // is gone and the file is there.
            int error = 0;
            if (present(temporary, &error) || error != ENOENT || !QFileInfo::exists(target)) {
                forgetReturnDelivery(appPath);
                deleteFile(temporary);
                if (failure)
                    *failure = renamed;
                return false;
            }
        }
        // Without this line the note still tells, by the temporary gone.
        writeDelivery(appPath, {true, rtnFileName, {}}, nullptr);
        return true;
    });
}

std::optional<bool> returnFileSent(const QString& hostPath, const QString& appPath,
                                   const QString& rtnFileName, Failure* failure) {
    return onHost([&]() -> std::optional<bool> {
        const auto delivery = readDelivery(appPath);
        if (!delivery || delivery->rtnFileName != rtnFileName)
            return false;
        if (delivery->sent)
            return true;
        const QString rtn = hostPath + QStringLiteral("RTN/");
        int error = 0;
        if (present(rtn + delivery->temporary, &error))
            return false; // the last rename did not happen
        if (error == ENOENT && QFileInfo(rtn).isDir())
            return true;
        if (failure)
            *failure = systemFailure(error, rtn + delivery->temporary);
        return std::nullopt;
    });
}

void abandonReturnDelivery(const QString& hostPath, const QString& appPath,
                           const QString& rtnFileName) {
    onHost([&] {
        if (!returnFileSent(hostPath, appPath, rtnFileName).value_or(true))
            deleteFile(fixedTemporary(hostPath + QStringLiteral("RTN/") + rtnFileName));
    });
}

void forgetReturnDelivery(const QString& appPath) {
    forgetLocalNote(notePath(appPath));
}

} // namespace tarvo::host
