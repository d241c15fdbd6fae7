#pragma once
#include "game/Manager/GameManager.h"
