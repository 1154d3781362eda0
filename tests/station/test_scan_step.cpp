// A scan from the entry box to the written line and the moved list, with the
// words of every prompt, and the manual override and reset, on a small order
// in a station database.

#include "core/station_log.h"
#include "picking/scan_store.h"
#include "station/scan_step.h"
#include "store/schema.h"
#include "support/scripted_prompt.h"
#include "support/station_fixture.h"

#include <QtTest>

using namespace tarvo;
using namespace tarvo::picking;
using testing::StationFolder;

namespace {

// The single order number shared by the fixture and the expected log texts. Code 7000 is filed
// under 9999 instead, so that a lookup that ignored the order would find it.
constexpr qint32 order = 5001;

// The order line list with the start-up display (unconfirmed lines) sorted
// by line number; hiddenLines stand for lines the filters leave out.
class FakeLineView : public LineView {
public:
    // Loads at once, so the first row is current and its detail shown before any scan. The folder
    // is kept by reference and must outlive the view.
    FakeLineView(const StationFolder& folder) : folder_(folder) { load(); }

    // The rowid tells two rows apart even when they carry the same line number.
    struct Row {
        qint64 rowid;
        qint64 line;
        qint64 item;
    };
    // Journal of the calls a step makes on the view, in order. Plain reads such as shownItemNumber
    // and selectedRowId leave no entry.
    QStringList calls;
    // Read only while load() runs, so a test that sets it must load again before the list changes.
    QList<qint64> hiddenLines;
    QList<Row> rows;
    // Index into rows. It returns to 0 on every load, because an index from the old list could
    // name another row or none.
    int current = 0;
    // Only its emptiness is read. The selected row is taken from current, so moving after a
    // selection moves the selected row too.
    QList<int> selection;
    // The item whose detail is on display, 0 for an empty list. A move leaves it alone, so it lags
    // behind current until showDetail or a load, which lets a test notice a missing showDetail.
    qint64 shown = 0;

    // Rereads the open lines and drops position and selection. It writes nothing to calls, so
    // tests can use it for setup, while refreshOrderData logs first and then comes here.
    void load() {
        rows.clear();
        auto db = folder_.db();
        // The rowid as second sort key gives lines with the same number a fixed order, namely the
        // order of loading.
        const auto lines =
            db.select("SELECT rowid, Line_Number, Item_Number FROM Order_Detail WHERE "
                      "Order_Number = ? AND Confirmed = 0 ORDER BY Line_Number, rowid",
                      {order});
        for (const auto& r : *lines) {
            const qint64 line = r.value(1).toLongLong();
            if (!hiddenLines.contains(line))
                rows.append({r.value(0).toLongLong(), line, r.value(2).toLongLong()});
        }
        current = 0;
        selection.clear();
        detail();
    }
    qint64 currentLine() const { return rows.isEmpty() ? 0 : rows[current].line; }

