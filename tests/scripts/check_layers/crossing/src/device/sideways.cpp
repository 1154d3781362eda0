#include "device/wave.h"
#include "store/database.h"
