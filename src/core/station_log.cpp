#include "core/station_log.h"

#include <QDateTime>
#include <QFile>
#include <QSysInfo>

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

// The open log file; every member under the mutex.
struct LogFile {
    std::mutex mutex;
    QString path;
    int fd = -1;
    qint64 size = 0;
    QtMessageHandler previous = nullptr;
    bool installed = false;
    QByteArray hostName;
};

LogFile& logFile() {
    static LogFile file;
    return file;
}

thread_local QString currentStep;

void openFile(LogFile& f) {
    if (f.fd >= 0)
        ::close(f.fd);
    f.fd = ::open(QFile::encodeName(f.path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                  0644);
    f.size = f.fd >= 0 ? ::lseek(f.fd, 0, SEEK_END) : 0;
}

// tarvo.log becomes tarvo.log.1, and so on; the oldest goes.
void rotate(LogFile& f) {
    for (int k = olderFiles; k >= 1; --k) {
        const QString older = f.path + u'.' + QString::number(k);
        const QString newer = k == 1 ? f.path : f.path + u'.' + QString::number(k - 1);
        ::rename(QFile::encodeName(newer).constData(), QFile::encodeName(older).constData());
    }
    openFile(f);
}

void writeLine(LogFile& f, const QByteArray& line) {
    if (f.fd < 0)
        return;
    if (f.size > 0 && f.size + line.size() > rotateAt)
        rotate(f);
    qsizetype written = 0;
    while (f.fd >= 0 && written < line.size()) {
        const ssize_t n = ::write(f.fd, line.constData() + written, size_t(line.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // a full or gone disk: the station goes on without its log
        written += n;
    }
    f.size += written;
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    LogFile& f = logFile();
    const bool ours = context.category && qstrncmp(context.category, "tarvo.", 6) == 0;
    if (!ours) {
        if (f.previous)
            f.previous(type, context, text);
        return;
    }
    const QByteArray line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8() +
        ' ' + f.hostName + ' ' + QByteArray(context.category + 6) + ' ' +
        text.toUtf8().replace('\r', ' ').replace('\n', ' ') + '\n';
    std::lock_guard lock(f.mutex);
    writeLine(f, line);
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
    f.hostName = QSysInfo::machineHostName().toUtf8();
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
