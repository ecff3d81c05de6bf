// The tower event's screen animations: the data file's sprite and animation tables, the three
// pools of tracks and their per-step keyframe interpolation.
#include "interface/zezovuro_overlay.h"

#include "interface/interface_services.h"
#include "win32.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Plays numbered screen animations from a fixed-size table file by moving their keyframed tracks
// one step at a time. Starting an animation takes a free pool slot for each track and points it at
// its sprite definition; stepping then changes the slots in place, and the drawing code reads
// their current values. A track frees its slot by clearing its active flag, and the animation's
// record is cleared once none of its tracks is active. The data must be loaded first, since
// starting and stepping return 0 until then.
sZEZOVURO_SPRITE ZezovuroSprites[ZEZOVURO_SPRITES];
sZEZOVURO_ANIM_DEF ZezovuroAnimDefs[ZEZOVURO_ANIMS];
ZezovuroTrack ZezovuroTracks[ZEZOVURO_POOLS][ZEZOVURO_POOL_SLOTS];
// Entry n belongs to animation n, and its number is 0 while that animation is not running.
ZezovuroAnim ZezovuroAnims[ZEZOVURO_ANIMS];
int ZezovuroDataLoaded = 0;

namespace {

constexpr int SPRITE_BYTES = ZEZOVURO_SPRITES * static_cast<int>(sizeof(sZEZOVURO_SPRITE));
constexpr int ANIM_BYTES = ZEZOVURO_ANIMS * static_cast<int>(sizeof(sZEZOVURO_ANIM_DEF));
static_assert(SPRITE_BYTES == 74400 && SPRITE_BYTES + ANIM_BYTES == ZEZOVURO_FILE_SIZE);

// The file's counts and indexes pick keys, tracks, sprites and images: every one must stay
// inside its table, or the animations would read past them.
bool ZezovuroSpriteValid(const sZEZOVURO_SPRITE& sprite) {
    // A track on key k also aims at key k + 1. With 38 keys that reaches index 38, the last entry
    // of size, so this limit cannot be raised alone.
    if (sprite.keyCount < 0 || sprite.keyCount > ZEZOVURO_MAX_KEYS) return false;
    const int images = sprite.kind == 0 ? ZEZOVURO_TEXTURES : ZEZOVURO_MATERIALS;
    // A negative image passes, because the drawing takes it as a key without a picture.
    for (int k = 0; k < sprite.keyCount; ++k)
        if (sprite.image[k] >= images) return false;
    return true;
}

bool ZezovuroAnimDefValid(const sZEZOVURO_ANIM_DEF& def) {
    if (def.trackCount < 0 || def.trackCount > ZEZOVURO_MAX_TRACKS) return false;
    for (int t = 0; t < def.trackCount; ++t) {
        if (def.sprite[t] < 0 || def.sprite[t] >= ZEZOVURO_SPRITES) return false;
        if (def.pool[t] < 0 || def.pool[t] >= ZEZOVURO_POOLS) return false;
    }
    return true;
}

float StepToward(int32_t to, float from, int32_t duration) {
    // Durations below 1, which include the loop and hold marks, give no movement and would
    // otherwise divide by zero. From 10 to 40 over 6 steps gives 5 a step.
    return duration < 1 ? 0.0f : (static_cast<float>(to) - from) / static_cast<float>(duration);
}

// The steps from the track's current values toward key next's over the duration of key k.
void AimAtKey(ZezovuroTrack& track, int next, int32_t duration) {
    const sZEZOVURO_SPRITE& s = *track.definition;
    track.stepX = StepToward(s.position[next][0], track.x, duration);
    track.stepY = StepToward(s.position[next][1], track.y, duration);
    track.stepWidth = StepToward(s.size[next][0], track.width, duration);
    track.stepHeight = StepToward(s.size[next][1], track.height, duration);
    track.stepRotX = StepToward(s.rotation[next][0], track.rotX, duration);
    track.stepRotY = StepToward(s.rotation[next][1], track.rotY, duration);
    track.stepRotZ = StepToward(s.rotation[next][2], track.rotZ, duration);
}

// Back at key 0: position, size and angles 0, the first alpha, moving toward key 1.
void RestartTrack(ZezovuroTrack& track) {
    track.stepInKey = 0;
    track.key = 0;
    track.x = track.y = track.width = track.height = 0.0f;
    track.rotX = track.rotY = track.rotZ = 0.0f;
    track.alpha = track.definition->alpha[0];
    track.stepAlpha = 0.0f;
    AimAtKey(track, 1, track.definition->duration[0]);
}

// Past the last key the track ends and its slot is free. Otherwise the values are set to the key's
// exact numbers, which drops any rounding error gathered while stepping.
void EnterNextKey(ZezovuroTrack& track) {
    const sZEZOVURO_SPRITE& s = *track.definition;
    const int k = track.key + 1;
    if (k >= s.keyCount) {
        track.active = 0;
        return;
    }
    track.key = k;
    track.stepInKey = 0;
    track.x = static_cast<float>(s.position[k][0]);
    track.y = static_cast<float>(s.position[k][1]);
    track.width = static_cast<float>(s.size[k][0]);
    track.height = static_cast<float>(s.size[k][1]);
    track.rotX = static_cast<float>(s.rotation[k][0]);
    track.rotY = static_cast<float>(s.rotation[k][1]);
    track.rotZ = static_cast<float>(s.rotation[k][2]);
    // Alpha runs one key behind the other values: during key 1 it goes from alpha[0] to alpha[1],
    // while the position is already leaving position[1] for position[2].
    track.alpha = s.alpha[k - 1];
    AimAtKey(track, k + 1, s.duration[k]);
    track.stepAlpha = StepToward(s.alpha[k], track.alpha, s.duration[k]);
}

void StepTrack(ZezovuroTrack& track) {
    // A duration of 4 moves the track on four steps; the fifth finds the count at 5 and enters the
    // next key. A duration of 0 leaves its key on the first step.
    ++track.stepInKey;
    const int32_t d = track.definition->duration[track.key];
    if (d >= track.stepInKey) {
        track.x += track.stepX;
        track.y += track.stepY;
        track.width += track.stepWidth;
        track.height += track.stepHeight;
        track.rotX += track.stepRotX;
        track.rotY += track.stepRotY;
        track.rotZ += track.stepRotZ;
        track.alpha += track.stepAlpha;
    } else if (d == ZEZOVURO_KEY_HOLD) {
        // Takes the count back, so it does not grow however long the track is held.
        --track.stepInKey;
    } else if (d == ZEZOVURO_KEY_LOOP) {
        RestartTrack(track);
    } else {
        EnterNextKey(track);
    }
}

// A record's track still belongs to it while the slot carries its number (a stale copy must not
// stop a slot another animation took since).
bool ZezovuroTrackOf(const ZezovuroAnim& record, int t) {
    const ZezovuroTrack* track = record.track[t];
    return track && track->active && track->number == record.number;
}

} // namespace

