#pragma once

#include "station/options.h"

class QWidget;

namespace tarvo::options {

// Opens the options menu modally; returns the entry confirmed last, or the
// one a utility chose when it closed the menu.
MenuEntry showOptionsMenu(Station& station, QWidget* parent);

} // namespace tarvo::options
