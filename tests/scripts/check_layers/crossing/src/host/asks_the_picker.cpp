// A host step that asks the picker itself.
#include "host/claim.h"
#include "station/prompt.h"
#include "station/dialogs.h"
