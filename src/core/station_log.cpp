#include "core/station_log.h"

#include "core/text.h"

#include <QDateTime>
#include <QFile>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace tarvo::log {

Q_LOGGING_CATEGORY(station, "tarvo.station")
Q_LOGGING_CATEGORY(host, "tarvo.host")
Q_LOGGING_CATEGORY(picking, "tarvo.picking")
Q_LOGGING_CATEGORY(prompt, "tarvo.prompt")

namespace {

constexpr qint64 rotateAt = 1024 * 1024;
constexpr int olderFiles = 4;
// A log that cannot be rotated grows on to twice the rotation size, then
// leaves lines out; it tries the rotation again after this many lines.
constexpr qint64 growAtMost = 2 * rotateAt;
constexpr qint64 noticeRoom = 1024; // kept free below growAtMost for the line that says so
constexpr int retryAfterLines = 100;

// The open log file; every member under the mutex.
struct LogFile {
    std::mutex mutex;
    QString path;
    int fd = -1;
    qint64 size = 0;
    QtMessageHandler previous = nullptr;
    bool installed = false;
    QByteArray hostName;
    int linesBeforeRetry = 0; // after a refused rotation: lines to go before the next try
    bool refusalTold = false; // the log says once that it cannot be rotated
    bool fullTold = false;    // ... and once that it leaves lines out
};

LogFile& logFile() {
    static LogFile file;
    return file;
}

thread_local QString currentStep;

QByteArray lineOf(const LogFile& f, QByteArrayView category, const QString& text) {
    return QDateTime::currentDateTime()
               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
               .toUtf8() +
           ' ' + f.hostName + ' ' + category.toByteArray() + ' ' + escapeControls(text).toUtf8() +
           '\n';
}

void openFile(LogFile& f) {
    if (f.fd >= 0)
        ::close(f.fd);
    f.fd = ::open(QFile::encodeName(f.path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                  0644);
    f.size = f.fd >= 0 ? ::lseek(f.fd, 0, SEEK_END) : 0;
    f.linesBeforeRetry = 0;
    f.refusalTold = false;
    f.fullTold = false;
}

void append(LogFile& f, const QByteArray& line) {
    qsizetype written = 0;
    while (f.fd >= 0 && written < line.size()) {
        const ssize_t n = ::write(f.fd, line.constData() + written, size_t(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // a full or gone disk: the station goes on without its log
        written += n;
    }
    f.size += written;
}

// tarvo.log becomes tarvo.log.1, and so on; the oldest goes. When tarvo.log
// cannot be renamed it stays open, the log says so once, and the rotation
// waits retryAfterLines lines before it is tried again.
void rotate(LogFile& f) {
    const auto name = [&f](int k) {
        return QFile::encodeName(k == 0 ? f.path : f.path + u'.' + QString::number(k));
    };
    for (int k = olderFiles; k >= 2; --k)
        ::rename(name(k - 1).constData(), name(k).constData());
    const QByteArray current = name(0);
    const QByteArray newest = name(1);
    const int refused = ::rename(current.constData(), newest.constData()) == 0 ? 0 : errno;
    // A log deleted under the station is no obstacle: it is made anew.
    if (refused == 0 || refused == ENOENT)
        return openFile(f);
    f.linesBeforeRetry = retryAfterLines;
    if (f.refusalTold)
        return;
    f.refusalTold = true;
    append(f, lineOf(f, "station",
                     QStringLiteral("log: tarvo.log cannot be renamed to tarvo.log.1 (%1): it goes "
                                    "on growing, and the rotation is tried again every %2 lines")
                         .arg(qt_error_string(refused))
                         .arg(retryAfterLines)));
}

void writeLine(LogFile& f, const QByteArray& line) {
    if (f.fd < 0)
        return;
    if (f.size > 0 && f.size + line.size() > rotateAt) {
        if (f.linesBeforeRetry > 0)
            --f.linesBeforeRetry;
        else
            rotate(f);
    }
    if (f.size + line.size() > growAtMost - noticeRoom) {
        if (!f.fullTold) {
            f.fullTold = true;
            append(f, lineOf(f, "station",
                             QStringLiteral("log: tarvo.log cannot be rotated and stops at 2 MB: "
                                            "the lines that follow are left out until it can be")));
        }
        return;
    }
    append(f, line);
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    LogFile& f = logFile();
    const bool ours = context.category && qstrncmp(context.category, "tarvo.", 6) == 0;
    if (!ours) {
        if (f.previous)
            f.previous(type, context, text);
        return;
    }
    std::lock_guard lock(f.mutex);
    writeLine(f, lineOf(f, context.category + 6, text));
}

} // namespace

QString OrderRef::text() const {
    if (number <= 0)
        return {};
    QString text = QStringLiteral("order %1").arg(number);
    if (parts > 0)
        text += QStringLiteral(" part %1/%2").arg(part).arg(parts);
    if (!area.isEmpty())
        text += QStringLiteral(" area ") + area;
    return text;
}

void event(const QLoggingCategory& category, const QString& step, const QString& outcome,
           const OrderRef& order) {
    // Before a station opened its log (tools, tests of single operations)
    // there is nowhere to write.
    if (!category.isInfoEnabled() || logFile().fd < 0)
        return;
    const QString where = order.text();
    QMessageLogger(nullptr, 0, nullptr, category.categoryName()).info().noquote()
        << step + (where.isEmpty() ? QString() : u' ' + where) + QStringLiteral(": ") + outcome;
}

Step::Step(const QString& name) : outer_(currentStep) {
    currentStep = name;
}

Step::~Step() {
    currentStep = outer_;
}

QString Step::current() {
    return currentStep;
}

StepLog::StepLog(const QLoggingCategory& category, const QString& name, const OrderRef& order)
    : step_(name), category_(category), name_(name), order_(order) {}

StepLog::~StepLog() {
    event(category_, name_, outcome_, order_);
}

void openStationLog(const QString& programFolder) {
    LogFile& f = logFile();
    std::lock_guard lock(f.mutex);
    f.hostName = escapeControls(QSysInfo::machineHostName()).toUtf8();
    if (f.hostName.isEmpty())
        f.hostName = "-";
    f.path = programFolder + QStringLiteral("tarvo.log");
    openFile(f);
    if (!f.installed) {
        f.previous = qInstallMessageHandler(handle);
        f.installed = true;
    }
}

} // namespace tarvo::log
