/*
 * Turns a filled-in HostStatus into text, either aligned tables for a person or one JSON object
 * for scripts; it opens no files and changes nothing in the status. For the tables, each section
 * function feeds its list into a TextTable, which escapes and measures the cells, and section()
 * puts a title with a count above the result. For JSON, matching lambdas build one object per
 * entry and jsonSections gathers them under fixed keys. Both forms take the same lists in the
 * order the status holds them, but show an unknown value differently: a dash or a question mark in
 * a table, null or a missing key in JSON.
 */
#include "host_status/status_report.h"

#include "core/text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <system_error>
#include <thread>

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
    // Only a year of exactly four digits fits the fixed layout below. Other years are left to Qt,
    // as is an invalid time, for which toString gives an empty text.
    if (!time.isValid() || date.year() < 1000 || date.year() > 9999)
        return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    const QTime clock = time.time();
    // 4 + 1 + 2 + 1 + 2 + 1 + 2 + 1 + 2 = 16 characters. The string starts uninitialized, so the
    // calls below must fill every one of them.
    QString text(16, Qt::Uninitialized);
    QChar* out = text.data();
    // Fills `count` places from the last one back, then moves `out` past them, so 7 in two places
    // becomes "07". Digits beyond `count` would be dropped, which is why the year is checked
    // first.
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

