#pragma once

#include "station/station.h"

namespace tarvo {

// The counts of the order's lines that Finalize shows and warns about.
struct LineCounts {
    qint32 totalLines = 0;
    qint32 confirmedLines = 0;
    // Unconfirmed lines that call for the warning: a station of section "1"
    // is warned only about unconfirmed category-1 lines.
    qint32 unconfirmedWarnLines = 0;
    // Every unconfirmed line counts as an exception here.
    qint32 exceptionLines() const { return totalLines - confirmedLines; }
};

Result<LineCounts> getTotals(Station& station);

// The finalize screen's logic: its texts, the keypad entries of bundles and
// location, and storing them with the order.
class FinalizeDialog : public FinalizeScreen {
public:
    FinalizeDialog(Station& station, const LineCounts& counts);

    QString statusText() const override;
    QString bundleText() const override;
    QString bundleValue() const override { return bundleValue_; }
    QString locationValue() const override { return locationValue_; }
    void enterTotalBundles() override;
    void enterOrderLocation() override;
    void storeBundlesAndLocation() override;

private:
    Station& station_;
    LineCounts counts_;
    QString bundleValue_;
    QString locationValue_;
};

// Offers the location that a returned part of the order recorded.
void getReturnedStatus(Station& station);

// "Finalize": counts, warns about unconfirmed lines, shows the totals, takes
// bundles and location and, on "Order Complete", completes the order.
void cmdfinalize_Click(Station& station);

} // namespace tarvo
