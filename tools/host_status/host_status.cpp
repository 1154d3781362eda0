#include "host_status/host_status.h"

#include "host/claim.h"
#include "host/claim_note.h"
#include "host/file_pattern.h"
#include "host/host_files.h"
#include "host_status/folder_entries.h"
#include "host_status/todays_picking.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace tarvo::tools {

namespace {

using host::QueueName;

// Whether any character lies beyond ASCII; four are looked at at once.
bool beyondAscii(QStringView text) {
    constexpr quint64 high = 0xFF80FF80FF80FF80ULL;
    const char16_t* at = text.utf16();
    qsizetype left = text.size();
    for (quint64 word; left >= 4; at += 4, left -= 4) {
        std::memcpy(&word, at, 8);
        if ((word & high) != 0)
            return true;
    }
    return std::any_of(at, at + left, [](char16_t c) { return c >= 0x80; });
}

char16_t foldedAscii(QChar c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c.unicode() + (u'a' - u'A')) : c.unicode();
}

// `extension` is four ASCII characters, ".ORD" and the like.
bool hasExtension(const QString& name, const char* extension) {
    if (name.size() < 4)
        return false;
    const QStringView end = QStringView(name).last(4);
    if (std::any_of(end.begin(), end.end(), [](QChar c) { return c.unicode() >= 0x80; }))
        return name.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
    return std::equal(end.begin(), end.end(), extension,
                      [](QChar c, char e) { return foldedAscii(c) == foldedAscii(QChar(e)); });
}

// What a name's extension makes of it, letter case aside. `View` is a
// QStringView, or a QLatin1StringView of a name all in ASCII.
enum class Extension { Order, Index, Claimed, Return, Other };

template <typename View> Extension extensionOf(View name) {
    if (name.size() < 4)
        return Extension::Other;
    const View end = name.last(4);
    for (qsizetype i = 0; i < 4; ++i) {
        if (end[i].unicode() < 0x80)
            continue;
        const QString whole = name.toString();
        for (const auto& [text, kind] :
             {std::pair{".ORD", Extension::Order}, std::pair{".IDX", Extension::Index},
              std::pair{".PND", Extension::Claimed}, std::pair{".RTN", Extension::Return}})
            if (hasExtension(whole, text))
                return kind;
        return Extension::Other;
    }
    if (end[0].unicode() != u'.')
        return Extension::Other;
    const char16_t letters[3] = {foldedAscii(QChar(end[1])), foldedAscii(QChar(end[2])),
                                 foldedAscii(QChar(end[3]))};
    const auto is = [&letters](const char16_t(&text)[4]) {
        return std::equal(letters, letters + 3, text);
    };
    if (is(u"ord"))
        return Extension::Order;
    if (is(u"idx"))
        return Extension::Index;
    if (is(u"pnd"))
        return Extension::Claimed;
    if (is(u"rtn"))
        return Extension::Return;
    return Extension::Other;
}

// Whether a name with an extension may be a claimed name: the five
// characters before its extension are digits, where a claimed name's user
// number ends. Most names of the queue are not: the parse is left out.
template <typename View> bool mayBeClaimed(View name) {
    if (name.size() < 9)
        return false;
    for (qsizetype at = name.size() - 9; at < name.size() - 4; ++at)
        if (const auto c = name[at].unicode(); c < u'0' || c > u'9')
            return false;
    return true;
}

// The key of a name without its extension; letter case does not matter on
// the host's file system. Keys compare and hash as their characters with
// ASCII letters in lower case; a name beyond ASCII is folded as Unicode
// says. A key all in ASCII is kept as bytes, and a listed name all in ASCII
// is its own key, its bytes read in place; any other key holds its
// characters. Two equal keys are therefore kept alike.
class NameKey {
public:
    NameKey() = default;
    // A key that reads the bytes of a listed name all in ASCII in place: the
    // listing must outlive it.
    static NameKey ofAscii(QLatin1StringView name) {
        NameKey key;
        key.bytes_ = QByteArray::fromRawData(name.data(), name.size() - 4);
        key.ascii_ = true;
        return key;
    }
    // A key that holds its characters.
    static NameKey held(const QString& name) {
        NameKey key;
        QString base = name.chopped(4);
        if (beyondAscii(base))
            base = base.toCaseFolded();
        key.ascii_ = !beyondAscii(base);
        key.bytes_ = key.ascii_ ? base.toLatin1()
                                : QByteArray(reinterpret_cast<const char*>(base.constData()),
                                             2 * base.size());
        return key;
    }

