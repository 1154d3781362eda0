#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo::fleet {

// One record of a station's journal: when, what, and its words.
struct JournalEntry {
    qint64 time = 0; // monotonic nanoseconds, comparable between the processes of one machine
    QString event;
    QStringList args;
};

// The journal a headless station keeps of what it did and what the station
// acknowledged. Each record is one write to a file opened for appending, so
// a station killed at any moment leaves every record it wrote whole.
class Journal {
public:
    explicit Journal(const QString& path);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    void write(const QString& event, const QStringList& args = {});

    static qint64 now();
    // Every whole record of a journal file; a torn last line is left out.
    static QList<JournalEntry> read(const QString& path);

private:
    int fd_ = -1;
};

} // namespace tarvo::fleet
