#pragma once

#include "host/queue.h"
#include "host_status/todays_picking.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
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
    // How long it is held by this machine's clock; none when `since` lies
    // ahead of that clock, which then differs from the clock that wrote the
    // file by at least clockAheadMinutes (whole minutes, rounded up).
    std::optional<qint64> minutesHeld;
    qint64 clockAheadMinutes = 0;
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
    qint64 bytes = -1;  // its size when the folder was read; -1 where not known
};

// A claim, a return, a finalize or a write that was under way when the
// folder was read, or that stopped there: the station's hidden names,
// claimed names still in the queue folder, the temporaries of writes, and
// the files a return or a finalize moves one after the other while the last
// move of the part is younger than underWayMinutes.
struct InFlight {
    enum class Kind { Claim, Return, Finalize, Write };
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

// A return puts the claimed index back into the queue before the claimed
// order file, and a finalize deletes the claimed order file before the
// claimed index: for that moment the part's files are apart. Apart for
// longer than this after the newest time of the files involved, the step
// stopped, and they are naming problems.
constexpr int underWayMinutes = 5;

struct HostStatus {
    QDateTime now;
    std::optional<int> claimsOlderThanMin; // the claims listed are only those held longer, and
                                           // those whose time lies ahead of the clock
    QList<WaitingArea> waiting;            // by area
    QList<ClaimedPart> claimed;            // oldest claim first
    QList<BlockedPart> blocked;            // by name
    QList<ReturnedPart> returnedToday;     // since midnight (and any time ahead of the clock),
                                           // in the order they came back
    QList<InFlight> inFlight;              // by file
    QList<NamingProblem> problems;         // by file
    // Filled in by readTodaysPicking or readHostReport, which open the return
    // files of today and "eu.dat".
    TodaysPicking picking;
    QHash<qint32, QString> userNames; // from "eu.dat"
};

struct StatusOptions {
    QDateTime now;                         // the moment the report is for
    std::optional<int> claimsOlderThanMin; // list only claims held longer (and those whose
                                           // time lies ahead of the clock: they may be)
};

// Reads OUT, PND and RTN under the host folder (ending in "/"); never
// changes the folder. `listed` is called once the three are listed, before
// the files of a small folder are looked at: a test moves files there as a
// station would while the report reads the folder.
HostStatus readHostStatus(const QString& hostPath, const StatusOptions& options,
                          const std::function<void()>& listed = {});

// readHostStatus and readTodaysPicking in one: today's return files are read
// while the rest of the report is built.
HostStatus readHostReport(const QString& hostPath, const StatusOptions& options);

} // namespace tarvo::tools
