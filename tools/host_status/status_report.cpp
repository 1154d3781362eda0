#include "host_status/status_report.h"

#include "core/text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarvo::tools {

namespace {

using host::QueueName;

// Text as a line of a table shows it, escaped as the station log escapes
// it, so that a name cannot break a line or steer the terminal.
QString visible(const QString& text) {
    return escapeControls(text);
}

// "yyyy-MM-dd HH:mm", written digit by digit: a report may show thousands.
QString timeText(const QDateTime& time) {
    const QDate date = time.date();
    if (!time.isValid() || date.year() < 1000 || date.year() > 9999)
        return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QTime clock = time.time();
    QString text(16, Qt::Uninitialized);
    QChar* out = text.data();
    const auto digits = [&out](int value, int count) {
        for (int at = count - 1; at >= 0; --at, value /= 10)
            out[at] = QChar(u'0' + value % 10);
        out += count;
    };
    const auto put = [&out](char16_t c) { *out++ = QChar(c); };
    digits(date.year(), 4);
    put(u'-');
    digits(date.month(), 2);
    put(u'-');
    digits(date.day(), 2);
    put(u' ');
    digits(clock.hour(), 2);
    put(u':');
    digits(clock.minute(), 2);
    return text;
}

QString durationText(qint64 minutes) {
    if (minutes < 60)
        return QString::number(minutes) + QLatin1String(" min");
    if (minutes < 24 * 60)
        return QStringLiteral("%1 h %2 min")
            .arg(minutes / 60)
            .arg(minutes % 60, 2, 10, QChar(u'0'));
    return QStringLiteral("%1 d %2 h")
        .arg(minutes / (24 * 60))
        .arg(minutes / 60 % 24, 2, 10, QChar(u'0'));
}

QString partText(const QueueName& part) {
    return QString::number(part.partNumber) + u'/' + QString::number(part.partCount);
}

QString userText(qint32 userNumber) {
    return userNumber == 0 ? QStringLiteral("-") : QString::number(userNumber);
}

QString kindText(InFlight::Kind kind) {
    switch (kind) {
    case InFlight::Kind::Claim:
        return QStringLiteral("claim");
    case InFlight::Kind::Return:
        return QStringLiteral("return");
    case InFlight::Kind::Finalize:
        return QStringLiteral("finalize");
    case InFlight::Kind::Write:
        return QStringLiteral("write");
    }
    return {};
}

// Columns left-aligned to their widest cell, two blanks apart; every cell
// on one line, whatever the names hold.
struct TextTable {
    QStringList headers;
    QList<QStringList> rows;

    QString text() const {
        if (rows.isEmpty())
            return QStringLiteral("  none\n");
        QList<QStringList> shown;
        shown.reserve(rows.size());
        for (const QStringList& row : rows) {
            QStringList cells;
            cells.reserve(row.size());
            for (const QString& cell : row)
                cells << visible(cell);
            shown << cells;
        }
        QList<qsizetype> widths;
        for (const QString& header : headers)
            widths << header.size();
        for (const QStringList& row : shown)
            for (qsizetype i = 0; i < row.size(); ++i)
                widths[i] = std::max(widths[i], row[i].size());
        qsizetype lineSize = 1;
        for (const qsizetype width : widths)
            lineSize += width + 2;
        QString text;
        text.reserve(lineSize * (shown.size() + 1));
        addLine(text, headers, widths);
        for (const QStringList& row : shown)
            addLine(text, row, widths);
        return text;
    }

