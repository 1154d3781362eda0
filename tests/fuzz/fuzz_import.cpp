// The import of an order into a station's store, as a whole: the input up to
// its first NUL byte is the order file, the rest the index file (missing when
// the input has no NUL). An import either stores every line and code of the
// order exactly as the files hold them, or stores nothing and says why.

#include "fuzz_station.h"
#include "host/order_file.h"
#include "host/reference_files.h"
#include "store/session.h"

using namespace tarvo;
using fuzz::check;

namespace {

// The order lines the import stores: every line after the customer line that
// is neither blank nor a totals line. Read by the other line reader.
QStringList orderLines(const QByteArray& bytes) {
    QStringList lines = host::hostLines(bytes);
    if (!lines.isEmpty())
        lines.removeFirst();
    lines.removeIf([](const QString& line) { return line.isEmpty() || host::isTotalsLine(line); });
    return lines;
}

qint64 rowCount(const fuzz::FuzzStation& station, const char* table) {
    return station.folder()
        .scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table))
        .toLongLong();
}

void checkNothingStored(const fuzz::FuzzStation& station, const Failure& failure) {
    check(rowCount(station, "Order_Header") == 0 && rowCount(station, "Order_Detail") == 0 &&
              rowCount(station, "UPC") == 0,
          "a failed import leaves no rows");
    check(!failure.description.isEmpty(), "a failed import says why");
}

void checkStored(const fuzz::FuzzStation& station, const host::ImportedOrder& imported,
                 const QByteArray& order, const QByteArray& index) {
    check(imported.orderDate.isValid(), "an imported order has its date");
    store::Database db = station.folder().db();
    const auto header = db.select(QStringLiteral("SELECT Order_Number, C_Name FROM Order_Header"));
    check(header && header->size() == 1 && header->front().value(0).toInt() == imported.orderNumber,
          "one header, of the order imported");
    const QStringList all = host::hostLines(order);
    check(header->front().value(1).toString() == host::parseCustomer(all.value(0))[2],
          "customer name kept");

    // The text columns of each line, and the fields they come from.
    const auto lines = db.select(QStringLiteral(
        "SELECT Order_Number, Section, Location, Price_Class, Description, Size, Pack, "
        "Delivery_Code FROM Order_Detail ORDER BY rowid"));
    const QStringList expected = orderLines(order);
    check(lines && qsizetype(lines->size()) == expected.size(), "one row per order line");
    const int fieldOf[] = {2, 3, 5, 7, 8, 9, 13};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        int count = 0;
        const host::DetailFields f = host::parseDetail(expected[i], &count);
        check(count >= 17, "a line cut short is never stored");
        const store::Record& row = (*lines)[std::size_t(i)];
        check(row.value(0).toInt() == imported.orderNumber, "line stored under the order");
        for (int c = 0; c < 7; ++c)
            check(row.value(c + 1).toString() == f[std::size_t(fieldOf[c])],
                  "line text stored as the file holds it");
    }
    QStringList codes = host::hostLines(index);
    codes.removeAll(QString());
    check(rowCount(station, "UPC") == codes.size(), "one code per index line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::FuzzStation station;
    station.resetDatabase();
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = input.indexOf('\0');
    const QByteArray order = cut < 0 ? input : input.left(cut);
    const std::optional<QByteArray> index =
        cut < 0 ? std::nullopt : std::optional<QByteArray>(input.mid(cut + 1));
    const QString orderFile = station.appPath() + QStringLiteral("order.PND");
    const QString indexFile = station.appPath() + QStringLiteral("order.IDX");
    fuzz::FuzzStation::placeFile(orderFile, order);
    fuzz::FuzzStation::placeFile(indexFile, index);

    // A session of the input's own: each input starts on a new database.
    store::Session session(station.state().dbPath);
    const auto imported =
        host::importOrder(session, {1, 1, QStringLiteral("A"), 7}, orderFile, indexFile);
    if (imported)
        checkStored(station, *imported, order, index.value_or(QByteArray()));
    else
        checkNothingStored(station, imported.failure());
    return 0;
}