    friend bool operator==(const NameKey& a, const NameKey& b) {
        if (a.ascii_ != b.ascii_ || a.bytes_.size() != b.bytes_.size())
            return false;
        if (std::memcmp(a.bytes_.data(), b.bytes_.data(), std::size_t(a.bytes_.size())) == 0)
            return true;
        if (a.ascii_)
            return std::equal(
                a.bytes_.begin(), a.bytes_.end(), b.bytes_.begin(), [](char x, char y) {
                    return foldedAscii(QChar(uchar(x))) == foldedAscii(QChar(uchar(y)));
                });
        const QStringView x = a.chars(), y = b.chars();
        return std::equal(x.begin(), x.end(), y.begin(),
                          [](QChar c, QChar d) { return foldedAscii(c) == foldedAscii(d); });
    }
    // Eight bytes or four characters at a time, each with its 0x20 bit set:
    // an ASCII letter hashes as its lower case, whatever case the name has.
    friend size_t qHash(const NameKey& key, size_t seed = 0) {
        constexpr quint64 mix = 0x9E3779B97F4A7C15ULL;
        const quint64 lowerCase = key.ascii_ ? 0x2020202020202020ULL : 0x0020002000200020ULL;
        const char* at = key.bytes_.constData();
        qsizetype left = key.bytes_.size();
        quint64 hash = (quint64(seed) ^ quint64(left)) * mix;
        for (quint64 word; left >= 8; at += 8, left -= 8) {
            std::memcpy(&word, at, 8);
            hash = (std::rotl(hash, 23) ^ (word | lowerCase)) * mix;
        }
        if (left > 0) {
            quint64 word = 0;
            std::memcpy(&word, at, std::size_t(left));
            hash = (std::rotl(hash, 23) ^ (word | (lowerCase >> (8 * (8 - left))))) * mix;
        }
        hash ^= hash >> 32;
        hash *= 0xD6E8FEB86659FD93ULL;
        return size_t(hash ^ (hash >> 29));
    }

private:
    QStringView chars() const {
        return QStringView(reinterpret_cast<const QChar*>(bytes_.constData()), bytes_.size() / 2);
    }

    // The key's bytes: read in the listed name in place, or held (shared,
    // never moved); ASCII characters, or else characters in UTF-16.
    QByteArray bytes_;
    bool ascii_ = false;
};

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The order part and user a name of the host folders speaks of: a claimed
// name, or else a queue name.
struct NamedPart {
    std::optional<QueueName> part;
    qint32 userNumber = 0;
    NameKey queueKey; // the key of its queue name
};

NamedPart partNamed(const QString& name) {
    if (const auto claimed = host::parseClaimedName(name))
        return {host::QueueName::parse(claimed->queueOrderFile), claimed->userNumber,
                NameKey::held(claimed->queueOrderFile)};
    auto part = host::QueueName::parse(name);
    if (part)
        part->name.detach(); // a listed name reads its folder's characters
    return {std::move(part), 0, NameKey::held(name)};
}

