// One station of the claim race: claims whatever the queue offers until it is
// empty and prints the order file names it claimed.

#include "host/claim.h"
#include "host/queue.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString host = args[1], station = args[2];
    const int user = args[3].toInt();
    QTextStream out(stdout);
    for (;;) {
        auto queue = tarvo::host::listQueue(host, "ALL", "");
        if (!queue)
            return 1;
        if (queue->isEmpty())
            return 0;
        for (const QString& name : *queue) {
            auto claim = tarvo::host::claimOrderFiles(host, station, name, user);
            if (claim.status == tarvo::host::ClaimStatus::Claimed) {
                tarvo::host::forgetClaim(station); // as once the order is in the store
                out << name << Qt::endl;
            } else if (claim.status == tarvo::host::ClaimStatus::Failed)
                return 1;
        }
    }
}
