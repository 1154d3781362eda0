#pragma once

#include "station/station.h"

class QWidget;

namespace tarvo::admin {

// Opens the options menu modally; returns the index of the entry confirmed
// ("Continue Processing" is 0).
int showOptionsMenu(Station& station, QWidget* parent);

} // namespace tarvo::admin
