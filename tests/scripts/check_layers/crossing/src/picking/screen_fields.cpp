// A scan rule that writes the main screen's fields.
#include "station/main_fields.h"
