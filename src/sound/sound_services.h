// Sound calls of the application shell.
#pragma once

struct smUNIT;

int CreateSoundDevices();
int StopAllWavs();
int OpenBgm(const char* file);
void PlayBgm();
int PlayBgmNow(int track);
int PlayUnitMotionSound(smUNIT* unit);