QDateTime localTime(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// A name of a listed host folder.
struct Listed {
    const HostFolder* folder = nullptr; // none for no file
    qsizetype at = 0;

    explicit operator bool() const { return folder != nullptr; }
    QString name() const { return folder->name(at); }
    // `read` of the name as its bytes where all are ASCII, as a
    // QLatin1StringView, or else decoded, as a QStringView.
    template <typename Read> auto readName(Read read) const {
        if (const QLatin1StringView bytes = folder->ascii(at); !bytes.isEmpty())
            return read(bytes);
        const QString decoded = name();
        return read(QStringView(decoded));
    }
    NameKey key() const {
        const QLatin1StringView bytes = folder->ascii(at);
        return bytes.isEmpty() ? NameKey::held(name()) : NameKey::ofAscii(bytes);
    }
    QString file() const {
        if (const QLatin1StringView bytes = folder->ascii(at); !bytes.isEmpty())
            return QLatin1String(folder->folder()) + u'/' + bytes;
        return QLatin1String(folder->folder()) + u'/' + name();
    }
    // Looked at before, and found unreadable.
    bool unreadable() const {
        if (!folder->looked(at))
            return false;
        const FileFacts& facts = folder->look(at);
        return facts.error != 0 || facts.readError != 0;
    }
};

// The two files of an order part in one folder.
struct Pair {
    Listed order;
    Listed index;
    NameKey queueKey;
    bool underWay = false; // apart for a moment of a return or a finalize
};

// The pairs of a folder in the order of their first file in the listing:
// they are walked in that order, near the names as they were listed.
class Pairs {
public:
    void reserve(qsizetype size) {
        list_.reserve(std::size_t(size));
        byKey_.reserve(size);
    }
    Pair& operator[](const NameKey& key) {
        std::size_t& number = byKey_[key];
        if (number == 0) {
            list_.emplace_back();
            number = list_.size();
        }
        return list_[number - 1];
    }
    auto begin() { return list_.begin(); }
    auto end() { return list_.end(); }
    auto begin() const { return list_.cbegin(); }
    auto end() const { return list_.cend(); }

private:
    std::vector<Pair> list_;
    QHash<NameKey, std::size_t> byKey_; // each pair's place in list_, counted from 1
};

class StatusBuilder {
public:
    explicit StatusBuilder(const StatusOptions& options)
        : options_(options), nowMs_(options.now.toMSecsSinceEpoch()),
          todayMs_(options.now.date().startOfDay().toMSecsSinceEpoch()) {
        status_.now = options.now;
        status_.claimsOlderThanMin = options.claimsOlderThanMin;
    }

    // The names first; a file is looked at only where its name asks for its
    // time.
    static std::unique_ptr<HostFolder> list(const QString& hostPath, const char* folder) {
        // Of each pair, the time of the index is seldom shown.
        return std::make_unique<HostFolder>(hostPath, folder, [](QByteArrayView raw) {
            return !(raw.size() >= 4 && qstrnicmp(raw.data() + raw.size() - 4, ".IDX", 4) == 0);
        });
    }

    // The names of a listed folder.
    void take(std::unique_ptr<HostFolder> listed) {
        folders_.push_back(std::move(listed));
        const HostFolder& listing = *folders_.back();
        const char* folder = listing.folder();
        if (qstrcmp(folder, "OUT") == 0)
            queue_.reserve(listing.size() / 2);
        else if (qstrcmp(folder, "PND") == 0)
            claims_.reserve(listing.size() / 2);
        if (listing.error() != 0)
            problem(QLatin1String(folder),
                    QStringLiteral("the folder cannot be read: ") + errorText(listing.error()));
        for (qsizetype at = 0; at < listing.size(); ++at) {
            const Listed file{&listing, at};
            if (takenAsAnyFile(file))
                continue;
            const Extension extension = file.readName([](auto name) { return extensionOf(name); });
            if (qstrcmp(folder, "OUT") == 0)
                takeQueueFile(file, extension);
            else if (qstrcmp(folder, "PND") == 0)
                takeClaimedFile(file, extension);
            else
                takeReturnFile(file, extension);
        }
    }

    // Today's returns so far, in the order they came back.
    const QList<ReturnedPart>& returnedToday() {
        sortReturns();
        return status_.returnedToday;
    }

    HostStatus finish() {
        dropGoneQueueFiles();
        findReturnsUnderWay();
        findFinalizesUnderWay();
        // The claims and the queue are finished side by side: each writes
        // lists of its own and reads only what is settled by now.
        QList<NamingProblem> claimProblems;
        const auto claims = [this, &claimProblems] { finishClaims(claimProblems); };
        std::thread claiming;
        try {
            claiming = std::thread(claims);
        } catch (const std::system_error&) {
            claims(); // no thread: one after the other
        }
        finishQueue();
        if (claiming.joinable())
            claiming.join();
        status_.problems << claimProblems;
        sortLists();
        return status_;
    }

private:
    void problem(const QString& file, const QString& text) {
        status_.problems << NamingProblem{file, text};
    }

    // The file's attributes, looked at once; a file that cannot be looked at
    // or read is reported. None when its name has gone since the listing: a
    // station renamed or deleted it meanwhile.
    const FileFacts* facts(const Listed& file) {
        const bool first = !file.folder->looked(file.at);
        const FileFacts& facts = file.folder->look(file.at);
        const int error = facts.error != 0 ? facts.error : facts.readError;
        if (first && error != 0 && error != ENOENT)
            problem(file.file(), QStringLiteral("cannot be read: ") + errorText(error));
        return facts.error == ENOENT ? nullptr : &facts;
    }

    static QDateTime modified(const FileFacts& facts) {
        return facts.error == 0 ? localTime(facts.modifiedMs) : QDateTime();
    }

    // Within underWayMinutes of the report's moment, or ahead of it.
    bool recent(qint64 ms) const { return nowMs_ - ms < qint64(underWayMinutes) * 60 * 1000; }

    void underWay(InFlight::Kind kind, const NamedPart& named, const Listed& file) {
        const FileFacts* looked = facts(file);
        if (!looked)
            return;
        status_.inFlight << InFlight{kind, named.part, named.userNumber, modified(*looked),
                                     file.file()};
        underWayKeys_ << named.queueKey;
    }

    // What any folder may hold: what the station does not read, the hidden
    // names of claims and returns under way, and temporaries of writes. A
    // file that cannot be read is reported and still taken by its name: the
    // station lists it, and its partner is not lone.
    bool takenAsAnyFile(const Listed& file) {
        const NameType type = file.folder->type(file.at);
        if (type == NameType::Unknown) {
            const FileFacts* looked = facts(file);
            if (!looked || looked->error != 0)
                return true;
            if (!looked->regular) {
                problem(file.file(),
                        QStringLiteral("not a regular file: the station does not list it"));
                return true;
            }
        } else if (type == NameType::Other) {
            problem(file.file(),
                    QStringLiteral("not a regular file: the station does not list it"));
            return true;
        }
        if (!file.readName([](auto name) { return name[0].unicode() == u'.'; }))
            return false;
        const QString name = file.name();
        if (const auto target = host::temporaryTarget(name)) {
            underWay(InFlight::Kind::Write, partNamed(*target), file);
        } else if (const auto hidden = host::parseHiddenClaimName(name)) {
            underWay(hidden->claiming ? InFlight::Kind::Claim : InFlight::Kind::Return,
                     partNamed(hidden->hiddenFile), file);
        } else {
            problem(file.file(), QStringLiteral("a hidden file that no station makes"));
        }
        return true;
    }

    // OUT: queue pairs, and claimed names of a claim that has not yet moved
    // the pair on. Only the order file's time is shown.
    void takeQueueFile(const Listed& file, Extension extension) {
        const bool index = extension == Extension::Index;
        if ((index || extension == Extension::Claimed) &&
            file.readName([](auto name) { return mayBeClaimed(name); })) {
            const QString name = file.name();
            const auto claimed = host::parseClaimedName(name);
            if (claimed && QueueName::fits(claimed->queueOrderFile))
                return underWay(InFlight::Kind::Claim, partNamed(name), file);
        }
        if ((index || extension == Extension::Order) &&
            file.readName([](auto name) { return QueueName::fits(name); })) {
            // Whether an order file has gone since the listing is asked at
            // the end, once its look is done.
            NameKey key = file.key();
            Pair& pair = queue_[key];
            (index ? pair.index : pair.order) = file;
            pair.queueKey = std::move(key);
            return;
        }
        problem(file.file(), QStringLiteral("not an order or index file name"));
    }

    // PND: claimed pairs; only the claimed order file's time is shown.
    void takeClaimedFile(const Listed& file, Extension extension) {
        const QString name = file.name();
        const bool index = extension == Extension::Index;
        const auto claimed =
            index || extension == Extension::Claimed ? host::parseClaimedName(name) : std::nullopt;
        if (claimed && claimed->userNumber != 0 && QueueName::fits(claimed->queueOrderFile)) {
            NameKey queueKey = NameKey::held(claimed->queueOrderFile);
            if (!index && !facts(file))
                return moved(queueKey);
            Pair& pair = claims_[file.key()];
            (index ? pair.index : pair.order) = file;
            pair.queueKey = std::move(queueKey);
            return;
        }
        problem(file.file(), QStringLiteral("not a claimed order or index file name"));
    }

    void takeReturnFile(const Listed& file, Extension extension) {
        const QString name = file.name();
        if (extension != Extension::Return)
            return problem(file.file(), QStringLiteral("not a return file name"));
        const NamedPart named = partNamed(name);
        if (!named.part || named.userNumber == 0)
            return problem(file.file(), QStringLiteral("not a return file name"));
        returnsByOrder_.insert(named.part->orderDigits, name);
        const FileFacts* looked = facts(file);
        if (!looked || looked->error != 0)
            return;
        returnTimes_.insert(file.key(), looked->changedMs);
        // A time ahead of the clock is not yesterday's either.
        if (looked->modifiedMs >= todayMs_) {
            status_.returnedToday << ReturnedPart{*named.part, named.userNumber,
                                                  localTime(looked->modifiedMs), file.file(),
                                                  looked->bytes};
            returnedMs_.push_back(looked->modifiedMs);
        }
    }

    // A part whose file went while the folder was read moved on meanwhile:
    // its other file is not lone.
    void moved(const NameKey& queueKey) { movedKeys_ << queueKey; }

    // A queued order file that went since the listing: its part moved on.
    void dropGoneQueueFiles() {
        for (Pair& pair : queue_)
            if (pair.order && !facts(pair.order)) {
                pair.order = {};
                moved(pair.queueKey);
            }
    }

    // The newest time of a file, looked at now where it was not yet; none
    // when it has gone.
    std::optional<qint64> changed(const Listed& file) {
        const FileFacts* looked = facts(file);
        if (!looked || looked->error != 0)
            return std::nullopt;
        return looked->changedMs;
    }

    // A return of a claimed part ("Return Order", or a station undoing its
    // claim) renames the claimed index into OUT under its queue name, then
    // the claimed order file to a hidden name in OUT: in between, the
    // queue's index stands alone in OUT and the claimed order file alone in
    // PND. The rename gives the index a new change time.
    void findReturnsUnderWay() {
        QHash<NameKey, Pair*> loneClaimedOrders; // by queue key
        for (Pair& pair : claims_)
            if (pair.order && !pair.index)
                loneClaimedOrders.insert(pair.queueKey, &pair);
        for (Pair& queued : queue_) {
            if (!queued.order && !queued.index)
                continue; // its only file went since the listing
            Pair* claimed = queued.order ? nullptr : loneClaimedOrders.value(queued.queueKey);
            if (!claimed || underWayKeys_.contains(queued.queueKey))
                continue;
            const auto indexTime = changed(queued.index);
            const auto orderTime = changed(claimed->order);
            if (!indexTime || !orderTime || !recent(std::max(*indexTime, *orderTime)))
                continue;
            const NamedPart named = partNamed(claimed->order.name());
            for (const Listed& file : {queued.index, claimed->order})
                underWay(InFlight::Kind::Return, named, file);
            queued.underWay = claimed->underWay = true;
        }
    }

    // A finalize, once its return file is in RTN, deletes the claimed order
    // file, then the claimed index: in between, the claimed index stands
    // alone in PND, beside a return file of the same name that the finalize
    // has just written (unless the host has collected it already).
    void findFinalizesUnderWay() {
        for (Pair& pair : claims_) {
            if (pair.order || pair.underWay || underWayKeys_.contains(pair.queueKey))
                continue;
            auto newest = changed(pair.index);
            if (!newest)
                continue;
            if (const auto returned = returnTimes_.constFind(pair.index.key());
                returned != returnTimes_.cend())
                newest = std::max(*newest, *returned);
            if (!recent(*newest))
                continue;
            underWay(InFlight::Kind::Finalize, partNamed(pair.index.name()), pair.index);
            pair.underWay = true;
        }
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
        struct Area {
            int count = 0;
            qint64 oldestMs = 0;
            void add(qint64 time) {
                if (count++ == 0 || time < oldestMs)
                    oldestMs = time;
            }
        };
        // Areas of names all in ASCII by their bytes, which stay listed until
        // the report is built; those of names beyond ASCII as decoded.
        QHash<QLatin1StringView, Area> asciiAreas;
        QMap<QString, Area> areas;
        for (const Pair& pair : std::as_const(queue_)) {
            if (!pair.order && !pair.index)
                continue; // its only file went since the listing
            if (!pair.order || !pair.index) {
                lonePair(pair, "an order file without its index file",
                         "an index file without its order file", status_.problems);
                continue;
            }
            if (pair.order.unreadable() || pair.index.unreadable())
                continue; // no station can claim it
            const qint64 time = pair.order.folder->look(pair.order.at).modifiedMs;
            if (const QLatin1StringView bytes = pair.order.folder->ascii(pair.order.at);
                !bytes.isEmpty())
                asciiAreas[QueueName::pickAreaIn(bytes)].add(time);
            else
                areas[QueueName::pickAreaIn(pair.order.name()).toString()].add(time);
            if (!pair.order.readName([](auto name) { return QueueName::laterPart(name); }))
                continue;
            const QueueName part = *QueueName::parse(pair.order.name());
            if (waitsForEarlierPart(part))
                status_.blocked << BlockedPart{part, localTime(time), pair.order.file()};
        }
        for (auto ascii = asciiAreas.cbegin(); ascii != asciiAreas.cend(); ++ascii) {
            Area& area = areas[ascii.key().toString()];
            area.count += ascii->count;
            if (area.count == ascii->count || ascii->oldestMs < area.oldestMs)
                area.oldestMs = ascii->oldestMs;
        }
        for (auto area = areas.cbegin(); area != areas.cend(); ++area)
            status_.waiting << WaitingArea{area.key(), area->count, localTime(area->oldestMs)};
    }

    // The claims, oldest first; a lone file's problem goes to `problems`.
    void finishClaims(QList<NamingProblem>& problems) {
        for (const Pair& pair : std::as_const(claims_)) {
            if (!pair.order || !pair.index) {
                lonePair(pair, "a claimed order file without its index file",
                         "a claimed index file without its order file", problems);
                continue;
            }
            if (pair.order.unreadable() || pair.index.unreadable())
                continue; // its station cannot finish it
            const NamedPart named = partNamed(pair.order.name());
            const qint64 sinceMs = pair.order.folder->look(pair.order.at).modifiedMs;
            ClaimedPart claim{*named.part,       named.userNumber, localTime(sinceMs),
                              pair.order.file(), std::nullopt,     0};
            const qint64 heldSecs = (nowMs_ - sinceMs) / 1000;
            if (heldSecs < 0) {
                // Held for no one knows how long: listed whatever the
                // minutes asked for, flagged.
                claim.clockAheadMinutes = (-heldSecs + 59) / 60;
            } else {
                if (options_.claimsOlderThanMin &&
                    heldSecs <= qint64(*options_.claimsOlderThanMin) * 60)
                    continue;
                claim.minutesHeld = heldSecs / 60;
            }
            status_.claimed << claim;
            claimedMs_.push_back(sinceMs);
        }
        sortByTime(status_.claimed, claimedMs_);
    }

    // A file whose partner is missing, unless a claim or a return of the part
    // is under way: those move the two files one after the other. Nor is a
    // file that has gone since the listing lone: its part moved on.
    void lonePair(const Pair& pair, const char* orderAlone, const char* indexAlone,
                  QList<NamingProblem>& problems) const {
        const Listed& alone = pair.order ? pair.order : pair.index;
        if (pair.underWay || underWayKeys_.contains(pair.queueKey) ||
            movedKeys_.contains(pair.queueKey) ||
            (alone.folder->looked(alone.at) && alone.folder->look(alone.at).error == ENOENT))
            return;
        if (pair.order)
            problems << NamingProblem{pair.order.file(), QLatin1String(orderAlone)};
        else
            problems << NamingProblem{pair.index.file(), QLatin1String(indexAlone)};
    }

    // Oldest first, and by file at the same time; `times` holds each
    // entry's time in milliseconds and is emptied.
    template <typename Entry>
    static void sortByTime(QList<Entry>& list, std::vector<qint64>& times) {
        std::vector<std::pair<qint64, qsizetype>> order;
        order.reserve(std::size_t(list.size()));
        for (qsizetype at = 0; at < list.size(); ++at)
            order.emplace_back(times[std::size_t(at)], at);
        times.clear();
        std::sort(order.begin(), order.end(), [&list](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first
                                      : list[a.second].file < list[b.second].file;
        });
        QList<Entry> sorted;
        sorted.reserve(list.size());
        for (const auto& [time, at] : order)
            sorted << std::move(list[at]);
        list = std::move(sorted);
    }

    // Once: the returns are all taken by then.
    void sortReturns() {
        if (!returnsSorted_)
            sortByTime(status_.returnedToday, returnedMs_);
        returnsSorted_ = true;
    }

    void sortLists() {
        std::sort(status_.blocked.begin(), status_.blocked.end(),
                  [](const BlockedPart& a, const BlockedPart& b) { return a.file < b.file; });
        sortReturns();
        std::sort(status_.inFlight.begin(), status_.inFlight.end(),
                  [](const InFlight& a, const InFlight& b) { return a.file < b.file; });
        std::sort(status_.problems.begin(), status_.problems.end(),
                  [](const NamingProblem& a, const NamingProblem& b) { return a.file < b.file; });
    }

    StatusOptions options_;
    qint64 nowMs_;
    qint64 todayMs_; // the report's midnight
    HostStatus status_;
    std::vector<std::unique_ptr<HostFolder>> folders_; // the listed names point into them
    Pairs queue_;                                      // OUT, by key of the queue name
    Pairs claims_;                                     // PND, by key of the claimed name
    QSet<NameKey> underWayKeys_; // queue keys of the parts of claims, returns and writes
    QSet<NameKey> movedKeys_;    // queue keys of the parts that moved while the folder was read
    QMultiHash<QString, QString> returnsByOrder_; // RTN names by order number
    QHash<NameKey, qint64> returnTimes_;          // RTN change times by key of the claimed name
    std::vector<qint64> returnedMs_;              // the time of each of status_.returnedToday
    std::vector<qint64> claimedMs_;               // the time of each of status_.claimed
    bool returnsSorted_ = false;
};

} // namespace

