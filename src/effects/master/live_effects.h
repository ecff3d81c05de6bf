// The live effects of the start screens, cleared when a screen starts and stepped with it.
#pragma once

int InitLiveEffects();
int UpdateLiveEffects();
