#pragma once

#include "core/decimal.h"
#include "core/failure.h"
#include "store/order_lines.h"

#include <QList>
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
using store::ScanLine;
// Ordered in units (packs): the delivery code, trimmed, is exactly "U".
bool isUnitLine(const ScanLine& line);

// Who may key a quantity, and up to which ordered quantity a scan counts one.
struct ScanSettings {
    qint32 scanEachLimit = 0;
    qint16 quantityEntryMode = 0; // 0 keypad for all, 1 administrators only, 2 nobody
    bool userIsAdmin = false;
};

// The columns a scan or a manual confirm writes to a line.
using store::LineWrite;

// What the picker must answer before a scan can be decided.
enum class ScanQuestion {
    None,
    Keypad,               // the quantity counted, on the keypad
    PackCodeNotInUnits,   // a pack code scanned on a line not ordered in units
    UnitsWithoutPackCode, // a unit line scanned without its pack code
    CaseExceedsOrder,     // the case code counts more than the order
    QuantityExceedsOrder, // a keyed quantity above the order
};

// The keypad's answer: the typed text (empty for "OK" with nothing typed),
// or nothing when the picker cancelled the keypad.
using KeyedQuantity = std::optional<QString>;

// The picker's answers to the questions of one scan, in the order they were
// asked: the keypad's answer (nothing while the keypad is unasked) and, for
// each exception question, whether the picker chose to confirm the exception.
struct ScanAnswers {
    std::optional<KeyedQuantity> keypad;
    QList<bool> exceptions;
};

// What one scan of a line comes to. While a question is open nothing else
// is decided: the scan is decided again with its answer.
struct ScanDecision {
    ScanQuestion question = ScanQuestion::None;
    Decimal quantity;               // what the scan counts; the exceeding questions name it
    std::optional<LineWrite> write; // nothing when the picker did not go on
    bool done = false;              // the line is confirmed
    bool completionMessage = false; // tell the picker the line is confirmed
    std::optional<Failure> failure; // the keypad's answer did not read as a number
};

// Decides the quantity a scan of this line stands for and what to write,
// with the picker's answers so far; where the scan does not fit the line, or
// the quantity is keyed, it asks a question first.
ScanDecision decideScan(const ScanLine& line, qint64 codeType, const ScanSettings& settings,
                        const ScanAnswers& answers);

} // namespace tarvo::picking
