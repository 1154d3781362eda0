#pragma once

#include "station/station.h"

#include <QStringList>

#include <array>

namespace tarvo {

// The preview's traffic light: green, the part may be claimed; red, an
// earlier part of the order has not come back from picking (or the part
// cannot be claimed at all).
enum class PreviewLight { Red, Green };

// What the order queue panel of the main screen shows.
class QueueView {
public:
    virtual ~QueueView() = default;
    // The list lines, the queue panel over the work area, the first entry
    // selected.
    virtual void showQueue(const QStringList& lines) = 0;
    virtual void hideQueue() = 0;
    // The preview card with its traffic light.
    virtual void showPreview(const std::array<QString, 8>& lines, PreviewLight light,
                             bool acceptEnabled) = 0;
    virtual void hidePreview() = 0;
    virtual bool previewShown() const = 0;
};

// The order queue: listing the host queue for the station's section, the
// preview of one order part, the search by order number and the claim.
class OrderQueue {
public:
    OrderQueue(Station& station, QueueView& view) : station_(station), view_(view) {}

    // "Get Order" and the listing after a search.
    void listOrders();
    // The preview of the entry at this position of the list.
    void showOrderDetail(int index);
    // "Search": one order number typed on the keypad.
    void search();
    // "ACCEPT": claims the previewed part and imports it.
    void accept();

    const QStringList& files() const { return files_; }
    const QString& selectedOrderFile() const { return selectedOrderFile_; }

private:
    void loadOrder();
    void previewUnreadable(const QString& name, const QString& why);

    Station& station_;
    QueueView& view_;
    QStringList files_; // the listed queue files, in list order
    QString searchOrderNumber_;
    QString selectedOrderFile_;
    QString selectedOrderPath_;
    QString selectedIndexPath_;
    bool previousPartReturned_ = false;
    QString vanished_; // the file last found gone since the listing
};

// Why an order pair may not be claimed although it is listed: its name holds
// a ";" (patterns of the host folder read it as a separator), characters 23
// to 28 are not the order number, or the customer line names another order
// number. Such a pair would be picked and then never found again to be
// finalized or returned. Empty when it may be claimed.
QString claimRefusal(const QString& name, const QString& customerLine);

// The preview card's lines for a queue file name and its customer line.
std::array<QString, 8> previewLines(const QString& name, const QString& customerLine,
                                    const QString& pickArea, int part, int parts);

} // namespace tarvo
