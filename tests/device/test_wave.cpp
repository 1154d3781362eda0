// The wave file: which files the sound device may open, and the alert tone
// a new station gets.

#include "device/wave.h"

#include <QtEndian>
#include <QtTest>

using namespace tarvo;

// Checks the wave code against bytes built in memory: the refusal rows are mostly cut or altered
// copies of the generated tone, so each differs from a playable file in one respect.
class TestWave : public QObject {
    Q_OBJECT
private slots:
    void waveFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        const QByteArray tone = device::alertToneWave();
        QTest::newRow("alert tone") << tone << "";
        QTest::newRow("text") << QByteArray("not a sound\r\n") << "Not a wave file";
        QTest::newRow("cut after the header") << tone.left(44) << "The wave file holds no sound";
        // The write detaches this copy from the tone. Byte 20 is the low byte of the little-endian
        // format tag, 1 for PCM.
        QByteArray compressed = tone;
        compressed[20] = 2; // ADPCM
        QTest::newRow("compressed") << compressed << "Not a PCM wave file";
    }
    void waveFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QString why;
        QCOMPARE(device::isPlayableWave(bytes, &why), problem.isEmpty());
        // A playable row must also leave the reason empty.
        QCOMPARE(why, problem);
    }

    void alertToneIsShortMonoPcm() {
        const QByteArray tone = device::alertToneWave();
        QCOMPARE(qFromLittleEndian<quint16>(tone.constData() + 22), quint16(1));  // mono
        QCOMPARE(qFromLittleEndian<quint16>(tone.constData() + 34), quint16(16)); // bits
        // Data bytes after the 44-byte header over the byte rate at offset 28; without the cast,
        // integer division would give 0 below one second.
        const double seconds =
            double(tone.size() - 44) / qFromLittleEndian<quint32>(tone.constData() + 28);
        QVERIFY2(seconds > 0.1 && seconds < 1, qPrintable(QString::number(seconds)));
    }
};

QTEST_GUILESS_MAIN(TestWave)
#include "test_wave.moc"
