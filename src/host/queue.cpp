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

std::optional<OrderFileName> parseOrderFileName(const QString& name) {
    if (name.size() < 47)
        return std::nullopt;
    const QStringView parts = QStringView(name).mid(28, 4);
    for (QChar c : parts)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    OrderFileName parsed;
    parsed.name = name;
    parsed.firstKey = name.left(5);
    parsed.thirdKey = name.mid(11, 10);
    parsed.orderDigits = name.mid(22, 6);
    parsed.partNumber = name.mid(28, 2).toInt();
    parsed.partCount = name.mid(30, 2).toInt();
    // Taken between the last two dots, so that a nine-character fourth key
    // does not shift the pick area.
    parsed.pickArea = pickAreaOf(name);
    return parsed;
}

QString previousPartPrefix(const QString& queueName) {
    const auto part = parseOrderFileName(queueName);
    if (!part || part->partCount == 1 || part->partNumber <= 1)
        return {};
    return queueName.left(28) + zeroPad(part->partNumber - 1, 2) + queueName.mid(30, 2);
}

QString previousPartReturnPattern(const OrderFileName& part) {
    const QString prefix = previousPartPrefix(part.name);
    return prefix.isEmpty() ? QString() : patternText(prefix) + QStringLiteral("*.RTN");
}

QString queueListLine(const QString& name) {
    return name.left(5) + u':' + name.mid(11, 10) + u':' + name.mid(22, 6) + u':' +
           pickAreaOf(name);
}

QString pickAreaOf(const QString& name) {
    const qsizetype extension = name.lastIndexOf(u'.');
    if (extension <= 0)
        return {};
    const qsizetype before = name.lastIndexOf(u'.', extension - 1);
    return name.mid(before + 1, extension - before - 1);
}

std::optional<QStringList> listQueue(const QString& hostPath, const QString& workSection,
                                     const QString& searchOrderNumber, Failure* failure) {
    return onHost([&]() -> std::optional<QStringList> {
        auto names = listFiles(hostPath + QStringLiteral("OUT"), u"*.ORD", failure);
        if (!names)
            return std::nullopt;
        const bool everySection = workSection == u"ALL";
        QStringList chosen;
        for (const QString& name : *names) {
            if (!everySection && pickAreaOf(name).compare(workSection, Qt::CaseInsensitive) != 0)
                continue;
            if (!searchOrderNumber.isEmpty() &&
                name.mid(22, 6).compare(searchOrderNumber, Qt::CaseInsensitive) != 0)
                continue;
            chosen << name;
        }
        return chosen;
    });
}

bool hostReachable(const QString& hostPath, Failure* failure) {
    return onHost([&]() -> bool {
        const QByteArray folder = QFile::encodeName(hostPath);
        struct stat info;
        int error = 0;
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
            return true;
        if (failure)
            *failure = {error, QString::fromLocal8Bit(std::strerror(error))};
        return false;
    });
}

Result<void> checkHost(const QString& hostPath) {
    Failure failure;
    const bool reachable = hostReachable(hostPath, &failure);
    log::event(log::host(), QStringLiteral("host check"),
               reachable ? hostPath + QStringLiteral(" reachable")
                         : hostPath + QStringLiteral(" unavailable: ") + failure.text());
    if (!reachable)
        return failure;
    return {};
}

bool verifyRTN(const QString& hostPath, const QString& rtnPattern) {
    return onHost([&]() -> bool {
        auto names = listFiles(hostPath + QStringLiteral("RTN"), rtnPattern);
        return names && !names->isEmpty();
    });
}

} // namespace tarvo::host