// The bytes are copied first and checked in place, so a failed check wipes both tables again.
// Bytes beyond the expected size are ignored.
int ReadZezovuroData(const uint8_t* data, int size) {
    std::memset(ZezovuroSprites, 0, sizeof ZezovuroSprites);
    std::memset(ZezovuroAnimDefs, 0, sizeof ZezovuroAnimDefs);
    if (!data || size < ZEZOVURO_FILE_SIZE) return 0;
    std::memcpy(ZezovuroSprites, data, SPRITE_BYTES);
    std::memcpy(ZezovuroAnimDefs, data + SPRITE_BYTES, ANIM_BYTES);
    bool valid = true;
    for (const sZEZOVURO_SPRITE& sprite : ZezovuroSprites)
        valid = valid && ZezovuroSpriteValid(sprite);
    for (const sZEZOVURO_ANIM_DEF& def : ZezovuroAnimDefs)
        valid = valid && ZezovuroAnimDefValid(def);
    if (valid) return 1;
    std::memset(ZezovuroSprites, 0, sizeof ZezovuroSprites);
    std::memset(ZezovuroAnimDefs, 0, sizeof ZezovuroAnimDefs);
    return 0;
}

int WriteZezovuroData(const char* path) {
    if (!path) return 0;
    char temp[512];
    // snprintf returns the length it needed, so a path too long for the buffer is refused instead
    // of opening a cut-off name.
    if (std::snprintf(temp, sizeof temp, "%s.tmp", path) >= static_cast<int>(sizeof temp)) return 0;
    FILE* file = win_fopen(temp, "wb");
    if (!file) return 0;
    const bool written = std::fwrite(ZezovuroSprites, 1, SPRITE_BYTES, file) == SPRITE_BYTES &&
                         std::fwrite(ZezovuroAnimDefs, 1, ANIM_BYTES, file) == ANIM_BYTES;
    // Buffered bytes may reach the file only at close, so a failed close counts as a failed write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        win_remove(temp);
        return 0;
    }
    return win_rename(temp, path) == 0 ? 1 : 0;
}

int LoadZezovuroData() {
    if (ZezovuroDataLoaded) return 1;
    FILE* file = win_fopen("image\\Zezovuro\\Zezovuro.dat", "rb");
    if (!file) return 0;
    std::vector<uint8_t> data(ZEZOVURO_FILE_SIZE);
    const size_t got = std::fread(data.data(), 1, data.size(), file);
    std::fclose(file);
    if (!ReadZezovuroData(data.data(), static_cast<int>(got))) return 0;
    ClearZezovuroAnims();
    LoadZezovuroImages();
    ZezovuroDataLoaded = 1;
    return 1;
}

