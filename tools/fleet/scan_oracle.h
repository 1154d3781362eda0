#pragma once

#include "fleet/order_files.h"
#include "station/prompt.h"

namespace tarvo::fleet {

// Entries that are not a code of the order: an item number, a code of no
// item of the order, a text that is not a number.
constexpr int itemNumberEntry = -1;
constexpr int unreadableEntry = -2;
constexpr int unknownCode = -3;

// What the picker does at one scan: the text entered, and the answers it
// will give if the station asks.
struct ScanPlan {
    QString entry;
    // The code's type as the index file gives it (1 pack, 2 case, another
    // type a plain code); or one of the kinds below.
    int codeType = unknownCode;
    KeypadEntry keypadAnswer; // digits, empty, or nothing for the escape key
    bool confirmException = true;
};

// The settings that decide how a scan counts.
struct CountSettings {
    qint32 scanEachLimit = 1;
    qint16 quantityEntryMode = 0;
    bool userIsAdmin = false;
};

// What the station must do with a scan: the prompts it shows and the line
// afterwards.
struct ScanOutcome {
    bool keypad = false;
    bool exceptionPrompt = false;
    bool notFound = false; // "Entered UPC/Item Number was not found"
    // "Item was found in this order but has already been completed/confirmed"
    bool alreadyConfirmed = false;
    LineState after;
};

// The scan rules of the station, written down again from the picker's side
// so that the fleet can tell a wrong count from a right one. `line` is the
// line the scan goes to: the first line of the order that holds the item,
// whichever line the picker meant; once that line is confirmed, every
// further scan of the item is refused.
ScanOutcome expectScan(const OrderLine& line, const LineState& before, const ScanPlan& plan,
                       const CountSettings& settings);

} // namespace tarvo::fleet
