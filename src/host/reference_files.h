#pragma once

#include "core/dialogs.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarvo::host {

// Reports the loading of a long file: lines done so far, lines in all.
using Progress = std::function<void(int done, int total)>;

// The lines of a host text file. A line ends at CR LF or at a lone CR, which
// are not part of it; a last line without an end counts too.
QStringList hostLines(QByteArrayView bytes);

// The five fields of a "~" line: text after the fifth "~" is ignored and
// fields missing at the end are empty. No value is trimmed.
QStringList tildeFields(const QString& line);

// The reference files at the root of the host folder. Each does nothing when
// its file is missing; a line that cannot be stored stops its file with a
// message titled after the operation, and the rows stored before it stay.
void retrieveCategories(const StationState& state, Dialogs& dialogs); // "scats.dat"
void retrieveUsers(const StationState& state, Dialogs& dialogs,
                   const Progress& progress = {});               // "eu.dat"
void retrieveAreas(const StationState& state, Dialogs& dialogs); // "area.dat"

// All three, in that order: the refresh of reference data from the host.
void refreshFromHost(const StationState& state, Dialogs& dialogs, const Progress& progress = {});

} // namespace tarvo::host