int ReleaseZezovuroData() {
    ClearZezovuroAnims();
    ReleaseZezovuroImages();
    // The tables keep their contents; the cleared flag is what makes starting, stepping and
    // drawing refuse, and lets the next load read the file again.
    ZezovuroDataLoaded = 0;
    return 1;
}

void ClearZezovuroAnims() {
    std::memset(ZezovuroTracks, 0, sizeof ZezovuroTracks);
    std::memset(ZezovuroAnims, 0, sizeof ZezovuroAnims);
}

int StartZezovuroAnim(int number, ZezovuroAnim* out, int parameter) {
    if (!ZezovuroDataLoaded || number <= 0 || number >= ZEZOVURO_ANIMS) {
        if (out) std::memset(out, 0, sizeof *out);
        return 0;
    }
    ZezovuroAnim& anim = ZezovuroAnims[number];
    // A number can run only once at a time. This refusal leaves out as it was, while the other
    // failures clear it.
    if (anim.number) return 0;
    const sZEZOVURO_ANIM_DEF& def = ZezovuroAnimDefs[number];
    std::memset(&anim, 0, sizeof anim);
    anim.number = number;
    anim.trackCount = def.trackCount;
    for (int t = 0; t < def.trackCount; ++t) {
        const int pool = def.pool[t];
        ZezovuroTrack* slot = nullptr;
        for (ZezovuroTrack& candidate : ZezovuroTracks[pool])
            if (!candidate.active) {
                slot = &candidate;
                break;
            }
        if (!slot) {
            // The tracks placed so far run to their end on their own.
            std::memset(&anim, 0, sizeof anim);
            if (out) std::memset(out, 0, sizeof *out);
            return 0;
        }
        std::memset(slot, 0, sizeof *slot);
        slot->definition = &ZezovuroSprites[def.sprite[t]];
        slot->number = number;
        slot->active = 1;
        slot->baseX = def.base[t][0];
        slot->baseY = def.base[t][1];
        slot->baseWidth = def.baseSize[t][0];
        slot->baseHeight = def.baseSize[t][1];
        RestartTrack(*slot);
        // A value of 1 makes the drawing show the team panel while this track holds.
        slot->parameter = t == 0 ? parameter : 0;
        anim.pool[t] = pool;
        anim.track[t] = slot;
    }
    // The copy points at the same slots, so the caller can query or stop the tracks through it.
    if (out) *out = anim;
    return 1;
}

int CheckZezovuroAnim(ZezovuroAnim* record, int stop) {
    if (!record) return 0;
    const int count = record->trackCount < 0                     ? 0
                      : record->trackCount > ZEZOVURO_MAX_TRACKS ? ZEZOVURO_MAX_TRACKS
                                                                 : record->trackCount;
    if (stop) {
        for (int t = 0; t < count; ++t)
            if (ZezovuroTrackOf(*record, t)) record->track[t]->active = 0;
        const int number = record->number;
        // Given a caller's copy, this also clears the shared record so that the number can start
        // again, unless tracks of that record are still running. The copy's tracks were stopped
        // above, so they no longer count.
        if (number > 0 && number < ZEZOVURO_ANIMS && record != &ZezovuroAnims[number]) {
            ZezovuroAnim& own = ZezovuroAnims[number];
            bool running = false;
            for (int t = 0; t < own.trackCount; ++t)
                running = running || ZezovuroTrackOf(own, t);
            if (!running) std::memset(&own, 0, sizeof own);
        }
        std::memset(record, 0, sizeof *record);
        return 0;
    }
    bool any = false, moving = false;
    for (int t = 0; t < count; ++t) {
        if (!ZezovuroTrackOf(*record, t)) continue;
        any = true;
        const ZezovuroTrack& track = *record->track[t];
        // A looping track counts as moving, so one held track and one looping track give 2.
        if (track.definition->duration[track.key] != ZEZOVURO_KEY_HOLD) moving = true;
    }
    return !any ? 0 : moving ? 2 : 1;
}

int MainZezovuroAnims() {
    if (!ZezovuroDataLoaded) return 0;
    for (auto& pool : ZezovuroTracks)
        for (ZezovuroTrack& track : pool)
            if (track.active && track.definition) StepTrack(track);
    // Runs after the tracks have moved, so an animation whose last track ended in this step is
    // cleared now and may start again. One with no tracks is cleared the same way.
    for (ZezovuroAnim& anim : ZezovuroAnims)
        if (anim.number && CheckZezovuroAnim(&anim, 0) == 0) CheckZezovuroAnim(&anim, 1);
    return 1;
}