namespace {

// Reads OUT, PND and RTN; `returnsKnown` is given today's returns, in their
// order in the report, as soon as they are known, before the rest of the
// report is built.
HostStatus readFolders(const QString& hostPath, const StatusOptions& options,
                       const std::function<void(const QList<ReturnedPart>&)>& returnsKnown,
                       const std::function<void()>& listed = {}) {
    StatusBuilder builder(options);
    // Each folder is listed once the one before it has been: a part that
    // moves on meanwhile shows in both folders, never in neither. PND and
    // RTN are listed on a thread of their own while the names of OUT are
    // taken.
    std::unique_ptr<HostFolder> out = StatusBuilder::list(hostPath, "OUT");
    std::unique_ptr<HostFolder> pnd, rtn;
    const auto listOthers = [&] {
        pnd = StatusBuilder::list(hostPath, "PND");
        rtn = StatusBuilder::list(hostPath, "RTN");
    };
    std::thread others;
    try {
        others = std::thread(listOthers);
    } catch (const std::system_error&) {
        listOthers(); // no thread: one after the other
    }
    builder.take(std::move(out));
    if (others.joinable())
        others.join();
    if (listed)
        listed();
    builder.take(std::move(rtn));
    if (returnsKnown)
        returnsKnown(builder.returnedToday());
    builder.take(std::move(pnd));
    return builder.finish();
}

} // namespace

HostStatus readHostStatus(const QString& hostPath, const StatusOptions& options,
                          const std::function<void()>& listed) {
    return readFolders(hostPath, options, {}, listed);
}

HostStatus readHostReport(const QString& hostPath, const StatusOptions& options) {
    QHash<qint32, QString> userNames;
    std::vector<std::optional<ReturnTotals>> totals;
    std::jthread reading; // joined at the latest when the report is left
    HostStatus status = readFolders(hostPath, options, [&](const QList<ReturnedPart>& returns) {
        // The files are read while the rest of the report is built.
        const auto read = [&, returns] {
            userNames = readUserNames(hostPath);
            totals = readReturnTotals(hostPath, returns);
        };
        try {
            reading = std::jthread(read);
        } catch (const std::system_error&) {
            read(); // no thread: one after the other
        }
    });
    if (reading.joinable())
        reading.join();
    status.userNames = std::move(userNames);
    addTodaysPicking(status, totals);
    return status;
}

} // namespace tarvo::tools
