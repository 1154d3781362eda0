#pragma once

#include "host/queue.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tarvo::tools {

// The state of a host data folder as a supervisor sees it: what waits, who
// holds what since when, what came back today and what the station would
// not understand. Built from the names and times of the files alone.

struct WaitingArea {
    QString area;
    int count = 0;
    QDateTime oldest; // the oldest order file of the area in the queue
};

struct ClaimedPart {
    host::QueueName part; // of the queue name it was claimed from
    qint32 userNumber = 0;
    QDateTime since; // the time of the claimed order file in PND
    QString file;    // PND/<claimed name>
};

// A queued part of an order in several parts whose part before it has no
// return file yet, so no station may claim it.
struct BlockedPart {
    host::QueueName part;
    QDateTime since; // the time of its order file
    QString file;    // OUT/<queue name>
};

struct ReturnedPart {
    host::QueueName part;
    qint32 userNumber = 0;
    QDateTime returned; // the time of the return file
    QString file;       // RTN/<return file>
};

// A claim, a return or a write that was under way when the folder was read,
// or that stopped there: the station's hidden names, claimed names still in
// the queue folder, and the temporaries of writes.
struct InFlight {
    enum class Kind { Claim, Return, Write };
    Kind kind = Kind::Claim;
    std::optional<host::QueueName> part; // none for a write of another file
    qint32 userNumber = 0;               // 0 where the name does not say
    QDateTime fileTime;
    QString file; // <folder>/<name>
};

struct NamingProblem {
    QString file; // <folder>/<name>, or the folder
    QString problem;
};

struct HostStatus {
    QDateTime now;
    std::optional<int> claimsOlderThanMin; // the claims listed are only those held longer
    QList<WaitingArea> waiting;            // by area
    QList<ClaimedPart> claimed;            // oldest claim first
    QList<BlockedPart> blocked;            // by name
    QList<ReturnedPart> returnedToday;     // in the order they came back
    QList<InFlight> inFlight;              // by file
    QList<NamingProblem> problems;         // by file
};

struct StatusOptions {
    QDateTime now;                         // the moment the report is for
    std::optional<int> claimsOlderThanMin; // list only claims held longer
};

// Reads OUT, PND and RTN under the host folder (ending in "/"); never
// changes the folder.
HostStatus readHostStatus(const QString& hostPath, const StatusOptions& options);

// Whole minutes between two times.
qint64 minutesBetween(const QDateTime& from, const QDateTime& to);

} // namespace tarvo::tools