// A whole number's digits at `out`, which must have room for 20; returns
// the end. A report may show thousands of numbers.
QChar* putNumber(QChar* out, qint64 value) {
    if (value < 0) {
        *out++ = QChar(u'-');
        // The smallest qint64 has no positive counterpart, so negating it would overflow. Its
        // digits are taken from Qt's text with the sign cut off, as the sign is already written;
        // with 19 digits it is the longest case, 20 characters.
        if (value == std::numeric_limits<qint64>::min()) {
            const QString digits = QString::number(value).mid(1);
            return std::copy(digits.cbegin(), digits.cend(), out);
        }
        value = -value;
    }
    QChar* const start = out;
    // The digits come out lowest first, 305 as 5, 0, 3, and are reversed afterwards. The loop runs
    // at least once so that 0 gives "0" and not an empty text.
    do {
        *out++ = QChar(char16_t(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    std::reverse(start, out);
    return out;
}

// The characters written to `buffer` up to `end`.
QString textOf(const QChar* buffer, const QChar* end) {
    return QString(buffer, end - buffer);
}

QString numberText(qint64 value) {
    QChar buffer[24];
    return textOf(buffer, putNumber(buffer, value));
}

// Drops the finer unit as the time grows: 59 gives "59 min", 125 gives "2 h 05 min", and 1500
// gives "1 d 01 h", its minutes cut off rather than rounded. A negative value takes the first
// branch and keeps its sign.
QString durationText(qint64 minutes) {
    if (minutes < 60) {
        QChar buffer[32];
        QChar* out = putNumber(buffer, minutes);
        // A range-for over a string literal also visits its closing null character, which must not
        // get into the text.
        for (const char16_t c : u" min")
            if (c != 0)
                *out++ = QChar(c);
        return textOf(buffer, out);
    }
    if (minutes < 24 * 60)
        return QStringLiteral("%1 h %2 min")
            .arg(minutes / 60)
            .arg(minutes % 60, 2, 10, QChar(u'0'));
    return QStringLiteral("%1 d %2 h")
        .arg(minutes / (24 * 60))
        .arg(minutes / 60 % 24, 2, 10, QChar(u'0'));
}

// Part 2 of 3 gives "2/3". Two numbers of at most 20 characters and the slash need 41 places,
// which the buffer of 48 holds.
QString partText(const QueueName& part) {
    QChar buffer[48];
    QChar* out = putNumber(buffer, part.partNumber);
    *out++ = QChar(u'/');
    return textOf(buffer, putNumber(out, part.partCount));
}

// User number 0 stands for a user who is not known and shows as a dash.
QString userText(qint32 userNumber) {
    return userNumber == 0 ? QStringLiteral("-") : numberText(userNumber);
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
    // Reached only by a value outside the four kinds. As the switch has no default, a compiler
    // that checks switches can warn when a kind is added and not handled here.
    return {};
}

// Columns left-aligned to their widest cell, two blanks apart; every cell
// on one line, whatever the names hold. A table of thousands of rows is
// written in one string, each cell copied once.
class TextTable {
public:
    // columns_ is still 0 while the headers are added, which tells add() to open a new width for
    // each cell. It is set only afterwards, and from then on add() widens the existing columns.
    TextTable(std::initializer_list<const char*> headers) {
        for (const char* header : headers)
            add(QLatin1String(header));
        columns_ = cells_.size();
    }

    // A row of as many cells as the table has headers.
    void row(std::initializer_list<QString> cells) {
        for (const QString& cell : cells)
            add(cell);
    }
    // The headers are cells too, so a table without rows holds exactly columns_ cells.
    bool isEmpty() const { return cells_.size() == columns_; }

    // Lays out all cells in one pass. A table without rows gives a single "none" line and leaves
    // out its headers.
    QString text() const {
        if (isEmpty())
            return QStringLiteral("  none\n");
        // The longest a line can get: each column's width plus two blanks, and one line break.
        // Columns of 4 and 7 characters give 1 + 6 + 9 = 16. Reserving this for each line, headers
        // included, means the copying below cannot run past the end.
        qsizetype lineSize = 1;
        for (const qsizetype width : widths_)
            lineSize += width + 2;
        QString text(lineSize * (cells_.size() / columns_), Qt::Uninitialized);
        QChar* out = text.data();
        for (qsizetype line = 0; line < cells_.size(); line += columns_) {
            QChar* const start = out;
            for (qsizetype i = 0; i < columns_; ++i) {
                const QString& cell = cells_[line + i];
                out = std::copy(cell.cbegin(), cell.cend(), out);
                out = std::fill_n(out, widths_[i] - cell.size() + 2, QChar(u' '));
            }
            // Removes the padding after the last cell, and with it any empty cells at the end of
            // the row. The check against `start` keeps a row of empty cells from eating into the
            // line before it.
            while (out > start && out[-1] == u' ')
                --out;
            *out++ = QChar(u'\n');
        }
        // Trimmed lines leave the string longer than what was written; the uninitialized rest must
        // be cut off.
        text.truncate(out - text.constData());
        return text;
    }

private:
    // Cells are stored as escaped, so a width counts the characters really shown. The column
    // follows from the number of cells so far, which is why a row with a cell too few or too many
    // would shift all rows after it.
    void add(const QString& cell) {
        const qsizetype column = cells_.size() % std::max<qsizetype>(columns_, 1);
        cells_ << visible(cell);
        if (columns_ == 0)
            widths_ << cells_.back().size();
        else
            widths_[column] = std::max(widths_[column], cells_.back().size());
    }

    qsizetype columns_ = 0;
    QList<QString> cells_; // the headers, then row after row, as shown
    QList<qsizetype> widths_;
};

// The title goes in before the count, so it must not contain a place marker such as %1 itself, or
// the count would land there.
QString section(const QString& title, qsizetype count, const TextTable& table) {
    return QStringLiteral("\n%1: %2\n").arg(title).arg(count) + table.text();
}

QString claimedTitle(const HostStatus& status) {
    if (!status.claimsOlderThanMin)
        return QStringLiteral("Claimed orders");
    return QStringLiteral("Claimed orders held longer than %1 min").arg(*status.claimsOlderThanMin);
}

// The count in the title is the sum over the areas, not the number of rows: two areas with 4 and 3
// parts give 7.
QString waitingTable(const HostStatus& status) {
    TextTable table{"AREA", "WAITING", "OLDEST WAITING SINCE"};
    qsizetype parts = 0;
    for (const WaitingArea& area : status.waiting) {
        table.row({area.area, QString::number(area.count), timeText(area.oldest)});
        parts += area.count;
    }
    return section(QStringLiteral("Order parts waiting in the queue"), parts, table);
}

// A claim without minutesHeld has a file time ahead of the clock, so it shows how far ahead
// instead of a duration. The leading question mark refers to the note that claimedTable adds below
// the table.
QString heldText(const ClaimedPart& claim) {
    if (claim.minutesHeld)
        return durationText(*claim.minutesHeld);
    return QStringLiteral("? clock ahead by ") + durationText(claim.clockAheadMinutes);
}

QString claimedTable(const HostStatus& status) {
    TextTable table{"ORDER", "PART", "AREA", "USER", "CLAIMED SINCE", "HELD"};
    bool ahead = false;
    for (const ClaimedPart& claim : status.claimed) {
        table.row({claim.part.orderDigits, partText(claim.part), claim.part.pickArea,
                   userText(claim.userNumber), timeText(claim.since), heldText(claim)});
        // One claim ahead of the clock is enough for the note, which is written once however many
        // there are.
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
    TextTable table{"ORDER", "PART", "AREA", "WAITING SINCE"};
    for (const BlockedPart& blocked : status.blocked)
        table.row({blocked.part.orderDigits, partText(blocked.part), blocked.part.pickArea,
                   timeText(blocked.since)});
    return section(QStringLiteral("Parts waiting for an earlier part's return"),
                   status.blocked.size(), table);
}

QString returnedTable(const HostStatus& status) {
    TextTable table{"ORDER", "PART", "AREA", "USER", "RETURNED"};
    for (const ReturnedPart& returned : status.returnedToday)
        table.row({returned.part.orderDigits, partText(returned.part), returned.part.pickArea,
                   userText(returned.userNumber), timeText(returned.returned)});
    return section(QStringLiteral("Parts returned today"), status.returnedToday.size(), table);
}

// Joins up to four pieces: the pickers' table, the parts per hour, a line for parts in no hour,
// and a line for each file without totals. A picker with no entry in userNames gets an empty name.
QString pickingTable(const HostStatus& status) {
    const TodaysPicking& picking = status.picking;
    TextTable table{"USER", "NAME", "PARTS", "LINES", "UNITS", "MEDIAN MIN"};
    for (const PickerDay& picker : picking.pickers)
        table.row(
            {userText(picker.userNumber), status.userNames.value(picker.userNumber),
             QString::number(picker.parts), QString::number(picker.lines), picker.units.toString(),
             picker.medianMinutes ? minutesText(*picker.medianMinutes) : QStringLiteral("-")});
    TextTable hours{"HOUR", "PARTS"};
    // The index is the hour of the day, so index 9 shows as "09:00". Hours without parts are
    // skipped.
    for (std::size_t hour = 0; hour < picking.partsPerHour.size(); ++hour)
        if (picking.partsPerHour[hour] > 0)
            hours.row({QStringLiteral("%1:00").arg(hour, 2, 10, QChar(u'0')),
                       QString::number(picking.partsPerHour[hour])});
    // The title counts the returned parts of the status, not the sum of the pickers' PARTS column.
    QString text = section(QStringLiteral("Today's picking, parts returned"),
                           status.returnedToday.size(), table);
    // An empty table would print a second "none" right under the pickers' table, so it is left
    // out.
    if (!hours.isEmpty())
        text += hours.text();
    if (picking.partsAheadOfClock > 0)
        text += QStringLiteral("%1 parts returned with a time after today, in no hour\n")
                    .arg(picking.partsAheadOfClock);
    // These lines do not pass through a TextTable, so the file name has to be escaped here.
    for (const QString& file : picking.withoutTotals)
        text += QStringLiteral("%1: no totals line; counted without lines or units\n")
                    .arg(visible(file));
    return text;
}

QString inFlightTable(const HostStatus& status) {
    TextTable table{"KIND", "ORDER", "PART", "AREA", "USER", "FILE TIME", "FILE"};
    for (const InFlight& entry : status.inFlight) {
        // A write of another file has no part. Its three part columns then show dashes, so that
        // the row still has a cell for each header.
        const bool known = entry.part.has_value();
        table.row({kindText(entry.kind), known ? entry.part->orderDigits : QStringLiteral("-"),
                   known ? partText(*entry.part) : QStringLiteral("-"),
                   known ? entry.part->pickArea : QStringLiteral("-"), userText(entry.userNumber),
                   timeText(entry.fileTime), entry.file});
    }
    return section(QStringLiteral("Claims, returns and writes under way"), status.inFlight.size(),
                   table);
}

QString problemTable(const HostStatus& status) {
    TextTable table{"FILE", "PROBLEM"};
    for (const NamingProblem& problem : status.problems)
        table.row({problem.file, problem.problem});
    return section(QStringLiteral("Files that break the naming rules"), status.problems.size(),
                   table);
}

// Times for scripts: ISO 8601 with the offset from UTC.
QJsonValue jsonTime(const QDateTime& time) {
    // Qt writes a local time in ISO format without its offset. Converting it to a fixed offset
    // first keeps the same wall clock time and adds the offset, as in "+02:00".
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

QJsonObject jsonPart(const QueueName& part) {
    return {{"order", part.orderDigits},
            {"part", part.partNumber},
            {"parts", part.partCount},
            {"area", part.pickArea}};
}

// Works on its own copy of the object. A field whose key is already there replaces the earlier
// value.
QJsonObject with(QJsonObject object, std::initializer_list<QPair<QString, QJsonValue>> fields) {
    for (const auto& [key, value] : fields)
        object.insert(key, value);
    return object;
}

// Gives null for an unknown user, where the tables show a dash. Only the entries under way use it;
// claimed and returned parts write their number as it is.
QJsonValue jsonUser(qint32 userNumber) {
    return userNumber == 0 ? QJsonValue() : QJsonValue(userNumber);
}

// Keeps the order of the list; an empty list gives an empty array, so the key is still there for
// scripts.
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

// Names go in unescaped, unlike in the tables, because the JSON writer escapes control characters
// itself. QJsonObject sorts its keys, so the order of the sections here does not decide their
// order in the output.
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
                      // Exactly one of minutesHeld and clockAheadMinutes is a number and the other
                      // is null, so a script can tell a claim just made, held for 0 minutes, from
                      // one whose holding time is unknown.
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
                                  // Without a part the order, part, parts and area keys are
                                  // missing altogether, not null.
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

// This and the next two functions make the wording of the tables available outside the unnamed
// namespace, so a change to timeText, durationText or kindText also reaches their callers.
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
    // The claims' table, as long as the returns' on a busy floor, is written
    // on another thread meanwhile.
    QString claims;
    // The thread writes only `claims` and otherwise just reads the status. Nothing else may touch
    // `claims` until the thread is joined.
    const auto writeClaims = [&] { claims = claimedTable(status); };
    std::thread writing;
    try {
        writing = std::thread(writeClaims);
    } catch (const std::system_error&) {
        writeClaims(); // no thread: one after the other
    }
    const QString before =
        QStringLiteral("Host folder %1 at %2\n").arg(visible(hostPath), timeText(status.now)) +
        waitingTable(status);
    const QString after = blockedTable(status) + returnedTable(status) + pickingTable(status) +
                          inFlightTable(status) + problemTable(status);
    // When no thread could be started, `writing` is not joinable and `claims` is already filled.
    // Otherwise the join must come before `claims` is read below, where it takes its place as the
    // second section.
    if (writing.joinable())
        writing.join();
    return before + claims + after;
}

QByteArray statusJson(const HostStatus& status, const QString& hostPath) {
    // Null tells a script that the claims were not filtered by age, which differs from a limit of
    // 0 minutes.
    const QJsonValue olderThan =
        status.claimsOlderThanMin ? QJsonValue(*status.claimsOlderThanMin) : QJsonValue();
    const QJsonObject root = with(
        jsonSections(status),
        {{"host", hostPath}, {"now", jsonTime(status.now)}, {"claimsOlderThanMinutes", olderThan}});
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace tarvo::tools
