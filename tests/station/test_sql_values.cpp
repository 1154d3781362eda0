// Values from the host's files and from the picker that read as SQL: they
// reach the store as bound values, so they are kept as plain text and run
// nothing.

#include "host/order_file.h"
#include "picking/line_model.h"
#include "station/host_steps.h"
#include "store/users.h"
#include "support/hosted_station.h"

#include <QtTest>

using namespace tarvo;

namespace {

const QString hostile = "';DROP TABLE Users--"; // fits every column
const QString quoteTrick = "' OR '1'='1";

} // namespace

class TestSqlValues : public QObject {
    Q_OBJECT
private slots:
    void sqlInValuesStaysText() {
        testing::HostedStation h;
        auto db = h.folder.db();
        QVERIFY(store::areaTableCheck(db));
        QVERIFY(store::optionTableCheck(db));
        const QByteArray text = hostile.toLatin1();
        const QByteArray trick = quoteTrick.toLatin1();
        h.put("scats.dat", "03~" + text + "\r\n20~" + text + "\r\n");
        h.put("eu.dat", text + "~" + text + "~" + trick + "~1~\r\n");
        h.put("area.dat", "1~A~" + text + "\r\n");
        refreshFromHost(h.state, h.station.storeSession(), h.station.dialogs);
        h.put(h.state.appPath + "o.PND", "123~C1~" + text + "~~~~~~~06/01/2026~\r\n123~1~" + trick +
                                             "~L~1~~2003~" + text + "~~~1~1~1~~~~0~\r\n");
        h.put(h.state.appPath + "o.IDX", "12345~2003~1~123~\r\n");
        QVERIFY(host::importOrder(h.station.storeSession(), {1, 1, "A", 7},
                                  h.state.appPath + "o.PND", h.state.appPath + "o.IDX"));
        QVERIFY2(h.prompt.records.isEmpty(), qPrintable(h.prompt.transcript().join("\n")));

        const QString stored =
            "SELECT (SELECT Category_Desc FROM Sales_categories WHERE Sales_category=3) || '|' || "
            "(SELECT Option_Value FROM Options WHERE Option_ID=20) || '|' || "
            "(SELECT UserID || UserName FROM Users) || '|' || "
            "(SELECT PickAreaDescription FROM Areas) || '|' || "
            "(SELECT C_Name FROM Order_Header) || '|' || "
            "(SELECT Section || Description FROM Order_Detail)";
        QCOMPARE(h.folder.scalar(stored).toString(),
                 QStringList(
                     {hostile, hostile, hostile + hostile, hostile, hostile, quoteTrick + hostile})
                     .join('|'));

        QCOMPARE(h.folder.scalar("SELECT UserPassword LIKE '$argon2id$%' FROM Users").toInt(), 1);

        // The sign-on looks up the typed identifier and checks the password
        // against the hash alone.
        auto user = store::checkSignOn(db, quoteTrick, quoteTrick);
        QVERIFY(user && !*user);
        user = store::checkSignOn(db, hostile, quoteTrick);
        QVERIFY(user && *user && (*user)->number == 1);
        user = store::checkSignOn(db, hostile, "x");
        QVERIFY(user && !*user);

        // A section filter is a value too: it matches the line whose section
        // it is, and no other.
        picking::LineSelection selection;
        selection.orderNumber = 123;
        selection.displayMode = 0;
        for (const auto& [section, lines] : {std::pair{quoteTrick, 1}, {"' OR 1=1 --", 0}}) {
            selection.filter.section = section;
            const picking::LineQuery query = picking::buildLineQuery(selection);
            const auto rows = h.folder.db().select(query.sql, query.params);
            QVERIFY(rows);
            QCOMPARE(int(rows->size()), lines);
        }
        QCOMPARE(h.folder.scalar("SELECT count(*) FROM sqlite_master WHERE type='table'").toInt(),
                 7);
    }
};

QTEST_GUILESS_MAIN(TestSqlValues)
#include "test_sql_values.moc"
