/*
 * Times work and turns the measured figures into table rows that say whether a goal was met.
 * compare judges one pair of figures by ratio, while growthResult judges a series by how steeply
 * it grows with size. Both decide on the unrounded numbers and round for the text alone.
 */
#include "figures.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tarvo::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Fewer decimals as values grow: 123.4 gives "123", 12.34 "12.3", 1.234 "1.23" and 0.1234 "0.123".
QString number(double value) {
    const int decimals = value >= 100 ? 0 : value >= 10 ? 1 : value >= 1 ? 2 : 3;
    return QString::number(value, 'f', decimals);
}

} // namespace

double millis(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. No values give 0.
double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Four values with a share of 0.5 give index 2, the upper of the middle two. The cap keeps a
    // share of 1 inside the list.
    const std::size_t at = std::min(values.size() - 1, std::size_t(share * double(values.size())));
    return values[at];
}

double median(const std::vector<double>& values) {
    return percentile(values, 0.5);
}

QString amount(double value, const char* unit) {
    return number(value) + u' ' + QLatin1String(unit);
}

Result compare(double station, double limit, const char* unit, double goal) {
    // 95 against a limit of 70 gives 1.36. A limit of 0 gives ratio 0, which meets any goal that
    // is not negative.
    const double ratio = limit > 0 ? station / limit : 0;
    return {QStringLiteral("station %1, limit %2, ratio %3 x (goal %4 x)")
                .arg(amount(station, unit), amount(limit, unit), QString::number(ratio, 'f', 2),
                     QString::number(goal, 'g', 3)),
            ratio <= goal,
            {}};
}

void addBeyond(Result& r, const QString& text, bool met) {
    r.text += QStringLiteral(", ") + text;
    // A goal missed earlier stays missed, whatever is added later.
    r.met = r.met && met;
}

// Doubling the size while the figure doubles gives 1; a fourfold figure gives 2. Neighbouring
// sizes must differ, and a figure of 0 or less gives NaN.
std::vector<double> exponents(const QList<int>& sizes, const std::vector<double>& figures) {
    std::vector<double> slopes;
    for (qsizetype i = 1; i < sizes.size(); ++i)
        slopes.push_back(figures[i - 1] > 0 && figures[i] > 0
                             ? std::log(figures[i] / figures[i - 1]) /
                                   std::log(double(sizes[i]) / sizes[i - 1])
                             : qQNaN());
    return slopes;
}

// "import, 1000 lines: 95 ms (limit 70 ms) ... exponents 1.02, 1.05 (goal at most 1.1)".
Result growthResult(const QList<int>& sizes, const std::vector<Timing>& figures, const char* unit,
                    const char* limitName, double goal) {
    std::vector<double> station;
    std::vector<double> limit;
    QStringList steps;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        station.push_back(figures[i].station);
        limit.push_back(figures[i].limit);
        steps << QStringLiteral("%1 lines: %2 (%3 %4)")
                     .arg(sizes[i])
                     .arg(amount(figures[i].station, unit), QLatin1String(limitName),
                          amount(figures[i].limit, unit));
    }
    Result r{{}, true, {steps.join(QStringLiteral("; "))}};
    QStringList slopes;
    for (const double slope : exponents(sizes, station)) {
        slopes << QString::number(slope, 'f', 2);
        // NaN fails this comparison, so a pair without a usable figure misses the goal. With a
        // single size there are no slopes and the row counts as met.
        r.met = r.met && slope <= goal;
    }
    // The limit's slopes are printed for reference and do not affect met.
    QStringList limitSlopes;
    for (const double slope : exponents(sizes, limit))
        limitSlopes << QString::number(slope, 'f', 2);
    r.text = QStringLiteral("exponents %1 (goal at most %2; %3 %4)")
                 .arg(slopes.join(QStringLiteral(", ")), QString::number(goal, 'g', 3),
                      QLatin1String(limitName), limitSlopes.join(QStringLiteral(", ")));
    return r;
}

} // namespace tarvo::bench
