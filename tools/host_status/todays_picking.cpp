#include "host_status/todays_picking.h"

#include "core/numbers.h"
#include "host/codepage.h"
#include "host/host_files.h"
#include "host/reference_files.h"
#include "host_status/folder_entries.h"
#include "host_status/host_status.h"

#include <QFile>
#include <QMap>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarvo::tools {

namespace {

std::optional<QTime> timeOfDay(QStringView hhmmss) {
    if (hhmmss.size() != 6)
        return std::nullopt;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        const char16_t tens = hhmmss[2 * i].unicode(), ones = hhmmss[2 * i + 1].unicode();
        if (tens < u'0' || tens > u'9' || ones < u'0' || ones > u'9')
            return std::nullopt;
        parts[i] = (tens - u'0') * 10 + (ones - u'0');
    }
    const QTime time(parts[0], parts[1], parts[2]);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

std::optional<double> median(std::vector<double> values) {
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A picker's parts while the day is summed up.
struct PickerSum {
    PickerDay day;
    std::vector<double> minutes;
};

} // namespace

std::optional<ReturnTotals> returnTotals(QByteArrayView bytes) {
    // The totals line is the last but one: the end of the file holds it,
    // and the order lines before need not be split. A line cut by the start
    // of that end is left out. Lines end at CR, LF or CR LF; only the last
    // that starts with "TTL" is decoded.
    constexpr qsizetype tail = totalsTail;
    const QByteArrayView end = bytes.last(std::min(tail, bytes.size()));
    bool cut = false;
    if (bytes.size() > tail) {
        const char before = bytes[bytes.size() - tail - 1];
        cut = before != '\r' && before != '\n';
    }
    QByteArrayView totalsLine;
    bool found = false;
    const auto line = [&](qsizetype start, qsizetype size) {
        if (cut) {
            cut = false; // the first line, cut by the start of the end
            return;
        }
        const QByteArrayView text = end.sliced(start, size);
        if (text.startsWith("TTL")) {
            totalsLine = text;
            found = true;
        }
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < end.size(); ++i) {
        if (end[i] != '\r' && end[i] != '\n')
            continue;
        line(start, i - start);
        if (end[i] == '\r' && i + 1 < end.size() && end[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < end.size())
        line(start, end.size() - start);
    if (!found)
        return std::nullopt;
    const QString totals = host::decode1252(totalsLine);
    const QList<QStringView> fields = QStringView(totals).split(u'~');
    if (fields.size() < 7)
        return std::nullopt;
    const auto lineCount = toWholeNumber(fields[3], 32);
    const auto units = Decimal::parse(fields[4].toString());
    if (!lineCount || *lineCount < 0 || !units)
        return std::nullopt;
    ReturnTotals result;
    if (const auto user = toWholeNumber(fields[1], 32); user && *user > 0)
        result.userNumber = qint32(*user);
    result.lines = int(*lineCount);
    result.units = *units;
    result.claimed = timeOfDay(fields[5]);
    result.finalized = timeOfDay(fields[6]);
    return result;
}

std::optional<double> minutesPicking(const ReturnTotals& totals) {
    if (!totals.claimed || !totals.finalized)
        return std::nullopt;
    int seconds = totals.claimed->secsTo(*totals.finalized);
    if (seconds < 0)
        seconds += 24 * 60 * 60;
    return seconds / 60.0;
}

QHash<qint32, QString> readUserNames(const QString& hostPath) {
    QHash<qint32, QString> names;
    const auto bytes =
        host::readFile(hostPath + host::referenceFileName(host::ReferenceFile::Users));
    if (!bytes)
        return names;
    for (const QString& line : host::hostLines(*bytes)) {
        const QStringList fields = host::tildeFields(line);
        const auto number = toWholeNumber(fields[3], 32);
        if (number && *number > 0 && !names.contains(qint32(*number)))
            names.insert(qint32(*number), fields[1]);
    }
    return names;
}

// The end of a return file, one byte more than the totals are looked for
// in: a return file of a large order runs to megabytes, and on a share
// every byte read crosses the network. `file` is "RTN/<name>" and `size` its
// size when the folder was listed (-1 where not known). A name all in ASCII
// is opened through the folder's descriptor `folder`, by its bytes, and any
// other as the station opens host files, in whichever form the folder
// holds it.
static Result<QByteArray> readTotalsEnd(int folder, const QString& hostPath, const QString& file,
                                        qint64 size) {
    const QStringView name = QStringView(file).sliced(file.indexOf(u'/') + 1);
    int fd = -1;
    std::optional<QFile> opened; // for a name beyond ASCII
    if (folder >= 0 && std::all_of(name.begin(), name.end(),
                                   [](QChar c) { return c.unicode() > 0 && c.unicode() < 0x80; })) {
        fd = ::openat(folder, name.toLatin1().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return host::systemFailure(errno, hostPath + file);
    } else {
        if (auto result = host::openForReading(opened.emplace(), hostPath + file); !result)
            return result.failure();
        fd = opened->handle();
    }
    // Read through the descriptor, from where the totals start to the size
    // the listing saw (or else the descriptor tells): a return file is
    // written whole under another name and renamed into place, and does not
    // change there.
    const auto read = [fd, size]() -> std::optional<QByteArray> {
        qint64 end = size;
        if (end < 0) {
            struct stat info;
            if (::fstat(fd, &info) != 0)
                return std::nullopt;
            end = info.st_size;
        }
        off_t at = end > totalsTail + 1 ? off_t(end - totalsTail - 1) : 0;
        QByteArray bytes(qsizetype(end - at), Qt::Uninitialized);
        qsizetype had = 0;
        while (had < bytes.size()) {
            const ssize_t got =
                ::pread(fd, bytes.data() + had, std::size_t(bytes.size() - had), at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return std::nullopt;
            if (got == 0)
                break; // cut short since it was listed
            had += got;
            at += got;
        }
        bytes.truncate(had);
        return bytes;
    };
    std::optional<QByteArray> bytes = read();
    if (!opened)
        ::close(fd);
    if (!bytes)
        return host::systemFailure(EIO, hostPath + file);
    return *std::move(bytes);
}

std::vector<std::optional<ReturnTotals>> readReturnTotals(const QString& hostPath,
                                                          const QList<ReturnedPart>& returns) {
    // The files are read on a few threads: on a share each open is a round
    // trip, and the trips overlap. Each total is written by one thread alone
    // and read once every thread has been joined.
    std::vector<std::optional<ReturnTotals>> read(std::size_t(returns.size()));
    const int folder = ::open(QFile::encodeName(hostPath + QStringLiteral("RTN")).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i; (i = next.fetch_add(1)) < returns.size();) {
            const auto bytes = readTotalsEnd(folder, hostPath, returns[i].file, returns[i].bytes);
            read[std::size_t(i)] = bytes ? returnTotals(*bytes) : std::nullopt;
        }
    };
    if (returns.size() > 64)
        runOnThreads(work);
    else
        work();
    if (folder >= 0)
        ::close(folder);
    return read;
}

void readTodaysPicking(const QString& hostPath, HostStatus& status) {
    status.userNames = readUserNames(hostPath);
    addTodaysPicking(status, readReturnTotals(hostPath, status.returnedToday));
}

void addTodaysPicking(HostStatus& status, const std::vector<std::optional<ReturnTotals>>& read) {
    TodaysPicking picking;
    QMap<qint32, PickerSum> pickers;
    const QList<ReturnedPart>& returns = status.returnedToday;
    for (qsizetype i = 0; i < returns.size(); ++i) {
        const ReturnedPart& returned = returns[i];
        const std::optional<ReturnTotals>& totals = read[std::size_t(i)];
        const qint32 user =
            totals && totals->userNumber != 0 ? totals->userNumber : returned.userNumber;
        PickerSum& sum = pickers[user];
        sum.day.userNumber = user;
        ++sum.day.parts;
        if (totals) {
            sum.day.lines += totals->lines;
            sum.day.units += totals->units;
            if (const auto minutes = minutesPicking(*totals))
                sum.minutes.push_back(*minutes);
        } else {
            picking.withoutTotals << returned.file;
        }
        if (returned.returned.date() == status.now.date())
            ++picking.partsPerHour[std::size_t(returned.returned.time().hour())];
        else
            ++picking.partsAheadOfClock;
    }
    for (PickerSum& sum : pickers) {
        sum.day.medianMinutes = median(std::move(sum.minutes));
        picking.pickers << sum.day;
    }
    status.picking = picking;
}

QString minutesText(double minutes) {
    const double tenths = std::round(minutes * 10);
    if (std::fmod(tenths, 10) == 0)
        return QString::number(qint64(tenths / 10));
    return QString::number(tenths / 10, 'f', 1);
}

} // namespace tarvo::tools
