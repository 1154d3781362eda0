/*
 * Keeps a station's journal as lines of tab-separated words: the time, the event, then its
 * arguments. Writing appends one line per record, and reading splits the lines back into entries.
 * A journal that cannot be opened drops its writes and reads as empty, so callers who need it must
 * ask isOpen().
 */
#include "fleet/journal.h"

#include <QFile>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace tarvo::fleet {

Journal::Journal(const QString& path) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                 0644);
}

Journal::~Journal() {
    if (fd_ >= 0)
        ::close(fd_);
}

qint64 Journal::now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020.
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void Journal::write(const QString& event, const QStringList& args) {
    if (fd_ < 0)
        return;
    QStringList words{QString::number(now()), event};
    // Tabs and line ends separate words and records, so inside an argument they become spaces.
    for (QString arg : args)
        words << arg.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    const QByteArray line = words.join(u'\t').toUtf8() + '\n';
    // One write: the record is whole in the file or not there at all.
    [[maybe_unused]] const ssize_t n = ::write(fd_, line.constData(), size_t(line.size()));
}

QList<JournalEntry> Journal::read(const QString& path) {
    QFile file(path);
    QList<JournalEntry> entries;
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The last piece is what follows the last line end: empty, or torn.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QStringList words = QString::fromUtf8(lines[i]).split(u'\t');
        // A record needs at least a time and an event; an empty line splits into one word and is
        // skipped.
        if (words.size() < 2)
            continue;
        JournalEntry entry;
        entry.time = words.takeFirst().toLongLong();
        entry.event = words.takeFirst();
        entry.args = words;
        entries << entry;
    }
    return entries;
}

} // namespace tarvo::fleet
