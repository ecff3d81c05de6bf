// The sounds the character, field and unit code asks for. The client's sound table answers them
// (sound/game_sound.cpp sets the hooks); the server has no sound device and leaves them unset,
// so each call plays nothing and answers 0.
#pragma once

struct smUNIT;

struct sSOUND_HOOKS {
    int (*playCommon)(int index, int volume);
    int (*queueAnnounce)(int line);
    // index -1 stops the ambient loop.
    int (*playAmbient)(int index, int radius, int x, int y, int z);
    int (*resetAmbientDistance)(); // the distance to the nearest ambient source, then forgets it
    int (*playUnitMotion)(smUNIT* unit);
    int (*distanceVolume)(int x, int y, int z); // the volume of a sound at a point, by distance
};
extern sSOUND_HOOKS SoundHooks;

int SoundPlayCommon(int index, int volume);
int SoundQueueAnnounce(int line);
int SoundPlayAmbient(int index, int radius, int x, int y, int z);
int SoundResetAmbientDistance();
int SoundPlayUnitMotion(smUNIT* unit);
int SoundDistanceVolume(int x, int y, int z);
