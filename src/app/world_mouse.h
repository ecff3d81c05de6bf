// World mouse actions and camera input as the window procedure calls them.
#pragma once

#include "app/game_camera.h"
#include "app/mouse_actions.h"
