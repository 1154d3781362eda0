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
    if (!QFileInfo::exists(notePath(appPath)))
        return std::nullopt;
    const auto bytes = readFile(notePath(appPath));
    if (!bytes)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(*bytes).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() == 2 && lines[0] == u"sent")
        return Delivery{true, lines[1], {}};
    if (lines.size() == 3 && lines[0] == u"sending")
        return Delivery{false, lines[1], lines[2]};
    return std::nullopt;
}

Result<void> writeDelivery(const QString& appPath, const Delivery& delivery) {
    const QString text =
        delivery.sent
            ? QStringLiteral("sent\n%1\n").arg(delivery.rtnFileName)
            : QStringLiteral("sending\n%1\n%2\n").arg(delivery.rtnFileName, delivery.temporary);
    return writeFileAtomically(notePath(appPath), text.toUtf8());
}

// Whether a file is there; the failure of the look (ENOENT: it is not).
Result<void> present(const QString& path) {
    return lookUpFile(path);
}

} // namespace

Result<void> sendReturnFile(const QString& hostPath, const QString& appPath,
                            const QString& rtnFileName) {
    return onHost([&]() -> Result<void> {
        const QString target = hostPath + QStringLiteral("RTN/") + rtnFileName;
        // Called when the return file did not reach RTN: an earlier note
        // goes before the temporary it names, so that no note ever names a
        // temporary gone without its rename. A temporary a send cut off by a
        // stop left is replaced by name, without a listing.
        forgetReturnDelivery(appPath);
        const QString temporary = fixedTemporary(target);
        const auto bytes = readFile(appPath + rtnFileName);
        if (!bytes)
            return bytes.failure();
        // The host's copy keeps the bytes of the station's name.
        if (auto written = writeTemporaryAs(target, temporary, *bytes, true, appPath + rtnFileName);
            !written)
            return written;
        const Delivery sending{false, rtnFileName, QFileInfo(temporary).fileName()};
        if (auto noted = writeDelivery(appPath, sending); !noted) {
            (void)deleteFile(temporary);
            return noted;
        }
        if (auto renamed = replaceFile(temporary, target); !renamed) {
            // An error answered for a rename that happened: the temporary
            // is gone and the file is there.
            const auto left = present(temporary);
            if (left || left.failure().number != ENOENT || !fileExists(target)) {
                forgetReturnDelivery(appPath);
                (void)deleteFile(temporary);
                return renamed;
            }
        }
        // Without this line the note still tells, by the temporary gone.
        (void)writeDelivery(appPath, {true, rtnFileName, {}});
        return {};
    });
}

Result<bool> returnFileSent(const QString& hostPath, const QString& appPath,
                            const QString& rtnFileName) {
    return onHost([&]() -> Result<bool> {
        const auto delivery = readDelivery(appPath);
        if (!delivery || delivery->rtnFileName != rtnFileName)
            return false;
        if (delivery->sent)
            return true;
        const QString rtn = hostPath + QStringLiteral("RTN/");
        const auto left = present(rtn + delivery->temporary);
        if (left)
            return false; // the last rename did not happen
        if (left.failure().number == ENOENT && QFileInfo(rtn).isDir())
            return true;
        return left.failure();
    });
}

void abandonReturnDelivery(const QString& hostPath, const QString& appPath,
                           const QString& rtnFileName) {
    onHost([&] {
        if (!returnFileSent(hostPath, appPath, rtnFileName).valueOr(true))
            (void)deleteFile(fixedTemporary(hostPath + QStringLiteral("RTN/") + rtnFileName));
    });
}

void forgetReturnDelivery(const QString& appPath) {
    forgetLocalNote(notePath(appPath));
}

} // namespace tarvo::host
