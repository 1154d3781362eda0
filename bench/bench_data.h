#pragma once

#include "station/prompt.h"

#include <QString>
#include <QStringList>

namespace tarvo::bench {

// One generated order: its file pair and, per order line, the case code a
// picker scans for it.
struct GeneratedOrder {
    qint32 orderNumber = 0;
    QString orderFile;
    QString indexFile;
    QStringList caseCodes; // in line order
    qint64 lastItemNumber = 0;
};

// A large order as a host sends it: unique items spread over eight sections,
// three codes per line (a pack code, a case code and a second pack code).
// Every fifth line orders two units of a one-unit case, so that its first
// scan is a partial count; the others are confirmed by one case scan.
bool writeOrder(const QString& folder, const QString& baseName, qint32 orderNumber, int lines,
                GeneratedOrder& order, QString* error);

// The name of an order pair without its extension, as the host's queue
// writes it.
QString pairBaseName(qint32 orderNumber, int part, int parts, const QString& pickArea);

// OUT, PND and RTN, with `pairs` small order pairs in OUT spread over the
// pick areas "1" to "4".
bool writeQueue(const QString& hostPath, int pairs, QString* error);

// Beside the queue: `claims` claimed pairs in PND and `returns` return files
// in RTN, of orders of their own.
bool writeClaimsAndReturns(const QString& hostPath, int claims, int returns, QString* error);

// A station folder as provisioning leaves it, with a signed-on user, the
// host folder and the settings under which a scan needs no keypad.
bool makeStationFolder(const QString& folder, const QString& hostPath, QString* error);

// Copies a station folder's database, the alert sound and nothing else.
bool copyStationFolder(const QString& from, const QString& to, QString* error);

// Answers every screen at once with its default (OK, the preselected entry,
// the keypad escaped) and keeps the text of each message box, so that a run can tell a
// failure from a measurement.
class AutoPrompt : public Prompt {
public:
    QStringList boxes;
    QStringList messages; // the cards: "Item was not found in this order" and the like

    void message(const QString&, const QString& text, const QString&, MessageTone) override {
        messages << text;
    }
    Answer okCancel(const QString&, const QString&) override { return Answer::Ok; }
    std::optional<int> choose(const ChoiceRequest& request) override {
        return request.preselected();
    }
    KeypadEntry keypad(const QString&) override { return std::nullopt; }
    Answer messageBox(const QString& text, const QString& title, MessageIcon,
                      MessageButtons) override {
        boxes << title + u'|' + text;
        return Answer::Ok;
    }
    FinalAnswer finalPrompt(FinalizeScreen&) override { return FinalAnswer::ContinueProcessing; }
};

} // namespace tarvo::bench
