#include "host/queue_name.h"

#include "host/file_pattern.h"

#include <algorithm>

namespace tarvo::host {

namespace {

QString padded(qint64 number, int length) {
    return QString::number(number).rightJustified(length, u'0');
}

const QString userMark = QStringLiteral("_USER");

// Where the last user mark of a name starts; -1 where it has none. The
// names of a busy host folder are read by the thousand.
qsizetype lastUserMark(QStringView name) {
    for (qsizetype at = name.size() - userMark.size(); at >= 0; --at)
        if (name[at] == u'_' && name.sliced(at, userMark.size()) == userMark)
            return at;
    return -1;
}

// The layout of a queue name read from its characters, as UTF-16 or as the
// bytes of a name all in ASCII.

// Two digits read as a number; the caller knows them to be digits.
template <typename View> int twoDigits(View name, qsizetype at) {
    return (int(name[at].unicode()) - '0') * 10 + (int(name[at + 1].unicode()) - '0');
}

template <typename View> bool fitsIn(View name) {
    if (name.size() < 47)
        return false;
    for (qsizetype at = 28; at < 32; ++at)
        if (const auto c = name[at].unicode(); c < u'0' || c > u'9')
            return false;
    return true;
}

template <typename View> bool laterPartIn(View name) {
    return twoDigits(name, 28) > 1 && twoDigits(name, 30) != 1;
}

template <typename View> View pickAreaInName(View name) {
    const qsizetype extension = name.lastIndexOf(QChar(u'.'));
    if (extension <= 0)
        return {};
    const qsizetype before = name.lastIndexOf(QChar(u'.'), extension - 1);
    return name.mid(before + 1, extension - before - 1);
}

} // namespace

bool QueueName::fits(QStringView name) {
    return fitsIn(name);
}

bool QueueName::fits(QLatin1StringView name) {
    return fitsIn(name);
}

bool QueueName::laterPart(QStringView name) {
    return laterPartIn(name);
}

bool QueueName::laterPart(QLatin1StringView name) {
    return laterPartIn(name);
}

std::optional<QueueName> QueueName::parse(const QString& name) {
    if (!fits(name))
        return std::nullopt;
    QueueName parsed;
    parsed.name = name;
    parsed.firstKey = name.left(5);
    parsed.thirdKey = name.mid(11, 10);
    parsed.orderDigits = orderDigitsOf(name);
    parsed.partNumber = twoDigits(QStringView(name), 28); // fits() found digits there
    parsed.partCount = twoDigits(QStringView(name), 30);
    // Taken between the last two dots, so that a nine-character fourth key
    // does not shift the pick area.
    parsed.pickArea = pickAreaOf(name);
    return parsed;
}

QString QueueName::listLineOf(const QString& name) {
    return name.left(5) + u':' + name.mid(11, 10) + u':' + orderDigitsOf(name) + u':' +
           pickAreaOf(name);
}

QString QueueName::previousPartPrefix() const {
    if (partCount == 1 || partNumber <= 1)
        return {};
    return name.left(28) + padded(partNumber - 1, 2) + name.mid(30, 2);
}

QString QueueName::orderDigitsOf(const QString& name) {
    return name.mid(22, 6);
}

QString QueueName::orderDigitsFor(qint32 orderNumber) {
    return padded(orderNumber, 6);
}

QString QueueName::pickAreaOf(const QString& name) {
    return pickAreaIn(name).toString();
}

QStringView QueueName::pickAreaIn(QStringView name) {
    return pickAreaInName(name);
}

QLatin1StringView QueueName::pickAreaIn(QLatin1StringView name) {
    return pickAreaInName(name);
}

QString QueueName::claimedName(const QString& queueFile, qint32 userNumber,
                               const QString& extension) {
    return queueFile.left(queueFile.size() - 4) + userMark + padded(userNumber, 5) + extension;
}

QString QueueName::queueNameOf(const QString& claimedName, const QString& extension) {
    const qsizetype mark = lastUserMark(claimedName);
    return (mark < 0 ? claimedName.chopped(4) : claimedName.left(mark)) + extension;
}

std::optional<qint32> QueueName::claimingUser(const QString& name) {
    const qsizetype extension = name.lastIndexOf(u'.');
    // The user's digits end at the extension: without five digits there,
    // the mark is not looked for.
    if (extension < 5)
        return std::nullopt;
    const QStringView last = QStringView(name).sliced(extension - 5, 5);
    if (!std::all_of(last.begin(), last.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    const qsizetype mark = lastUserMark(name);
    const qsizetype digits = extension - mark - 5;
    if (mark < 0 || digits < 5)
        return std::nullopt;
    const QStringView number = QStringView(name).mid(mark + 5, digits);
    for (const QChar c : number)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool fits = false;
    const qint32 user = number.toInt(&fits);
    if (!fits)
        return std::nullopt;
    return user;
}

QString QueueName::orderPattern(qint32 orderNumber) {
    return QStringLiteral("?????.????.??????????.") + orderDigitsFor(orderNumber);
}

QString QueueName::claimedPairPattern(qint32 orderNumber, int partNumber, int partCount,
                                      const QString& pickArea, qint32 userNumber) {
    return orderPattern(orderNumber) + padded(partNumber, 2) + padded(partCount, 2) +
           QStringLiteral(".?????????.") + patternText(pickArea) + userMark +
           padded(userNumber, 5) + QStringLiteral(".*");
}

} // namespace tarvo::host
