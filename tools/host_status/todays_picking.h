#pragma once

#include "core/decimal.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>

#include <array>
#include <optional>
#include <vector>

namespace tarvo::tools {

struct HostStatus;
struct ReturnedPart;

// What the totals line of a return file tells of its picking.
struct ReturnTotals {
    qint32 userNumber = 0; // who finalized; 0 when the line does not say
    int lines = 0;
    Decimal units;
    std::optional<QTime> claimed;   // the time of day the part was loaded at the station
    std::optional<QTime> finalized; // the time of day it was finalized
};

// How far from its end a return file's totals line is looked for.
constexpr qsizetype totalsTail = 1024;

// The totals line of a return file ("TTL" and the order number, the user,
// the bundles, the lines, the units, the claim and finalize times as
// "hhmmss", the area, each followed by "~"); none when the file has no such
// line or its lines and units are not numbers.
std::optional<ReturnTotals> returnTotals(QByteArrayView bytes);

// Minutes from claim to finalize; a finalize before its claim's time of day
// was the next day. None when a time is not known.
std::optional<double> minutesPicking(const ReturnTotals& totals);

// One picker's day.
struct PickerDay {
    qint32 userNumber = 0;
    int parts = 0;                       // order parts returned today
    int lines = 0;                       // lines of those parts
    Decimal units;                       // units shipped on them
    std::optional<double> medianMinutes; // from claim to finalize, over the parts
                                         // whose two times are known
};

// The day's picking from the return files that came back today: the user is
// the one who finalized, or the one of the file's name where its totals do
// not say.
struct TodaysPicking {
    QList<PickerDay> pickers;           // by user number
    std::array<int, 24> partsPerHour{}; // by the hour of the return file's time
    int partsAheadOfClock = 0;          // return files with a time after today: in no hour
    QStringList withoutTotals;          // return files of today whose totals could not be read:
                                        // counted as parts, without lines or units
};

// Users' names by number from "eu.dat" at the root of the host folder; empty
// when it is not there. The first line of a number names it.
QHash<qint32, QString> readUserNames(const QString& hostPath);

// Reads the return files of `status.returnedToday` (the only files whose time
// says they are of today) and "eu.dat", and fills in the status's picking and
// user names. Opens files for reading only.
void readTodaysPicking(const QString& hostPath, HostStatus& status);

// The two steps of readTodaysPicking besides "eu.dat": the totals of the
// return files of `returns`, by their place there, the files opened for
// reading only; and the status's picking from the totals of its
// `returnedToday`.
std::vector<std::optional<ReturnTotals>> readReturnTotals(const QString& hostPath,
                                                          const QList<ReturnedPart>& returns);
void addTodaysPicking(HostStatus& status, const std::vector<std::optional<ReturnTotals>>& read);

// Minutes as the reports show them: whole, or with one decimal.
QString minutesText(double minutes);

} // namespace tarvo::tools
