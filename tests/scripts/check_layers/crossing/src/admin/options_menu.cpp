#include "station/options.h"
