#pragma once
#include "rt/core/Time.h"
#include "kits/task/Task.h"
// static_assert(true) and WRK_ASSERT(x, "y") are fine; so is a name like do_assert(x).
static_assert(sizeof(int) >= 4, "ints hold 32 bits");
