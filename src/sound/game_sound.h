// The game's sound calls and music changes.
#pragma once

// The music volume last set (360 while a track plays normally).
extern int BgmFadeLevel;
