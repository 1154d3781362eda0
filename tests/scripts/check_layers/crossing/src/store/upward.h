#pragma once

#include "core/failure.h"
#include "gui/main/tarvo_main.h"
