#include "station/prompt.h"
#include "picking/line_model.h"
#include "gui/dialogs/widgets.h"