    // The reload forgets where the list stood, which is why a scan that leaves its line open has
    // to call moveToRow and setCurrentSelection again afterwards.
    void refreshOrderData() override {
        calls << "refreshOrderData";
        load();
    }
    void confirmReset() override { calls << "confirmReset"; }
    void showDetail() override {
        calls << "showDetail";
        detail();
    }
    qint64 shownItemNumber() const override { return shown; }
    bool moveToItem(qint64 item) override {
        calls << QStringLiteral("moveToItem %1").arg(item);
        return moveTo([item](const Row& r) { return r.item == item; });
    }
    // Logged by line number, which the tests read more easily.
    bool moveToRow(qint64 rowid) override {
        auto db = folder_.db();
        calls << QStringLiteral("moveToLine %1")
                     .arg(db.select("SELECT Line_Number FROM Order_Detail WHERE rowid = ?", {rowid})
                              ->front()
                              .value(0)
                              .toLongLong());
        // Matching on rowid keeps a namesake with the same line number from being picked.
        return moveTo([rowid](const Row& r) { return r.rowid == rowid; });
    }
    // For arranging a test only: it is not part of the LineView interface and logs nothing.
    bool moveToLine(qint64 line) {
        return moveTo([line](const Row& r) { return r.line == line; });
    }
    void setCurrentSelection() override {
        calls << "setCurrentSelection";
        selection = {current};
    }
    // Empty until setCurrentSelection has run since the last load; manualConfirm meets this case
    // when no line is selected.
    std::optional<qint64> selectedRowId() const override {
        if (selection.isEmpty())
            return std::nullopt;
        return rows[current].rowid;
    }
    // The selection by line number, for comparison in the tests.
    std::optional<qint64> selectedLineNumber() const {
        if (selection.isEmpty())
            return std::nullopt;
        return rows[current].line;
    }
    void clearScanEntry() override { calls << "clearScanEntry"; }
    void setScanFocus() override { calls << "setScanFocus"; }

private:
    // Takes the item of the current row, or 0 when the list is empty so that no row is indexed.
    void detail() { shown = rows.isEmpty() ? 0 : rows[current].item; }
    // Linear search shared by the three moves. On a miss it returns false and leaves current and
    // selection as they were.
    template <typename F> bool moveTo(F matches) {
        for (int i = 0; i < rows.size(); ++i) {
            if (matches(rows[i])) {
                current = i;
                return true;
            }
        }
        return false;
    }
    // Not owned. Run declares its folder before the view, so the view is destroyed first.
    const StationFolder& folder_;
};

// A station database after the start-up upkeep, holding one order:
//   line 1  item 123456  code 71234500001        O 1
//   line 2  item 1234567 code 71234500002        O 1
//   line 3  item 42      case code 42000000000042 (CaseCount 24), pack code 42000000000043, O 12
//   line 4  item 300     code 3000               O 1  (loaded after line 9)
//   line 9  item 300                             O 1  (loaded first)
//   line 5  item 777     code 555                O 1
//   line 6  item 555     code 5550001            O 1
//   line 7  item 902     code 900000000000000002 O 3  (901 has code ...001, no line)
//   line 8  item 400     code 4000               confirmed, 3 shipped, code 2
//   line 10 item 800     no code                 O 1
//   item 600 has code 6000 but no line; code 7000 belongs to another order.
void loadOrder(const StationFolder& folder) {
    // Runs before the inserts, so the rows below are added to an already patched database and keep
    // the values given here.
    store::patchCheck(folder.dbPath());
    folder.exec("INSERT INTO Order_Header (Order_Number, C_Name) VALUES (?, 'SMITH GROCERY')",
                {order});
    const QList<QVariantList> lines = {
        {9, 300, "SOAP", "", 1, 0, 0, 1},      {1, 123456, "COLA", "", 1, 0, 0, 1},
        {2, 1234567, "CHIPS", "", 1, 0, 0, 1}, {3, 42, "CASE WIDGETS", "", 12, 0, 0, 24},
        {4, 300, "SOAP", "", 1, 0, 0, 1},      {5, 777, "GUM", "", 1, 0, 0, 1},
        {6, 555, "MINTS", "", 1, 0, 0, 1},     {7, 902, "NUTS", "", 3, 0, 0, 1},
        {8, 400, "SALT", "", 4, 3, 1, 1},      {10, 800, "PEPPER", "", 1, 0, 0, 1},
    };
    for (const auto& l : lines)
        folder.exec("INSERT INTO Order_Detail (Order_Number, Line_Number, Item_Number, "
                    "Description, Delivery_Code, Quantity_Ordered, Quantity_Shipped, Confirmed, "
                    "CaseCount, Exception_Code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    QVariantList{order} + l + QVariantList{l[6].toInt() ? 2 : 0});
    // Each row is code, item, type, order. The codes ending in 001 and 002 are eighteen digits
    // long and differ by one; as doubles both would become 900000000000000000, so only an exact
    // integer comparison tells 901 from 902.
    const QList<QVariantList> codes = {
        {71234500001LL, 123456, 0, order},
        {71234500002LL, 1234567, 0, order},
        {42000000000042LL, 42, 2, order},
        {42000000000043LL, 42, 1, order},
        {3000, 300, 0, order},
        {555, 777, 0, order},
        {5550001, 555, 0, order},
        {900000000000000001LL, 901, 0, order},
        {900000000000000002LL, 902, 0, order},
        {4000, 400, 0, order},
        {6000, 600, 0, order},
        {7000, 700, 0, 9999},
    };
    for (const auto& c : codes)
        folder.exec("INSERT INTO UPC (UPC_Number, Item_Number, Type, Order_Number) "
                    "VALUES (?, ?, ?, ?)",
                    c);
}

// A line's "shipped/code/confirmed".
QString lineState(const StationFolder& folder, qint64 line) {
    auto db = folder.db();
    auto rows = db.select("SELECT Quantity_Shipped, Exception_Code, Confirmed FROM Order_Detail "
                          "WHERE Order_Number = ? AND Line_Number = ?",
                          {order, line});
    // Needs at least one row with this line number and reads only the first, so it can't serve a
    // test where two lines share a number.
    const store::Record& r = rows->front();
    return QStringLiteral("%1/%2/%3")
        .arg(Decimal::fromVariant(r.value(0)).toString())
        .arg(r.value(1).toInt())
        .arg(r.value(2).toInt());
}

// A snapshot of the whole order, compared before and after a scan to prove that nothing was
// written. It relies on loadOrder filling each line number from 1 to 10.
QString allLines(const StationFolder& folder) {
    QStringList states;
    for (qint64 line = 1; line <= 10; ++line)
        states << lineState(folder, line);
    return states.join(u' ');
}

// The lines of the station log in the folder that this picking step wrote,
// each from the step on.
QStringList pickingLines(const StationFolder& folder, const QString& step) {
    // The name is appended directly, so path() has to end with a separator.
    QFile file(folder.path() + "tarvo.log");
    // A log that can't be opened yields no lines, which fails a case that expects one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    // The blanks on both sides keep the word from matching inside a longer one.
    const QString category = " picking ";
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Without the category indexOf gives -1 and rest is an arbitrary tail of the line; the
        // contains check in the condition below discards it.
        const QString rest = line.mid(line.indexOf(category) + category.size());
        // The blank after the step makes it match as a whole word, so "scan" takes "scan order
        // 5001: ..." but not a step whose name merely begins with it.
        if (line.contains(category) && rest.startsWith(step + u' '))
            lines << rest;
    }
    return lines;
}

// A complete station for one test. Members are built from top to bottom and destroyed in reverse:
// dialogs needs state and prompt, and context refers to the members above it, so it must stay
// last. Because it refers to them, a test may change state after construction and the next scan
// sees it.
struct Run {
    StationFolder folder;
    StationState state;
    MainFields fields;
    testing::ScriptedPrompt prompt;
    Dialogs dialogs{state, prompt};
    device::SilentCue sound;
    store::Session session;
    std::unique_ptr<FakeLineView> view;
    std::unique_ptr<ScanContext> context;

