#include "host_status/host_status.h"

#include "host/claim.h"
#include "host/claim_note.h"
#include "host/file_pattern.h"
#include "host/host_files.h"
#include "host_status/folder_entries.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace tarvo::tools {

namespace {

using host::QueueName;

bool hasExtension(const QString& name, const char* extension) {
    return name.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

// The key of a name without its extension; letter case does not matter on
// the host's file system.
QString keyOf(const QString& name) {
    return name.chopped(4).toCaseFolded();
}

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The order part and user a name of the host folders speaks of: a claimed
// name, or else a queue name.
struct NamedPart {
    std::optional<QueueName> part;
    qint32 userNumber = 0;
    QString queueKey; // the key of its queue name
};

NamedPart partNamed(const QString& name) {
    if (const auto claimed = host::parseClaimedName(name))
        return {host::QueueName::parse(claimed->queueOrderFile), claimed->userNumber,
                keyOf(claimed->queueOrderFile)};
    return {host::QueueName::parse(name), 0, keyOf(name)};
}

// The two files of an order part in one folder.
struct Pair {
    std::optional<FolderEntry> order;
    std::optional<FolderEntry> index;
    QString queueKey;
};

class StatusBuilder {
public:
    explicit StatusBuilder(const StatusOptions& options) : options_(options) {
        status_.now = options.now;
        status_.claimsOlderThanMin = options.claimsOlderThanMin;
    }

    void read(const QString& hostPath, const char* folder) {
        const FolderListing listing = readFolder(hostPath + QLatin1String(folder));
        if (listing.error != 0)
            problem(QLatin1String(folder),
                    QStringLiteral("the folder cannot be read: ") + errorText(listing.error));
        for (const FolderEntry& entry : listing.entries) {
            const QString file = QLatin1String(folder) + u'/' + entry.name;
            if (takenAsAnyFile(file, entry))
                continue;
            if (qstrcmp(folder, "OUT") == 0)
                takeQueueFile(file, entry);
            else if (qstrcmp(folder, "PND") == 0)
                takeClaimedFile(file, entry);
            else
                takeReturnFile(file, entry);
        }
    }

    HostStatus finish() {
        finishQueue();
        finishClaims();
        sortLists();
        return status_;
    }

private:
    void problem(const QString& file, const QString& text) {
        status_.problems << NamingProblem{file, text};
    }

    void underWay(InFlight::Kind kind, const NamedPart& named, const QString& file,
                  const FolderEntry& entry) {
        status_.inFlight << InFlight{kind, named.part, named.userNumber, entry.modified, file};
        underWayKeys_ << named.queueKey;
    }

    // What any folder may hold: what the station does not read, the hidden
    // names of claims and returns under way, and temporaries of writes. A
    // file that cannot be read is reported and still taken by its name: the
    // station lists it, and its partner is not lone.
    bool takenAsAnyFile(const QString& file, const FolderEntry& entry) {
        if (entry.openError != 0)
            problem(file, QStringLiteral("cannot be read: ") + errorText(entry.openError));
        if (!entry.regular) {
            if (entry.openError == 0)
                problem(file, QStringLiteral("not a regular file: the station does not list it"));
        } else if (const auto target = host::temporaryTarget(entry.name)) {
            underWay(InFlight::Kind::Write, partNamed(*target), file, entry);
        } else if (const auto hidden = host::parseHiddenClaimName(entry.name)) {
            underWay(hidden->claiming ? InFlight::Kind::Claim : InFlight::Kind::Return,
                     partNamed(hidden->hiddenFile), file, entry);
        } else if (entry.name.startsWith(u'.')) {
            problem(file, QStringLiteral("a hidden file that no station makes"));
        } else {
            return false;
        }
        return true;
    }

    // OUT: queue pairs, and claimed names of a claim that has not yet moved
    // the pair on.
    void takeQueueFile(const QString& file, const FolderEntry& entry) {
        const bool index = hasExtension(entry.name, ".IDX");
        if (index || hasExtension(entry.name, ".PND")) {
            const auto claimed = host::parseClaimedName(entry.name);
            if (claimed && host::QueueName::parse(claimed->queueOrderFile))
                return underWay(InFlight::Kind::Claim, partNamed(entry.name), file, entry);
        }
        if ((index || hasExtension(entry.name, ".ORD")) && host::QueueName::parse(entry.name)) {
            Pair& pair = queue_[keyOf(entry.name)];
            (index ? pair.index : pair.order) = entry;
            pair.queueKey = keyOf(entry.name);
            return;
        }
        problem(file, QStringLiteral("not an order or index file name"));
    }

    void takeClaimedFile(const QString& file, const FolderEntry& entry) {
        const bool index = hasExtension(entry.name, ".IDX");
        const NamedPart named = partNamed(entry.name);
        if ((index || hasExtension(entry.name, ".PND")) && named.part && named.userNumber != 0) {
            Pair& pair = claims_[keyOf(entry.name)];
            (index ? pair.index : pair.order) = entry;
            pair.queueKey = named.queueKey;
            return;
        }
        problem(file, QStringLiteral("not a claimed order or index file name"));
    }

    void takeReturnFile(const QString& file, const FolderEntry& entry) {
        const NamedPart named = partNamed(entry.name);
        if (!hasExtension(entry.name, ".RTN") || !named.part || named.userNumber == 0)
            return problem(file, QStringLiteral("not a return file name"));
        returnsByOrder_.insert(named.part->orderDigits, entry.name);
        if (entry.modified.date() == options_.now.date())
            status_.returnedToday << ReturnedPart{*named.part, named.userNumber, entry.modified,
                                                  file};
    }

    // The station claims a part once a return of the part before it is in RTN.
    bool waitsForEarlierPart(const QueueName& part) const {
        const QString pattern = host::previousPartReturnPattern(part);
        if (pattern.isEmpty())
            return false;
        const QStringList returns = returnsByOrder_.values(part.orderDigits);
        return std::none_of(returns.cbegin(), returns.cend(), [&](const QString& name) {
            return host::matchesPattern(name, pattern);
        });
    }

    void finishQueue() {
        QMap<QString, WaitingArea> areas;
        for (const Pair& pair : std::as_const(queue_)) {
            if (!pair.order || !pair.index) {
                lonePair(QStringLiteral("OUT/"), pair, "an order file without its index file",
                         "an index file without its order file");
                continue;
            }
            if (unreadable(pair))
                continue; // no station can claim it
            const QueueName part = *host::QueueName::parse(pair.order->name);
            WaitingArea& area = areas[part.pickArea];
            area.area = part.pickArea;
            ++area.count;
            if (!area.oldest.isValid() || pair.order->modified < area.oldest)
                area.oldest = pair.order->modified;
            if (waitsForEarlierPart(part))
                status_.blocked << BlockedPart{part, pair.order->modified,
                                               QStringLiteral("OUT/") + pair.order->name};
        }
        status_.waiting = areas.values();
    }

    void finishClaims() {
        for (const Pair& pair : std::as_const(claims_)) {
            if (!pair.order || !pair.index) {
                lonePair(QStringLiteral("PND/"), pair,
                         "a claimed order file without its index file",
                         "a claimed index file without its order file");
                continue;
            }
            if (unreadable(pair))
                continue; // its station cannot finish it
            const NamedPart named = partNamed(pair.order->name);
            const QDateTime since = pair.order->modified;
            if (options_.claimsOlderThanMin &&
                since.secsTo(options_.now) <= qint64(*options_.claimsOlderThanMin) * 60)
                continue;
            status_.claimed << ClaimedPart{*named.part, named.userNumber, since,
                                           QStringLiteral("PND/") + pair.order->name};
        }
    }

    static bool unreadable(const Pair& pair) {
        return pair.order->openError != 0 || pair.index->openError != 0;
    }

    // A file whose partner is missing, unless a claim or a return of the part
    // is under way: those move the two files one after the other.
    void lonePair(const QString& folder, const Pair& pair, const char* orderAlone,
                  const char* indexAlone) {
        if (underWayKeys_.contains(pair.queueKey))
            return;
        if (pair.order)
            problem(folder + pair.order->name, QLatin1String(orderAlone));
        else
            problem(folder + pair.index->name, QLatin1String(indexAlone));
    }

    void sortLists() {
        std::sort(status_.claimed.begin(), status_.claimed.end(),
                  [](const ClaimedPart& a, const ClaimedPart& b) {
                      return a.since != b.since ? a.since < b.since : a.file < b.file;
                  });
        std::sort(status_.blocked.begin(), status_.blocked.end(),
                  [](const BlockedPart& a, const BlockedPart& b) { return a.file < b.file; });
        std::sort(status_.returnedToday.begin(), status_.returnedToday.end(),
                  [](const ReturnedPart& a, const ReturnedPart& b) {
                      return a.returned != b.returned ? a.returned < b.returned : a.file < b.file;
                  });
        std::sort(status_.inFlight.begin(), status_.inFlight.end(),
                  [](const InFlight& a, const InFlight& b) { return a.file < b.file; });
        std::sort(status_.problems.begin(), status_.problems.end(),
                  [](const NamingProblem& a, const NamingProblem& b) { return a.file < b.file; });
    }

    StatusOptions options_;
    HostStatus status_;
    QMap<QString, Pair> queue_;  // OUT, by key of the queue name
    QMap<QString, Pair> claims_; // PND, by key of the claimed name
    QSet<QString> underWayKeys_; // queue keys of the parts of claims, returns and writes
    QMultiHash<QString, QString> returnsByOrder_; // RTN names by order number
};

} // namespace

HostStatus readHostStatus(const QString& hostPath, const StatusOptions& options) {
    StatusBuilder builder(options);
    for (const char* folder : {"OUT", "PND", "RTN"})
        builder.read(hostPath, folder);
    return builder.finish();
}

qint64 minutesBetween(const QDateTime& from, const QDateTime& to) {
    return from.secsTo(to) / 60;
}

} // namespace tarvo::tools
