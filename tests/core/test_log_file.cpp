// The log file itself: what a line may hold, and a log that cannot be
// rotated, which stays bounded and says why.

#include "core/station_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvo;

namespace {

constexpr qint64 rotateAt = 1024 * 1024;

QByteArray logBytes(const QString& folder) {
    QFile file(folder + "tarvo.log");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QByteArray> logLines(const QString& folder) {
    QList<QByteArray> lines = logBytes(folder).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

qsizetype countContaining(const QList<QByteArray>& lines, const QByteArray& words) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const QByteArray& line) { return line.contains(words); });
}

// A program folder whose older log names are taken by folders that are not
// empty: no rename of the rotation gets through, whoever runs the test.
struct Blocked {
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';
    Blocked() {
        for (int k = 1; k <= 4; ++k)
            QDir(folder).mkpath(QStringLiteral("tarvo.log.%1/kept").arg(k));
        log::openStationLog(folder);
    }
    void unblock() {
        for (int k = 1; k <= 4; ++k)
            QDir(folder + QStringLiteral("tarvo.log.%1").arg(k)).removeRecursively();
    }
    qint64 size() const { return QFileInfo(folder + "tarvo.log").size(); }
};

const QString filler(1000, u'x');
const QByteArray refusal = "station log: tarvo.log cannot be renamed to tarvo.log.1";
const QByteArray leftOut = "the lines that follow are left out";

} // namespace

class TestLogFile : public QObject {
    Q_OBJECT
private slots:
    // Whatever a host file or a name holds, a line stays one line and shows
    // no control character raw.
    void controlCharactersEscaped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain") << "order 100105 area 2" << QByteArray("order 100105 area 2");
        QTest::newRow("escape sequence")
            << "06/01/2026\x1b[2K\x1b[1G" << QByteArray(R"(06/01/2026\x1b[2K\x1b[1G)");
        QTest::newRow("line ends and tab") << "one\r\ntwo\tthree\n"
                                           << QByteArray(R"(one\r\ntwo\tthree\n)");
        QTest::newRow("NUL, bell, DEL")
            << QString(u'a') + QChar(0) + "\x07\x7f" + u'b' << QByteArray(R"(a\x00\x07\x7fb)");
        QTest::newRow("C1 controls")
            << QString(QChar(0x9b)) + "2J" + QChar(0x85) << QByteArray(R"(\x9b2J\x85)");
        QTest::newRow("a backslash stays apart from an escape")
            << R"(C:\x1b\ok)" << QByteArray(R"(C:\\x1b\\ok)");
        QTest::newRow("letters beyond ASCII")
            << QString::fromUtf8("CAFÉ Ä ½ €") << QString::fromUtf8("CAFÉ Ä ½ €").toUtf8();
    }
    void controlCharactersEscaped() {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        log::openStationLog(folder);
        log::event(log::station(), "step", text, {100105, 1, 2, text});
        const QByteArray bytes = logBytes(folder);
        QCOMPARE(bytes.count('\n'), 1);
        QVERIFY2(bytes.endsWith(" station step order 100105 part 1/2 area " + written + ": " +
                                written + '\n'),
                 bytes.constData());
        for (const char c : bytes.chopped(1))
            QVERIFY2(uchar(c) >= 0x20 && uchar(c) != 0x7f, bytes.constData());
    }

    // A refused rotation is said once and tried again a while later, not at
    // every line; once the obstacle is gone the log turns over.
    void refusedRotationTriedAgainLater() {
        Blocked log;
        while (log.size() <= rotateAt)
            log::event(log::station(), "fill", filler);
        QList<QByteArray> lines = logLines(log.folder);
        QCOMPARE(countContaining(lines, refusal), 1);
        QVERIFY2(lines.last().endsWith(filler.toUtf8()), lines.last().constData());
        QVERIFY2(lines.value(lines.size() - 2).contains("(Is a directory)"),
                 lines.value(lines.size() - 2).constData());

        log.unblock();
        for (int i = 0; i < 50; ++i)
            log::event(log::station(), "fill", filler);
        QVERIFY(!QFileInfo::exists(log.folder + "tarvo.log.1"));
        for (int i = 0; i < 200; ++i)
            log::event(log::station(), "fill", filler);
        QVERIFY(QFileInfo(log.folder + "tarvo.log.1").isFile());
        QCOMPARE(countContaining(logLines(log.folder), refusal), 0);
        QVERIFY(log.size() < rotateAt);
        QFile older(log.folder + "tarvo.log.1");
        QVERIFY(older.open(QIODevice::ReadOnly));
        QVERIFY(older.readAll().contains(refusal));
    }

    // A log that can never be rotated stops at twice the rotation size, and
    // its last line says that lines are left out.
    void unrotatableLogStaysBounded() {
        Blocked log;
        for (int i = 0; i < 3000; ++i)
            log::event(log::station(), "fill", filler);
        QVERIFY2(log.size() <= 2 * rotateAt, qPrintable(QString::number(log.size())));
        QVERIFY(log.size() > 2 * rotateAt - 4 * filler.size());
        const QList<QByteArray> lines = logLines(log.folder);
        QCOMPARE(countContaining(lines, refusal), 1);
        QCOMPARE(countContaining(lines, leftOut), 1);
        QVERIFY2(lines.last().contains(leftOut), lines.last().constData());
    }
};

QTEST_GUILESS_MAIN(TestLogFile)
#include "test_log_file.moc"
