// The fixed folder and file lists of the sound table (paths relative to the game folder).
#pragma once

#include <cstdint>

constexpr int UNIT_SOUND_FOLDER_COUNT = 228;
constexpr int EFFECT_SOUND_COUNT = 251;
constexpr int INTERFACE_SOUND_COUNT = 26;
constexpr int COMMON_SOUND_COUNT = 26;
constexpr int BGM_TRACK_COUNT = 12;
constexpr int AMBIENT_LOOP_COUNT = 13;
constexpr int AMBIENT_SOUND_COUNT = 28;
constexpr int ANNOUNCE_SOUND_COUNT = 17;

// A folder of unit sounds ("...\"), searched for "*.wav". Codes 1 to 11 are the character
// classes; 0x1000 and above are monsters, non-player characters and special player forms.
struct UnitSoundFolder {
    const char* folder;
    int32_t groupCode;
};

// One skill effect sound: the row number is its offset from the effect group's first slot.
struct EffectSoundRow {
    int32_t effectCode;
    const char* file;
};

extern const UnitSoundFolder UnitSoundFolders[UNIT_SOUND_FOLDER_COUNT];
extern const EffectSoundRow EffectSoundRows[EFFECT_SOUND_COUNT];
extern const char* const InterfaceSoundFiles[INTERFACE_SOUND_COUNT];
extern const char* const CommonSoundFiles[COMMON_SOUND_COUNT];
extern const char* const BgmTrackFiles[BGM_TRACK_COUNT];
extern const char* const AmbientLoopFiles[AMBIENT_LOOP_COUNT];
extern const char* const AmbientSoundFiles[AMBIENT_SOUND_COUNT];
extern const char* const AnnounceSoundFiles[ANNOUNCE_SOUND_COUNT];

// Folder of the non-player characters' voices; the names are made at run time.
#define TALK_SOUND_FOLDER "wav\\Talk\\"
// Folder of the weapon sounds.
#define WEAPON_SOUND_FOLDER "wav\\Effects\\weapon\\"
