/*
 * Looks into the host folder on behalf of the screens: which order files wait in OUT, which
 * returns lie in RTN, and whether the folder answers at all. Each look at the file system runs
 * inside onHost, so a slow share is waited for by the installed waiter, and failures come back as
 * results. Subfolder names are appended directly to the host path, so it must end in a slash.
 */
#include "host/queue.h"

#include "core/station_log.h"
#include "host/file_pattern.h"
#include "host/host_wait.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvo::host {

QString zeroPad(const QVariant& number, int length) {
    const QString text = number.isNull() || number.toString().trimmed().isEmpty()
                             ? QStringLiteral("0")
                             : QString::number(number.toLongLong());
    return text.size() < length ? text.rightJustified(length, u'0') : text;
}

// For a part whose name carries "0203" as part and count, the prefix ends in "0103", so the
// pattern takes any return of part 1 of 3.
QString previousPartReturnPattern(const QueueName& part) {
    const QString prefix = part.previousPartPrefix();
    return prefix.isEmpty() ? QString() : patternText(prefix) + QStringLiteral("*.RTN");
}

Result<QStringList> listQueue(const QString& hostPath, const QString& workSection,
                              const QString& searchOrderNumber) {
    return onHost([&]() -> Result<QStringList> {
        const auto names = listFiles(hostPath + QStringLiteral("OUT"), u"*.ORD");
        if (!names)
            return names.failure();
        const bool everySection = workSection == u"ALL";
        QStringList chosen;
        for (const QString& name : *names) {
            // Only "ALL" in capitals lifts this filter; any other section is compared with the
            // pick area regardless of case.
            if (!everySection &&
                QueueName::pickAreaOf(name).compare(workSection, Qt::CaseInsensitive) != 0)
                continue;
            if (!searchOrderNumber.isEmpty() &&
                QueueName::orderDigitsOf(name).compare(searchOrderNumber, Qt::CaseInsensitive) != 0)
                continue;
            chosen << name;
        }
        return chosen;
    });
}

Result<void> hostReachable(const QString& hostPath) {
    // errno belongs to the thread that made the call, so it is read in here and not after onHost
    // returns.
    return onHost([&]() -> Result<void> {
        const QByteArray folder = QFile::encodeName(hostPath);
        struct stat info;
        int error = 0;
        // The first check that fails decides the error. The folder test reads what stat has just
        // filled in, so it must come after it.
        if (hostPath.isEmpty())
            error = ENOENT;
        else if (::stat(folder.constData(), &info) != 0)
            error = errno;
        else if (!S_ISDIR(info.st_mode))
            error = ENOTDIR;
        else if (::access(folder.constData(), R_OK | X_OK) != 0)
            error = errno;
        else if (::stat(QFile::encodeName(hostPath + QStringLiteral("scats.dat")).constData(),
                        &info) != 0 &&
                 errno != ENOENT)
            error = errno;
        if (error == 0)
            return {};
        return Failure{error, QString::fromLocal8Bit(std::strerror(error))};
    });
}

Result<void> checkHost(const QString& hostPath) {
    const auto reachable = hostReachable(hostPath);
    log::event(log::host(), QStringLiteral("host check"),
               reachable
                   ? hostPath + QStringLiteral(" reachable")
                   : hostPath + QStringLiteral(" unavailable: ") + reachable.failure().text());
    return reachable;
}

Result<bool> verifyRTN(const QString& hostPath, const QString& rtnPattern) {
    return onHost([&]() -> Result<bool> {
        const auto names = listFiles(hostPath + QStringLiteral("RTN"), rtnPattern);
        if (!names)
            return names.failure();
        // No match is a successful false; only a failed listing is a failure.
        return !names->isEmpty();
    });
}

} // namespace tarvo::host
