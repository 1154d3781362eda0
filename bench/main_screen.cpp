/*
 * Starts the main screen on a station folder, picks the lines to scan and checks what those scans
 * left in the store. Lines count from 0 here, one less than the store's Line_Number. A shuffled
 * list goes to scansApplied once its lines are scanned, and reopenLines readies the order for
 * another round.
 */
#include "main_screen.h"

#include "picking/line_model.h"
#include "store/order_tables.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

namespace tarvo::bench {

namespace {

// Every fifth line orders two units of a one-unit case: one scan leaves it
// open with one unit counted; one scan confirms any other line.
bool partialLine(int line) {
    return (line + 1) % 5 == 0;
}

} // namespace

Screen::Screen(const QString& station) {
    main.startUp(station);
    main.show();
    QCoreApplication::processEvents();
    // findChild gives null when no child has that name, which resumed() checks.
    entry = main.findChild<QLineEdit*>(QStringLiteral("txtEnterItem"));
    go = main.findChild<QPushButton*>(QStringLiteral("Command13"));
}

QList<int> shuffledLines(int lines, quint32 seed) {
    QList<int> all(lines);
    std::iota(all.begin(), all.end(), 0);
    std::shuffle(all.begin(), all.end(), QRandomGenerator(seed));
    return all;
}

QList<int> shuffledShownLines(Screen& screen, quint32 seed) {
    Station& station = screen.main.station();
    const picking::LineQuery query = picking::buildLineQuery(station.lineSelection());
    auto db = store::Database::open(station.state.dbPath);
    const auto rows =
        db ? db->select(query.sql, query.params) : Result<std::vector<store::Record>>(db.failure());
    QList<int> shown;
    // A failed open or query leaves the list empty.
    for (const store::Record& row : rows.valueOr(std::vector<store::Record>()))
        shown << row.value(QStringLiteral("Line_Number")).toInt() - 1;
    std::shuffle(shown.begin(), shown.end(), QRandomGenerator(seed));
    return shown;
}

bool scansApplied(const QString& station, qint32 orderNumber, const QList<int>& scanned,
                  QString* error) {
    const auto partial = std::count_if(scanned.begin(), scanned.end(), partialLine);
    const qint64 confirmed = scanned.size() - partial;
    // The file name is appended as is, so station must end with a path separator.
    auto db = store::Database::open(station + QStringLiteral("tarvo.mdb"));
    const auto progress =
        db ? store::pickProgress(*db, orderNumber) : Result<store::PickProgress>(db.failure());
    const store::PickProgress counts = progress.valueOr(store::PickProgress());
    if (progress && counts.confirmedInFull == confirmed && counts.openWithOnePiece == partial &&
        counts.shipped == scanned.size())
        return true;
    *error = QStringLiteral("the store holds %1 confirmed, %2 partly counted and %3 touched "
                            "lines, not %4, %5 and %6")
                 .arg(counts.confirmedInFull)
                 .arg(counts.openWithOnePiece)
                 .arg(counts.shipped)
                 .arg(confirmed)
                 .arg(partial)
                 .arg(scanned.size());
    return false;
}

bool reopenLines(Screen& screen, qint32 orderNumber) {
    auto db = store::Database::open(screen.main.state().dbPath);
    if (!db || !store::reopenOrderLines(*db, orderNumber))
        return false;
    // The store is changed first, so a failure there leaves the screen as it was.
    screen.main.station().refreshOrderData();
    QCoreApplication::processEvents();
    return true;
}

} // namespace tarvo::bench
