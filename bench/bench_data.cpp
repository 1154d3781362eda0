/*
 * Generates the data for a run: order pairs, a host folder with its queue, claims and returns, and
 * a station folder with its database and settings. The order functions share customerLine for the
 * first line of a file and writeBytes for output, and they report failure by returning false with
 * the reason in *error. Folder arguments are joined to file names as plain text, so they must end
 * in a slash. writeQueue creates the host's subfolders and has to run before
 * writeClaimsAndReturns, which expects PND and RTN to exist.
 */
#include "bench_data.h"

#include "device/wave.h"
#include "station/database_steps.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/users.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace tarvo::bench {

namespace {

// The lengths of these three lists, 8, 10 and 14, are repeated as the random bounds in writeOrder,
// so an entry added here is not drawn until its bound changes too.
const char* const sections[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
const char* const brands[] = {"MARLOWE", "CAMDEN", "NORTHPORT", "CRISPY",  "LAKESIDE",
                              "GOLDEN",  "RIVER",  "SUMMIT",    "PRAIRIE", "HARBOR"};
const char* const products[] = {"KINGS BOX",     "100S",        "POTATO CHIPS", "PEANUTS JAR",
                                "CHOCOLATE",     "FRUIT CHEWS", "COLA",         "SPRING WATER",
                                "LIGHTERS",      "BEEF JERKY",  "ENERGY SHOT",  "PAIN RELIEF",
                                "AIR FRESHENER", "RAZORS 5PK"};

// Replaces an existing file. A short write counts as failure, and *error is left alone on success.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        return true;
    *error = QStringLiteral("cannot write ") + path;
    return false;
}

// Fifteen fields, the last one empty. Order 100000 gets customer C270 and store #90, the
// remainders by 9973 and 97. readOrderRows reads these fields by position.
QByteArray customerLine(qint32 orderNumber) {
    return QStringLiteral("%1~C%2~CORNER MART #%3~1400 RIVER RD~MILLBROOK~OH~43015~4~12~%4~"
                          "NORTH~OH~DELAWARE~MILLBROOK~\r\n")
        .arg(orderNumber, 6, 10, QChar(u'0'))
        .arg(orderNumber % 9973)
        .arg(orderNumber % 97)
        .arg(QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")))
        .toLatin1();
}

} // namespace

// Order 100000, part 1 of 1, area "1" gives "WHS01.2000.BATCH00000.1000000101.", then today's date
// and ".1". The full order number is part of the name, so different orders do not collide even
// where the first two numbers repeat.
QString pairBaseName(qint32 orderNumber, int part, int parts, const QString& pickArea) {
    return QStringLiteral("WHS01.%1.BATCH%2.%3%4%5.%6.%7")
        .arg(1000 + orderNumber % 9000)
        .arg(orderNumber % 100000, 5, 10, QChar(u'0'))
        .arg(orderNumber, 6, 10, QChar(u'0'))
        .arg(part, 2, 10, QChar(u'0'))
        .arg(parts, 2, 10, QChar(u'0'))
        .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
        .arg(pickArea);
}

bool writeOrder(const QString& folder, const QString& baseName, qint32 orderNumber, int lines,
                GeneratedOrder& order, QString* error) {
    // The seed depends on the order number and line count alone, so repeated runs get the same
    // order lines. An added or removed draw changes everything drawn after it.
    QRandomGenerator random(quint32(orderNumber) * 7919u + quint32(lines));
    QByteArray detail = customerLine(orderNumber);
    QByteArray codes;
    detail.reserve(lines * 140);
    codes.reserve(lines * 3 * 40);
    // Clears what an earlier call left, since the case codes below are appended.
    order = GeneratedOrder();
    order.orderNumber = orderNumber;
    for (int line = 1; line <= lines; ++line) {
        // Items count up from 300001, so each one stands on a single line and a scanned code leads
        // to exactly that line.
        const qint64 item = 300000 + line;
        const char* section = sections[random.bounded(8)];
        const QString location = QStringLiteral("%1-%2-%3")
                                     .arg(QLatin1String(section))
                                     .arg(random.bounded(1, 400), 3, 10, QChar(u'0'))
                                     .arg(random.bounded(1, 6));
        const QString description = QStringLiteral("%1 %2 %3")
                                        .arg(QLatin1String(brands[random.bounded(10)]),
                                             QLatin1String(products[random.bounded(14)]))
                                        .arg(random.bounded(1, 1000));
        const int category = 1 + random.bounded(12);
        const bool partial = line % 5 == 0;
        const int ordered = partial ? 2 : std::array{1, 2, 3, 6, 12}[random.bounded(5)];
        const int caseCount = partial ? 1 : ordered;
        // The field order is the one readOrderRows expects: the case count appears both as field
        // 9, the pack, and as field 17, the CaseCount that scan adds.
        detail += QStringLiteral("%1~%2~%3~%4~%5~P1~%6~%7~12OZ~%8~%9~%10~%11~~0~0~0~%12~\r\n")
                      .arg(orderNumber)
                      .arg(line)
                      .arg(QLatin1String(section), location)
                      .arg(category)
                      .arg(item)
                      .arg(description)
                      .arg(caseCount)
                      .arg(QString::number(10 + random.bounded(5000) / 100.0, 'f', 2),
                           QString::number(20 + random.bounded(9000) / 100.0, 'f', 2))
                      .arg(ordered)
                      .arg(caseCount)
                      .toLatin1();
        // The last digit separates the three codes of an item, and item * 10 keeps neighbouring
        // items apart. Item 300001 gets 10003000011, 4000003000012 and 20003000013.
        const qint64 pack = 10000000000LL + item * 10 + 1;
        const qint64 caseCode = 4000000000000LL + item * 10 + 2;
        const qint64 pack2 = 20000000000LL + item * 10 + 3;
        // Each index line holds code, item, type and order number. The pack codes have type 1 and
        // a leading zero, which reading them as numbers removes; the case code has type 2.
        codes += QStringLiteral("0%1~%2~1~%3~~\r\n%4~%2~2~%3~~\r\n0%5~%2~1~%3~~\r\n")
                     .arg(pack)
                     .arg(item)
                     .arg(orderNumber)
                     .arg(caseCode)
                     .arg(pack2)
                     .toLatin1();
        order.caseCodes << QString::number(caseCode);
        order.lastItemNumber = item;
    }
    // Same layout as the totals of a return file, with the line count filled in and the times left
    // empty. readOrderRows skips this line by its TTL prefix.
    detail += QStringLiteral("TTL%1~0~0~%2~0~~~2~\r\n").arg(orderNumber).arg(lines).toLatin1();
    order.orderFile = folder + baseName + QStringLiteral(".PND");
    order.indexFile = folder + baseName + QStringLiteral(".IDX");
    return writeBytes(order.orderFile, detail, error) && writeBytes(order.indexFile, codes, error);
}

bool writeQueue(const QString& hostPath, int pairs, QString* error) {
    QDir host(hostPath);
    for (const char* sub : {"OUT", "PND", "RTN"})
        if (!host.mkpath(QLatin1String(sub))) {
            *error = QStringLiteral("cannot create ") + host.filePath(QLatin1String(sub));
            return false;
        }
    for (int n = 0; n < pairs; ++n) {
        // Queue orders start at 100000, claims at 400000 and returns at 500000. The ranges stay
        // apart up to 300000 pairs and 100000 claims.
        const qint32 orderNumber = 100000 + n;
        const QString base = hostPath + QStringLiteral("OUT/") +
                             pairBaseName(orderNumber, 1, 1, QString::number(1 + n % 4));
        // One arg call fills every %1, so the order line and the totals line get the same number.
        // The item, 300001, must match the one in the index line below.
        const QByteArray order =
            customerLine(orderNumber) +
            QStringLiteral("%1~1~A~A-001-1~2~P1~300001~COLA~20OZ~24~21.00~47.76~1~~0~0~0~1~\r\n"
                           "TTL%1~0~0~1~0~~~2~\r\n")
                .arg(orderNumber)
                .toLatin1();
        const QByteArray index =
            QStringLiteral("0100000030011~300001~1~%1~~\r\n").arg(orderNumber).toLatin1();
        if (!writeBytes(base + QStringLiteral(".ORD"), order, error) ||
            !writeBytes(base + QStringLiteral(".IDX"), index, error))
            return false;
    }
    return true;
}

bool writeClaimsAndReturns(const QString& hostPath, int claims, int returns, QString* error) {
    // Adds the user to the pair name, from "_USER00011" to "_USER00050" and then round again. The
    // returns put the same number, 11 + n % 40, in their totals.
    const auto claimed = [](qint32 orderNumber, int n) {
        return pairBaseName(orderNumber, 1, 1, QString::number(1 + n % 4)) +
               QStringLiteral("_USER%1").arg(11 + n % 40, 5, 10, QChar(u'0'));
    };
    for (int n = 0; n < claims; ++n) {
        const qint32 orderNumber = 400000 + n;
        const QString base = hostPath + QStringLiteral("PND/") + claimed(orderNumber, n);
        // These claims have a customer line but no order lines, and the order number field of
        // their index line is empty.
        if (!writeBytes(base + QStringLiteral(".PND"), customerLine(orderNumber), error) ||
            !writeBytes(base + QStringLiteral(".IDX"), "0100000030011~300001~1~~\r\n", error))
            return false;
    }
    for (int n = 0; n < returns; ++n) {
        const qint32 orderNumber = 500000 + n;
        // A return file ends with its totals (user, bundles, lines, units,
        // claim and finalize times, area) and the staging location.
        const QByteArray totals = QStringLiteral("TTL%1~%2~1~3~12~080000~081500~1~\r\nLOC\r\n")
                                      .arg(orderNumber)
                                      .arg(11 + n % 40)
                                      .toLatin1();
        if (!writeBytes(hostPath + QStringLiteral("RTN/") + claimed(orderNumber, n) +
                            QStringLiteral(".RTN"),
                        customerLine(orderNumber) + totals, error))
            return false;
    }
    return true;
}

bool makeStationFolder(const QString& folder, const QString& hostPath, QString* error) {
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create ") + folder;
        return false;
    }
    StationState state;
    state.appPath = folder;
    state.dbPath = folder + QStringLiteral("tarvo.mdb");
    // Declared before the dialogs that are built on it, so it is destroyed after them. It also
    // collects any message box the upgrade raises.
    AutoPrompt prompt;
    Dialogs dialogs(state, prompt);
    // The database has to be created before it can be upgraded, and both must be done before it is
    // opened for the user and settings.
    if (const auto created = store::createDeliveredDatabase(state.dbPath); !created) {
        *error = created.failure().text();
        return false;
    }
    upgradeDatabase(state.dbPath, dialogs);
    auto db = store::Database::open(state.dbPath);
    // A signed-on user, the host folder, section "2", one unit a scan and no
    // keypad: every scan of the run goes through without a prompt.
    const std::pair<store::OptionId, QString> settings[] = {
        {store::HostPathOption, hostPath},
        {store::WorkSectionOption, QStringLiteral("2")},
        {store::UserNumberOption, QStringLiteral("11")},
        {store::QuantityEntryModeOption, QStringLiteral("2")},
        {store::ScanEachLimitOption, QStringLiteral("1")},
    };
    // If the database did not open, its failure is carried in stored, and the loop below then
    // never touches db.
    Result<void> stored =
        db ? store::addUser(*db, QStringLiteral("ALEX"), QStringLiteral("ALEX MORGAN"),
                            QStringLiteral("1111"), QStringLiteral("11"))
           : Result<void>(db.failure());
    // Saving stops at the first failure, so stored still holds that one when it is reported.
    for (const auto& [option, value] : settings)
        if (stored)
            stored = store::saveSetting(*db, option, value);
    // A message box during the upgrade counts as failure even if everything was stored, and its
    // text is reported ahead of a storage error.
    if (!stored || !prompt.boxes.isEmpty()) {
        *error = prompt.boxes.isEmpty() ? stored.failure().text() : prompt.boxes.join(u'\n');
        return false;
    }
    return writeBytes(folder + QStringLiteral("tarvo.WAV"), device::alertToneWave(), error);
}

bool copyStationFolder(const QString& from, const QString& to, QString* error) {
    if (!QDir().mkpath(to)) {
        *error = QStringLiteral("cannot create ") + to;
        return false;
    }
    for (const char* name : {"tarvo.mdb", "tarvo.WAV"}) {
        const QString target = to + QLatin1String(name);
        // QFile::copy does not overwrite, so an older copy has to go first. The result is ignored
        // because the target may not exist yet.
        QFile::remove(target);
        if (!QFile::copy(from + QLatin1String(name), target)) {
            *error = QStringLiteral("cannot copy ") + from + QLatin1String(name);
            return false;
        }
    }
    return true;
}

} // namespace tarvo::bench
