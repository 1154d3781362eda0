/*
 * Turns a host status that is already worked out into one HTML page, returned as UTF-8 bytes. Data
 * flows one way: the lists of the status become rows of an HtmlTable, the text of each table goes
 * into a card, and tiles and cards are joined into a body that page() wraps with title and style.
 * The helpers hand each other finished HTML, so text from the host has to pass through html()
 * exactly once, where it enters the markup. Nothing is shared between calls, and ages and "today"
 * are measured against the `now` handed in, not against a clock read here.
 */
#include "host_status/floor_board.h"

#include "core/text.h"
#include "host_status/status_report.h"

#include <algorithm>
#include <utility>

namespace tarvo::tools {

namespace {

using host::QueueName;

// Text from outside as the page shows it: control characters escaped as
// the reports escape them, then every character that HTML reads as markup
// written as its entity, so that a name holding "<script>" shows as text.
QString html(const QString& text) {
    // Controls are escaped first, so whatever that step writes still goes through the entity step
    // below.
    const QString shown = escapeControls(text);
    QString out;
    // Only a lower bound: each entity makes the result longer than the input, and the string then
    // grows by itself.
    out.reserve(shown.size());
    for (const QChar c : shown) {
        switch (c.unicode()) {
        // One pass over the input keeps the "&" of an entity just written from being escaped
        // again, as replacing character by character over the whole string could do. "a<b&c"
        // becomes "a&lt;b&amp;c".
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        // Quotes matter because the result is also used inside attributes, such as data-label in
        // HtmlTable::row.
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A time of the day of the report as its hour and minute; another day's
// with its date.
QString shortTime(const QDateTime& time, const QDateTime& now) {
    // The whole date is compared, so 23:50 of the day before is shown with its date even when the
    // report is made at 00:10.
    if (time.date() == now.date())
        return time.toString(QStringLiteral("HH:mm"));
    return reportTime(time);
}

QString partText(const QueueName& part) {
    return QStringLiteral("%1 of %2").arg(part.partNumber).arg(part.partCount);
}

// User number 0 stands for no user here and shows as a dash. The result holds no markup, so
// callers put it in a cell without html().
QString userText(qint32 userNumber) {
    return userNumber == 0 ? QStringLiteral("-") : QString::number(userNumber);
}

// A table that becomes a list of labelled fields on a narrow screen. Cells
// are HTML already; `numeric` columns are right-aligned.
struct HtmlTable {
    // Plain text, escaped where it is written. row() looks up a header for each cell, so a row
    // must not have more cells than there are headers.
    QStringList headers;
    // May be shorter than the headers or empty: value(i) gives false past the end, which leaves
    // those columns left-aligned.
    QList<bool> numeric;
    // The rows so far, as HTML. While it is empty, text() gives the "none" sentence instead of a
    // table.
    QString body;

    // `rowClass` goes into the attribute as it is, so it must be a fixed class name and not text
    // from the host.
    void row(const QStringList& cells, const QString& rowClass = {}) {
        body += rowClass.isEmpty() ? QStringLiteral("<tr>")
                                   : QStringLiteral("<tr class=\"%1\">").arg(rowClass);
        // The three strings go into one arg() call, which fills all markers in a single pass. With
        // chained calls, a cell holding "%1" would be taken for a marker. The data-label repeats
        // the header because the narrow layout hides the thead and prints this attribute before
        // each cell.
        for (qsizetype i = 0; i < cells.size(); ++i)
            body +=
                QStringLiteral("<td data-label=\"%1\"%2>%3</td>")
                    .arg(html(headers[i]),
                         numeric.value(i) ? QStringLiteral(" class=\"num\"") : QString(), cells[i]);
        body += QStringLiteral("</tr>\n");
    }

    // `none` is inserted as HTML, without escaping.
    QString text(const QString& none) const {
        if (body.isEmpty())
            return QStringLiteral("<p class=\"none\">%1</p>\n").arg(none);
        QString head;
        for (qsizetype i = 0; i < headers.size(); ++i)
            head += QStringLiteral("<th%1>%2</th>")
                        .arg(numeric.value(i) ? QStringLiteral(" class=\"num\"") : QString(),
                             html(headers[i]));
        // Again one arg() call for both, so that a percent sign in the rows is left alone.
        return QStringLiteral(
                   "<table>\n<thead><tr>%1</tr></thead>\n<tbody>\n%2</tbody>\n</table>\n")
            .arg(head, body);
    }
};

// `title` and `content` are HTML already. `id` and `cardClass` are fixed words that the style or a
// link can name; the class is added after "card" with a space, as in "card wide".
QString card(const QString& id, const QString& title, qsizetype count, const QString& content,
             const QString& cardClass = {}) {
    // The content must go in last: each further arg() searches the text built so far for the
    // lowest marker, and the content can hold host names with a percent sign and a digit. For the
    // same reason a title must not contain such a sequence.
    return QStringLiteral("<section class=\"card%1\" id=\"%2\">\n<h2>%3 <span "
                          "class=\"count\">%4</span></h2>\n%5</section>\n")
        .arg(cardClass.isEmpty() ? QString() : u' ' + cardClass, id, title)
        .arg(count)
        .arg(content);
}

// `label` is inserted as HTML, and last, after the number. `warn` adds the class that colours the
// tile red.
QString tile(qsizetype number, const QString& label, bool warn) {
    return QStringLiteral(
               "<div class=\"tile%1\"><span class=\"n\">%2</span> <span>%3</span></div>\n")
        .arg(warn ? QStringLiteral(" warn") : QString())
        .arg(number)
        .arg(label);
}

// False without a limit and for a claim whose held time is unknown. The limit itself still passes:
// with 30, a claim held 30 minutes is not marked and one held 31 is. The tile and the claims table
// both ask here, so their counts agree.
bool heldTooLong(const ClaimedPart& claim, const BoardOptions& options) {
    return options.claimsOlderThanMin && claim.minutesHeld &&
           *claim.minutesHeld > *options.claimsOlderThanMin;
}

// Returns HTML in both cases, either the escaped name or a muted remark, so the caller must not
// escape it again.
QString userName(const HostStatus& status, qint32 userNumber) {
    const auto name = status.userNames.constFind(userNumber);
    return name == status.userNames.cend() ? QStringLiteral("<span class=\"none\">not in "
                                                            "eu.dat</span>")
                                           : html(*name);
}

QString waitingCard(const HostStatus& status) {
    HtmlTable table{{"Area", "Parts", "Oldest since", "Waiting"}, {false, true, false, false}, {}};
    qsizetype parts = 0;
    for (const WaitingArea& area : status.waiting) {
        // Whole minutes, rounded down: 150 seconds give 2. A file time later than the report gives
        // a negative span, which is shown as 0.
        const qint64 minutes = std::max<qint64>(0, area.oldest.secsTo(status.now) / 60);
        table.row({html(area.area), QString::number(area.count), shortTime(area.oldest, status.now),
                   reportDuration(minutes)});
        // The count in the heading is the sum of the parts, not the number of areas, which is the
        // number of rows.
        parts += area.count;
    }
    return card(QStringLiteral("waiting"), QStringLiteral("Waiting per area"), parts,
                table.text(QStringLiteral("Nothing waits in the queue.")));
}

QString claimsCard(const HostStatus& status, const BoardOptions& options) {
    HtmlTable table{{"Order", "Part", "Area", "User", "Name", "Since", "Held"},
                    {false, false, false, true, false, false, false},
                    {}};
    for (const ClaimedPart& claim : status.claimed) {
        const bool old = heldTooLong(claim, options);
        // A claim without a held time gets the lead of its clock instead of a duration.
        // heldTooLong() is false for it, so it never carries the badge.
        QString held = claim.minutesHeld ? reportDuration(*claim.minutesHeld)
                                         : QStringLiteral("? clock ahead by ") +
                                               reportDuration(claim.clockAheadMinutes);
        // `old` is true only when a limit is set, which is what allows the limit to be
        // dereferenced here.
        if (old)
            held += QStringLiteral(" <span class=\"badge\">over %1 min</span>")
                        .arg(*options.claimsOlderThanMin);
        table.row({html(claim.part.orderDigits), partText(claim.part), html(claim.part.pickArea),
                   userText(claim.userNumber), userName(status, claim.userNumber),
                   shortTime(claim.since, status.now), held},
                  old ? QStringLiteral("old") : QString());
    }
    // The title carries markup of its own once a limit is set; card() takes it as HTML.
    QString title = QStringLiteral("Held claims");
    if (options.claimsOlderThanMin)
        title += QStringLiteral(" <span class=\"limit\">(limit %1 min)</span>")
                     .arg(*options.claimsOlderThanMin);
    return card(QStringLiteral("claims"), title, status.claimed.size(),
                table.text(QStringLiteral("No order part is claimed.")));
}

QString blockedCard(const HostStatus& status) {
    // The empty second list leaves every column left-aligned.
    HtmlTable table{{"Order", "Part", "Area", "Waiting since"}, {}, {}};
    for (const BlockedPart& blocked : status.blocked)
        table.row({html(blocked.part.orderDigits), partText(blocked.part),
                   html(blocked.part.pickArea), shortTime(blocked.since, status.now)});
    return card(QStringLiteral("blocked"), QStringLiteral("Waiting for an earlier part"),
                status.blocked.size(), table.text(QStringLiteral("No part waits for another.")));
}

QString underWayCard(const HostStatus& status) {
    HtmlTable table{{"Kind", "Order", "Part", "User", "File time", "File"}, {}, {}};
    for (const InFlight& entry : status.inFlight) {
        // An entry need not name an order part. Both part cells test this before they dereference
        // the optional, and show a dash otherwise.
        const bool known = entry.part.has_value();
        table.row({reportKind(entry.kind),
                   known ? html(entry.part->orderDigits) : QStringLiteral("-"),
                   known ? partText(*entry.part) : QStringLiteral("-"), userText(entry.userNumber),
                   shortTime(entry.fileTime, status.now),
                   QStringLiteral("<span class=\"file\">%1</span>").arg(html(entry.file))});
    }
    return card(QStringLiteral("underway"), QStringLiteral("Claims, returns and writes under way"),
                status.inFlight.size(), table.text(QStringLiteral("Nothing under way.")));
}

QString problemsCard(const HostStatus& status) {
    HtmlTable table{{"File", "Problem"}, {}, {}};
    for (const NamingProblem& problem : status.problems)
        table.row({QStringLiteral("<span class=\"file\">%1</span>").arg(html(problem.file)),
                   html(problem.problem)});
    // The alert class, with its red border, is given only when there is a problem to show.
    return card(QStringLiteral("problems"), QStringLiteral("Files that break the naming rules"),
                status.problems.size(), table.text(QStringLiteral("Every name is in order.")),
                status.problems.isEmpty() ? QString() : QStringLiteral("alert"));
}

// The hours the chart shows: those with returns and the hour of the
// report, widened to eight at least.
std::pair<int, int> chartHours(const TodaysPicking& picking, const QDateTime& now) {
    // The hour of the report is always in the range, even when nothing was returned in it.
    int first = now.time().hour();
    int last = first;
    for (int hour = 0; hour < 24; ++hour)
        if (picking.partsPerHour[std::size_t(hour)] > 0) {
            // Hours later than the report's count too, so the range can reach past the present
            // hour.
            first = std::min(first, hour);
            last = std::max(last, hour);
        }
    // Widens towards the morning first. With returns from 9 and a report at 14 the range is 9 to
    // 14, and becomes 7 to 14.
    if (last - first < 7)
        first = std::max(0, last - 7);
    // Still too narrow only when midnight stopped the step above, so `first` is 0 here and `last`
    // becomes 7. A report at 3 thus shows 0 to 7, and the range cannot run past 23.
    if (last - first < 7)
        last = first + 7;
    // Both ends are inclusive, which is why hourChart() adds one to get the number of hours.
    return {first, last};
}

// Parts returned per hour as bars. The drawing is scaled to the width of
// the page, so its text is large enough for a phone's width: 28 of its 600
// units wide are 14 px at 300 px.
QString hourChart(const TodaysPicking& picking, const QDateTime& now) {
    const auto [first, last] = chartHours(picking, now);
    const int hourCount = last - first + 1;
    // Rounds hourCount / 12 up, so at most twelve labels are drawn: 8 or 12 hours give 1, 13 or 24
    // hours give 2.
    const int labelEvery = (hourCount + 11) / 12;
    // Units of the viewBox, with y growing downwards. The space above `top` is for the number over
    // the tallest bar, the space below `bottom` for the hour labels.
    constexpr int width = 600, top = 40, bottom = 206, height = 250;
    const double slot = double(width) / hourCount;
    // Starting at 1 keeps the division for the bar height from dividing by zero when no hour has
    // returns.
    int most = 1;
    for (int hour = first; hour <= last; ++hour)
        most = std::max(most, picking.partsPerHour[std::size_t(hour)]);
    // arg() replaces every occurrence of a marker, so the width sets both the viewBox and the end
    // of the axis, and `bottom` both ends' height.
    QString svg =
        QStringLiteral("<svg class=\"chart\" viewBox=\"0 0 %1 %2\" role=\"img\" "
                       "aria-labelledby=\"chart-title\">\n<title id=\"chart-title\">Parts "
                       "returned per hour today</title>\n<line x1=\"0\" y1=\"%3\" x2=\"%1\" "
                       "y2=\"%3\" class=\"axis\"/>\n")
            .arg(width)
            .arg(height)
            .arg(bottom);
    for (int hour = first; hour <= last; ++hour) {
        const int parts = picking.partsPerHour[std::size_t(hour)];
        const double x = (hour - first) * slot;
        const double middle = x + slot / 2;
        // The busiest hour fills the full 166 units. With 12 as the most, an hour with 3 parts
        // gets 166 * 3 / 12 = 41.5.
        const double barHeight = double(bottom - top) * parts / most;
        if (parts > 0) {
            // The bar takes the middle 70 percent of its slot: with eight hours a slot is 75 units
            // and a bar 52.5. y is the upper edge, hence bottom minus height. A plain marker
            // formats numbers with a decimal point in any locale, which SVG needs.
            svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                  "class=\"bar%5\"/>\n")
                       .arg(x + slot * 0.15, 0, 'f', 1)
                       .arg(bottom - barHeight, 0, 'f', 1)
                       .arg(slot * 0.7, 0, 'f', 1)
                       .arg(barHeight, 0, 'f', 1)
                       .arg(hour == now.time().hour() ? QStringLiteral(" now") : QString());
            // The baseline lies 8 units above the bar, so at y = 32 for the tallest one.
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" class=\"value\">%3</text>\n")
                       .arg(middle, 0, 'f', 1)
                       .arg(bottom - barHeight - 8, 0, 'f', 1)
                       .arg(parts);
        }
        // Counted from the first hour shown, which therefore always has a label. An hour without
        // returns has no bar but can still have its label. Hours are padded to two digits: 7 shows
        // as "07".
        if ((hour - first) % labelEvery == 0)
            svg += QStringLiteral("<text x=\"%1\" y=\"%2\" class=\"hour\">%3</text>\n")
                       .arg(middle, 0, 'f', 1)
                       .arg(height - 12)
                       .arg(hour, 2, 10, QChar(u'0'));
    }
    return svg + QStringLiteral("</svg>\n");
}

QString pickingCard(const HostStatus& status) {
    const TodaysPicking& picking = status.picking;
    HtmlTable table{{"User", "Name", "Parts", "Lines", "Units", "Median min"},
                    {true, false, true, true, true, true},
                    {}};
    for (const PickerDay& picker : picking.pickers)
        table.row(
            {userText(picker.userNumber), userName(status, picker.userNumber),
             QString::number(picker.parts), QString::number(picker.lines), picker.units.toString(),
             picker.medianMinutes ? minutesText(*picker.medianMinutes) : QStringLiteral("-")});
    // Built apart from the table, so the notes appear even when no picker has a row.
    QString notes;
    if (picking.partsAheadOfClock > 0)
        notes += QStringLiteral("<p class=\"note\">%1 parts came back with a time after today "
                                "and are in no hour.</p>\n")
                     .arg(picking.partsAheadOfClock);
    for (const QString& file : picking.withoutTotals)
        notes += QStringLiteral("<p class=\"note\"><span class=\"file\">%1</span>: no totals "
                                "line; counted without lines or units.</p>\n")
                     .arg(html(file));
    // One arg() call for all three, since names and files from the host in the table or notes may
    // hold percent signs.
    const QString content =
        QStringLiteral("<div class=\"picking\">\n<div class=\"pickers\">\n%1%2</div>\n<figure>\n"
                       "%3<figcaption>Parts returned per hour today</figcaption>\n</figure>\n"
                       "</div>\n")
            .arg(table.text(QStringLiteral("No part has come back today.")), notes,
                 hourChart(picking, status.now));
    // The apostrophe is written as an entity already because card() does not escape titles. The
    // count is that of the parts returned today, while the table has one row for each picker.
    return card(QStringLiteral("picking"), QStringLiteral("Today&#39;s picking"),
                status.returnedToday.size(), content, QStringLiteral("wide"));
}

// Large print for a wall screen seen from a few metres, and a single column
// with labelled fields on a phone; no text under 14 px at either.
const char* const style = R"(
:root { --ink: #111a24; --muted: #4a5563; --line: #c9ced6; --page: #e9edf2; --card: #fff;
        --accent: #0b57a4; --warn: #a3001b; --warn-bg: #fde8eb; }
* { box-sizing: border-box; }
html { font-size: 18px; -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
@media (min-width: 1400px) { html { font-size: 22px; } }
body { margin: 0; padding: 1rem; background: var(--page); color: var(--ink);
       font-family: "Liberation Sans", Arial, Helvetica, sans-serif; line-height: 1.3;
       overflow-wrap: anywhere; }
header { display: flex; flex-wrap: wrap; align-items: baseline; gap: 0 1.5rem;
         margin-bottom: .75rem; }
h1 { font-size: 2rem; margin: 0; }
.made { margin: 0; font-size: 1.1rem; color: var(--muted); }
.made time { color: var(--ink); font-weight: 700; }
.tiles { display: grid; gap: .75rem; margin-bottom: .75rem;
         grid-template-columns: repeat(auto-fit, minmax(min(100%, 8rem), 1fr)); }
.tile { background: var(--card); border-radius: .4rem; padding: .5rem 1rem;
        border-left: .5rem solid var(--accent); font-size: 1.1rem; }
.tile .n { display: block; font-size: 2.8rem; font-weight: 700; line-height: 1.1; }
.tile.warn { border-left-color: var(--warn); background: var(--warn-bg); color: var(--warn); }
main { display: grid; gap: .75rem;
       grid-template-columns: repeat(auto-fit, minmax(min(100%, 36rem), 1fr)); }
.card { background: var(--card); border-radius: .4rem; padding: .75rem 1rem; min-width: 0; }
.card.wide { grid-column: 1 / -1; }
.card.alert { border-left: .5rem solid var(--warn); }
h2 { font-size: 1.35rem; margin: 0 0 .4rem; }
h2 .count { color: var(--accent); margin-left: .3rem; }
h2 .limit { font-size: 1rem; font-weight: 400; color: var(--muted); }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; vertical-align: top; padding: .3rem .6rem .3rem 0;
         border-bottom: 1px solid var(--line); }
th { font-size: .85rem; text-transform: uppercase; color: var(--muted); }
.num { text-align: right; font-variant-numeric: tabular-nums; }
tr.old td { background: var(--warn-bg); color: var(--warn); font-weight: 700; }
.badge { display: inline-block; background: var(--warn); color: #fff; border-radius: .3rem;
         padding: 0 .4rem; font-size: .85rem; text-transform: uppercase; }
.file { font-family: "Liberation Mono", "Courier New", monospace; font-size: .85rem; }
.none, .note { color: var(--muted); }
.picking { display: flex; flex-wrap: wrap; gap: .5rem 2rem; align-items: flex-start; }
.pickers { flex: 1 1 26rem; min-width: 0; }
figure { flex: 1 1 22rem; min-width: 0; max-width: 32rem; margin: 0; }
figcaption { color: var(--muted); }
.chart { display: block; width: 100%; height: auto; }
.chart .axis { stroke: var(--muted); stroke-width: 2; }
.chart .bar { fill: var(--accent); }
.chart .bar.now { fill: #2f8f46; }
.chart text { font-size: 28px; text-anchor: middle; fill: var(--ink); }
.chart .value { font-weight: 700; }
@media (max-width: 40rem) {
  body { padding: .5rem; }
  .card { padding: .6rem .75rem; }
  table, tbody, tr, td { display: block; }
  thead { display: none; }
  tr { padding: .35rem 0; border-bottom: 1px solid var(--line); }
  td, td.num { display: flex; gap: .75rem; border: 0; padding: .1rem 0; text-align: left; }
  td::before { content: attr(data-label); flex: 0 0 6.5rem; color: var(--muted);
               font-weight: 400; }
  .tiles { gap: .5rem; }
  .tile { padding: .4rem .75rem; }
  .tile .n { font-size: 2.2rem; }
}
)";

// `title` and `body` must be HTML already. The charset named in the head has to match the toUtf8()
// of both callers.
QString page(const QString& title, const QString& body, const BoardOptions& options) {
    // Without a pace the tag is left out altogether, and the page stays as it was loaded.
    const QString refresh = options.refreshSeconds
                                ? QStringLiteral("<meta http-equiv=\"refresh\" content=\"%1\">\n")
                                      .arg(*options.refreshSeconds)
                                : QString();
    // Filled in a single pass, so neither the percent signs in the style nor those in the body are
    // read as markers.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, "
                          "initial-scale=1\">\n%1<title>%2</title>\n<style>%3</style>\n</head>\n"
                          "<body>\n%4</body>\n</html>\n")
        .arg(refresh, title, QLatin1String(style), body);
}

// `hostPath` comes in as plain text and is escaped here. The time is written twice, in ISO form
// for the attribute and in the reports' form for the reader.
QString header(const QDateTime& now, const QString& hostPath) {
    return QStringLiteral("<header>\n<h1>Floor board</h1>\n<p class=\"made\">Made <time "
                          "datetime=\"%1\">%2</time> from host folder %3</p>\n</header>\n")
        .arg(now.toString(Qt::ISODate), reportTime(now), html(hostPath));
}

} // namespace

QByteArray floorBoardHtml(const HostStatus& status, const QString& hostPath,
                          const BoardOptions& options) {
    qsizetype waiting = 0;
    for (const WaitingArea& area : status.waiting)
        waiting += area.count;
    // Comes to 0 when no limit is set, as heldTooLong() then refuses every claim.
    const qsizetype old =
        std::count_if(status.claimed.cbegin(), status.claimed.cend(),
                      [&](const ClaimedPart& claim) { return heldTooLong(claim, options); });
    QString tiles = tile(waiting, QStringLiteral("parts waiting"), false) +
                    tile(status.claimed.size(), QStringLiteral("claims held"), false);
    // This tile exists only with a limit, and turns red only when at least one claim is over it.
    if (options.claimsOlderThanMin)
        tiles +=
            tile(old, QStringLiteral("held over %1 min").arg(*options.claimsOlderThanMin), old > 0);
    tiles += tile(status.blocked.size(), QStringLiteral("waiting for an earlier part"), false) +
             tile(status.returnedToday.size(), QStringLiteral("returned today"), false);
    // The arg() belongs to the literal before it alone; the cards are appended afterwards, so
    // their text is not searched for markers. The order of the calls is the order on the page.
    const QString body = header(status.now, hostPath) +
                         QStringLiteral("<div class=\"tiles\">\n%1</div>\n<main>\n").arg(tiles) +
                         pickingCard(status) + claimsCard(status, options) + waitingCard(status) +
                         blockedCard(status) + underWayCard(status) + problemsCard(status) +
                         QStringLiteral("</main>\n");
    return page(QStringLiteral("Floor board: ") + html(hostPath), body, options).toUtf8();
}

// Uses the same frame as the full board, including the refresh tag, so a screen showing this page
// goes on reloading at the chosen pace. The claim limit plays no part here.
QByteArray floorBoardUnreadable(const QDateTime& now, const QString& hostPath,
                                const QString& reason, const BoardOptions& options) {
    // `reason` is plain text and is escaped on its way in, like the folder in the header and in
    // the title.
    const QString body =
        header(now, hostPath) +
        QStringLiteral("<main>\n<section class=\"card wide alert\" id=\"unreadable\">\n<h2>The "
                       "host folder cannot be read</h2>\n<p>%1</p>\n</section>\n</main>\n")
            .arg(html(reason));
    return page(QStringLiteral("Floor board: ") + html(hostPath), body, options).toUtf8();
}

} // namespace tarvo::tools
