#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tarvo::bench {

// One row of the table: its text after the name, whether it met its goals,
// and lines of detail printed under it.
struct Result {
    QString text;
    bool met = false;
    QStringList details;
};

// The station's figure of a code path and its limit's.
struct Timing {
    double station = 0;
    double limit = 0;
    double stationP99 = 0;
};

// The milliseconds the work takes.
double millis(const std::function<void()>& work);
// The value below which this share of the values lies.
double percentile(std::vector<double> values, double share);
double median(const std::vector<double>& values);
// "12.3 ms": three figures at the most, and the unit.
QString amount(double value, const char* unit);

// The row of a figure beside its limit: their ratio against the goal.
Result compare(double station, double limit, const char* unit, double goal);
// Adds a further goal of the row.
void addBeyond(Result& r, const QString& text, bool met);

// The slope of the figures on a log-log scale between consecutive sizes.
std::vector<double> exponents(const QList<int>& sizes, const std::vector<double>& figures);
// The row of a figure at several sizes: the exponents of its growth against
// the goal, beside its limit's; the figures in a line of detail.
Result growthResult(const QList<int>& sizes, const std::vector<Timing>& figures, const char* unit,
                    const char* limitName, double goal);

} // namespace tarvo::bench
