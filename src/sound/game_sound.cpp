/*
 * Turns game events into plays of numbered wav slots and drives the fading of the background
 * music. InitSoundTable must run first: it names the slots from fixed lists and folder scans, and
 * keeps the first slot of each list group and one row per unit or weapon file. The play functions
 * then reach a slot as group start plus index, or by a random pick among the matching rows, with a
 * volume that falls with the squared distance to PlayerUnit. SoundStep, called once per step,
 * carries the state that outlives a call: the music fade and the announcer queue. Static
 * initialisers hand several of these functions to the feedback and sound hooks, so other code
 * reaches them without calling them by name.
 */
#include "sound/game_sound.h"

#include "base/logger.h"
#include "base/player_feedback.h"
#include "base/process_globals.h"
#include "base/sound_hooks.h"
#include "base/string_utils.h"
#include "engine/engine_config.h"
#include "gamedata/model_info.h"
#include "items/item_services.h"
#include "sound/bgm_stream.h"
#include "sound/sound_buffers.h"
#include "sound/sound_file_lists.h"
#include "units/unit.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

// One row per scanned file. Several rows may share a group and motion kind; PlayUnitMotionSound
// picks among them at random.
UnitSoundEntry UnitSoundTable[SOUND_TABLE_SIZE];
int UnitSoundCount = 0;
WeaponSoundEntry WeaponSoundTable[SOUND_TABLE_SIZE];
int WeaponSoundCount = 0;
// The group starts are slot numbers to which an index is added. They stay 0 until InitSoundTable
// has run.
int InterfaceSoundStart = 0;
int CommonSoundStart = 0;
int EffectSoundStart = 0;
// The highest slot named so far; slot 0 is never given out, so 0 can mean "no slot".
int SoundNameCount = 0;

// The level last set by a fade or a track start; SoundStep compares with it to skip volume calls
// that change nothing.
int BgmFadeLevel = 0;
int BgmCurrentTrack = -1;
// The track a running fade leads to, -1 for silence. It may change during the fade;
// BgmCurrentTrack follows only when the fade ends.
int BgmRequestedTrack = -1;

int AnnounceRing[ANNOUNCE_RING_SIZE];
// Both counters only grow between table resets. Their difference is the number of waiting lines,
// and the place in the ring is the counter modulo the ring size.
uint32_t AnnounceWrite = 0, AnnounceRead = 0;

