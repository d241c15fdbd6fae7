#pragma once
#include "rt/core/Time.h"
#include "kits/task/Task.h"
