#include "station/order_completion.h"

#include "core/station_log.h"
#include "core/text.h"
#include "host/file_pattern.h"
#include "host/host_files.h"
#include "host/queue.h"
#include "host/release.h"
#include "host/return_delivery.h"
#include "host/return_file.h"
#include "store/database.h"

#include <QFileInfo>
#include <QTime>

#include <cerrno>

namespace tarvo {

namespace {

const QString finalizeTitle = QStringLiteral("Finalize Error");

} // namespace

bool writeReturnFile(Station& station, const QString& pendingFileName, const QString& rtnFileName,
                     Failure& failure) {
    const StationState& state = station.state;
    QByteArray header;
    if (!host::readFirstLine(state.appPath + pendingFileName, header, &failure))
        return false;
    store::Database* db = station.storeSession().database(&failure);
    if (!db || !db->transaction(&failure))
        return false;
    QByteArray bytes;
    const bool built =
        db->exec(QStringLiteral("UPDATE Order_Header SET End_Time01=?, User_Number01=?, "
                                "Bundles01=?, Order_Location=?, Finalized01=1 "
                                "WHERE Order_Number=?"),
                 {QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), state.userNumber,
                  state.bundleCount.toDouble(), state.orderLocation, state.orderNumber},
                 &failure) &&
        host::buildReturnFile(*db, state.orderNumber, header, bytes, &failure) &&
        db->commit(&failure);
    if (!built) {
        db->rollback();
        return false;
    }
    return host::writeFileAtomically(state.appPath + rtnFileName, bytes, &failure);
}

namespace {

// How far an earlier finalize of this order got.
enum class Delivered {
    No,        // the return file has not reached RTN; the claim is in PND
    Yes,       // it reached RTN (the host may have collected it since)
    ClaimGone, // neither: the claim has left PND, so the order is no longer this station's
};

// The delivery note tells whether the return file reached RTN, even when
// the host has collected it since. Without one (a station of an earlier
// version), pending files gone from PND with this station's return file in
// RTN count as delivered. Pending files gone without either: another
// station or the host took the claim, and a return file now would be a
// second one of the order part. None when a folder cannot be read.
std::optional<Delivered> deliveredEarlier(Station& station, const QString& pendingFileName,
                                          const QString& rtnFileName, Failure& failure) {
    const QString hostPath = station.state.hostPath;
    const auto sent = host::returnFileSent(hostPath, station.state.appPath, rtnFileName, &failure);
    if (!sent)
        return std::nullopt;
    if (*sent)
        return Delivered::Yes;
    const auto pending =
        host::listFiles(hostPath + QStringLiteral("PND"),
                        host::patternText(pendingFileName) + u';' +
                            host::patternText(pendingFileName.chopped(4) + QStringLiteral(".IDX")),
                        &failure);
    if (!pending)
        return std::nullopt;
    if (!pending->isEmpty())
        return Delivered::No;
    const auto returned = host::returnFileInRTN(hostPath, rtnFileName, &failure);
    if (!returned)
        return std::nullopt;
    return *returned ? Delivered::Yes : Delivered::ClaimGone;
}

void notFound(Station& station, const QString& text) {
    station.dialogs.messageBox(
        text + CRLF + CRLF + QStringLiteral("Order: ") +
            QString::number(station.state.orderNumber) + QStringLiteral("  Date: ") +
            station.fields.currentOrderDate.toString(QStringLiteral("MM/dd/yyyy")),
        finalizeTitle, MessageIcon::Critical);
}

} // namespace

