#pragma once

#include "core/decimal.h"
#include "core/station_log.h"

#include <QString>
#include <QtGlobal>

namespace tarvo {

// The program-wide state: one instance for the life of the process, reached by
// every subsystem. The dialogs return each answer and also record the last
// one in promptChoice, keypadResult and messageResult.
struct StationState {
    QString appPath;     // program folder, ending in "/"
    QString dbPath;      // appPath + "tarvo.mdb"
    QString versionText; // "Version major.minor.revision"

    QString hostPath;             // host data folder (setting 13)
    QString workSection = "WHSE"; // "ALL" or a pick-area code (setting 14)
    qint32 userNumber = 0;        // signed-on user (setting 15); 0 = nobody
    QString userName = "N/A";
    bool userIsAdmin = false;
    qint16 quantityEntryMode = 0; // setting 16
    qint32 scanEachLimit = 0;     // setting 17
    qint16 exitSignOffMode = 0;   // setting 18
    qint16 defaultLineSort = 0;   // setting 19

    qint32 orderNumber = 0; // 0 at start, -1 when no order is held
    qint32 orderPartNumber = 0;
    qint32 orderPartCount = 0;
    QString pickArea;

    qint32 lineDisplayMode = 2; // 0 all, 1 confirmed, 2 unconfirmed, 3 exceptions
    qint32 categoryFilterIndex = 0;
    QString categoryFilterText;
    qint32 sectionFilterIndex = 0;
    QString sectionFilterText = "All Sections";

    Decimal bundleCount;
    QString orderLocation;
    QString returnedLocation;

    bool soundEnabled = false;
    qint32 promptChoice = 0;
    QString keypadResult;
    qint32 messageResult = 0; // 1 OK, 2 Cancel
};

} // namespace tarvo

namespace tarvo::log {

// An order being claimed or imported: its number, and the part and pick area
// the preview set.
inline OrderRef orderOf(const StationState& state, qint32 orderNumber) {
    if (orderNumber <= 0)
        return {};
    return {orderNumber, state.orderPartNumber, state.orderPartCount, state.pickArea};
}

// The order in hand; none when the station holds none.
inline OrderRef orderOf(const StationState& state) {
    return orderOf(state, state.orderNumber);
}

// "user 11 ALEX MORGAN signed on", or "nobody signed on".
inline QString whoIsSignedOn(const StationState& state) {
    if (state.userNumber == 0)
        return QStringLiteral("nobody signed on");
    return QStringLiteral("user %1 %2 signed on").arg(state.userNumber).arg(state.userName);
}

} // namespace tarvo::log
