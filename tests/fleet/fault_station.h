#pragma once

// What the host-fault tests share: the fault library's controls, found in
// the preloaded library, and one station with its own program folder
// against a host folder, driven through the operations the screens call.

#include "fault_shim.h"

#include "device/sound_cue.h"
#include "station/finalize_flow.h"
#include "station/order_queue.h"
#include "store/database.h"
#include "support/folder_tree.h"
#include "support/recording_view.h"
#include "support/scripted_prompt.h"

#include <QDir>

#include <dlfcn.h>

#include <memory>

namespace tarvo::testing {

struct Controls {
    decltype(&tarvo_fault_arm) arm = nullptr;
    decltype(&tarvo_fault_clear) clear = nullptr;
    decltype(&tarvo_fault_calls) calls = nullptr;
    decltype(&tarvo_fault_fired) fired = nullptr;
    decltype(&tarvo_fault_share) share = nullptr;
    decltype(&tarvo_fault_after) after = nullptr;
    bool load() {
        arm = reinterpret_cast<decltype(arm)>(dlsym(RTLD_DEFAULT, "tarvo_fault_arm"));
        clear = reinterpret_cast<decltype(clear)>(dlsym(RTLD_DEFAULT, "tarvo_fault_clear"));
        calls = reinterpret_cast<decltype(calls)>(dlsym(RTLD_DEFAULT, "tarvo_fault_calls"));
        fired = reinterpret_cast<decltype(fired)>(dlsym(RTLD_DEFAULT, "tarvo_fault_fired"));
        share = reinterpret_cast<decltype(share)>(dlsym(RTLD_DEFAULT, "tarvo_fault_share"));
        after = reinterpret_cast<decltype(after)>(dlsym(RTLD_DEFAULT, "tarvo_fault_after"));
        return arm && clear && calls && fired && share && after;
    }
};
inline Controls shim;

struct QueuePanel : QueueView {
    bool previewVisible = false;
    bool acceptEnabled = false;
    void showQueue(const QStringList&) override {}
    void hideQueue() override {}
    void showPreview(const std::array<QString, 8>&, PreviewLight, bool enabled) override {
        previewVisible = true;
        acceptEnabled = enabled;
    }
    void hidePreview() override { previewVisible = acceptEnabled = false; }
    bool previewShown() const override { return previewVisible; }
};

// One station with its own program folder against the run's host folder.
struct Run {
    QString host;
    QString app;
    StationState state;
    testing::ScriptedPrompt prompt;
    testing::RecordingView view;
    device::SilentCue sound;
    QueuePanel panel;
    std::unique_ptr<Station> station;
    std::unique_ptr<OrderQueue> queue;

    Run(const QString& root) : host(root + "/host/"), app(root + "/station/") { start(); }

    // The station program starts (again): the pending-order choice takes the
    // queued answers, else "Resume Order".
    void start() {
        queue.reset();
        station = std::make_unique<Station>(state, prompt, view, sound);
        station->startUp(app, QStringLiteral("0.1.0"));
        queue = std::make_unique<OrderQueue>(*station, panel);
    }
    bool holdsOrder() const {
        auto db = store::Database::open(state.dbPath);
        auto rows = db ? db->select("SELECT count(*) FROM Order_Header")
                       : Result<std::vector<store::Record>>(db.failure());
        return rows && !rows->empty() && rows->front().value(0).toInt() > 0;
    }
    // The order part in the store, as "order/part/pick area".
    QString heldPart() const {
        auto db = store::Database::open(state.dbPath);
        auto rows = db ? db->select("SELECT Order_Number, FileCount, PickArea FROM Order_Header")
                       : Result<std::vector<store::Record>>(db.failure());
        if (!rows || rows->empty())
            return {};
        const store::Record& row = rows->front();
        return QStringLiteral("%1/%2/%3")
            .arg(row.value(0).toInt())
            .arg(row.value(1).toInt())
            .arg(row.value(2).toString());
    }
    bool claim() {
        panel.hidePreview();
        queue->listOrders();
        if (!panel.acceptEnabled)
            return false;
        queue->accept();
        return holdsOrder();
    }
    void finalize() {
        prompt.finalActions << "complete";
        cmdfinalize_Click(*station);
    }
    void release() {
        prompt.choiceAnswers << 1 << 0; // "Return Order", "Return Current Order"
        start();
        prompt.choiceAnswers.clear();
    }
};

} // namespace tarvo::testing
