#include "sound/sound_services.h"

// PLACEHOLDER: waits for the DirectSound layer (effects and music objects).
int CreateSoundDevices() {
    return 1;
}
// PLACEHOLDER: waits for the sound-effect buffers and the music stream.
int StopAllWavs() {
    return 1;
}
// PLACEHOLDER: waits for the music stream; music is not available.
int OpenBgm(const char*) {
    return 1;
}
// PLACEHOLDER: waits for the music stream.
void PlayBgm() {}
// PLACEHOLDER: waits for the game sound table.
int PlayBgmNow(int) {
    return 1;
}
// PLACEHOLDER: waits for the game sound table.
int PlayUnitMotionSound(smUNIT*) {
    return 0;
}
