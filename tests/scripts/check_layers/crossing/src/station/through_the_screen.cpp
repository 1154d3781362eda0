#include "core/prompt.h"
#include "picking/line_model.h"
#include "gui/dialogs/widgets.h"
