#pragma once

#include "core/decimal.h"
#include "core/dialogs.h"
#include "core/failure.h"
#include "device/sound_cue.h"

#include <QString>

#include <optional>

namespace tarvo::picking {

// The Type of a UPC row, and the type of an entry that matched an item number.
namespace code_type {
constexpr int pack = 1;        // the code on a single pack (unit)
constexpr int caseCode = 2;    // the code on a case: one scan counts CaseCount
constexpr int itemNumber = -1; // the entry was an item number
} // namespace code_type

// Exception_Code of an order line.
namespace exception_code {
constexpr int none = 0;     // shipped reached the order exactly; also after a reset
constexpr int replaced = 1; // a quantity equal to the order replaced the count so far
constexpr int differs = 2;  // confirmed with a quantity that differs from the order
constexpr int forced = 3;   // the picker accepted a quantity above the order, or forced it
} // namespace exception_code

// A line ordered in single units: its delivery code is "U", blanks around it
// allowed (tabs and line ends are not blanks). The scan and the detail panel
// decide it alike.
bool isUnitCode(const QString& deliveryCode);

// The values of an order line that a scan decides on.
struct ScanLine {
    qint64 itemNumber = 0;
    QString description;
    QString deliveryCode; // as stored; empty for Null
    Decimal ordered;      // Quantity_Ordered
    Decimal shipped;      // Quantity_Shipped
    Decimal caseCount;    // CaseCount

    // Ordered in units (packs): the delivery code, trimmed, is exactly "U".
    bool isUnitLine() const { return isUnitCode(deliveryCode); }
};

// Who may key a quantity, and up to which ordered quantity a scan counts one.
struct ScanSettings {
    qint32 scanEachLimit = 0;
    qint16 quantityEntryMode = 0; // 0 keypad for all, 1 administrators only, 2 nobody
    bool userIsAdmin = false;
};

// The columns written to a line; an empty field is left as it stands.
struct LineWrite {
    std::optional<Decimal> shipped;
    std::optional<bool> confirmed;
    std::optional<int> exceptionCode;

    bool operator==(const LineWrite&) const = default;
};

// The alert sound, played before a message or prompt the picker must not
// miss; silent while the station's sound is off.
class AlertCue {
public:
    AlertCue(device::SoundCue& sound, bool enabled) : sound_(sound), enabled_(enabled) {}
    void play() {
        if (enabled_)
            sound_.play();
    }

private:
    device::SoundCue& sound_;
    bool enabled_;
};

// What one scan of a line comes to.
struct ScanDecision {
    std::optional<LineWrite> write; // nothing when the picker did not go on
    bool done = false;              // the line is confirmed
    bool skipScanFocusOnce = false; // a prompt or the keypad was shown
    bool completionMessage = false; // tell the picker the line is confirmed
    std::optional<Failure> failure; // the keypad's answer did not read as a number
};

// Decides the quantity a scan of this line stands for, asks the picker where
// the scan does not fit the line, and says what to write.
ScanDecision decideScan(const ScanLine& line, qint64 codeType, const ScanSettings& settings,
                        Dialogs& dialogs, AlertCue& alert);

// "ITEM n", "COMPLETED/CONFIRMED" and the description, shown after a
// quantity above the order was accepted.
QString completionText(const ScanLine& line);

} // namespace tarvo::picking
