#include "game/game_version.h"
