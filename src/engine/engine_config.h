// The engine configuration record read from "dravo.ini", the chat macros of "ShortCut.ini" and
// the legacy screen-options reader.
#pragma once

#include <cstdint>

constexpr int CONFIG_MAX_TERRAIN_OBJECTS = 100; // the record's room
constexpr int CONFIG_READ_TERRAIN_OBJECTS = 50; // what the reader fills at most
constexpr int CONFIG_MAX_MONSTER_NAMES = 5;

struct smCONFIG {
    int32_t windowed; // 0 full screen, 1 windowed
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t colorBits;        // 16 or 32
    int32_t textureQuality;   // 0 best .. 3 lowest
    int32_t musicEnabled;     // 0: music requests do nothing
    int32_t netTransferLevel; // 0..3
    int32_t rainSwitch;

    char backgroundImages[2][64];
    char menuImage[64];
    char devModelFile[64];

    int32_t startX, startZ; // written by the field loader
    uint8_t devKindSwitch;

    // A test field built from one stage and its objects.
    char terrainModelFile[64];
    int32_t terrainModelX, terrainModelZ; // fixed point, value x 256
    char terrainObjects[CONFIG_MAX_TERRAIN_OBJECTS][64];
    int32_t terrainObjectCount;
    int32_t terrainObjectAnimated[CONFIG_MAX_TERRAIN_OBJECTS];

    // Terrain stage lighting.
    int32_t stageLightBrightness;
    int32_t stageLightContrast;
    int32_t stageLightX, stageLightY, stageLightZ;

    char mainServerAddr[32];
    int32_t mainServerPort; // 0: the port from the downloaded port file
    char dataServerAddr[32];
    int32_t dataServerPort;
    char userServerAddr[32];
    int32_t userServerPort;
    char extendServerAddr[32];
    int32_t extendServerPort;

    int32_t developerFlag; // cleared here; nothing in the client sets it

    char monsterNames[CONFIG_MAX_MONSTER_NAMES][32];
    int32_t monsterNameCount;

    // Set only by the legacy screen-options reader.
    int32_t largeHpBar;
    int32_t showFps;
    int32_t antiAliasing;
    int32_t fontQuality; // 0 default, 4 anti-aliased, 5 ClearType
};

extern smCONFIG smConfig;

// Ten chat macros: slot n (1..9) belongs to function key Fn, slot 0 to F10. A macro that ends in
// a CR character is sent at once.
constexpr int SHORTCUT_MACRO_COUNT = 10;
constexpr int SHORTCUT_MACRO_SIZE = 100;
extern char ShortCutMacros[SHORTCUT_MACRO_COUNT][SHORTCUT_MACRO_SIZE];

// Fills smConfig from the file (defaults when it cannot be opened) and returns it.
smCONFIG* ReadEngineConfig(const char* fileName);
// Fills the macro table; 1 when the file was read, 0 when it cannot be opened (all slots empty).
int ReadShortCutFile(const char* fileName);
// Legacy reader of the [Screen] and [Graphics] options of "game.ini" in the current directory.
void ReadScreenOptions();

// Where the segment p..q crosses the plane of the triangle a, b, c (float x, y, z each): 1 with
// the point in out, 0 when it is parallel to the plane or does not reach it.
int SegmentCrossesPlane(float* out, const float* p, const float* q, const float* a, const float* b,
                        const float* c);
