// The utilities of the options screen: the signed update program and the
// purge of the order working files. (DESKTOP mode: test_display.)

#include "host/host_files.h"
#include "station/update_signature.h"
#include "station/utilities.h"
#include "support/scripted_station.h"

#include <QtTest>

#include <cerrno>

using namespace tarvo;

namespace {

// Runs the options screen's utilities against real files in temporary program and host folders,
// with prompts and clipboard recorded instead of shown. The update cases first build a program and
// signature with the signing tool, then damage, replace or enlarge them as the data row asks, and
// only then call the utility. A start is seen by the file the script creates, a refusal by its one
// message and the absence of a leftover copy. The purge cases compare the program folder's listing
// and the prompts afterwards.
struct RecordingClipboard : Clipboard {
    QStringList texts;
    void setText(const QString& text) override { texts << text; }
};

// A program folder and a host folder, with a station on them.
struct Setup : testing::ScriptedStation {
    QTemporaryDir dir;
    RecordingClipboard clipboard;

    Setup() {
        QDir(dir.path()).mkpath("app");
        QDir(dir.path()).mkpath("host");
        // Both paths end in a slash because file names are appended to them directly, here and in
        // the tests.
        state.appPath = dir.path() + "/app/";
        state.hostPath = dir.path() + "/host/";
    }
    QString program() const { return state.hostPath + "latestVersionTARVO.exe"; }
    QStringList appFiles() const {
        // Hidden entries are listed so that a leftover copy with ".update-" in its name would
        // show. Sorting by name lets the tests compare with fixed lists.
        return QDir(state.appPath)
            .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
};

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed check in a helper marks the test as failed but returns only from the helper; the
    // calling test runs on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so callers cannot tell it from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the signing tool the host side uses.
void signTool(const QStringList& args) {
    QProcess tool;
    tool.start(TARVO_SIGN_TOOL, args);
    // The tool must have ended before its exit code means anything and before the tests use the
    // files it writes. This also fails if the tool never started.
    QVERIFY(tool.waitForFinished());
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
}

} // namespace

class TestUtilities : public QObject {
    Q_OBJECT
private slots:
    void latestVersionUpdate_data() {
        QTest::addColumn<bool>("withProgram");
        // "", "station key", "other key", "garbage", "no version", "version changed"
        QTest::addColumn<QString>("signature");
        // The program is rewritten after signing, which leaves a signature for other bytes beside
        // it.
        QTest::addColumn<bool>("tampered");
        // When false, the public key is not copied into the program folder, so even a good
        // signature has nothing to be checked against.
        QTest::addColumn<bool>("trustedKey");
        QTest::addColumn<QString>("says");    // "" when the program starts
        QTest::addColumn<QString>("version"); // signed as; the station runs 1.2.3
        QTest::newRow("signed") << true << "station key" << false << true << ""
                                << "1.3.0";
        QTest::newRow("no update program")
            << false << "" << false << true << "\r\n\r\nUpdate file not found."
            << "1.3.0";
        QTest::newRow("unsigned") << true << "" << false << true
                                  << "The update file is not signed. Signature not found: "
                                  << "1.3.0";
        QTest::newRow("tampered after signing")
            << true << "station key" << true << true
            << "The update file's signature does not match the trusted key."
            << "1.3.0";
        QTest::newRow("signed with another key")
            << true << "other key" << false << true
            << "The update file's signature does not match the trusted key."
            << "1.3.0";
        QTest::newRow("damaged signature")
            << true << "garbage" << false << true << "The update file's signature is not valid: "
            << "1.3.0";
        QTest::newRow("no trusted key")
            << true << "station key" << false << false << "No trusted update key is installed: "
            << "1.3.0";
        // An older signed build put back on the share is not started.
        QTest::newRow("same version")
            << true << "station key" << false << true
            << "The update file is version 1.2.3; this station runs version 1.2.3. Only a newer "
               "version is started."
            << "1.2.3";
        QTest::newRow("older version")
            << true << "station key" << false << true
            << "The update file is version 1.0.9; this station runs version 1.2.3."
            << "1.0.9";
        QTest::newRow("signature without a version")
            << true << "no version" << false << true
            << "The update file's signature names no version: "
            << "";
        // Signed as 1.0.9, the text is then edited to claim 1.4.0, which would pass as newer than
        // 1.2.3. The refusal must come from the signature, which shows that it covers the version.
        QTest::newRow("version changed after signing")
            << true << "version changed" << false << true
            << "The update file's signature does not match the trusted key."
            << "1.0.9";
        // A 3 GB file on the share is refused before a byte of it is read
        // (the file is sparse: it costs no disk here).
        QTest::newRow("larger than any update")
            << true << "station key, then grown" << false << true
            << "The update file is 3072 MB; an update larger than 512 MB is not started."
            << "1.4.0";
    }
    void latestVersionUpdate() {
        QFETCH(QString, version);
        QFETCH(bool, withProgram);
        QFETCH(QString, signature);
        QFETCH(bool, tampered);
        QFETCH(bool, trustedKey);
        QFETCH(QString, says);
        Setup s;
        const QString keys = s.dir.path() + "/keys", otherKeys = s.dir.path() + "/other";
        signTool({"keygen", keys});
        signTool({"keygen", otherKeys});
        // Only the first pair's public key is installed, so a signature from the other pair is
        // well formed but does not match.
        if (trustedKey)
            QVERIFY(QFile::copy(keys + "/update-key.pub", s.state.appPath + "update-key.pub"));
        if (withProgram)
            put(s.program(), "#!/bin/sh\ntouch started\n");
        // The prefix also takes in "station key, then grown". The program has to be in place by
        // now, since the tool signs that file.
        if (signature.startsWith("station key") || signature == "version changed")
            signTool({"sign", keys + "/update-key.sec", s.program(), version});
        // The file grows only after signing, so the tool handles just the short script. 3 << 30 is
        // 3221225472 bytes, which the message gives as 3072 MB.
        if (signature == "station key, then grown")
            QVERIFY(QFile(s.program()).resize(qint64(3) << 30));
        else if (signature == "other key")
            signTool({"sign", otherKeys + "/update-key.sec", s.program(), version});
        else if (signature == "garbage")
            put(s.program() + ".sig", "c2lnbmF0dXJl\n");
        else if (signature == "no version") // a signature of the program alone
            put(s.program() + ".sig", update::encodeKeyText(update::sign(
                                          "#!/bin/sh\ntouch started\n",
                                          *update::decodeKeyText(readAll(keys + "/update-key.sec"),
                                                                 update::secretKeySize()))));
        // The old text is read in full before put() opens the same file for writing and truncates
        // it.
        if (signature == "version changed")
            put(s.program() + ".sig",
                readAll(s.program() + ".sig").replace("version 1.0.9", "version 1.4.0"));
        // This has to follow the signing above; otherwise the signature would cover the changed
        // script and match.
        if (tampered)
            put(s.program(), "#!/bin/sh\nrm -rf started\n");
        // The update's version is compared with this one: 1.3.0 is newer and starts, while 1.2.3
        // and 1.0.9 are refused.
        s.state.versionText = "Version 1.2.3";

        const UtilityOutcome outcome = util_latestVersionUpdate(s.station, s.clipboard);

        // An empty expected text stands for the one case that starts: no prompt appears, and the
        // program folder's path is on the clipboard.
        if (says.isEmpty()) {
            QCOMPARE(outcome, UtilityOutcome::EndStation);
            QVERIFY(s.prompt.records.isEmpty());
            QCOMPARE(s.clipboard.texts, QStringList{s.state.appPath});
            // The verified private copy runs, in the program folder.
            QTRY_VERIFY(QFile::exists(s.state.appPath + "started"));
            // The remaining checks are for refusals, which show a prompt and leave the clipboard
            // alone.
            return;
        }
        QCOMPARE(outcome, UtilityOutcome::PanelDone);
        QCOMPARE(s.prompt.records.size(), 1);
        QCOMPARE(s.prompt.records[0].title, QStringLiteral("Latest version update"));
        const QString text = s.prompt.records[0].text;
        // Only a fragment is compared after the fixed heading, since several rows leave off the
        // end of the message, such as what follows "Signature not found: ".
        QVERIFY2(text.startsWith("Update to latest version.\r\n\r\n") && text.contains(says),
                 qPrintable(text));
        QVERIFY(s.clipboard.texts.isEmpty());
        // No copy is left behind to run.
        QVERIFY(s.appFiles().filter(".update-").isEmpty());
    }

