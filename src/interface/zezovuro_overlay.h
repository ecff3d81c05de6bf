// The tower event's 2D screen animations: keyframed sprite tracks grouped into numbered
// animations, read from one data file and stepped once per logic step.
#pragma once

#include <cstdint>

constexpr int ZEZOVURO_SPRITES = 50;
constexpr int ZEZOVURO_ANIMS = 42;
constexpr int ZEZOVURO_POOLS = 3;
constexpr int ZEZOVURO_POOL_SLOTS = 20;
constexpr int ZEZOVURO_MAX_TRACKS = 20;
constexpr int ZEZOVURO_MAX_KEYS = 38;
constexpr int ZEZOVURO_TEXTURES = 9;
constexpr int ZEZOVURO_MATERIALS = 26;
// A key's duration that loops back to key 0, and one that holds the track on its key.
constexpr int32_t ZEZOVURO_KEY_LOOP = -1;
constexpr int32_t ZEZOVURO_KEY_HOLD = -2;

// One sprite definition of the data file (1488 bytes, little-endian).
struct sZEZOVURO_SPRITE {
    int32_t kind; // 0 a clipped texture, otherwise a rotatable material quad
    int32_t keyCount;
    int32_t image[40];
    int32_t duration[ZEZOVURO_MAX_KEYS];
    int32_t position[40][2];
    int32_t size[39][2];
    int32_t unused;
    int32_t rotation[41][3];
    uint8_t alpha[40];
};
static_assert(sizeof(sZEZOVURO_SPRITE) == 1488);

// One animation definition of the data file (488 bytes).
struct sZEZOVURO_ANIM_DEF {
    int32_t unused;
    int32_t trackCount;
    int32_t sprite[ZEZOVURO_MAX_TRACKS];
    int32_t pool[ZEZOVURO_MAX_TRACKS];
    int32_t base[ZEZOVURO_MAX_TRACKS][2];
    int32_t baseSize[ZEZOVURO_MAX_TRACKS][2];
};
static_assert(sizeof(sZEZOVURO_ANIM_DEF) == 488);

constexpr int ZEZOVURO_FILE_SIZE = ZEZOVURO_SPRITES * 1488 + ZEZOVURO_ANIMS * 488;

struct ZezovuroTrack {
    const sZEZOVURO_SPRITE* definition;
    int32_t number;
    int32_t active;
    int32_t stepInKey;
    int32_t key;
    int32_t baseX, baseY, baseWidth, baseHeight;
    float x, y, stepX, stepY;
    float width, height, stepWidth, stepHeight;
    float rotX, rotY, rotZ, stepRotX, stepRotY, stepRotZ;
    float alpha, stepAlpha;
    int32_t parameter; // only on an animation's first track
};

struct ZezovuroAnim {
    int32_t number;
    int32_t trackCount;
    int32_t pool[ZEZOVURO_MAX_TRACKS];
    ZezovuroTrack* track[ZEZOVURO_MAX_TRACKS];
};

// The event-team panel, set from the server's event messages.
constexpr int ZEZOVURO_PANEL_TEAMS = 6;
struct sZEZOVURO_TEAM_PANEL {
    int32_t teamCount;
    int32_t teamName[ZEZOVURO_PANEL_TEAMS];
    int32_t joinCount; // 0, 1 or 2
    int32_t joinName[2];
};
extern sZEZOVURO_TEAM_PANEL ZezovuroTeamPanel;
// Team names 0..5, then the panel's two formats and its two lines.
constexpr int ZEZOVURO_TEAM_NAMES = 6;
constexpr int ZEZOVURO_TEAM_TEXTS = 10;
extern const char* const ZezovuroTeamTexts[ZEZOVURO_TEAM_TEXTS];
// The team name of an index, "" for one out of range.
const char* ZezovuroTeamName(int index);

struct IDirect3DTexture9;
struct ID3DXFont;
extern IDirect3DTexture9* ZezovuroTextures[ZEZOVURO_TEXTURES];
extern int32_t ZezovuroMaterials[ZEZOVURO_MATERIALS]; // registered interface images, -1 none
extern ID3DXFont* ZezovuroFonts[2];                   // the panel's font, the captions' large one
int LoadZezovuroImages();
int ReleaseZezovuroImages();

extern sZEZOVURO_SPRITE ZezovuroSprites[ZEZOVURO_SPRITES];
extern sZEZOVURO_ANIM_DEF ZezovuroAnimDefs[ZEZOVURO_ANIMS];
extern ZezovuroTrack ZezovuroTracks[ZEZOVURO_POOLS][ZEZOVURO_POOL_SLOTS];
extern ZezovuroAnim ZezovuroAnims[ZEZOVURO_ANIMS];
extern int ZezovuroDataLoaded;

// Takes the two tables from the file's bytes when every count and index in them is in range:
// 1, or 0 (tables cleared) for a short or bad file.
int ReadZezovuroData(const uint8_t* data, int size);
// Writes the tables as the data file (through a temporary file): 1, or 0.
int WriteZezovuroData(const char* path);
// Reads "image\Zezovuro\Zezovuro.dat" once; a missing or bad file leaves the overlay unloaded.
int LoadZezovuroData();
int ReleaseZezovuroData();
// Starts animation number (1..41) unless it runs already: 1 with its record copied to out, or 0.
int StartZezovuroAnim(int number, ZezovuroAnim* out, int parameter);
// With stop set stops the animation's tracks and clears the record (0); otherwise 0 when no
// track is active, 1 when every active track holds, 2 while any moves.
int CheckZezovuroAnim(ZezovuroAnim* record, int stop);
// Clears the tracks and the animation records (no animation runs).
void ClearZezovuroAnims();
int MainZezovuroAnims();
// Pools 2 to 0, each slot in order: images, seal captions and, on a held track whose parameter
// is 1, the event-team panel.
int DrawZezovuroAnims();
