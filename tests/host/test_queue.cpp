// The host queue: file-name patterns, queue names, the listing, the host
// check and the claim, including stations racing for one queue.

#include "host/claim.h"
#include "host/codepage.h"
#include "host/file_pattern.h"
#include "host/host_files.h"
#include "host/queue.h"
#include "support/byte_names.h"
#include "support/preloaded_environment.h"
#include "support/scripted_prompt.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvo;
using namespace tarvo::host;

namespace {

// A host folder with its three sub-folders and a program folder beside it.
struct HostFolder {
    QTemporaryDir dir;
    QString host() const { return dir.path() + "/host/"; }
    QString app() const { return dir.path() + "/app/"; }
    HostFolder() {
        for (const char* sub : {"host/OUT", "host/PND", "host/RTN", "app"})
            QDir(dir.path()).mkpath(sub);
    }
    void put(const QString& path, const QByteArray& bytes = "x") const {
        QFile file(dir.path() + "/" + path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList files(const QString& folder) const {
        return QDir(dir.path() + "/" + folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Queues the pair of an order of area 7; the order file's name.
    QString queue(int order) const;
};

QString orderName(int order, int part, int parts, const QString& area,
                  const QString& fourth = "DDDDDDDD") {
    return QStringLiteral("AAAAA.BBBB.CCCCCCCCCC.%1%2%3.%4.%5.ORD")
        .arg(order, 6, 10, QChar('0'))
        .arg(part, 2, 10, QChar('0'))
        .arg(parts, 2, 10, QChar('0'))
        .arg(fourth, area);
}

QString HostFolder::queue(int order) const {
    const QString name = orderName(order, 1, 1, "7");
    put("host/OUT/" + name, "order");
    put("host/OUT/" + name.left(name.size() - 4) + ".IDX", "index");
    return name;
}

} // namespace

class TestQueue : public QObject {
    Q_OBJECT
private slots:
    void patterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        const QString pending = QueueName::orderPattern(123) + "????.?????????.7*.PND";
        const QString eight = "AAAAA.BBBB.CCCCCCCCCC.0001230102.DDDDDDDD.7_USER00012.PND";
        const QString nine = "AAAAA.BBBB.CCCCCCCCCC.0001230102.DDDDDDDDD.7_USER00012.PND";
        QTest::newRow("8-character fourth key") << pending << eight << true;
        QTest::newRow("9-character fourth key") << pending << nine << true;
        QTest::newRow("other order")
            << pending << QString(eight).replace("000123", "000124") << false;
        QTest::newRow("lower case") << pending << eight.toLower() << true;
        QTest::newRow("area prefix")
            << pending << QString(eight).replace(".7_USER", ".17_USER") << false;
        QTest::newRow("10-character key")
            << pending << QString(eight).replace("DDDDDDDD", "DDDDDDDDDD") << false;
        QTest::newRow("star dot star") << "*.*"
                                       << "NOEXTENSION" << true;
        QTest::newRow("extension") << "*.ORD"
                                   << "A.B.ord" << true;
        QTest::newRow("other extension") << "*.ORD"
                                         << "A.ORDX" << false;
        QTest::newRow("list of patterns") << "*.pnd;*.ord;*.or1"
                                          << "X.OR1" << true;
        QTest::newRow("question mark") << "A?C"
                                       << "ABC" << true;
        QTest::newRow("question mark needs one") << "A?C"
                                                 << "AC" << false;
        QTest::newRow("rtn of part")
            << QueueName::orderPattern(123) + "0103*.RTN"
            << "AAAAA.BBBB.CCCCCCCCCC.0001230103.DDDDDDDD.7_USER00001.RTN" << true;
    }
    void patterns() {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(matchesPattern(name, pattern), matches);
    }

    void zeroPad_data() {
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("text");
        QTest::newRow("123/6") << QVariant(123) << 6 << "000123";
        QTest::newRow("12/5") << QVariant(12) << 5 << "00012";
        QTest::newRow("7 digits") << QVariant(1234567) << 6 << "1234567";
        QTest::newRow("empty") << QVariant(QString()) << 2 << "00";
        QTest::newRow("null") << QVariant() << 2 << "00";
    }
    void zeroPad() {
        QFETCH(QVariant, number);
        QFETCH(int, length);
        QFETCH(QString, text);
        QCOMPARE(host::zeroPad(number, length), text);
    }

    void queueNames() {
        const QString name = "AAAAA.BBBB.CCCCCCCCCC.0001230102.DDDDDDDD.7.ORD";
        QCOMPARE(QueueName::listLineOf(name), QStringLiteral("AAAAA:CCCCCCCCCC:000123:7"));
        auto parsed = QueueName::parse(name);
        QVERIFY(parsed);
        QCOMPARE(parsed->partNumber, 1);
        QCOMPARE(parsed->partCount, 2);
        QCOMPARE(parsed->pickArea, QStringLiteral("7"));
        QCOMPARE(QueueName::parse(orderName(5, 1, 1, "12", "DDDDDDDDD"))->pickArea,
                 QStringLiteral("12"));
        QVERIFY(!QueueName::parse("SHORT.ORD"));
        QVERIFY(!QueueName::parse("AAAAA.BBBB.CCCCCCCCCC.000123XX02.DDDDDDDD.7.ORD"));
    }

    void listing() {
        HostFolder h;
        for (const QString& name :
             {orderName(3, 1, 1, "7"), orderName(1, 1, 1, "7"), orderName(2, 1, 1, "17"),
              orderName(4, 1, 1, "ALL"), QStringLiteral("readme.txt")})
            h.put("host/OUT/" + name);
        h.put("host/OUT/" + orderName(9, 1, 1, "7").toLower());
        QDir(h.host()).mkpath("OUT/" + orderName(8, 1, 1, "7")); // a folder, not a file
        QCOMPARE(*listQueue(h.host(), "7", ""),
                 QStringList({orderName(1, 1, 1, "7"), orderName(3, 1, 1, "7"),
                              orderName(9, 1, 1, "7").toLower()}));
        QCOMPARE(listQueue(h.host(), "ALL", "")->size(), 5);
        QCOMPARE(*listQueue(h.host(), "ALL", "000002"), QStringList({orderName(2, 1, 1, "17")}));
        QVERIFY(listQueue(h.host(), "7", "000005")->isEmpty());
        QVERIFY(!listQueue(h.host() + "missing/", "ALL", ""));
    }

    void hostCheck() {
        HostFolder h;
        QVERIFY(hostReachable(h.host())); // no "scats.dat" is fine
        h.put("host/scats.dat");
        QVERIFY(hostReachable(h.host()));
        const auto gone = hostReachable(h.host() + "gone/");
        QVERIFY(!gone);
        QCOMPARE(gone.failure().number, ENOENT);
        QVERIFY(!hostReachable(h.host() + "scats.dat/"));

        QVERIFY(checkHost(h.host()));
        const auto unreachable = checkHost("/no/such/host/");
        QVERIFY(!unreachable);
        QCOMPARE(unreachable.failure().text(), QStringLiteral("2 No such file or directory"));
    }

    void renameNeverReplaces() {
        HostFolder h;
        h.put("host/OUT/a", "mine");
        h.put("host/OUT/b", "theirs");
        const auto taken = renameNoReplace(h.host() + "OUT/a", h.host() + "OUT/b");
        QVERIFY(!taken);
        QCOMPARE(taken.failure().number, EEXIST);
        QVERIFY(renameNoReplace(h.host() + "OUT/a", h.host() + "OUT/c"));
        const auto gone = renameNoReplace(h.host() + "OUT/a", h.host() + "OUT/d");
        QVERIFY(!gone);
        QCOMPARE(gone.failure().number, ENOENT);
        const auto bytes = readFile(h.host() + "OUT/b");
        QVERIFY(bytes);
        QCOMPARE(*bytes, QByteArray("theirs"));
    }

    void atomicWriteLeavesNoTemporary() {
        HostFolder h;
        QVERIFY(writeFileAtomically(h.host() + "RTN/x.RTN", "one"));
        QVERIFY(writeFileAtomically(h.host() + "RTN/x.RTN", "two"));
        QCOMPARE(h.files("host/RTN"), QStringList({"x.RTN"}));
        const auto bytes = readFile(h.host() + "RTN/x.RTN");
        QVERIFY(bytes);
        QCOMPARE(*bytes, QByteArray("two"));
        QVERIFY(!writeFileAtomically(h.host() + "NOFOLDER/x.RTN", "two"));
    }

    void claimByUser7() {
        HostFolder h;
        const QString name = orderName(123, 1, 1, "7");
        const QString base = name.left(name.size() - 4);
        h.put("host/OUT/" + name, "order");
        h.put("host/OUT/" + base + ".IDX", "index");
        Claim claim = claimOrderFiles(h.host(), h.app(), name, 7);
        QCOMPARE(claim.status, ClaimStatus::Claimed);
        const QStringList claimed = {base + "_USER00007.IDX", base + "_USER00007.PND"};
        QCOMPARE(h.files("host/OUT"), QStringList());
        QCOMPARE(h.files("host/PND"), claimed);
        // The note of the claim stays until the order is in the store.
        QCOMPARE(h.files("app"), QStringList{".claim"} + claimed);
        QCOMPARE(claim.localOrderFile, h.app() + base + "_USER00007.PND");
        QCOMPARE(readFile(claim.localIndexFile).valueOr({}), QByteArray("index"));

        // The same order again: gone from the queue.
        forgetClaim(h.app()); // the order is in the store
        QCOMPARE(claimOrderFiles(h.host(), h.app(), name, 8).status, ClaimStatus::TakenElsewhere);

        // Back to the queue under its queue names.
        QVERIFY(releaseClaim(h.host(), h.app(), base + "_USER00007.PND"));
        QCOMPARE(h.files("host/OUT"), QStringList({base + ".IDX", name}));
        QCOMPARE(h.files("host/PND"), QStringList());
    }

    // File names match whatever their letter case: an index file ".idx"
    // beside its ".ORD" is claimed with it.
    void indexOfAnotherLetterCase() {
        HostFolder h;
        const QString name = orderName(5, 1, 1, "7");
        const QString base = name.left(name.size() - 4);
        h.put("host/OUT/" + name, "order");
        h.put("host/OUT/" + base + ".idx", "index");
        QCOMPARE(claimOrderFiles(h.host(), h.app(), name, 7).status, ClaimStatus::Claimed);
        QCOMPARE(h.files("host/PND"),
                 QStringList({base + "_USER00007.IDX", base + "_USER00007.PND"}));
        QCOMPARE(h.files("host/OUT"), QStringList());
    }

    // A return run again after it finished queues nothing twice, even when
    // another station signed on with the same user number has claimed the
    // order in between under the same names.
    void returnRunAgainQueuesNothingTwice() {
        HostFolder h;
        const QString name = h.queue(9);
        const QString base = name.left(name.size() - 4);
        QDir(h.dir.path()).mkpath("other");
        QCOMPARE(claimOrderFiles(h.host(), h.app(), name, 7).status, ClaimStatus::Claimed);
        forgetClaim(h.app()); // the order is in the store
        QVERIFY(releaseClaim(h.host(), h.app(), base + "_USER00007.PND"));
        QCOMPARE(claimOrderFiles(h.host(), h.dir.path() + "/other/", name, 7).status,
                 ClaimStatus::Claimed);
        QVERIFY(releaseClaim(h.host(), h.app(), base + "_USER00007.PND"));
        QVERIFY(recoverInterruptedClaim(h.host(), h.app()));
        QCOMPARE(h.files("host/OUT"), QStringList());
        QCOMPARE(h.files("host/PND"),
                 QStringList({base + "_USER00007.IDX", base + "_USER00007.PND"}));
    }

    // A claim stopped after its first rename: the next listing puts the pair
    // back. A note of a claim that left nothing on the host is dropped.
    void interruptedClaimGoesBack() {
        HostFolder h;
        const QString name = orderName(9, 1, 1, "7");
        const QString base = name.left(name.size() - 4);
        const QString claimed = base + "_USER00007.PND";
        h.put("host/OUT/" + claimed, "order");
        h.put("host/OUT/" + base + ".IDX", "index");
        h.put("app/.claim", claimed.toUtf8());
        QVERIFY(recoverInterruptedClaim(h.host(), h.app()));
        QCOMPARE(h.files("host/OUT"), QStringList({base + ".IDX", name}));
        QCOMPARE(h.files("app"), QStringList());

        h.put("app/.claim", claimed.toUtf8());
        QVERIFY(recoverInterruptedClaim(h.host(), h.app()));
        QCOMPARE(h.files("host/OUT"), QStringList({base + ".IDX", name}));
        QCOMPARE(h.files("app"), QStringList());
    }

    // The queue name of a claimed name ends where its last "_USER" mark
    // starts, whatever the number after it.
    void queueNameOfClaimedName_data() {
        QTest::addColumn<QString>("claimed");
        QTest::addColumn<QString>("queued");
        QTest::newRow("five digits") << "A.B.C.0000090101.D.2_USER00007.PND"
                                     << "A.B.C.0000090101.D.2.ORD";
        QTest::newRow("six digits") << "A.B.C.0000090101.D.2_USER123456.PND"
                                    << "A.B.C.0000090101.D.2.ORD";
        QTest::newRow("mark in the area") << "A.B.C.0000090101.D.X_USER_USER00007.IDX"
                                          << "A.B.C.0000090101.D.X_USER.ORD";
    }
    void queueNameOfClaimedName() {
        QFETCH(QString, claimed);
        QFETCH(QString, queued);
        QCOMPARE(QueueName::queueNameOf(claimed, ".ORD"), queued);
    }

    // The names a station leaves in the host folders, read back: claimed
    // names with their user, the hidden names of a claim or a return under
    // way, and the temporaries of writes. Anything else is none of them.
    void namesTheStationMakes() {
        const QString name = orderName(9, 2, 3, "7");
        const QString claimed = QueueName::claimedName(name, 12, ".PND");
        for (const QString& claimedName :
             {claimed, QueueName::claimedName(name, 12, ".IDX"), claimed.chopped(4) + ".RTN"}) {
            const auto parsed = parseClaimedName(claimedName);
            QVERIFY2(parsed, qPrintable(claimedName));
            QCOMPARE(parsed->queueOrderFile, name);
            QCOMPARE(parsed->userNumber, 12);
        }
        const ClaimNote note{ClaimNote::Phase::Claiming, claimed, newClaimToken()};
        QCOMPARE(parseHiddenClaimName(note.claimingName())->hiddenFile, name);
        QVERIFY(parseHiddenClaimName(note.claimingName())->claiming);
        QCOMPARE(parseHiddenClaimName(note.returningName())->hiddenFile, claimed);
        QVERIFY(!parseHiddenClaimName(note.returningName())->claiming);
        QCOMPARE(temporaryTarget("." + claimed + ".0123abcd.tmp"), std::optional(claimed));

        for (const QString& other :
             {name, "." + name, "." + name + ".0123abcd.tmp", "." + name + ".0123456789ABCDEF",
              name.chopped(4) + "_USER1.PND", name.chopped(4) + "_USERABCDE.PND",
              "." + claimed + ".tmp"}) {
            QVERIFY2(!parseClaimedName(other), qPrintable(other));
            QVERIFY2(!parseHiddenClaimName(other), qPrintable(other));
            QVERIFY2(!temporaryTarget(other) || other.endsWith(".0123abcd.tmp"), qPrintable(other));
        }
    }

    // A part waits for any return of the part before it, by any user.
    void previousPartPattern() {
        QCOMPARE(previousPartReturnPattern(*QueueName::parse(orderName(9, 1, 3, "7"))), QString());
        QCOMPARE(previousPartReturnPattern(*QueueName::parse(orderName(9, 3, 3, "7"))),
                 QStringLiteral("AAAAA.BBBB.CCCCCCCCCC.0000090203*.RTN"));
        QCOMPARE(previousPartReturnPattern(*QueueName::parse(orderName(9, 1, 1, "7"))), QString());
    }

    // Names on a share in the host's code page come back as it wrote them.
    void fileNamesInEitherEncoding() {
        QCOMPARE(decodeFileName("AREA.K\xC3\x9CHL.ORD"), QStringLiteral("AREA.KÜHL.ORD"));
        QCOMPARE(decodeFileName("AREA.K\xDCHL.ORD"), QStringLiteral("AREA.KÜHL.ORD"));
        QCOMPARE(decodeFileName("AREA.\x80.ORD"), QStringLiteral("AREA.€.ORD"));
    }

    // A pair queued under a name in the host's code page (or in UTF-8) is
    // listed, claimed and returned under names of the same bytes; a return
    // file takes the bytes of its order's names.
    void namesKeepTheirBytes_data() {
        QTest::addColumn<QByteArray>("area");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("code page") << QByteArray("K\xDCHL") << QStringLiteral("KÜHL");
        QTest::newRow("UTF-8") << QByteArray("K\xC3\x9CHL") << QStringLiteral("KÜHL");
        QTest::newRow("code page C1 byte") << QByteArray("\x80\x8A") << QStringLiteral("€Š");
    }
    void namesKeepTheirBytes() {
        QFETCH(QByteArray, area);
        QFETCH(QString, decoded);
        HostFolder h;
        const QByteArray base = "AAAAA.BBBB.CCCCCCCCCC.0001230101.DDDDDDDD." + area;
        const testing::ByteNamesCleanup cleanup{h.dir.path()};
        const auto raw = [&](const char* folder) {
            return testing::namesByBytes(h.host() + folder);
        };
        for (const char* extension : {".ORD", ".IDX"})
            QVERIFY(testing::putByName(h.host() + "OUT", base + extension, "x"));
        const QString name = "AAAAA.BBBB.CCCCCCCCCC.0001230101.DDDDDDDD." + decoded + ".ORD";
        QCOMPARE(listQueue(h.host(), "ALL", {}).valueOr({}), QStringList{name});
        QCOMPARE(listQueue(h.host(), decoded, {}).valueOr({}), QStringList{name});

        const Claim claim = claimOrderFiles(h.host(), h.app(), name, 7);
        QCOMPARE(claim.status, ClaimStatus::Claimed);
        QCOMPARE(raw("OUT"), QList<QByteArray>());
        QCOMPARE(raw("PND"), QList<QByteArray>({base + "_USER00007.IDX", base + "_USER00007.PND"}));
        QVERIFY(readFile(claim.localOrderFile));
        forgetClaim(h.app());

        const QString claimed = QueueName::claimedName(name, 7, ".PND");
        QVERIFY(releaseClaim(h.host(), h.app(), claimed));
        QCOMPARE(raw("OUT"), QList<QByteArray>({base + ".IDX", base + ".ORD"}));
        QCOMPARE(raw("PND"), QList<QByteArray>());

        // A return file: a new name, in the form of the order's names.
        const QString rtn = QueueName::claimedName(name, 7, ".RTN");
        QVERIFY(writeFileAtomically(h.host() + "RTN/" + rtn, "return", h.host() + "OUT/" + name));
        QVERIFY(fileExists(h.host() + "RTN/" + rtn));
        QCOMPARE(raw("RTN"), QList<QByteArray>{base + "_USER00007.RTN"});
        QCOMPARE(readFile(h.host() + "RTN/" + rtn).valueOr({}), QByteArray("return"));
        QVERIFY(deleteFile(h.host() + "RTN/" + rtn));
        QCOMPARE(raw("RTN"), QList<QByteArray>());
    }

    // A name the host cannot have written in its code page is refused with
    // the reason before anything moves.
    void namesOutsideTheCodePage_data() {
        QTest::addColumn<QByteArray>("area");
        QTest::addColumn<QString>("why");
        QTest::newRow("undefined byte")
            << QByteArray("K\x81") << "holds a byte that is no character";
        QTest::newRow("UTF-8 outside") << QByteArray("\xCE\xA9") << "holds characters that";
    }
    void namesOutsideTheCodePage() {
        QFETCH(QByteArray, area);
        QFETCH(QString, why);
        HostFolder h;
        const QByteArray base = "AAAAA.BBBB.CCCCCCCCCC.0001230101.DDDDDDDD." + area;
        for (const char* extension : {".ORD", ".IDX"})
            QVERIFY(testing::putByName(h.host() + "OUT", base + extension, "x"));
        const testing::ByteNamesCleanup cleanup{h.dir.path()};
        const QString name = decodeFileName(base + ".ORD");
        QCOMPARE(listQueue(h.host(), "ALL", {}).valueOr({}), QStringList{name});
        const auto usable = checkHostFileName(name);
        QVERIFY(!usable);
        QVERIFY2(usable.failure().description.startsWith("The file name " + name + " " + why),
                 qPrintable(usable.failure().description));
        const Claim claim = claimOrderFiles(h.host(), h.app(), name, 7);
        QCOMPARE(claim.status, ClaimStatus::Failed);
        QCOMPARE(claim.step, QStringLiteral("Name"));
        QCOMPARE(testing::namesByBytes(h.host() + "OUT"),
                 QList<QByteArray>({base + ".IDX", base + ".ORD"}));
        QCOMPARE(h.files("app"), QStringList());
    }

    // A claim stopped after its lock: the order file lies under the claim's
    // hidden name, and only this station's next listing puts it back.
    void claimStoppedAfterItsLockGoesBack() {
        HostFolder h;
        const QString name = orderName(9, 1, 1, "7");
        const QString base = name.left(name.size() - 4);
        const ClaimNote note{ClaimNote::Phase::Claiming, base + "_USER00007.PND", newClaimToken()};
        QVERIFY(writeClaimNote(h.app(), note));
        h.put("host/OUT/" + note.claimingName(), "order");
        h.put("host/OUT/" + base + ".IDX", "index");
        QVERIFY(recoverInterruptedClaim(h.host(), h.app()));
        QCOMPARE(h.files("host/OUT"), QStringList({base + ".IDX", name}));
        QCOMPARE(h.files("app"), QStringList());
    }

    // Two stations signed on with the same user number make the same claimed
    // names. A station stopped before its claim's lock, or after its return
    // of the order, finds the other's claim under those names and leaves it,
    // and the temporaries of the other's copies too.
    void sameUserNumberClaimsStayApart_data() {
        QTest::addColumn<int>("phase");
        QTest::newRow("stopped before the lock") << int(ClaimNote::Phase::Claiming);
        QTest::newRow("stopped after its return") << int(ClaimNote::Phase::Returning);
    }

    void sameUserNumberClaimsStayApart() {
        QFETCH(int, phase);
        HostFolder h;
        const QString name = h.queue(9);
        const QString base = name.left(name.size() - 4);
        QDir(h.dir.path()).mkpath("other");
        const QString other = h.dir.path() + "/other/";
        QCOMPARE(claimOrderFiles(h.host(), other, name, 7).status, ClaimStatus::Claimed);
        forgetClaim(other); // the other station's order is in its store
        const QStringList othersClaim = {base + "_USER00007.IDX", base + "_USER00007.PND"};

        // The other station is copying the next part under the same names.
        const QString copying = "." + base + "_USER00007.PND.0123abcd.tmp";
        h.put("host/PND/" + copying);

        const ClaimNote note{ClaimNote::Phase(phase), base + "_USER00007.PND", newClaimToken()};
        QVERIFY(writeClaimNote(h.app(), note));
        QVERIFY(recoverInterruptedClaim(h.host(), h.app()));
        QCOMPARE(h.files("host/PND"), QStringList{copying} + othersClaim);
        QCOMPARE(h.files("host/OUT"), QStringList());
        QCOMPARE(h.files("app"), QStringList());
    }

    void claimWithoutIndexKeepsTheOrderQueued() {
        HostFolder h;
        const QString name = orderName(5, 1, 1, "7");
        h.put("host/OUT/" + name);
        Claim claim = claimOrderFiles(h.host(), h.app(), name, 7);
        QCOMPARE(claim.status, ClaimStatus::Failed);
        QCOMPARE(claim.step, QStringLiteral("Rename"));
        QVERIFY(claim.restored);
        QCOMPARE(h.files("host/OUT"), QStringList({name}));
        QCOMPARE(h.files("app"), QStringList());
    }

    void claimWithoutPendingFolderPutsThePairBack() {
        HostFolder h;
        QDir(h.host()).rmdir("PND");
        const QString name = orderName(5, 1, 1, "7");
        const QString base = name.left(name.size() - 4);
        h.put("host/OUT/" + name);
        h.put("host/OUT/" + base + ".IDX");
        Claim claim = claimOrderFiles(h.host(), h.app(), name, 7);
        QCOMPARE(claim.status, ClaimStatus::Failed);
        QCOMPARE(claim.step, QStringLiteral("Copy"));
        QCOMPARE(h.files("host/OUT"), QStringList({base + ".IDX", name}));
        QCOMPARE(h.files("app"), QStringList());
    }

    // Several station processes claim from one queue at once: every order is
    // claimed exactly once and no pair is lost or split, also where the host
    // folder is a share without hard links and no-replace rename (the fault
    // library makes it answer so).
    void claimRace_data() {
        QTest::addColumn<bool>("share");
        QTest::newRow("local disk") << false;
        QTest::newRow("share without links") << true;
    }

    void claimRace() {
        QFETCH(bool, share);
        HostFolder h;
        const int orders = 60;
        for (int i = 1; i <= orders; ++i) {
            const QString name = orderName(i, 1, 1, "7");
            h.put("host/OUT/" + name, "order");
            h.put("host/OUT/" + name.left(name.size() - 4) + ".IDX", "index");
        }
        const QString worker = QCoreApplication::applicationDirPath() + "/claim_race_worker";
        QList<QProcess*> stations;
        for (int user = 1; user <= 4; ++user) {
            auto* p = new QProcess(this);
            if (share) {
                QProcessEnvironment env = testing::preloadedEnvironment(TARVO_FAULT_SHIM);
                env.insert("TARVO_FAULT_SHARE", h.host());
                p->setProcessEnvironment(env);
            }
            QDir(h.dir.path()).mkpath(QString("app%1").arg(user));
            p->start(worker, {h.host(), h.dir.path() + QString("/app%1/").arg(user),
                              QString::number(user)});
            stations << p;
        }
        QMap<QString, int> claims;
        for (auto* p : stations) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
            for (const auto& line :
                 QString(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
                ++claims[line];
        }
        QCOMPARE(claims.size(), orders);
        for (auto it = claims.begin(); it != claims.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        QCOMPARE(h.files("host/OUT"), QStringList());
        QCOMPARE(h.files("host/PND").size(), 2 * orders);
    }
};

QTEST_GUILESS_MAIN(TestQueue)
#include "test_queue.moc"