    void cancelledConfirmationsChangeNothing() {
        Setup s;
        put(s.state.appPath + "a.ord", "x");
        put(s.program(), "#!/bin/sh\n");
        // One answer is used by each confirmation, in the order they are called below.
        s.prompt.okCancelAnswers << Answer::Cancel << Answer::Cancel;
        QCOMPARE(confirmLatestVersionUpdate(s.station, s.clipboard), UtilityOutcome::Stay);
        QCOMPARE(confirmDeleteTempFiles(s.station), UtilityOutcome::Stay);
        QCOMPARE(s.prompt.transcript(),
                 QStringList({"Update to latest version|Update to latest version.\r\n\r\nOK to "
                              "proceed ?",
                              "Delete Temp Files|Delete Temp Files\r\n\r\nOK to proceed ?"}));
        // The name a.ord is one the purge would delete, so its survival shows that Cancel stopped
        // the purge.
        QCOMPARE(s.appFiles(), QStringList{"a.ord"});
        QCOMPARE(s.state.messageResult, 2);
    }

    void deleteLocalFiles_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("refused"); // a file that cannot be deleted
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("message");
        const QString done = "Delete Temp Files|Delete temporary files.\r\n\r\nProcess complete.";
        // The last extension decides, whatever its letter case: d.or1 goes, but f.ord.txt stays. A
        // hidden file stays even when it ends in .ord.
        QTest::newRow("any letter case")
            << QStringList{"A.ORD",     "b.Pnd",    "c.IDX",     "d.or1",      "E.rtn",
                           "f.ord.txt", "keep.txt", "tarvo.mdb", ".hidden.ord"}
            << "" << QStringList{".hidden.ord", "f.ord.txt", "keep.txt", "tarvo.mdb"} << done;
        QTest::newRow("nothing to delete")
            << QStringList{"keep.txt"} << "" << QStringList{"keep.txt"} << done;
        // The purge goes in name order: a.ord is deleted, b.ord is refused, and c.ord is never
        // tried. The failure message replaces the one for completion.
        QTest::newRow("stops at a file it cannot delete")
            << QStringList{"a.ord", "b.ord", "c.ord"} << "b.ord" << QStringList{"b.ord", "c.ord"}
            << "Delete Temp File(s) %1b.ord|13 Permission denied";
    }
    void deleteLocalFiles() {
        QFETCH(QStringList, files);
        QFETCH(QString, refused);
        QFETCH(QStringList, left);
        QFETCH(QString, message);
        Setup s;
        for (const QString& name : files)
            put(s.state.appPath + name, "x");
        // A read-only folder refuses the deletion; root would not be refused,
        // so the refusal is made here.
        const FileDeleter deleter = [&](const QString& path) {
            // The slash makes the whole file name match, so refusing "b.ord" would not also refuse
            // "ab.ord". Other paths go on to the real deletion.
            if (!refused.isEmpty() && path.endsWith("/" + refused))
                return Result<void>(Failure{EACCES, "Permission denied"});
            return host::deleteFile(path);
        };
        util_DeleteLocalFiles(s.station, deleter);
        QCOMPARE(s.appFiles(), left);
        // The folder is known only at run time, so it is filled in here; the completion message
        // has no %1 and stays as it is.
        QCOMPARE(s.prompt.transcript(), QStringList{message.replace("%1", s.state.appPath)});
    }

    void deleteTempFilesRunsThePurge() {
        Setup s;
        put(s.state.appPath + "a.ORD", "x");
        // No answer is queued, and the scripted prompt is expected to let the purge proceed.
        QCOMPARE(confirmDeleteTempFiles(s.station), UtilityOutcome::PanelDone);
        QVERIFY(s.appFiles().isEmpty());
    }

    void listOffersTheOtherMode() {
        QCOMPARE(loadList(false), QStringList({"Latest Version Update", "Delete All Temp Files",
                                               "Enable DESKTOP Mode"}));
        // The argument tells whether DESKTOP mode is on, and the last entry offers the opposite.
        QCOMPARE(loadList(true).last(), QStringLiteral("Disable DESKTOP Mode"));
    }
};

QTEST_GUILESS_MAIN(TestUtilities)
#include "test_utilities.moc"
