#pragma once

#include "bench_data.h"
#include "device/sound_cue.h"
#include "gui/main/tarvo_main.h"

#include <QList>
#include <QString>

class QLineEdit;
class QPushButton;

namespace tarvo::bench {

// The main screen started on a station folder, with the controls a scan
// goes through.
struct Screen {
    AutoPrompt prompt;
    device::SilentCue sound;
    ui::TarvoMain main{prompt, sound};
    QLineEdit* entry = nullptr;
    QPushButton* go = nullptr;

    explicit Screen(const QString& station);
    bool resumed() { return entry && go && main.station().lines.rowCount() > 0; }
    QString boxes() const { return prompt.boxes.join(u'\n'); }
};

// Lines 0 to lines-1 in a random order.
QList<int> shuffledLines(int lines, quint32 seed);
// The lines (0 for the first) that the screen's list shows, in a random
// order: the lines of the station's work section, which its picker scans.
QList<int> shuffledShownLines(Screen& screen, quint32 seed);
// Whether the store holds exactly one case scan of each of these lines of
// a generated order, and no other line is touched; *error says what
// differs.
bool scansApplied(const QString& station, qint32 orderNumber, const QList<int>& scanned,
                  QString* error);
// Opens every line of the order again, as it was imported, and lets the
// screen show the list afresh.
bool reopenLines(Screen& screen, qint32 orderNumber);

} // namespace tarvo::bench