namespace {

constexpr int kRate = 2205; // 22,050 Hz
constexpr int kMaxVolume = 400;
constexpr int kFarAmbient = 65535;
constexpr int kKindPlayer = 128;
constexpr int kLazyGroupCode = 0x1000; // monsters and NPCs load at their first play

DWORD BgmFadeStart = 0;
bool BgmFading = false;

// The announcer line that was last handed to the shared slot, -1 when the next one may start.
int AnnounceLine = -1;
uint32_t AnnounceStepCounter = 0;

int AmbientLoopCurrent = -1;
int AmbientSoundCurrent = -1;
// Audible ambient sources handled since the last ResetAmbientDistance; only the first of them may
// change the sound.
int AmbientCounter = 0;
// The smallest ambient distance since the last reset; kFarAmbient means that no source came within
// reach.
int AmbientNearest = kFarAmbient;
int CommonLoopCurrent = -1;
uint32_t FootstepCounter = 0;

// 0 until the first voice is played; then one slot is reserved and reused for each voice.
int TalkSlot = 0;
int TalkPlaying = 0;
char TalkName[32];
uint32_t TalkHash = 0;

struct Prefix {
    const char* text;
    int value;
};
// The values are compared with a motion's state code. "hammer" (768) is reached through the swap
// from 256 in PlayUnitMotionSound.
const Prefix kMotionPrefixes[] = {{"attack", 256}, {"damage", 272}, {"dead", 288},
                                  {"neutral", 64}, {"move", 80},    {"disappear", 528},
                                  {"change", 528}, {"skill", 336},  {"hammer", 768}};
// The values are the weapon classes PlayWeaponSound chooses from, so the numbers here and there
// must stay in step.
const Prefix kWeaponPrefixes[] = {{"one hand swing axe", 1},
                                  {"two hand swing axe", 2},
                                  {"one hand swing sword", 3},
                                  {"two hand swing sword", 4},
                                  {"one hand swing spear", 5},
                                  {"two hand swing spear", 6},
                                  {"one hand scratch", 7},
                                  {"bow shoot", 8},
                                  {"one hand swing blunt", 9},
                                  {"two hand swing blunt", 10},
                                  {"throwing", 11},
                                  {"one hand miss", 12},
                                  {"two hand miss", 13},
                                  {"punch hit", 14},
                                  {"one hand small swing", 15},
                                  {"critical hit", 16},
                                  {"one hand casting", 17},
                                  {"two hand casting", 18}};

// A capital letter of the name matches the prefix's small letter.
// Mend: the name's end matches nothing; its terminator plus 32 passed for a blank of the prefix and
// the comparison went on reading past the name.
bool HasPrefix(const char* name, const char* prefix) {
    // Only the name is folded, so table prefixes must be written in small letters: 'A' (65) plus
    // 32 is 'a' (97), but a capital in a prefix would miss a small letter.
    for (; *prefix; prefix++, name++)
        if (!*name || (*prefix != *name && *prefix != *name + 32)) return false;
    return true;
}

template <size_t N> int MatchPrefix(const char* name, const Prefix (&table)[N]) {
    // The first match wins. 0 stands for no match, so no table row may use it as its value.
    for (const Prefix& p : table)
        if (HasPrefix(name, p.text)) return p.value;
    return 0;
}

// Names the next slot; 0 when the name does not fit or the table is full (slot numbers stay at
// or below the last slot).
int NameNextSlot(const char* folder, const char* file) {
    if (SoundNameCount + 1 > WAV_SLOT_LAST) return 0;
    const int slot = SoundNameCount + 1;
    // snprintf returns the length the whole name needs, so a result of WAV_NAME_SIZE or more means
    // the name was cut. The slot is then cleared, and as the count has not moved yet, the next
    // name gets the same slot.
    if (std::snprintf(WavFileNames[slot], WAV_NAME_SIZE, "%s%s", folder, file) >= WAV_NAME_SIZE) {
        WavFileNames[slot][0] = 0;
        Logger::Instance()->Log(LOG_ERROR, "Sound file name too long for the sound table: %s%s", folder,
                                file);
        return 0;
    }
    SoundNameCount = slot;
    return slot;
}

// Names a group of files; gives the group's first slot (which may lie past the table when it is
// full: plays of such slots are refused by the effect layer).
int NameGroup(const char* const* files, int count) {
    const int start = SoundNameCount + 1;
    // Stops at the first name that fails: skipping just that one would shift every later index of
    // the group by one slot.
    for (int i = 0; i < count; i++)
        if (!NameNextSlot("", files[i])) break;
    return start;
}

// Calls `add(fileName)` for every "*.wav" of the folder, in the order of the directory scan.
template <class Add> void ScanFolder(const char* folder, Add add) {
    // The eight extra bytes hold the five characters of "*.wav" and the terminator behind a folder
    // of full length.
    char pattern[WAV_NAME_SIZE + 8];
    std::snprintf(pattern, sizeof pattern, "%s*.wav", folder);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        // In a do-while loop, continue still runs the condition, so the scan moves on to the next
        // entry.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        // A false from add ends the scan, and the handle is still closed below.
        if (!add(fd.cFileName)) break;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

int RandomOf(int count) {
    // The count must be above 0; callers leave before this when they found no candidate.
    return win_rand() % count;
}

// The squared distance to the player in map units (each difference shifted right by 8), summed in
// 64 bits. Mend: summed in 32 bits, a source a field's width away wraps to a negative or small sum
// and plays as the loudest sound there is (a player at (35000, -31000) hears the origin at a volume
// of 1,917,642).
int64_t SquaredMapDistance(int x, int y, int z) {
    // Without a player the distance is 0, so GetDistanceVolume gives full volume.
    if (!PlayerUnit) return 0;
    const int64_t dx = (x - PlayerUnit->pX) >> 8;
    const int64_t dy = (y - PlayerUnit->pY) >> 8;
    const int64_t dz = (z - PlayerUnit->pZ) >> 8;
    return dx * dx + dy * dy + dz * dz;
}

// d2 of the distance rule; -1 (too far to hear, as a wrapped sum was) when the squared distance
// passes the 32-bit range.
int DistanceSquared(int x, int y, int z) {
    const int64_t sum = SquaredMapDistance(x, y, z);
    if (sum > INT32_MAX) return -1;
    // 100 map units give 10000 / 1100 = 9 and so volume 391. From 664 map units on, the result is
    // at least 400, which is silence.
    return (int)(sum / 1100);
}

int PlayRandomWeaponSound(int weaponClass, int volume) {
    int slots[SOUND_CANDIDATES];
    int n = 0;
    // Matching files past SOUND_CANDIDATES are not collected and so cannot be picked.
    for (int i = 0; i < WeaponSoundCount && n < SOUND_CANDIDATES; i++)
        if (WeaponSoundTable[i].weaponClass == weaponClass) slots[n++] = WeaponSoundTable[i].slot;
    if (n == 0) return 0;
    PlayWav(slots[RandomOf(n)], 0, (DWORD)volume, kRate);
    return 1;
}

void StartBgmTrack(int track) {
    // Mend: a track number past the list read a file name from outside it.
    if (track < 0 || track >= BGM_TRACK_COUNT) {
        Logger::Instance()->Log(LOG_ERROR, "No music track %d", track);
        return;
    }
    // OpenBgm closes the old track first. If the new file cannot be opened, PlayBgm finds no open
    // track and the music stays silent.
    OpenBgm(BgmTrackFiles[track]);
    PlayBgm();
}

void AnnouncerStep() {
    const int slot = CommonSoundStart + COMMON_ANNOUNCER;
    if (AnnounceLine >= 0) {
        // All announcer lines share one slot, so the next is loaded only after the previous has
        // finished.
        if (IsWavPlaying(slot)) return;
        AnnounceLine = -1;
    }
    if (AnnounceRead == AnnounceWrite) return;
    const int line = AnnounceRing[AnnounceRead % ANNOUNCE_RING_SIZE];
    if (line < 0 || line >= ANNOUNCE_SOUND_COUNT) {
        AnnounceRead++; // Mend: no such line (it indexed past the list): dropped, not retried for ever
        return;
    }
    AnnounceLine = line;
    if (!LoadWavIntoSlot(AnnounceSoundFiles[line], slot)) return; // tried again eight steps later
    PlayWav(slot, 0, BGM_FULL_LEVEL, kRate);
    AnnounceRead++;
}

// The rules below the sound play the interface's sounds through this.
[[maybe_unused]] const bool PlayerSoundHookSet = [] {
    // Set before main runs, but InterfaceSoundStart gets its value in InitSoundTable, so sounds
    // asked for through the hook need that call first.
    PlayerFeedbackHooks.playSound = PlayInterfaceSound;
    return true;
}();

} // namespace

// "Attack 1.wav" gives 256; a name that starts with none of the prefixes gives 0.
int GetSoundMotionKind(const char* fileName) {
    return MatchPrefix(fileName, kMotionPrefixes);
}

// "Bow Shoot 2.wav" gives 8, the class PlayWeaponSound chooses for weapon family 0x0106.
int GetWeaponSoundClass(const char* fileName) {
    return MatchPrefix(fileName, kWeaponPrefixes);
}

int InitSoundTable(HWND window) {
    // Slots 1..2499 exist; the loaded flags of all of them start set.
    for (int i = 1; i < WAV_SLOT_COUNT; i++) {
        WavLoaded[i] = 1;
        WavFileNames[i][0] = 0;
    }
    SoundNameCount = 0;
    UnitSoundCount = 0;
    WeaponSoundCount = 0;
    // The slot count starts again at 0, so the old voice slot's number will go to another file;
    // the voice must reserve a new one.
    TalkSlot = 0;
    TalkPlaying = 0;
    // A fresh table starts with no announcer line, ambient sound, loop or fade under way.
    AnnounceWrite = AnnounceRead = AnnounceStepCounter = 0;
    AnnounceLine = -1;
    AmbientLoopCurrent = AmbientSoundCurrent = CommonLoopCurrent = -1;
    AmbientCounter = 0;
    AmbientNearest = kFarAmbient;
    FootstepCounter = 0;
    BgmFading = false;
    BgmCurrentTrack = BgmRequestedTrack = -1;

    // Named right after the count is cleared, so these files take slots 1 to 12 in this order.
    // Inserting or moving a name changes the slot numbers behind it.
    static const char* const kFixed[] = {"wav\\rain01.wav",
                                         "wav\\thunder1.wav",
                                         "wav\\Button.wav",
                                         "wav\\New.wav",
                                         "Wav\\CharacterDelete.wav",
                                         "Wav\\ButtonBack.wav",
                                         "Wav\\CharacterSelect.wav",
                                         "Wav\\NewChar.wav",
                                         "Wav\\Fire.wav",
                                         "Wav\\Thunder.wav",
                                         "Wav\\GameStart.wav",
                                         "Wav\\Login.wav"};
    // The count must equal the length of the list above.
    NameGroup(kFixed, 12);

    for (const UnitSoundFolder& f : UnitSoundFolders) {
        ScanFolder(f.folder, [&](const char* file) {
            if (UnitSoundCount >= SOUND_TABLE_SIZE) return false;
            const int slot = NameNextSlot(f.folder, file);
            if (!slot) return SoundNameCount < WAV_SLOT_LAST; // a name too long is skipped
            // A cleared flag leaves the file to be loaded at its first play.
            if (f.groupCode >= kLazyGroupCode) WavLoaded[slot] = 0;
            // A file with an unknown prefix still takes a slot and a row, with motion kind 0.
            UnitSoundTable[UnitSoundCount++] = {slot, f.groupCode, GetSoundMotionKind(file)};
            return true;
        });
    }
    ScanFolder(WEAPON_SOUND_FOLDER, [&](const char* file) {
        if (WeaponSoundCount >= SOUND_TABLE_SIZE) return false;
        const int slot = NameNextSlot(WEAPON_SOUND_FOLDER, file);
        if (!slot) return SoundNameCount < WAV_SLOT_LAST;
        WeaponSoundTable[WeaponSoundCount++] = {slot, GetWeaponSoundClass(file)};
        return true;
    });

    InterfaceSoundStart = NameGroup(InterfaceSoundFiles, INTERFACE_SOUND_COUNT);
    CommonSoundStart = NameGroup(CommonSoundFiles, COMMON_SOUND_COUNT);
    const char* effectFiles[EFFECT_SOUND_COUNT];
    // Row i of the effect table must land in slot EffectSoundStart + i, because PlayEffectSound
    // turns the row number into the slot.
    for (int i = 0; i < EFFECT_SOUND_COUNT; i++)
        effectFiles[i] = EffectSoundRows[i].file;
    EffectSoundStart = NameGroup(effectFiles, EFFECT_SOUND_COUNT);
    if (SoundNameCount >= WAV_SLOT_LAST)
        Logger::Instance()->Log(LOG_ERROR, "Sound table full: names past slot %d are left out",
                                WAV_SLOT_LAST);

    // Comes last, when the slot names and loaded flags are in place.
    InitSound(window);
    return 1;
}

int GetDistanceVolume(int x, int y, int z) {
    int d2 = DistanceSquared(x, y, z);
    // The -1 for "too far" becomes 400 here, which gives volume 0 just as any distance past the
    // limit does.
    if (d2 < 0 || d2 > kMaxVolume) d2 = kMaxVolume;
    return kMaxVolume - d2;
}

int GetAmbientVolume(int x, int y, int z, int radius) {
    // Without a player the source counts as out of reach and the volume is 0, unlike in
    // GetDistanceVolume.
    int e = kFarAmbient;
    if (PlayerUnit) {
        const int dx = (x - PlayerUnit->pX) >> 8;
        const int dy = (y - PlayerUnit->pY) >> 8;
        const int dz = (z - PlayerUnit->pZ) >> 8;
        auto far = [](int d) { return d > kFarAmbient || d < -kFarAmbient; };
        if (!far(dx) && !far(dy) && !far(dz)) {
            // In 64 bits, and no farther than an axis beyond reach (the same mend as above).
            const int64_t m = (SquaredMapDistance(x, y, z) - (int64_t)radius * radius) / 1100;
            e = m > kFarAmbient ? kFarAmbient : m < -kFarAmbient ? -kFarAmbient : (int)m;
        }
    }
    // Recorded for silent sources too, so that ResetAmbientDistance can report the nearest one.
    if (e < AmbientNearest) AmbientNearest = e;
    return kMaxVolume - (e < kMaxVolume ? e : kMaxVolume);
}

int ResetAmbientDistance() {
    const int nearest = AmbientNearest;
    AmbientNearest = kFarAmbient;
    // Clearing the counter opens a new round in which PlayAmbientSound may change to another
    // sound.
    AmbientCounter = 0;
    return nearest;
}

// Returns 0 when there is nothing to play (no unit, no motion, no matching file), and 1 when the
// motion was dealt with, even if it was too far to hear.
int PlayUnitMotionSound(smUNIT* unit) {
    if (!unit) return 0;
    int d2 = DistanceSquared(unit->pX, unit->pY, unit->pZ);
    if (d2 < 0) return 1; // overflow: too far to hear
    if (d2 > kMaxVolume) d2 = kMaxVolume;
    const int volume = kMaxVolume - d2;
    const bool player = unit->smCharInfo.kind == kKindPlayer;
    // The code chosen here must equal the groupCode of the folder the files came from.
    const int group = player ? unit->smCharInfo.classCode : unit->smCharInfo.monsterCode;
    if (!unit->motion) return 0;
    int s = unit->motion->stateCode;
    if (s == 512) {
        PlayCommonSound(6, volume);
        return 1;
    }
    if (s == 80 || s == 96) {
        // Below 300 means farther than 333 map units: 334 squared / 1100 is 101, volume 299.
        if (volume < 300) return 1; // far footsteps are not heard
        // States 80 and 96 share the files that begin with "move".
        s = 80;
    }
    if (unit->smCharInfo.displayMode == 200 && s == 256) s = 768;

    int slots[SOUND_CANDIDATES];
    int n = 0;
    for (int i = 0; i < UnitSoundCount && n < SOUND_CANDIDATES; i++)
        if (UnitSoundTable[i].groupCode == group && UnitSoundTable[i].motionKind == s)
            slots[n++] = UnitSoundTable[i].slot;
    if (n == 0) return 0;

    int rate = kRate;
    const int scale = unit->smCharInfo.sizeScale;
    // Rates are in tens of hertz. Units with a scale below 256 play at 36,000 Hz and sound higher,
    // those above 512 at 14,000 Hz and sound lower; scale 0 keeps the normal rate.
    if (scale != 0 && unit->smCharInfo.unitSubtype != 160)
        rate = scale < 256 ? 3600 : scale > 512 ? 1400 : kRate;
    // Comes after the size rule and overrides it.
    if (player && unit->smCharInfo.appearanceMode >= 4096) rate = 2800;
    PlayWav(slots[RandomOf(n)], 0, (DWORD)volume, (DWORD)rate);
    return 1;
}

int PlayWeaponSound(smUNIT* unit) {
    if (!unit) return 0;
    int volume = kMaxVolume;
    // The player's own weapon skips the distance rule and plays at full volume.
    if (unit != PlayerUnit) {
        const int d2 = DistanceSquared(unit->pX, unit->pY, unit->pZ);
        if (d2 < 0) return 1;
        volume = d2 > kMaxVolume ? 0 : kMaxVolume - d2;
    }
    // A weapon without an item row gives 0, because the row decides between one and two hands.
    const int row = FindItemTableIndex((uint32_t)unit->weaponCode);
    if (row < 0) return 0;
    const bool oneHanded = ItemDefTable[row].slotMask == 4;
    auto pick = [oneHanded](int one, int two) { return oneHanded ? one : two; };

    int c;
    // A negative result is a miss, whatever the weapon family.
    if (unit->attackResult < 0) {
        c = pick(12, 13);
    } else {
        const uint32_t code = (uint32_t)unit->weaponCode;
        // The upper 16 bits are the family: 0x01030105 falls under 0x01030000 and gives 9
        // one-handed or 10 two-handed.
        switch (code & 0xFFFF0000u) {
        case 0x01010000:
            c = pick(1, 2);
            break;
        case 0x01020000:
        case 0x010B0000:
            c = 7;
            break;
        case 0x01030000:
            c = pick(9, 10);
            break;
        case 0x01040000:
        case 0x01090000: {
            const int cls = unit->smCharInfo.classCode;
            // These classes get the casting sounds for both families, and nothing while
            // castingFlag is set; other classes get the blunt ones.
            if (cls == 7 || cls == 8 || cls == 10) {
                if (unit->castingFlag) return 1;
                c = pick(17, 18);
            } else {
                c = pick(9, 10);
            }
            break;
        }
        case 0x01050000:
            c = pick(5, 6);
            break;
        case 0x01060000:
            c = 8;
            break;
        case 0x01070000:
        case 0x010A0000:
            // The low 16 bits up to 768 (0x300) take the small swing: 0x01070300 gives 15, while
            // 0x01070400 gives 3 or 4.
            c = (code & 0xFFFF) <= 768 ? 15 : pick(3, 4);
            break;
        case 0x01080000:
            c = 11;
            break;
        default:
            c = 14;
            break;
        }
    }
    // When the class has no file, the critical sound is skipped too.
    if (!PlayRandomWeaponSound(c, volume)) return 0;
    // The critical value is -1 when the last attack was not critical.
    if ((unit->attackResult > 0 || (unit->attackResult == 0 && unit->criticalValue > 0)) && unit->weaponCode)
        PlayRandomWeaponSound(16, volume);
    return 1;
}

int PlayFootstepSound(smUNIT* unit) {
    // Counted on each call, even without a unit; the water branch takes its rhythm from this
    // number.
    const uint32_t n = ++FootstepCounter;
    if (!unit || unit->stageSlot < 0) return 1;
    const int w = unit->waterHeight;
    // Water counts when its surface is above the feet by less than 8192 units, that is 32 map
    // units.
    if (w != UNIT_NO_WATER && w > unit->pY && w < unit->pY + 8192) {
        // Only odd calls splash, and the three sounds take turns: calls 1, 3, 5 and 7 play 14, 15,
        // 16 and 14.
        if (n & 1) PlayCommonSound(14 + (int)((n >> 1) % 3), kMaxVolume);
        return 1;
    }
    switch (unit->stageFieldType) {
    case 256:
    case 1024:
        PlayCommonSound(2 + RandomOf(3), kMaxVolume);
        break;
    case 512:
    case 768:
        PlayCommonSound(RandomOf(2), kMaxVolume);
        break;
    case 1280:
        PlayCommonSound(11 + RandomOf(3), kMaxVolume);
        break;
    default:
        break;
    }
    return 1;
}

int PlaySoundByKey(int x, int y, int z, int weaponClass) {
    const int volume = GetDistanceVolume(x, y, z);
    // Volumes of 10 or less are not played, yet the call still returns 1.
    if (volume > 10) PlayRandomWeaponSound(weaponClass, volume);
    return 1;
}

int PlayEffectSound(int effectCode, int x, int y, int z, int loop) {
    for (int row = 0; row < EFFECT_SOUND_COUNT; row++) {
        // The first row with the code is used; StopEffectSound searches the same way, so it stops
        // the slot that was started here.
        if (EffectSoundRows[row].effectCode != effectCode) continue;
        PlayWav(EffectSoundStart + row, loop, (DWORD)GetDistanceVolume(x, y, z), kRate);
        return 1;
    }
    return 0;
}

int StopEffectSound(int effectCode) {
    for (int row = 0; row < EFFECT_SOUND_COUNT; row++) {
        if (EffectSoundRows[row].effectCode != effectCode) continue;
        StopWav(EffectSoundStart + row);
        return 1;
    }
    return 0;
}

int PlayCommonSound(int index, int volume) {
    return PlayWav(CommonSoundStart + index, 0, (DWORD)volume, kRate);
}

// The rate is in tens of hertz, so 2205 is 22,050 Hz.
int PlayCommonSoundRate(int index, int volume, int rate) {
    return PlayWav(CommonSoundStart + index, 0, (DWORD)volume, (DWORD)rate);
}

int PlayInterfaceSound(int index, int volume) {
    return PlayWav(InterfaceSoundStart + index, 0, (DWORD)volume, kRate);
}

int PlayCommonLoop(int index, int x, int y, int z) {
    // A negative index stops the loop. Only one common loop runs at a time.
    if (index < 0) {
        if (CommonLoopCurrent >= 0) StopWav(CommonSoundStart + CommonLoopCurrent);
        CommonLoopCurrent = -1;
        return 1;
    }
    // The extra 100 keeps a loop at 100 or more however far away it is; near sources are capped at
    // 400.
    int volume = GetDistanceVolume(x, y, z) + 100;
    if (volume > kMaxVolume) volume = kMaxVolume;
    // The check that it still sounds lets a loop that has ended start again under the same index.
    if (index == CommonLoopCurrent && IsWavPlaying(CommonSoundStart + index)) {
        SetWavVolume(CommonSoundStart + index, (DWORD)volume);
        return 1;
    }
    if (CommonLoopCurrent >= 0 && CommonLoopCurrent != index) StopWav(CommonSoundStart + CommonLoopCurrent);
    PlayWav(CommonSoundStart + index, 1, (DWORD)volume, kRate);
    CommonLoopCurrent = index;
    return 1;
}

int PlayAmbientLoop(int index) {
    const int slot = CommonSoundStart + COMMON_AMBIENT_LOOP;
    if (index < 0) {
        if (AmbientLoopCurrent >= 0) StopWav(slot);
        AmbientLoopCurrent = index;
        return 1;
    }
    // The running loop is left alone, so repeated calls do not restart it from the beginning.
    if (index == AmbientLoopCurrent) return 1;
    if (index >= AMBIENT_LOOP_COUNT) return 0; // Mend: an index past the list read outside it
    // On a failed load AmbientLoopCurrent keeps its old value, so the next call with this index
    // tries again.
    if (!LoadWavIntoSlot(AmbientLoopFiles[index], slot)) return 0;
    PlayWav(slot, 1, kMaxVolume, kRate);
    AmbientLoopCurrent = index;
    return 1;
}

int PlayAmbientSound(int index, int radius, int x, int y, int z) {
    const int slot = CommonSoundStart + COMMON_AMBIENT_SOUND;
    if (index < 0) {
        if (AmbientSoundCurrent >= 0) StopWav(slot);
        AmbientSoundCurrent = -1;
        return 1;
    }
    int v = GetAmbientVolume(x, y, z, radius);
    // A faint source does not touch the slot and is not counted, but its distance has already gone
    // into AmbientNearest.
    if (v <= 100) return 1;
    v += 100;
    // Audible values run from 201 to 399: 101 becomes 201, and 299 or more ends at 399.
    if (v > 399) v = 399;
    // The first audible source of a round may load a new sound; later ones only set the volume of
    // the shared slot, even when their index differs.
    if (index == AmbientSoundCurrent || AmbientCounter > 0) {
        SetWavVolume(slot, (DWORD)v);
    } else {
        if (index >= AMBIENT_SOUND_COUNT) return 0; // Mend: an index past the list read outside it
        if (!LoadWavIntoSlot(AmbientSoundFiles[index], slot)) return 0;
        PlayWav(slot, 1, (DWORD)v, kRate);
        AmbientSoundCurrent = index;
    }
    AmbientCounter++;
    return 1;
}

int QueueAnnounceSound(int line) {
    // A full ring refuses the new line and keeps the waiting ones. The line number itself is
    // checked only in AnnouncerStep.
    if (AnnounceWrite - AnnounceRead >= ANNOUNCE_RING_SIZE) return 0;
    AnnounceRing[AnnounceWrite % ANNOUNCE_RING_SIZE] = line;
    AnnounceWrite++;
    return 1;
}

int PrepareTalkSound(const char* npcName) {
    if (!npcName) return 0;
    TalkHash = GetNameHash(npcName);
    // The file is named by the hash in decimal: hash 1234 looks for "1234.wav". PlayTalkSound uses
    // the name left here, so this call must come before it.
    std::snprintf(TalkName, sizeof TalkName, "%u.wav", TalkHash);
    char path[WAV_NAME_SIZE];
    std::snprintf(path, sizeof path, TALK_SOUND_FOLDER "%s", TalkName);
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int PlayTalkSound() {
    if (!TalkSlot) {
        if (SoundNameCount + 1 > WAV_SLOT_LAST) return 0; // the table is full: no voice slot
        TalkSlot = ++SoundNameCount;
        WavLoaded[TalkSlot] = 0;
    }
    char path[WAV_NAME_SIZE];
    std::snprintf(path, sizeof path, TALK_SOUND_FOLDER "%s", TalkName);
    if (!LoadWavIntoSlot(path, TalkSlot)) return 0;
    PlayWav(TalkSlot, 0, kMaxVolume, kRate);
    TalkPlaying = 1;
    return 1;
}

int IsTalkPlaying() {
    if (!TalkSlot || !TalkPlaying) return 0;
    // Once the voice has ended the flag stays 0, and the slot is not asked again until the next
    // PlayTalkSound.
    TalkPlaying = IsWavSlotPlaying(TalkSlot);
    return TalkPlaying;
}

void StopNpcVoice() {
    if (TalkSlot) StopWav(TalkSlot);
    TalkPlaying = 0;
}

int ChangeBgm(int track) {
    if (!smConfig.musicEnabled) return 1;
    if (BgmFading) {
        // During a fade only the goal changes and the fade clock runs on, so the last request
        // wins.
        BgmRequestedTrack = track;
        return 1;
    }
    // Asking again for the same track returns 0 and starts no fade.
    if (track == BgmRequestedTrack) return 0;
    BgmRequestedTrack = track;
    BgmFadeStart = GameClock;
    BgmFading = true;
    return 1;
}

int PlayBgmNow(int track) {
    if (!smConfig.musicEnabled || track < 0) return 1;
    StartBgmTrack(track);
    // Cancels a running fade; otherwise SoundStep would go on lowering the volume of the new
    // track.
    BgmFading = false;
    BgmCurrentTrack = BgmRequestedTrack = track;
    // Must follow the start, since SetBgmVolume acts only on a playing track, and a newly opened
    // stream begins without attenuation.
    SetBgmVolume(BGM_FULL_LEVEL);
    BgmFadeLevel = BGM_FULL_LEVEL;
    return 1;
}

int SoundStep() {
    if (BgmFading) {
        // One level is lost every 10 ms of GameClock, so 500 ms take off 50 levels. The unsigned
        // difference stays right when the clock wraps.
        const DWORD elapsed = (DWORD)(GameClock - BgmFadeStart) / 10;
        const int level = elapsed >= (DWORD)BGM_FULL_LEVEL ? 0 : BGM_FULL_LEVEL - (int)elapsed;
        if (level > 0) {
            if (level != BgmFadeLevel) SetBgmVolume(level);
            BgmFadeLevel = level;
        } else {
            // A negative request fades to silence; otherwise the new track starts at full level,
            // with no fade in.
            if (BgmRequestedTrack < 0) {
                StopBgm();
            } else {
                StartBgmTrack(BgmRequestedTrack);
                SetBgmVolume(BGM_FULL_LEVEL);
                BgmFadeLevel = BGM_FULL_LEVEL;
            }
            BgmFading = false;
            BgmCurrentTrack = BgmRequestedTrack;
        }
    }
    // The announcer is served on every eighth step.
    if ((++AnnounceStepCounter & 7) == 0) AnnouncerStep();
    return 1;
}

// The character, field and unit code of the core asks for its sounds through these. Named for the
// link (src/CMakeLists.txt), so the hooks are set in every program that links the client's library.
extern "C" const bool SoundHooksSet = [] {
    SoundHooks.playCommon = PlayCommonSound;
    SoundHooks.queueAnnounce = QueueAnnounceSound;
    SoundHooks.playAmbient = PlayAmbientSound;
    // Needed together with playAmbient: without the reset, the counter would keep PlayAmbientSound
    // on its current sound.
    SoundHooks.resetAmbientDistance = ResetAmbientDistance;
    SoundHooks.playUnitMotion = PlayUnitMotionSound;
    SoundHooks.distanceVolume = GetDistanceVolume;
    return true;
}();
