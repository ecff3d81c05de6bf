/*
 * Passes each sound request to its hook and tests the pointer on every call, so hooks may be set
 * late or left out one by one. A result of 0 can mean an unset hook as well as a hook's own
 * answer.
 */
#include "base/sound_hooks.h"

sSOUND_HOOKS SoundHooks = {};

int SoundPlayCommon(int index, int volume) {
    return SoundHooks.playCommon ? SoundHooks.playCommon(index, volume) : 0;
}

int SoundQueueAnnounce(int line) {
    return SoundHooks.queueAnnounce ? SoundHooks.queueAnnounce(line) : 0;
}

int SoundPlayAmbient(int index, int radius, int x, int y, int z) {
    return SoundHooks.playAmbient ? SoundHooks.playAmbient(index, radius, x, y, z) : 0;
}

int SoundResetAmbientDistance() {
    return SoundHooks.resetAmbientDistance ? SoundHooks.resetAmbientDistance() : 0;
}

int SoundPlayUnitMotion(smUNIT* unit) {
    return SoundHooks.playUnitMotion ? SoundHooks.playUnitMotion(unit) : 0;
}

int SoundDistanceVolume(int x, int y, int z) {
    return SoundHooks.distanceVolume ? SoundHooks.distanceVolume(x, y, z) : 0;
}
