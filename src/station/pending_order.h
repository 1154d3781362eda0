#pragma once

#include "station/station.h"

namespace tarvo {

// An order left in the local tables at start-up is offered again: resumed,
// returned to the host queue for someone else, or cleared.
void checkForPending(Station& station);

} // namespace tarvo
