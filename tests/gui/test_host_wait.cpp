// The main screen while the host hangs: "Get Order" runs its host calls off
// the screen's thread, the window keeps painting and counts the seconds, no
// second host step can start, and the step ends as it always did once the
// host answers or fails.

#include "gui/main/tarvo_main.h"
#include "gui/platform/host_wait_screen.h"
#include "support/controls.h"
#include "support/scripted_prompt.h"
#include "support/station_fixture.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace tarvo;
using testing::child;

namespace {

// A host whose first call answers only after a delay, as a share whose
// server stopped; `before` runs on the waiting thread at the end of it.
class HangingHost : public host::HostWaiter {
public:
    HangingHost(host::HostWaiter& inner, int delayMs, std::function<void()> before)
        : inner_(inner), delayMs_(delayMs), before_(std::move(before)) {}
    void wait(const std::function<void()>& call) override {
        inner_.wait([&] {
            if (calls_++ == 0) {
                QThread::msleep(delayMs_);
                if (before_)
                    before_();
            }
            call();
        });
    }

private:
    host::HostWaiter& inner_;
    int delayMs_;
    std::function<void()> before_;
    int calls_ = 0;
};

// What the screen showed at one moment of the wait.
struct Moment {
    QImage picture;
    QString notice;
    QString heard; // what the accessibility bus tells of the notice
    bool windowEnabled = true;
};

} // namespace

class TestHostWait : public QObject {
    Q_OBJECT
private slots:
    void getOrderWhileTheHostHangs_data() {
        QTest::addColumn<bool>("hostGoes");
        QTest::newRow("the host answers") << false;
        QTest::newRow("the host is gone") << true;
    }
    void getOrderWhileTheHostHangs() {
        QFETCH(bool, hostGoes);
        testing::StationFolder folder;
        QTemporaryDir hostDir;
        const QString host = hostDir.path() + "/host/";
        for (const char* sub : {"OUT", "PND", "RTN"})
            QVERIFY(QDir().mkpath(host + sub));
        const QString order = host + "OUT/WHS01.1000.BATCH00000.2000010101.20261215.1.";
        for (const char* ext : {"ORD", "IDX"}) {
            QFile file(order + ext);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("200001~C20001~CORNER MART~1 MAIN ST~ASHVILLE~OH~43103~1~1~12/15/2026~"
                       "SOUTH~OH~PICKAWAY~~\r\n");
        }

        testing::ScriptedPrompt prompt;
        device::SilentCue sound;
        ui::TarvoMain main(prompt, sound);
        main.startUp(folder.path());
        main.station().state.hostPath = host;
        main.station().state.userNumber = 7;
        main.setGetOrderEnabled(true);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        prompt.records.clear();

        ui::HostWaitScreen screen;
        HangingHost hanging(screen, 2300, [&] {
            if (hostGoes)
                QDir().rename(hostDir.path() + "/host", hostDir.path() + "/gone");
        });
        host::setHostWaiter(&hanging);
        auto* getOrder = child<QPushButton>(main, "cmdGetOrder");
        QList<Moment> moments;
        auto look = [&] {
            auto* notice = main.findChild<QLabel*>("hostWait");
            QAccessibleInterface* spoken =
                notice ? QAccessible::queryAccessibleInterface(notice) : nullptr;
            moments << Moment{main.grab().toImage(), notice ? notice->text() : QString(),
                              spoken ? spoken->text(QAccessible::Name) : QString(),
                              main.isEnabled()};
            getOrder->click(); // a second step cannot start
        };
        QTimer::singleShot(600, &main, look);
        QTimer::singleShot(1800, &main, look);
        getOrder->click();
        host::setHostWaiter(nullptr);

        QCOMPARE(moments.size(), 2);
        QVERIFY(!moments[0].windowEnabled);
        QCOMPARE(moments[0].notice, QStringLiteral("Waiting for the host… 0 s"));
        QCOMPARE(moments[1].notice, QStringLiteral("Waiting for the host… 1 s"));
        for (const Moment& moment : moments)
            QCOMPARE(moment.heard, moment.notice); // the seconds too
        QVERIFY(moments[0].picture != moments[1].picture);
        QVERIFY(main.isEnabled());
        QTRY_VERIFY(!main.findChild<QLabel*>("hostWait")->isVisible());
        if (hostGoes) {
            QCOMPARE(prompt.records.size(), 1);
            QCOMPARE(prompt.records[0].title, QStringLiteral("Check Host Status"));
            QVERIFY(prompt.records[0].text.contains("HOST is unavailable at:"));
        } else {
            QVERIFY(prompt.records.isEmpty());
            QVERIFY(child(main, "Frame2(3)")->isVisible());
        }
    }
};

QTEST_MAIN(TestHostWait)
#include "test_host_wait.moc"
