// tarvo-sign's command line: the two commands, the usage text on any other
// call, and arguments that look like options.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One finished run of the tool. The exit code keeps -1 when the tool did not start, did not end in
// time or crashed, so such a run can match neither the 0 nor the 1 the tests expect.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run signTool(const QStringList& args, const QString& folder = {}) {
    QProcess tool;
    if (!folder.isEmpty())
        tool.setWorkingDirectory(folder);
    tool.start(TARVO_SIGN_TOOL, args);
    Run run;
    // Also false when the tool could not be started; the default wait is 30 seconds.
    if (!tool.waitForFinished())
        return run;
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

const QString usage =
    QStringLiteral("tarvo-sign: usage: tarvo-sign keygen DIR | tarvo-sign sign SECRETKEY FILE "
                   "VERSION\n");

} // namespace

class TestSignTool : public QObject {
    Q_OBJECT
private slots:
    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"verify", "a"};
        QTest::newRow("keygen without folder") << QStringList{"keygen"};
        QTest::newRow("keygen with two folders") << QStringList{"keygen", "a", "b"};
        QTest::newRow("sign without version") << QStringList{"sign", "key", "file"};
        QTest::newRow("unknown option") << QStringList{"--force", "keygen", "a"};
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        // Each row runs in a fresh folder, since "a" and "b" are relative names: a folder wrongly
        // made from them would show up here and fail the last check.
        QTemporaryDir folder;
        const Run run = signTool(args, folder.path());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, usage);
        QCOMPARE(run.out, QString());
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    // After the command every argument is the command's, also one that
    // starts with a dash.
    void dashedArguments() {
        QTemporaryDir folder;
        // The keys made here are the ones the signing below needs, so this step has to come first.
        QCOMPARE(signTool({"keygen", "-keys"}, folder.path()).exitCode, 0);
        QVERIFY(QFile::exists(folder.filePath("-keys/update-key.pub")));
        QVERIFY(QFile::exists(folder.filePath("-keys/update-key.sec")));
        QFile program(folder.filePath("-program"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("program");
        // Closing flushes the text to disk before the tool, another process, reads the file.
        program.close();
        const Run signing =
            signTool({"sign", "-keys/update-key.sec", "-program", "1.4.0"}, folder.path());
        // The signature lands beside the file, under its name plus ".sig".
        QCOMPARE(signing.exitCode, 0);
        QVERIFY(QFile::exists(folder.filePath("-program.sig")));
    }

    void help() {
        const Run run = signTool({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("keygen DIR"));
        QVERIFY(run.out.contains("sign SECRETKEY FILE VERSION"));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include must follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSignTool)
#include "test_sign_tool.moc"
