// The dialog helpers: the answers they give back and the answer fields of
// the station state they fill.

#include "station/dialogs.h"
#include "support/scripted_prompt.h"

#include <QtTest>

using namespace tarvo;

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // A question leaves 1 or 2 in messageResult whatever it held before.
    void answerFields() {
        StationState state;
        testing::ScriptedPrompt prompt;
        Dialogs dialogs(state, prompt);
        state.messageResult = 7;
        prompt.okCancelAnswers << Answer::Cancel << Answer::Ok;
        QCOMPARE(dialogs.ask("Sure ?", "Q"), Answer::Cancel);
        QCOMPARE(state.messageResult, 2);
        QCOMPARE(dialogs.ask("Sure ?", "Q"), Answer::Ok);
        QCOMPARE(state.messageResult, 1);

        prompt.keypadAnswers << "007"
                             << "ESC";
        state.keypadResult = "stale";
        QCOMPARE(dialogs.readKeypad("Order Number"), KeypadEntry("007"));
        QCOMPARE(prompt.records.last().text, QStringLiteral("Order Number"));
        QCOMPARE(state.keypadResult, QStringLiteral("007"));
        QVERIFY(!dialogs.readKeypad("Order Number"));
        QCOMPARE(state.keypadResult, QStringLiteral("ESC"));

        prompt.choiceAnswers << -1;
        QVERIFY(!dialogs.chooseEntry({"exceptionPrompt", "T", "Status:", {"a", "b"}, 1}));
        QCOMPARE(state.promptChoice, -1);

        dialogs.myMess("Hello");
        QCOMPARE(prompt.records.last().title, QStringLiteral("Message"));
    }
};

QTEST_GUILESS_MAIN(TestDialogs)
#include "test_dialogs.moc"
