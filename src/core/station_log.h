#pragma once

#include <QLoggingCategory>
#include <QString>

namespace tarvo::log {

// One category a subsystem; QT_LOGGING_RULES tunes them ("tarvo.prompt=false").
Q_DECLARE_LOGGING_CATEGORY(station) // start and end, sign-on, utilities, pending order
Q_DECLARE_LOGGING_CATEGORY(host)    // host check, queue, claim, finalize, release, refresh
Q_DECLARE_LOGGING_CATEGORY(picking) // the import of an order, each scan and manual confirm
Q_DECLARE_LOGGING_CATEGORY(prompt)  // every message shown to the picker

// The order a step concerns; an empty one names none.
struct OrderRef {
    qint32 number = 0;
    qint32 part = 0;
    qint32 parts = 0;
    QString area;

    QString text() const;
};

// One line of the log: the step, the order where there is one, the outcome.
void event(const QLoggingCategory& category, const QString& step, const QString& outcome,
           const OrderRef& order = {});

// Names the step under way, so that a message shown to the picker inside it
// is logged with it.
class Step {
public:
    explicit Step(const QString& name);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    static QString current();

private:
    QString outer_;
};

// A step whose outcome is logged when it ends, however it ends: the text
// last given, or "stopped" (a message shown to the picker said why). Names
// the step meanwhile, as Step does.
class StepLog {
public:
    StepLog(const QLoggingCategory& category, const QString& name, const OrderRef& order);
    ~StepLog();
    StepLog(const StepLog&) = delete;
    StepLog& operator=(const StepLog&) = delete;
    void outcome(const QString& text) { outcome_ = text; }

private:
    Step step_;
    const QLoggingCategory& category_;
    QString name_;
    OrderRef order_;
    QString outcome_ = QStringLiteral("stopped");
};

// Writes the log to `tarvo.log` in the program folder from now on: one line
// an event, written at once (a crash keeps every line before it), its
// control characters escaped (\r, \n, \t, \xHH, and \\ for a backslash), the
// file rotated at 1 MB with four older files kept (tarvo.log.1 is the
// newest). A rotation refused (tarvo.log cannot be renamed) is said once in
// the log and tried again 100 lines later; meanwhile the file grows to 2 MB
// at most, and says when it leaves lines out. Messages of other categories
// go on to the handler there was before. A log that cannot be written is
// given up silently: it never stops the station.
void openStationLog(const QString& programFolder);

} // namespace tarvo::log
