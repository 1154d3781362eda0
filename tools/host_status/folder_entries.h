#pragma once

#include <QByteArray>
#include <QHash>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tarvo::tools {

// Runs `work` on this thread and on up to three more (one fewer than the
// cores), then `meanwhile` on this thread while the others have begun, and
// returns once every run of `work` has ended. `work` takes its items from a
// shared counter until none is left.
void runOnThreads(const std::function<void()>& work, const std::function<void()>& meanwhile = {});

// What a listing says a name is; Unknown where it does not say.
enum class NameType { Regular, Other, Unknown };

// What one look at a file tells: its attributes, links not followed.
struct FileFacts {
    int error = 0; // errno of the look: ENOENT when the name has gone since the listing
    bool regular = false;
    qint64 modifiedMs = 0; // milliseconds since the epoch
    qint64 bytes = -1;     // its size; -1 where the file system does not say
    qint64 changedMs = 0;  // the last change of its name or attributes where the file system
                           // keeps one (a rename sets it on most), and not before modifiedMs
    int readError = 0;     // errno of opening it for reading; 0 when it can be read
};

// A host folder read without changing anything: its names first, in one
// listing; a file is looked at only when asked, once, and opened only when
// its permission bits say it cannot be read, to learn why. On a share the
// listing brings many names in one round trip, while every look at a file
// and every open is a round trip of its own.
class HostFolder {
public:
    // `folder` names the folder under the host folder (ending in "/"). The
    // attributes of the names `lookAhead` picks by their bytes are looked at
    // several at once on other threads, while the folder is still listed
    // and after, while its names are taken: a share answers them side by
    // side. The first question about a file waits for them. Nothing is
    // opened there, and a name counts as looked at only once look() asks.
    HostFolder(const QString& hostPath, const char* folder,
               const std::function<bool(QByteArrayView)>& lookAhead = {});
    ~HostFolder();
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;

    const char* folder() const { return folder_; }
    int error() const { return error_; } // errno of listing the folder; 0 when it was listed
    qsizetype size() const { return qsizetype(raw_.size()); }
    NameType type(qsizetype name) const;
    // The name's bytes, where all of them are ASCII: they read the same in
    // every code page the host may use. Empty for any other name.
    QLatin1StringView ascii(qsizetype name) const;
    // The name decoded as the host writes names.
    QString name(qsizetype name) const;

    bool looked(qsizetype name) const;
    const FileFacts& look(qsizetype name) const;

private:
    struct Entry {
        FileFacts facts;
        bool looked = false;     // look() has answered
        bool taken = false;      // the attributes are in `facts`
        bool bitsLetRead = true; // the permission bits let this user read the file
    };
    // Listed bytes, never moved once written: a name is looked at on
    // another thread while the listing goes on.
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        qsizetype used = 0;
        qsizetype firstName = 0; // the first name in it, by number
    };
    // The attributes the look-ahead took, a batch of names at a time; each
    // batch keeps the place it was handed over at.
    struct Batch {
        std::vector<std::pair<qsizetype, const char*>> names;
        std::vector<Entry> entries;
    };
    static constexpr std::size_t batchSize = 256;
    class LookAhead;
    Entry* entry(qsizetype name) const; // none where the name was not looked at yet
    void settle() const;
    const char* store(const char* raw, std::size_t size);
    void decode();
    static void takeAttributes(int folder, const char* raw, Entry& entry);

    const char* folder_;
    int fd_ = -1;
    int error_ = 0;
    std::vector<Chunk> chunks_;    // the names as the file system holds them, each ended by a NUL
    std::vector<const char*> raw_; // where each name starts in its chunk
    std::vector<quint16> sizes_;   // the bytes of each name
    std::vector<unsigned char> types_; // what the listing says of each name, and beyondAscii
    static constexpr unsigned char beyondAscii = 0x80; // a name with a byte beyond ASCII
    QHash<qsizetype, QString> decoded_;                // the names beyond ASCII, decoded
    // Where each name's attributes are: 0 for nowhere yet, a place in a
    // batch (its number times batchSize plus the place in it, plus 1), or
    // with lateBit a place in late_. Only the names looked at have any.
    static constexpr quint32 lateBit = 0x80000000U;
    mutable std::vector<quint32> slots_;
    mutable std::unique_ptr<LookAhead> ahead_; // looks under way on other threads, until settled
    mutable std::deque<Batch> batches_;        // of the look-ahead, in the order handed over
    mutable std::deque<Entry> late_;           // looked at when asked; never moved
};

} // namespace tarvo::tools
