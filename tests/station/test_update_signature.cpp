// The update's signature checked on the file itself, mapped instead of read.

#include "station/update_signature.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvo;

// Signs a message made of a version and the program's bytes, puts bytes that may differ in a
// temporary file, and asks the file check whether they match under a version that may differ too.
// Each data row runs with a fresh key pair, and the answer must equal both the row's expectation
// and the in-memory check of the same bytes. A separate test covers a path with no file, where the
// check fails instead of answering false.
class TestUpdateSignature : public QObject {
    Q_OBJECT
private slots:
    void fileVerifiesAsItsBytesDo_data() {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<QString>("signedVersion");
        QTest::addColumn<QString>("checkedVersion");
        QTest::addColumn<bool>("matches");
        // The script line is 10 bytes, so the program has 70010. The byte changed at offset 69000
        // below therefore lies past the first 64 KiB, where a check of only the file's start would
        // miss it.
        const QByteArray program = QByteArray("#!/bin/sh\n") + QByteArray(70000, 'x');
        QTest::newRow("signed file") << program << program << "1.4.0"
                                     << "1.4.0" << true;
        // Nothing can be mapped from a file of zero bytes, yet it must still verify against a
        // signature made over no program bytes.
        QTest::newRow("empty file") << QByteArray() << QByteArray() << "1.4.0"
                                    << "1.4.0" << true;
        QTest::newRow("one byte changed")
            << program << QByteArray(program).replace(69000, 1, "y") << "1.4.0"
            << "1.4.0" << false;
        QTest::newRow("one byte added") << program << program + '\n'
                                        << "1.4.0"
                                        << "1.4.0" << false;
        QTest::newRow("other version") << program << program << "1.4.0"
                                       << "1.5.0" << false;
    }
    void fileVerifiesAsItsBytesDo() {
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, onDisk);
        QFETCH(QString, signedVersion);
        QFETCH(QString, checkedVersion);
        QFETCH(bool, matches);
        QTemporaryDir dir;
        const QString path = dir.filePath("latestVersionTARVO.exe");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(onDisk);
        // Closing flushes the buffered bytes, so the check below sees the complete file.
        file.close();
        const update::KeyPair keys = update::generateKeyPair();
        const QByteArray signature =
            update::sign(update::signedMessage(signedVersion, program), keys.secretKey);

        const Result<bool> checked =
            update::verifyFile(checkedVersion, path, signature, keys.publicKey);
        // The result itself tells whether the check could run; the bool inside tells whether the
        // signature matches. A mismatch is thus a success holding false.
        QVERIFY(checked);
        QCOMPARE(*checked, matches);
        // The same answer as the check of the bytes in memory.
        QCOMPARE(update::verify(update::signedMessage(checkedVersion, onDisk), signature,
                                keys.publicKey),
                 matches);
    }

    void missingFileIsAFailure() {
        QTemporaryDir dir;
        const update::KeyPair keys = update::generateKeyPair();
        const Result<bool> checked = update::verifyFile(
            "1.4.0", dir.filePath("none"), update::sign("tarvo update\n1.4.0\n", keys.secretKey),
            keys.publicKey);
        QVERIFY(!checked);
        QCOMPARE(checked.failure().number, ENOENT);
    }
};

QTEST_GUILESS_MAIN(TestUpdateSignature)
#include "test_update_signature.moc"
