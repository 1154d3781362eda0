#include "core/decimal.h"
#include "decimal.h"
#include <QString>