    static void addLine(QString& text, const QStringList& cells, const QList<qsizetype>& widths) {
        const qsizetype start = text.size();
        for (qsizetype i = 0; i < cells.size(); ++i) {
            text += cells[i];
            text.resize(text.size() + std::max<qsizetype>(widths[i] - cells[i].size(), 0) + 2,
                        u' ');
        }
        qsizetype end = text.size();
        while (end > start && text[end - 1] == u' ')
            --end;
        text.truncate(end);
        text += u'\n';
    }
};

QString section(const QString& title, qsizetype count, const TextTable& table) {
    return QStringLiteral("\n%1: %2\n").arg(title).arg(count) + table.text();
}

QString claimedTitle(const HostStatus& status) {
    if (!status.claimsOlderThanMin)
        return QStringLiteral("Claimed orders");
    return QStringLiteral("Claimed orders held longer than %1 min").arg(*status.claimsOlderThanMin);
}

QString waitingTable(const HostStatus& status) {
    TextTable table{{"AREA", "WAITING", "OLDEST WAITING SINCE"}, {}};
    qsizetype parts = 0;
    for (const WaitingArea& area : status.waiting) {
        table.rows << QStringList{area.area, QString::number(area.count), timeText(area.oldest)};
        parts += area.count;
    }
    return section(QStringLiteral("Order parts waiting in the queue"), parts, table);
}

QString heldText(const ClaimedPart& claim) {
    if (claim.minutesHeld)
        return durationText(*claim.minutesHeld);
    return QStringLiteral("? clock ahead by ") + durationText(claim.clockAheadMinutes);
}

QString claimedTable(const HostStatus& status) {
    TextTable table{{"ORDER", "PART", "AREA", "USER", "CLAIMED SINCE", "HELD"}, {}};
    bool ahead = false;
    for (const ClaimedPart& claim : status.claimed) {
        table.rows << QStringList{claim.part.orderDigits, partText(claim.part),
                                  claim.part.pickArea,    userText(claim.userNumber),
                                  timeText(claim.since),  heldText(claim)};
        ahead = ahead || !claim.minutesHeld;
    }
    QString text = section(claimedTitle(status), status.claimed.size(), table);
    if (ahead)
        text += QStringLiteral(
            "? The claim's file time lies ahead of this machine's clock: the clock of the station "
            "or file server that wrote it differs, and how long the claim is held is not known. "
            "It is listed whatever --older-than asks.\n");
    return text;
}

QString blockedTable(const HostStatus& status) {
    TextTable table{{"ORDER", "PART", "AREA", "WAITING SINCE"}, {}};
    for (const BlockedPart& blocked : status.blocked)
        table.rows << QStringList{blocked.part.orderDigits, partText(blocked.part),
                                  blocked.part.pickArea, timeText(blocked.since)};
    return section(QStringLiteral("Parts waiting for an earlier part's return"),
                   status.blocked.size(), table);
}

QString returnedTable(const HostStatus& status) {
    TextTable table{{"ORDER", "PART", "AREA", "USER", "RETURNED"}, {}};
    for (const ReturnedPart& returned : status.returnedToday)
        table.rows << QStringList{returned.part.orderDigits, partText(returned.part),
                                  returned.part.pickArea, userText(returned.userNumber),
                                  timeText(returned.returned)};
    return section(QStringLiteral("Parts returned today"), status.returnedToday.size(), table);
}

QString pickingTable(const HostStatus& status) {
    const TodaysPicking& picking = status.picking;
    TextTable table{{"USER", "NAME", "PARTS", "LINES", "UNITS", "MEDIAN MIN"}, {}};
    for (const PickerDay& picker : picking.pickers)
        table.rows << QStringList{userText(picker.userNumber),
                                  status.userNames.value(picker.userNumber),
                                  QString::number(picker.parts),
                                  QString::number(picker.lines),
                                  picker.units.toString(),
                                  picker.medianMinutes ? minutesText(*picker.medianMinutes)
                                                       : QStringLiteral("-")};
    TextTable hours{{"HOUR", "PARTS"}, {}};
    for (std::size_t hour = 0; hour < picking.partsPerHour.size(); ++hour)
        if (picking.partsPerHour[hour] > 0)
            hours.rows << QStringList{QStringLiteral("%1:00").arg(hour, 2, 10, QChar(u'0')),
                                      QString::number(picking.partsPerHour[hour])};
    QString text = section(QStringLiteral("Today's picking, parts returned"),
                           status.returnedToday.size(), table);
    if (!hours.rows.isEmpty())
        text += hours.text();
    if (picking.partsAheadOfClock > 0)
        text += QStringLiteral("%1 parts returned with a time after today, in no hour\n")
                    .arg(picking.partsAheadOfClock);
    for (const QString& file : picking.withoutTotals)
        text += QStringLiteral("%1: no totals line; counted without lines or units\n")
                    .arg(visible(file));
    return text;
}

QString inFlightTable(const HostStatus& status) {
    TextTable table{{"KIND", "ORDER", "PART", "AREA", "USER", "FILE TIME", "FILE"}, {}};
    for (const InFlight& entry : status.inFlight) {
        const bool known = entry.part.has_value();
        table.rows << QStringList{kindText(entry.kind),
                                  known ? entry.part->orderDigits : QStringLiteral("-"),
                                  known ? partText(*entry.part) : QStringLiteral("-"),
                                  known ? entry.part->pickArea : QStringLiteral("-"),
                                  userText(entry.userNumber),
                                  timeText(entry.fileTime),
                                  entry.file};
    }
    return section(QStringLiteral("Claims, returns and writes under way"), status.inFlight.size(),
                   table);
}

QString problemTable(const HostStatus& status) {
    TextTable table{{"FILE", "PROBLEM"}, {}};
    for (const NamingProblem& problem : status.problems)
        table.rows << QStringList{problem.file, problem.problem};
    return section(QStringLiteral("Files that break the naming rules"), status.problems.size(),
                   table);
}

// Times for scripts: ISO 8601 with the offset from UTC.
QJsonValue jsonTime(const QDateTime& time) {
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonObject jsonPart(const QueueName& part) {
    return {{"order", part.orderDigits},
            {"part", part.partNumber},
            {"parts", part.partCount},
            {"area", part.pickArea}};
}

QJsonObject with(QJsonObject object, std::initializer_list<QPair<QString, QJsonValue>> fields) {
    for (const auto& [key, value] : fields)
        object.insert(key, value);
    return object;
}

QJsonValue jsonUser(qint32 userNumber) {
    return userNumber == 0 ? QJsonValue() : QJsonValue(userNumber);
}

template <typename List, typename ToJson> QJsonArray jsonList(const List& list, ToJson toJson) {
    QJsonArray array;
    for (const auto& item : list)
        array << toJson(item);
    return array;
}

QJsonObject jsonPicking(const HostStatus& status) {
    const TodaysPicking& picking = status.picking;
    QJsonArray hours;
    for (std::size_t hour = 0; hour < picking.partsPerHour.size(); ++hour)
        if (picking.partsPerHour[hour] > 0)
            hours << QJsonObject{{"hour", int(hour)}, {"parts", picking.partsPerHour[hour]}};
    return {{"pickers",
             jsonList(picking.pickers,
                      [&](const PickerDay& picker) {
                          const auto name = status.userNames.constFind(picker.userNumber);
                          return QJsonObject{
                              {"user", picker.userNumber},
                              {"name",
                               name != status.userNames.cend() ? QJsonValue(*name) : QJsonValue()},
                              {"parts", picker.parts},
                              {"lines", picker.lines},
                              {"units", picker.units.toDouble()},
                              {"medianMinutes",
                               picker.medianMinutes
                                   ? QJsonValue(minutesText(*picker.medianMinutes).toDouble())
                                   : QJsonValue()}};
                      })},
            {"partsPerHour", hours},
            {"partsAheadOfClock", picking.partsAheadOfClock},
            {"withoutTotals", QJsonArray::fromStringList(picking.withoutTotals)}};
}

QJsonObject jsonSections(const HostStatus& status) {
    return {
        {"waitingByArea", jsonList(status.waiting,
                                   [](const WaitingArea& area) {
                                       return QJsonObject{{"area", area.area},
                                                          {"count", area.count},
                                                          {"oldestSince", jsonTime(area.oldest)}};
                                   })},
        {"claimed",
         jsonList(status.claimed,
                  [](const ClaimedPart& claim) {
                      return with(
                          jsonPart(claim.part),
                          {{"user", claim.userNumber},
                           {"since", jsonTime(claim.since)},
                           {"minutesHeld",
                            claim.minutesHeld ? QJsonValue(*claim.minutesHeld) : QJsonValue()},
                           {"clockAheadMinutes",
                            claim.minutesHeld ? QJsonValue() : QJsonValue(claim.clockAheadMinutes)},
                           {"file", claim.file}});
                  })},
        {"waitingForEarlierPart", jsonList(status.blocked,
                                           [](const BlockedPart& blocked) {
                                               return with(jsonPart(blocked.part),
                                                           {{"since", jsonTime(blocked.since)},
                                                            {"file", blocked.file}});
                                           })},
        {"returnedToday", jsonList(status.returnedToday,
                                   [](const ReturnedPart& returned) {
                                       return with(jsonPart(returned.part),
                                                   {{"user", returned.userNumber},
                                                    {"returned", jsonTime(returned.returned)},
                                                    {"file", returned.file}});
                                   })},
        {"todaysPicking", jsonPicking(status)},
        {"underWay", jsonList(status.inFlight,
                              [](const InFlight& entry) {
                                  return with(entry.part ? jsonPart(*entry.part) : QJsonObject(),
                                              {{"kind", kindText(entry.kind)},
                                               {"user", jsonUser(entry.userNumber)},
                                               {"fileTime", jsonTime(entry.fileTime)},
                                               {"file", entry.file}});
                              })},
        {"namingProblems", jsonList(status.problems, [](const NamingProblem& problem) {
             return QJsonObject{{"file", problem.file}, {"problem", problem.problem}};
         })}};
}

} // namespace

QString reportTime(const QDateTime& time) {
    return timeText(time);
}

QString reportDuration(qint64 minutes) {
    return durationText(minutes);
}

QString reportKind(InFlight::Kind kind) {
    return kindText(kind);
}

QString statusTable(const HostStatus& status, const QString& hostPath) {
    return QStringLiteral("Host folder %1 at %2\n").arg(visible(hostPath), timeText(status.now)) +
           waitingTable(status) + claimedTable(status) + blockedTable(status) +
           returnedTable(status) + pickingTable(status) + inFlightTable(status) +
           problemTable(status);
}

QByteArray statusJson(const HostStatus& status, const QString& hostPath) {
    const QJsonValue olderThan =
        status.claimsOlderThanMin ? QJsonValue(*status.claimsOlderThanMin) : QJsonValue();
    const QJsonObject root = with(
        jsonSections(status),
        {{"host", hostPath}, {"now", jsonTime(status.now)}, {"claimsOlderThanMinutes", olderThan}});
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace tarvo::tools