void finalizeOrder(Station& station) {
    StationState& state = station.state;
    log::StepLog logged(log::host(), QStringLiteral("finalize"), log::OrderRef::of(state));
    ChoiceRequest confirm;
    confirm.title = QStringLiteral("FINALIZE ORDER");
    confirm.text = QStringLiteral("OK to finalize order and return to host ?");
    confirm.entries = {QStringLiteral("Finalize Order"), QStringLiteral("Continue")};
    confirm.preselect = 0;
    if (station.dialogs.choose(confirm) != 0)
        return logged.outcome(QStringLiteral("not confirmed"));

    station.fields.hostAvailable = true;
    host::final_CheckHostStatus(state.hostPath, station.fields, station.dialogs);
    if (!station.fields.hostAvailable)
        return;

    // The pending file of exactly this order and pick area.
    const QString orderDigits = host::zeroPad(state.orderNumber, 6);
    auto pending = host::listFiles(
        state.appPath, QStringLiteral("?????.????.??????????.") + orderDigits +
                           QStringLiteral("????.?????????.") + host::patternText(state.pickArea) +
                           QStringLiteral("_USER*.PND"));
    if (!pending || pending->isEmpty())
        return notFound(station, QStringLiteral("Finalize: File not found (No '.PND' files)."));
    QString pendingFileName;
    for (const QString& name : *pending)
        if (name.mid(22, 6) == orderDigits) {
            pendingFileName = name;
            break;
        }
    if (pendingFileName.isEmpty())
        return notFound(station, QStringLiteral("Finalize: File not found."));
    const QString rtnFileName = pendingFileName.chopped(4) + QStringLiteral(".RTN");
    logged.outcome(QStringLiteral("stopped before ") + rtnFileName +
                   QStringLiteral(" reached RTN"));

    Failure failure;
    const auto delivered = deliveredEarlier(station, pendingFileName, rtnFileName, failure);
    if (!delivered) {
        station.dialogs.messageBox(failure.text(), finalizeTitle, MessageIcon::Critical);
        return;
    }
    if (*delivered == Delivered::ClaimGone) {
        logged.outcome(pendingFileName + QStringLiteral(" is no longer in PND: not returned"));
        station.dialogs.messageBox(
            QStringLiteral("This order's claim is no longer in the host's PND folder: another "
                           "station or the host has taken it. Its return file is not sent; the "
                           "order stays at this station until a supervisor clears it.") +
                CRLF + CRLF + pendingFileName,
            finalizeTitle, MessageIcon::Critical);
        return;
    }
    if (*delivered == Delivered::Yes)
        log::event(log::host(), QStringLiteral("finalize"),
                   rtnFileName + QStringLiteral(" reached RTN before a stop"),
                   log::OrderRef::of(state));
    if (*delivered == Delivered::No) {
        if (!writeReturnFile(station, pendingFileName, rtnFileName, failure)) {
            station.dialogs.messageBox(failure.text(), finalizeTitle, MessageIcon::Critical);
            return;
        }
        station.fields.hostAvailable = true;
        if (!final_CopyToHost(station, rtnFileName)) {
            station.dialogs.messageBox(QStringLiteral("File Copy Error"),
                                       QStringLiteral("Copy to Host"), MessageIcon::Critical);
            return;
        }
        // Said the moment it is true: a stop after this point leaves a
        // finished order, whatever the rest of the finalize gets to.
        log::event(log::host(), QStringLiteral("finalize"),
                   rtnFileName + QStringLiteral(" reached RTN"), log::OrderRef::of(state));
        logged.outcome(QStringLiteral("stopped after ") + rtnFileName +
                       QStringLiteral(" reached RTN"));
    }
    if (!final_DeleteOnHost(station, pendingFileName)) {
        station.dialogs.messageBox(QStringLiteral("File Delete Error"),
                                   QStringLiteral("Delete on Host"), MessageIcon::Critical);
        return;
    }
    // The store is emptied before the working files go: a station stopped
    // in between holds no order, rather than an order it cannot finalize.
    logged.outcome(rtnFileName + (*delivered == Delivered::Yes
                                      ? QStringLiteral(" was in RTN already, completed")
                                      : QStringLiteral(" in RTN, completed")));
    host::clearOrder(state, station.dialogs);
    final_DeleteLocalFiles(station);
    station.dialogs.myMess(QStringLiteral("Order has been completed and returned to host"));
    state.orderNumber = -1;
    station.view.hideDetailPanels();
    station.view.disableDetails();
}

bool final_CopyToHost(Station& station, const QString& rtnFileName) {
    const StationState& state = station.state;
    Failure failure;
    if (host::sendReturnFile(state.hostPath, state.appPath, rtnFileName, &failure))
        return true;
    station.fields.hostAvailable = false;
    station.dialogs.messageBox(failure.text(), QStringLiteral("Copy File to HOST"),
                               MessageIcon::Critical);
    return false;
}

bool final_DeleteOnHost(Station& station, const QString& pendingFileName) {
    const QString pnd = station.state.hostPath + QStringLiteral("PND/");
    const QPair<QString, QString> files[] = {
        {pendingFileName, QStringLiteral("PND")},
        {pendingFileName.chopped(4) + QStringLiteral(".IDX"), QStringLiteral("IDX")}};
    for (const auto& [name, which] : files) {
        Failure failure;
        // A file already gone was deleted by a finalize that stopped after
        // it: the claim was checked to be this station's just before. Gone
        // with its folder, it is the host that went away.
        if (!host::deleteFile(pnd + name, &failure) &&
            (failure.number != ENOENT || !QFileInfo(pnd).isDir())) {
            station.fields.hostAvailable = false;
            station.dialogs.messageBox(failure.text(),
                                       QStringLiteral("Delete File(s) on HOST ") + which,
                                       MessageIcon::Critical);
            return false;
        }
    }
    return true;
}

void final_DeleteLocalFiles(Station& station) {
    const QString appPath = station.state.appPath;
    Failure failure;
    auto names =
        host::listFiles(appPath,
                        QStringLiteral("?????.????.??????????.") +
                            host::zeroPad(station.state.orderNumber, 6) + QStringLiteral("*.*"),
                        &failure);
    for (const QString& name : names.value_or(QStringList())) {
        if (!host::deleteFile(appPath + name, &failure)) {
            station.dialogs.messageBox(failure.text(),
                                       QStringLiteral("Delete Local File(s) ") + appPath + name,
                                       MessageIcon::Critical);
            return;
        }
    }
}

} // namespace tarvo
