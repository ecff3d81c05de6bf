// The game's sounds by meaning: the sound table built at graphics start (every sound file gets a
// slot of the effect layer in a fixed order of groups) and the calls that choose a slot and a
// volume for a motion, a weapon, an effect, a footstep, an ambient source, an announcer line, an
// NPC voice or a music change.
#pragma once

#include "win32_types.h"

#include <cstdint>

struct smUNIT;

constexpr int SOUND_TABLE_SIZE = 2500;
constexpr int SOUND_CANDIDATES = 32; // the most entries one play chooses among
constexpr int ANNOUNCE_RING_SIZE = 8;
constexpr int BGM_FULL_LEVEL = 360;

struct UnitSoundEntry {
    int32_t slot;
    int32_t groupCode;  // the folder's code: a class (1..11) or a monster sound code
    int32_t motionKind; // from the file name: 256 attack, 272 damage, 288 dead, 64, 80, 528, 336, 768
};
struct WeaponSoundEntry {
    int32_t slot;
    int32_t weaponClass; // from the file name, 1..18
};

extern UnitSoundEntry UnitSoundTable[SOUND_TABLE_SIZE];
extern int UnitSoundCount;
extern WeaponSoundEntry WeaponSoundTable[SOUND_TABLE_SIZE];
extern int WeaponSoundCount;
extern int InterfaceSoundStart;
extern int CommonSoundStart;
extern int EffectSoundStart;
// Names in the table (the last named slot).
extern int SoundNameCount;

// The announcer lines waiting to be played, with the ring's write and read counters.
extern int AnnounceRing[ANNOUNCE_RING_SIZE];
extern uint32_t AnnounceWrite, AnnounceRead;
// The music volume last set (360 while a track plays normally).
extern int BgmFadeLevel;
extern int BgmCurrentTrack;
extern int BgmRequestedTrack;

// Reused slots of the common group.
constexpr int COMMON_AMBIENT_SOUND = 5;
constexpr int COMMON_AMBIENT_LOOP = 9;
constexpr int COMMON_ANNOUNCER = 17;

int InitSoundTable(HWND window);
// Motion kind and weapon sound class of a file name by its prefix (0 when none matches).
int GetSoundMotionKind(const char* fileName);
int GetWeaponSoundClass(const char* fileName);

int GetDistanceVolume(int x, int y, int z);
int GetAmbientVolume(int x, int y, int z, int radius);
int ResetAmbientDistance();
int PlayUnitMotionSound(smUNIT* unit);
int PlayWeaponSound(smUNIT* unit);
int PlayFootstepSound(smUNIT* unit);
int PlaySoundByKey(int x, int y, int z, int weaponClass);
int PlayEffectSound(int effectCode, int x, int y, int z, int loop);
int StopEffectSound(int effectCode);
int PlayCommonSound(int index, int volume);
int PlayCommonSoundRate(int index, int volume, int rate);
int PlayInterfaceSound(int index, int volume);
int PlayCommonLoop(int index, int x, int y, int z);
int PlayAmbientLoop(int index);
int PlayAmbientSound(int index, int radius, int x, int y, int z);
int QueueAnnounceSound(int line);
int PrepareTalkSound(const char* npcName);
int PlayTalkSound();
int IsTalkPlaying();
void StopNpcVoice();
int ChangeBgm(int track);
int PlayBgmNow(int track);
int SoundStep();
