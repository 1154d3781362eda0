#pragma once

#include "station/main_view.h"
#include "station/order_queue.h"
#include "station/prompt.h"

#include <QList>
#include <QQueue>

#include <functional>

namespace tarvo::fleet {

// One screen the station showed.
struct Shown {
    QString kind; // "message", "okCancel", "choose", "keypad", "messageBox", "finalPrompt"
    QString title;
    QString text;
};

// The pending-order choice at start-up, by its entry.
enum PendingAnswer { ResumeOrder = 0, ReturnOrder = 1, ClearOrder = 2 };

// A picker at a station without screens: answers every question the way the
// fleet's picker has decided, and keeps what the station showed.
class PickerPrompt : public Prompt {
public:
    // The pending-order choice, and who hears of it before the station acts
    // on it.
    PendingAnswer orderPromptAnswer = ResumeOrder;
    std::function<void(PendingAnswer)> answeringOrderPrompt;
    // Who hears of each warning and each report of a failure (a message box
    // with a warning or critical icon), with its title and its text.
    std::function<void(const QString&, const QString&)> alerted;
    // The answers of the next scan.
    QQueue<KeypadEntry> keypadAnswers;
    bool confirmException = true;
    // The finalize screen: the keypad entries of bundles and location.
    QString bundles = QStringLiteral("1");
    QString location = QStringLiteral("15");
    // Every screen shown with its words on stderr.
    bool verbose = false;

    QList<Shown> shown;
    void clear() { shown.clear(); }
    int count(const QString& kind) const;
    // Whether a screen of this kind showed a text containing `words`.
    bool showed(const QString& kind, const QString& words) const;
    // The failures the station reported in standard message boxes.
    QStringList reportedFailures() const;

    void message(const QString& text, const QString& title, const QString& detail,
                 MessageTone tone) override;
    Answer okCancel(const QString& text, const QString& title) override;
    std::optional<int> choose(const ChoiceRequest& request) override;
    KeypadEntry keypad(const QString& caption) override;
    Answer messageBox(const QString& text, const QString& title, MessageIcon icon,
                      MessageButtons buttons) override;
    FinalAnswer finalPrompt(FinalizeScreen& screen) override;

private:
    void record(const QString& kind, const QString& title, const QString& text);
};

// The main screen and its queue panel without widgets: keeps what the
// picker needs to see.
class HeadlessView : public MainView, public QueueView {
public:
    QStringList queueLines;
    bool previewVisible = false;
    bool acceptEnabled = false;
    QString previewReason; // the preview's second line: why an order cannot be claimed

    void scaleToDisplay() override {}
    void setTitle(const QString&) override {}
    void hideDetailPanels() override {}
    void markSectionSortActive() override {}
    void disableAll() override {}
    void disableDetails() override {}
    void enableDetails() override {}
    void setGetOrderEnabled(bool) override {}
    void setFinalizeEnabled(bool) override {}
    void setScanPanelVisible(bool) override {}
    void setInfoEnabled(bool) override {}
    void setScanFocus() override {}
    void markSortActive(int) override {}
    void showOrderInfo(const std::array<QString, 9>&, const QString&) override {}
    void clearScanEntry() override {}
    void showItemDetail(const picking::ItemDetail&) override {}
    void hideItemDetail() override {}
    void restoreItemDetail() override {}

    void showQueue(const QStringList& lines) override { queueLines = lines; }
    void hideQueue() override { queueLines.clear(); }
    void showPreview(const std::array<QString, 8>& lines, PreviewLight, bool enabled) override {
        previewReason = lines[1];
        previewVisible = true;
        acceptEnabled = enabled;
    }
    void hidePreview() override { previewVisible = acceptEnabled = false; }
    bool previewShown() const override { return previewVisible; }
};

} // namespace tarvo::fleet