    Run() {
        // Opened before any step runs, so that the lines pickingLines looks for land in this run's
        // own folder.
        log::openStationLog(folder.path());
        loadOrder(folder);
        state.dbPath = folder.dbPath();
        session.setPath(state.dbPath);
        state.orderNumber = order;
        // With a limit of 1, item 902 with 3 ordered brings up the keypad, while lines with 1
        // ordered are counted directly. Tests that want 902 counted one by one raise the limit to
        // 10.
        state.scanEachLimit = 1;
        state.soundEnabled = true;
        // Must follow loadOrder, since the view reads the order lines in its constructor.
        view = std::make_unique<FakeLineView>(folder);
        context = std::make_unique<ScanContext>(
            ScanContext{state, fields, dialogs, sound, *view, session});
    }
    // Clears the journal first, so calls describes the latest scan only. The prompt records are
    // not cleared and pile up over several scans, so later checks look at the last one.
    void scan(const QString& text) {
        view->calls.clear();
        tarvo::scanEntry(*context, text);
    }
};

} // namespace

// Qt Test runs each private slot as a test, once for each row supplied by the slot of the same
// name ending in _data. The tests that need a database build their own, so none depends on what
// another wrote.
class TestScanStep : public QObject {
    Q_OBJECT
private slots:
    void checkEntry_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("check");
        // The enum values travel as int, which Qt Test can store in a column and print without
        // further registration.
        const int empty = int(EntryCheck::Empty);
        const int refused = int(EntryCheck::NotNumeric);
        const int ready = int(EntryCheck::Ready);
        QTest::newRow("nothing") << "" << empty;
        QTest::newRow("blanks") << "   " << empty;
        QTest::newRow("digits") << "071234500001" << ready;
        QTest::newRow("blanks around") << " 555 " << ready;
        // The check accepts whatever reads as one number, not digits alone; findScanItem relies on
        // this for entries like "3e3".
        QTest::newRow("sign, point, exponent") << "-1.5e3" << ready;
        QTest::newRow("letters") << "12AB" << refused;
        QTest::newRow("thousands separator") << "1,234" << refused;
        QTest::newRow("blank inside") << "12 34" << refused;
        QTest::newRow("punctuation") << "123-" << refused;
    }
    void checkEntry() {
        QFETCH(QString, text);
        QFETCH(int, check);
        QCOMPARE(int(picking::checkEntry(text)), check);
    }

    // A type of -1 marks an item found by its item number instead of a code. For an entry that is
    // not found, both columns are 0.
    void findScanItem_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint64>("item"); // 0: not found
        QTest::addColumn<qint64>("type");
        QTest::newRow("code") << "71234500001" << 123456LL << 0LL;
        // Entry and code are compared as numbers, so padding zeros make no difference.
        QTest::newRow("leading zeros") << "00071234500001" << 123456LL << 0LL;
        QTest::newRow("blanks around") << " 71234500001 " << 123456LL << 0LL;
        QTest::newRow("case code") << "42000000000042" << 42LL << 2LL;
        QTest::newRow("pack code") << "42000000000043" << 42LL << 1LL;
        QTest::newRow("long codes compare exactly") << "900000000000000002" << 902LL << 0LL;
        QTest::newRow("item number of 6") << "123456" << 123456LL << -1LL;
        // Item 1234567 exists and has a code, yet its seven digits are not taken as an item
        // number, while the six digits of 123456 above are.
        QTest::newRow("item number of 7") << "1234567" << 0LL << 0LL;
        QTest::newRow("code before item number") << "555" << 777LL << 0LL;
        QTest::newRow("item number as decimal") << "300.0" << 300LL << -1LL;
        // 3e3 is 3000, the code of item 300, hence type 0 and not -1.
        QTest::newRow("code as exponent") << "3e3" << 300LL << 0LL;
        QTest::newRow("item without a code") << "800" << 0LL << 0LL;
        QTest::newRow("code of another order") << "7000" << 0LL << 0LL;
        QTest::newRow("unknown code") << "8888" << 0LL << 0LL;
        // A number that doesn't fit the integer type has to come back as not found, not as an
        // error or a wrapped value.
        QTest::newRow("too long for 64 bits") << QString(40, u'9') << 0LL << 0LL;
    }
    void findScanItem() {
        QFETCH(QString, entry);
        QFETCH(qint64, item);
        QFETCH(qint64, type);
        StationFolder folder;
        loadOrder(folder);
        auto db = folder.db();
        const auto found = picking::findScanItem(db, order, entry);
        // Two levels: the outer one says that the lookup ran, the inner one whether it matched. A
        // failed QVERIFY leaves the function, so the lines below can dereference the outer level.
        QVERIFY(found);
        QCOMPARE(*found ? (*found)->itemNumber : 0, item);
        QCOMPARE(*found ? (*found)->codeType : 0, type);
    }

    // Each refusal is told, with the cue where the picker must look; nothing
    // is written and the entry box keeps the text.
    void refusals_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("transcript");
        QTest::addColumn<int>("plays");
        // Transcript entries are title and text joined by a bar, so this is the title part.
        const QString getItem = "Tarvo Confirm - Get Item|";
        QTest::newRow("empty") << "  " << QStringList{} << 0;
        // Text that is not a number is refused without a cue; only the refusals that follow a
        // lookup play one.
        QTest::newRow("letters") << "12AB" << QStringList{getItem + "Invalid UPC Entry"} << 0;
        QTest::newRow("unknown code")
            << "8888" << QStringList{"Message|Entered UPC/Item Number was not found"} << 1;
        // Forty digits pass as a number and are refused only by the lookup, with the same words as
        // an unknown code.
        QTest::newRow("40 digits")
            << QString(40, u'1') << QStringList{"Message|Entered UPC/Item Number was not found"}
            << 1;
        // Code 6000 leads to item 600, which has no line, so the message differs from that of an
        // unknown code.
        QTest::newRow("item not in the order")
            << "6000" << QStringList{"Message|Item was not found in this order"} << 1;
        QTest::newRow("line confirmed")
            << "4000"
            << QStringList{"Message|Item was found in this order but has already been "
                           "completed/confirmed"}
            << 1;
    }
    void refusals() {
        QFETCH(QString, entry);
        QFETCH(QStringList, transcript);
        QFETCH(int, plays);
        Run run;
        const QString before = allLines(run.folder);
        run.scan(entry);
        QCOMPARE(run.prompt.transcript(), transcript);
        QCOMPARE(run.sound.plays, plays);
        QCOMPARE(allLines(run.folder), before);
        QVERIFY(!run.view->calls.contains("clearScanEntry"));
        // An empty entry shows no message and only puts the focus back. After a refusal with a
        // message the view is not called at all.
        const QStringList calls =
            transcript.isEmpty() ? QStringList{"setScanFocus"} : QStringList{};
        QCOMPARE(run.view->calls, calls);
        for (const auto& shown : run.prompt.records) // on the red card
            if (shown.kind == u"message")
                QCOMPARE(shown.tone, MessageTone::Refusal);
        if (entry == u"12AB") {
            QCOMPARE(run.prompt.records[0].icon, MessageIcon::Warning);
            QCOMPARE(run.state.messageResult, 1);
        }
    }

    void soundOffKeepsRefusalsSilent() {
        Run run;
        // Changed after Run is built, which works because the context refers to the same state.
        // The message still appears; only the cue is dropped.
        run.state.soundEnabled = false;
        run.scan("8888");
        QCOMPARE(run.prompt.records.size(), 1);
        QCOMPARE(run.sound.plays, 0);
    }

    void databaseFailureAbandonsTheScan() {
        Run run;
        // Dropped after the view has loaded, so the failure arises in the scan itself.
        run.folder.exec("DROP TABLE Order_Detail");
        run.scan("71234500001");
        QCOMPARE(run.prompt.records.size(), 1);
        QCOMPARE(run.prompt.records[0].title, QStringLiteral("Tarvo Confirm - Get Item"));
        QCOMPARE(run.prompt.records[0].text,
                 QStringLiteral("Invalid UPC/Item Entry\r\n\r\n1 no such table: Order_Detail"));
        QCOMPARE(run.sound.plays, 1);
        // The list is neither moved nor reloaded, and without clearScanEntry the code stays in the
        // entry box.
        QVERIFY(run.view->calls.isEmpty());
    }

    void scanConfirmsLineAndLeavesUnconfirmedList() {
        Run run;
        QCOMPARE(run.view->shownItemNumber(), 123456); // first row: line 1
        run.scan("071234500001");
        QCOMPARE(lineState(run.folder, 1), QStringLiteral("1/0/1"));
        QVERIFY(run.prompt.records.isEmpty());
        // No moveToItem at the front, because the scanned item is already the one shown. After the
        // confirmation the list isn't sent back to the line either, since the line has left it.
        QCOMPARE(run.view->calls,
                 QStringList({"confirmReset", "refreshOrderData", "clearScanEntry", "showDetail"}));
        for (const auto& row : run.view->rows)
            QVERIFY(row.line != 1);
    }

    void scanGoesToFirstLoadedLineOfItem() {
        Run run;
        run.scan("3000");
        QCOMPARE(run.view->calls.first(), QStringLiteral("moveToItem 300"));
        QCOMPARE(run.view->calls.at(1), QStringLiteral("setCurrentSelection"));
        QCOMPARE(lineState(run.folder, 9), QStringLiteral("1/0/1"));
        QCOMPARE(lineState(run.folder, 4), QStringLiteral("0/0/0"));
        run.scan("3000");
        QCOMPARE(run.prompt.transcript().last(),
                 QStringLiteral("Message|Item was found in this order but has already been "
                                "completed/confirmed"));
        QCOMPARE(lineState(run.folder, 4), QStringLiteral("0/0/0"));
    }

    void partialCountLeavesListOnLine() {
        Run run;
        // With 3 ordered and a limit of 10, each scan adds one without asking for a quantity.
        run.state.scanEachLimit = 10;
        run.scan("900000000000000002");
        QCOMPARE(lineState(run.folder, 7), QStringLiteral("1/0/0"));
        // The list goes to the item before the count. The reload after the write then loses the
        // position, so the scan moves back to the line, selects it and shows its detail again.
        QCOMPARE(run.view->calls,
                 QStringList({"moveToItem 902", "setCurrentSelection", "showDetail", "confirmReset",
                              "refreshOrderData", "clearScanEntry", "moveToLine 7",
                              "setCurrentSelection", "showDetail"}));
        QCOMPARE(run.view->selectedLineNumber(), std::optional<qint64>(7));
        QCOMPARE(run.view->shownItemNumber(), 902);
        // The item shown already: the list is not moved before the count.
        run.scan("900000000000000002");
        QCOMPARE(lineState(run.folder, 7), QStringLiteral("2/0/0"));
        QCOMPARE(run.view->calls.first(), QStringLiteral("confirmReset"));
    }

    void hiddenLineIsCountedAndListReloaded() {
        Run run;
        run.state.scanEachLimit = 10;
        run.view->hiddenLines = {7};
        // Needed because hiddenLines takes effect only on a load, and the constructor's load has
        // already run.
        run.view->load();
        run.scan("900000000000000002");
        QCOMPARE(lineState(run.folder, 7), QStringLiteral("1/0/0"));
        // Both moves miss here. After the first no selection is made; after the second the list is
        // reloaded a second time. The count is written all the same, as it doesn't depend on the
        // list.
        QCOMPARE(run.view->calls,
                 QStringList({"moveToItem 902", "showDetail", "confirmReset", "refreshOrderData",
                              "clearScanEntry", "moveToLine 7", "refreshOrderData", "showDetail"}));
    }

    void caseAboveOrderAccepted() {
        Run run;
        // Answer 0 is "Confirm Exception", the first entry of the prompt.
        run.prompt.choiceAnswers.enqueue(0);
        run.scan("42000000000042");
        // One case code counts as a whole CaseCount: 24 shipped against 12 ordered, so the line
        // closes with exception code 3.
        QCOMPARE(lineState(run.folder, 3), QStringLiteral("24/3/1"));
        QCOMPARE(run.prompt.transcript(),
                 QStringList({"Tarvo Exception|** CASE UPC **\r\nQty Shipped: 24\r\nEXCEEDS\r\n"
                              "Qty Ordered: 12",
                              "Message|ITEM 42\r\n\r\nCOMPLETED/CONFIRMED\r\n\r\nCASE WIDGETS"}));
        // One cue for two prompts: the exception sounds, the completion message doesn't.
        QCOMPARE(run.sound.plays, 1);
        QVERIFY(run.fields.skipScanFocusOnce);
    }

    void declinedPromptWritesNothing() {
        Run run;
        run.scan("42000000000043"); // pack code on a line not in units; Enter keeps the line
        QCOMPARE(lineState(run.folder, 3), QStringLiteral("0/0/0"));
        // No answer is queued, so the choice falls to the preselected entry 1, "Continue
        // Processing".
        QCOMPARE(run.state.promptChoice, 1);
        // There is no confirmReset and no refreshOrderData, since nothing was written. The entry
        // box is still cleared and the list returns to the line.
        QCOMPARE(run.view->calls, QStringList({"moveToItem 42", "setCurrentSelection", "showDetail",
                                               "clearScanEntry", "moveToLine 3",
                                               "setCurrentSelection", "showDetail"}));
        QVERIFY(run.fields.skipScanFocusOnce);
        QCOMPARE(run.view->shownItemNumber(), 42);
    }

    // The words of each prompt a scan may show, the cue before each exception
    // prompt and never before the keypad, and what the answers write.
    void scanPrompts_data() {
        QTest::addColumn<QString>("arrange"); // SQL run on the order first
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("keypad");
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<QStringList>("transcript");
        QTest::addColumn<int>("plays");
        QTest::addColumn<qint64>("line");
        QTest::addColumn<QString>("after");
        const QString exception = "Tarvo Exception|";
        const QString keypad = "Quick Keyboard|Quantity (Ordered: 3)";
        const QString completed7 = "Message|ITEM 902\r\n\r\nCOMPLETED/CONFIRMED\r\n\r\nNUTS";
        // Accepting this exception closes the line with nothing shipped and code 2, and no
        // completion message follows.
        QTest::newRow("pack code, not in units")
            << ""
            << "42000000000043" << QStringList{} << QList<int>{0}
            << QStringList{exception +
                           "** PACK UPC **\r\nQty Ordered: 12\r\nIS NOT\r\nOrdered In Units (U)"}
            << 1 << 3LL << "0/2/1";
        // The blanks around the U are deliberate: the delivery code must count as U once trimmed.
        // The entry is the item number, so no pack code was scanned and the exception comes up.
        QTest::newRow("unit line, item number")
            << "UPDATE Order_Detail SET Delivery_Code = ' U ' WHERE Line_Number = 7"
            << "902" << QStringList{} << QList<int>{1}
            << QStringList{exception + "* Units Ordered (U)*\r\nQty Ordered: 3 U\r\n\r\n"
                                       "PACK/UNIT UPC\r\nWAS NOT SCANNED"}
            << 1 << 7LL << "0/0/0";
        // "007" is read as the number 7. It exceeds the 3 ordered, so the exception prompt
        // follows, and once confirmed the line closes with code 3 and the completion message.
        QTest::newRow("keypad above the order")
            << ""
            << "902" << QStringList{"007"} << QList<int>{0}
            << QStringList{keypad, exception + "Quantity Shipped: 7 Exceeds Order Quantity",
                           completed7}
            << 1 << 7LL << "7/3/1";
        // The empty choice list leaves the preselected "Continue Processing" in force, so the
        // keyed 6 is dropped.
        QTest::newRow("keypad above the order, declined")
            << ""
            << "902" << QStringList{"6"} << QList<int>{}
            << QStringList{keypad, exception + "Quantity Shipped: 6 Exceeds Order Quantity"} << 1
            << 7LL << "0/0/0";
        // Exactly the quantity ordered: the line closes with code 0, without an exception or a
        // completion message.
        QTest::newRow("keypad 3") << ""
                                  << "902" << QStringList{"3"} << QList<int>{}
                                  << QStringList{keypad} << 0 << 7LL << "3/0/1";
        // An empty list means that the keypad gets no answer, which counts as cancelling. That
        // differs from a list holding one empty text, which is an answer.
        QTest::newRow("keypad cancelled")
            << ""
            << "902" << QStringList{} << QList<int>{} << QStringList{keypad} << 0 << 7LL << "0/0/0";
    }
    void scanPrompts() {
        QFETCH(QString, arrange);
        QFETCH(QString, entry);
        QFETCH(QStringList, keypad);
        QFETCH(QList<int>, choices);
        QFETCH(QStringList, transcript);
        QFETCH(int, plays);
        QFETCH(qint64, line);
        QFETCH(QString, after);
        // Each pass needs its own Run, because the first may already have written the line.
        // Prompts and results must be the same with the sound off.
        for (const bool soundOn : {true, false}) {
            Run run;
            run.state.soundEnabled = soundOn;
            if (!arrange.isEmpty())
                run.folder.exec(arrange);
            run.prompt.keypadAnswers.append(keypad);
            run.prompt.choiceAnswers.append(choices);
            QList<int> promptsWhenPlayed;
            // Stores how many prompts had been shown when the cue played. That number is also the
            // index of the next prompt, which the check further down looks up.
            run.sound.onPlay = [&] { promptsWhenPlayed << int(run.prompt.records.size()); };
            run.scan(entry);
            QCOMPARE(run.prompt.transcript(), transcript);
            for (const auto& r : run.prompt.records) {
                if (r.kind == u"message") // the completion is no refusal
                    QCOMPARE(r.tone, MessageTone::Notice);
                if (r.kind != u"choose")
                    continue;
                QCOMPARE(r.entries, QStringList({"Confirm Exception", "Continue Processing"}));
                QCOMPARE(r.preselect, 1);
            }
            // Each cue sounds just before an exception prompt.
            QCOMPARE(run.sound.plays, soundOn ? plays : 0);
            // value() returns a default record for an index past the end, so a cue with no prompt
            // after it fails the comparison instead of reading outside the list.
            for (const int shown : promptsWhenPlayed)
                QCOMPARE(run.prompt.records.value(shown).kind, QStringLiteral("choose"));
            QVERIFY(run.fields.skipScanFocusOnce);
            QCOMPARE(lineState(run.folder, line), after);
        }
    }

    // Each scan leaves one line in the log: the code as scanned, the line it
    // went to, the quantity, and what was written or the message shown. An
    // empty entry scans nothing.
    void scanLogged_data() {
        QTest::addColumn<QString>("arrange"); // SQL run on the order first
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("keypad");
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<QString>("logged"); // empty: no line
        QTest::newRow("empty") << ""
                               << "  " << QStringList{} << QList<int>{} << "";
        QTest::newRow("letters") << ""
                                 << "12AB" << QStringList{} << QList<int>{}
                                 << R"(code "12AB": Invalid UPC Entry)";
        // Control characters are written as visible escapes, so a scanned carriage return can't
        // break up the log line. The expected text therefore holds doubled backslashes.
        QTest::newRow("control characters") << ""
                                            << "\x1b[2K12\r" << QStringList{} << QList<int>{}
                                            << "code \"\\x1b[2K12\\r\": Invalid UPC Entry";
        QTest::newRow("unknown code") << ""
                                      << "8888" << QStringList{} << QList<int>{}
                                      << R"(code "8888": Entered UPC/Item Number was not found)";
        QTest::newRow("line confirmed")
            << ""
            << "4000" << QStringList{} << QList<int>{}
            << R"(code "4000": Item was found in this order but has already been )"
               "completed/confirmed";
        // The line break between message and error text in the prompt becomes a colon here, which
        // keeps the entry on one line.
        QTest::newRow("store failure")
            << "DROP TABLE Order_Detail"
            << "71234500001" << QStringList{} << QList<int>{}
            << R"(code "71234500001": Invalid UPC/Item Entry: 1 no such table: Order_Detail)";
        QTest::newRow("confirms the line")
            << ""
            << "071234500001" << QStringList{} << QList<int>{}
            << R"(code "071234500001" line 1 item 123456: quantity 1: shipped 1 of 1, confirmed)";
        // An empty keypad answer adds one piece and leaves the line open at 1 of 3, just as a
        // single counted scan would.
        QTest::newRow("one more on the keypad")
            << ""
            << "902" << QStringList{""} << QList<int>{}
            << R"(code "902" line 7 item 902: quantity 1: shipped 1 of 3)";
        // A keyed quantity closes the line even when it is short: 2 of 3 gives confirmed with
        // exception 2, unlike the empty answer above.
        QTest::newRow("keyed below the order")
            << ""
            << "902" << QStringList{"2"} << QList<int>{}
            << R"(code "902" line 7 item 902: quantity 2: shipped 2 of 3, confirmed, exception 2)";
        QTest::newRow("keyed above the order, confirmed")
            << ""
            << "902" << QStringList{"007"} << QList<int>{0}
            << R"(code "902" line 7 item 902: quantity 7: shipped 7 of 3, confirmed, exception 3)";
        // The quantity is logged although it was not written. A declined pack code, which never
        // reaches the keypad, is logged without one.
        QTest::newRow("keyed above the order, declined")
            << ""
            << "902" << QStringList{"6"} << QList<int>{}
            << R"(code "902" line 7 item 902: quantity 6, exception not confirmed: )"
               "nothing written";
        QTest::newRow("pack code declined")
            << ""
            << "42000000000043" << QStringList{} << QList<int>{}
            << R"(code "42000000000043" line 3 item 42: exception not confirmed: nothing written)";
        QTest::newRow("keypad cancelled") << ""
                                          << "902" << QStringList{} << QList<int>{}
                                          << R"(code "902" line 7 item 902: keypad cancelled: )"
                                             "nothing written";
        QTest::newRow("keyed text not a number")
            << ""
            << "902" << QStringList{"12x"} << QList<int>{}
            << R"(code "902" line 7 item 902: Invalid UPC/Item Entry: 13 Type mismatch)";
    }
    void scanLogged() {
        QFETCH(QString, arrange);
        QFETCH(QString, entry);
        QFETCH(QStringList, keypad);
        QFETCH(QList<int>, choices);
        QFETCH(QString, logged);
        Run run;
        if (!arrange.isEmpty())
            run.folder.exec(arrange);
        run.prompt.keypadAnswers.append(keypad);
        run.prompt.choiceAnswers.append(choices);
        run.scan(entry);
        // Compares the whole list, so a second line from the same scan would fail as well as a
        // wrong one.
        QCOMPARE(pickingLines(run.folder, "scan"),
                 logged.isEmpty() ? QStringList{} : QStringList{"scan order 5001: " + logged});
    }

    void completionText() {
        // The ampersand checks that the description enters the text unchanged.
        const ScanLine line{123456, "COLA 12OZ & MORE", "", 4, 0, 1};
        QCOMPARE(tarvo::completionText(line),
                 QStringLiteral("ITEM 123456\r\n\r\nCOMPLETED/CONFIRMED\r\n\r\nCOLA 12OZ & MORE"));
    }

    void keypadAnswerNotANumber() {
        Run run;
        run.state.scanEachLimit = 1;
        run.prompt.keypadAnswers.enqueue("12x");
        run.scan("900000000000000002");
        // The keypad's own record comes first in the transcript, so the error is looked for at the
        // end.
        QCOMPARE(run.prompt.transcript().last(),
                 QStringLiteral("Tarvo Confirm - Get Item|Invalid UPC/Item Entry\r\n\r\n13 Type "
                                "mismatch"));
        QCOMPARE(lineState(run.folder, 7), QStringLiteral("0/0/0"));
        // As after the other refusals, the code stays in the entry box when the keyed quantity
        // can't be read.
        QVERIFY(!run.view->calls.contains("clearScanEntry"));
    }

    // Two lines of one number, as a host may send: a scan, an override and a
    // reset each change the one row meant, never its namesake.
    void duplicateLineNumbersWriteOneRow() {
        Run run;
        run.folder.exec("UPDATE Order_Detail SET Line_Number = 1 WHERE Line_Number = 5");
        // Gives both rows as item:shipped/confirmed in load order, which lineState can't do since
        // it reads a single row per line number.
        const auto states = [&] {
            auto db = run.folder.db();
            QStringList out;
            const auto rows = db.select("SELECT Item_Number, Quantity_Shipped, Confirmed FROM "
                                        "Order_Detail WHERE Line_Number = 1 ORDER BY rowid");
            for (const auto& r : *rows)
                out << QStringLiteral("%1:%2/%3")
                           .arg(r.value(0).toLongLong())
                           .arg(r.value(1).toInt())
                           .arg(r.value(2).toInt());
            return out;
        };
        run.view->load();
        run.scan("555"); // item 777, the second line numbered 1
        QCOMPARE(states(), QStringList({"123456:0/0", "777:1/1"}));

        run.view->load(); // the list shows the open line numbered 1 only
        // The scan confirmed 777, so the reload left it out and line number 1 now leads to item
        // 123456 alone. The override must write to that row's rowid, not to the number.
        QVERIFY(run.view->moveToLine(1));
        run.view->setCurrentSelection();
        run.prompt.choiceAnswers.enqueue(0);
        tarvo::manualConfirm(*run.context);
        // The override confirms with the quantity counted so far, here 0, so only the confirmed
        // flag of item 123456 changes.
        QCOMPARE(states(), QStringList({"123456:0/1", "777:1/1"}));
    }

    void manualConfirm_data() {
        QTest::addColumn<qint64>("line");
        QTest::addColumn<QString>("arrange"); // "shipped/code/confirmed" before
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("logged");
        const QString override0 = "Manual Override\r\n\r\nConfirm QTY= 0";
        const QString reset = "Reset Item\r\nto\r\n'Unconfirmed'";
        // The override keeps the count already on the line and sets only the code and the flag:
        // 0/0/0 becomes 0/3/1, and 2/0/0 in the next row becomes 2/3/1.
        QTest::newRow("override, nothing counted")
            << 7LL << "0/0/0" << 0 << override0 << "Confirm Item"
            << "0/3/1"
            << "line 7 item 902: override: shipped 0 of 3, confirmed, exception 3";
        QTest::newRow("override, partly counted")
            << 7LL << "2/0/0" << 0 << "Manual Override\r\n\r\nConfirm QTY= 2"
            << "Confirm Item"
            << "2/3/1"
            << "line 7 item 902: override: shipped 2 of 3, confirmed, exception 3";
        QTest::newRow("override declined")
            << 7LL << "0/0/0" << 1 << override0 << "Confirm Item"
            << "0/0/0"
            << "line 7 item 902: override not confirmed: nothing written";
        // The selected line's confirmed flag decides between override and reset. A reset clears
        // all three values, so 3/2/1 becomes 0/0/0.
        QTest::newRow("reset") << 8LL << "3/2/1" << 0 << reset << "Reset This Item"
                               << "0/0/0"
                               << "line 8 item 400: reset: shipped 0 of 4, unconfirmed";
        QTest::newRow("reset declined") << 8LL << "3/2/1" << 1 << reset << "Reset This Item"
                                        << "3/2/1"
                                        << "line 8 item 400: reset not confirmed: nothing written";
    }
    void manualConfirm() {
        QFETCH(qint64, line);
        QFETCH(QString, arrange);
        QFETCH(int, choice);
        QFETCH(QString, text);
        QFETCH(QString, action);
        QFETCH(QString, after);
        QFETCH(QString, logged);
        Run run;
        const QStringList before = arrange.split(u'/');
        // Written for every row, even where it repeats what loadOrder stored, so that the table
        // alone fixes the starting state.
        run.folder.exec("UPDATE Order_Detail SET Quantity_Shipped = ?, Exception_Code = ?, "
                        "Confirmed = ? WHERE Line_Number = ?",
                        {before[0].toInt(), before[1].toInt(), before[2].toInt(), line});
        run.view->load();
        // as with "All Items" displayed
        run.view->rows.append(
            {run.folder.scalar("SELECT rowid FROM Order_Detail WHERE Line_Number = 8").toLongLong(),
             8, 400});
        QVERIFY(run.view->moveToLine(line));
        run.view->setCurrentSelection();
        // setCurrentSelection has just been logged; without clearing, it would stand in front of
        // the calls compared below.
        run.view->calls.clear();
        run.prompt.choiceAnswers.enqueue(choice);

        tarvo::manualConfirm(*run.context);
        QCOMPARE(run.prompt.records.size(), 1);
        const auto& shown = run.prompt.records[0];
        QCOMPARE(shown.title, QStringLiteral("Tarvo Exception"));
        QCOMPARE(shown.text, text);
        QCOMPARE(shown.entries, QStringList({action, "Continue Processing"}));
        // Here the confirming entry is preselected, whereas the exception prompts during a scan
        // preselect "Continue Processing".
        QCOMPARE(shown.preselect, 0);
        QCOMPARE(run.sound.plays, 0);
        QCOMPARE(lineState(run.folder, line), after);
        // The list is reloaded only when something was written, while the focus returns to the
        // entry box either way.
        const QStringList calls = choice == 0 ? QStringList{"refreshOrderData", "setScanFocus"}
                                              : QStringList{"setScanFocus"};
        QCOMPARE(run.view->calls, calls);
        QCOMPARE(pickingLines(run.folder, "manual confirm"),
                 QStringList{"manual confirm order 5001: " + logged});
    }

    // Run selects no line, so there is nothing to override or reset: no prompt appears and only
    // the focus goes back.
    void manualConfirmWithoutSelection() {
        Run run;
        tarvo::manualConfirm(*run.context);
        QVERIFY(run.prompt.records.isEmpty());
        QCOMPARE(run.view->calls, QStringList{"setScanFocus"});
    }
};

// Runs the tests on a QCoreApplication, so no display is needed; the prompts are scripted and the
// view is a fake.
QTEST_GUILESS_MAIN(TestScanStep)
#include "test_scan_step.moc"
