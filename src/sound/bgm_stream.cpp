#include "sound/bgm_stream.h"

// PLACEHOLDER: the music stream (DirectSound buffer refilled on the multimedia timer); no music
// plays until it exists.
void SetBgmVolume(int) {}

// PLACEHOLDER: the music stream; nothing plays, so there is nothing to stop.
void StopBgm() {}
