/*
 * Asserts that the count is positive; with NDEBUG nothing is checked.
 */
#pragma once
#include "game/Manager/GameManager.h"
inline void Plant(int n) { assert(n > 0 && "a positive count"); }
