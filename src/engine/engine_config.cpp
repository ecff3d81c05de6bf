// "dravo.ini" into the engine configuration, "ShortCut.ini" into the chat macros.
#include "engine/engine_config.h"
#include "gamedata/server_settings.h"

#include "base/star_key_reader.h"
#include "engine/engine_math.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

smCONFIG smConfig;
char ShortCutMacros[SHORTCUT_MACRO_COUNT][SHORTCUT_MACRO_SIZE];

namespace {

// The memset leaves all fields not set below at 0 or as empty text. It is valid only while
// smCONFIG is plain data without constructors.
void SetDefaults(smCONFIG& c) {
    std::memset(&c, 0, sizeof(c));
    c.windowed = 0;
    c.screenWidth = 800;
    c.screenHeight = 600;
    c.colorBits = 16;
    c.textureQuality = 0;
    c.musicEnabled = 1;
    c.netTransferLevel = 2;
    c.rainSwitch = 0;
    c.terrainObjectCount = 0;
    // These light values last only if the file can't be opened; after a read SetStageLight
    // replaces all five.
    c.stageLightBrightness = 160;
    c.stageLightContrast = 300;
    c.stageLightX = 256;
    c.stageLightY = -256;
    c.stageLightZ = 128;
}

// The light every terrain stage is lit with once a configuration file was read: a direction
// tilted by RotX(864) and turned by RotY(2048), at length 384.
void SetStageLight(smCONFIG& c) {
    // The cosine of 0 isn't 0, so a zero here means that the tables haven't been filled yet.
    if (CosTable[0] == 0) InitSinCosTables();
    smMAT256 rx, ry, r;
    Mat256Identity(rx);
    Mat256RotX(rx, 864);
    Mat256Identity(ry);
    Mat256RotY(ry, 2048);
    Mat256Multiply(r, rx, ry);
    c.stageLightBrightness = 130;
    c.stageLightContrast = 300;
    // In the matrix 256 stands for 1.0, so the shift by 8 takes that scale out again: an entry of
    // 256 gives 384 and one of 128 gives 192.
    c.stageLightX = (r.m[2][0] * 384) >> 8;
    c.stageLightY = (r.m[2][1] * 384) >> 8;
    c.stageLightZ = (r.m[2][2] * 384) >> 8;
}

// Objects beyond the limit are dropped without a message. Name and animated flag share one index,
// so they have to be written together.
void AddTerrainObject(smCONFIG& c, const char* name, int animated) {
    if (c.terrainObjectCount >= CONFIG_READ_TERRAIN_OBJECTS) return;
    StarCopyText(c.terrainObjects[c.terrainObjectCount], sizeof(c.terrainObjects[0]), name);
    c.terrainObjectAnimated[c.terrainObjectCount] = animated;
    ++c.terrainObjectCount;
}

enum ConfigKey {
    KEY_MODE,
    KEY_SCREENSIZE,
    KEY_COLORMODE,
    KEY_BACKGROUND,
    KEY_MENU_IMAGE,
    KEY_PLAYERSKIN,
    KEY_BADGUY,
    KEY_TERRAIN_MODEL,
    KEY_TERRAIN_OBJECT,
    KEY_BG_BRIGHTNESS,
    KEY_BG_SHARPNESS,
    KEY_LIGHT_ANGLE,
    KEY_SERVER_ADDR,
    KEY_SERVER_PORT,
    KEY_QUALITY,
    KEY_OBSERVER,
    KEY_DATA_SERVER_ADDR,
    KEY_DATA_SERVER_PORT,
    KEY_USER_SERVER_ADDR,
    KEY_USER_SERVER_PORT,
    KEY_MONSTER_KEY,
    KEY_TERRAIN_ANIM,
};

// Links the word as written in the file to its case in ApplyLine; a new key needs an entry in
// both.
struct KeyEntry {
    const char* text;
    ConfigKey key;
};

// Searched in order, first exact (case-sensitive) match wins.
const KeyEntry ConfigKeys[] = {
    {"*MODE", KEY_MODE},
    {"*SCREENSIZE", KEY_SCREENSIZE},
    {"*COLORMODE", KEY_COLORMODE},
    {"*배경화면", KEY_BACKGROUND},
    {"*메뉴화면", KEY_MENU_IMAGE},
    {"*PLAYERSKIN", KEY_PLAYERSKIN},
    {"*나쁜놈", KEY_BADGUY},
    {"*지형모델", KEY_TERRAIN_MODEL},
    {"*지형물체", KEY_TERRAIN_OBJECT},
    {"*배경밝기", KEY_BG_BRIGHTNESS},
    {"*배경선명도", KEY_BG_SHARPNESS},
    {"*조명각도", KEY_LIGHT_ANGLE},
    {"*서버주소", KEY_SERVER_ADDR},
    {"*서버포트", KEY_SERVER_PORT},
    {"*화면품질", KEY_QUALITY},
    {"*관찰자모드", KEY_OBSERVER},
    {"*데이타서버주소", KEY_DATA_SERVER_ADDR},
    {"*데이타서버포트", KEY_DATA_SERVER_PORT},
    {"*캐릭터서버주소", KEY_USER_SERVER_ADDR},
    {"*캐릭터서버포트", KEY_USER_SERVER_PORT},
    {"*MONSTER_KEY", KEY_MONSTER_KEY},
    {"*지형애니", KEY_TERRAIN_ANIM},
};

// The position in this list is the stored textureQuality, 0 for the best to 3 for the worst, so
// the order must not change.
const char* const QualityWords[4] = {"좋음", "보통", "나쁨", "아주나쁨"};

// Returns null for an empty or unknown key, and ReadEngineConfig then skips the line.
const KeyEntry* FindKey(const char* key) {
    if (!key[0]) return nullptr;
    for (const KeyEntry& e : ConfigKeys)
        if (std::strcmp(e.text, key) == 0) return &e;
    return nullptr;
}

// Every token read lands in the same buffer, in.value, so a token has to be copied or converted
// before the next read. The local p carries the reading position along the line; in.pos itself
// stays put.
void ApplyLine(smCONFIG& c, StarFileReader& in, ConfigKey key) {
    char* v = in.value;
    const char* p = in.pos;
    switch (key) {
    case KEY_MODE:
        // The rest of the line isn't read: *MODE gives 0 whatever value follows it.
        c.windowed = 0;
        break;
    case KEY_SCREENSIZE:
        // For "1024 768" the first read yields 1024 and moves p on, so that the second yields 768.
        p = ReadStarToken(v, p);
        c.screenWidth = StarToInt(v);
        ReadStarToken(v, p);
        c.screenHeight = StarToInt(v);
        break;
    case KEY_BACKGROUND:
        p = ReadStarToken(v, p);
        StarCopyText(c.backgroundImages[0], sizeof(c.backgroundImages[0]), v);
        ReadStarToken(v, p);
        StarCopyText(c.backgroundImages[1], sizeof(c.backgroundImages[1]), v);
        break;
    case KEY_MENU_IMAGE:
        ReadStarToken(v, p);
        StarCopyText(c.menuImage, sizeof(c.menuImage), v);
        break;
    case KEY_TERRAIN_MODEL:
        p = ReadStarToken(v, p);
        StarCopyText(c.terrainModelFile, sizeof(c.terrainModelFile), v);
        p = ReadStarToken(v, p);
        // The position is optional. Without a first number both coordinates keep their values, and
        // z is looked for only after x was found.
        if (v[0]) {
            c.terrainModelX = StarToFixed(StarToFloat(v), 256.0);
            ReadStarToken(v, p);
            if (v[0]) c.terrainModelZ = StarToFixed(StarToFloat(v), 256.0);
        }
        break;
    case KEY_TERRAIN_OBJECT:
    case KEY_TERRAIN_ANIM:
        ReadStarToken(v, p);
        // Both keys fill the same list in file order and differ only in the flag.
        AddTerrainObject(c, v, key == KEY_TERRAIN_ANIM ? 1 : 0);
        break;
    case KEY_SERVER_ADDR:
        ReadStarToken(v, p);
        StarCopyText(c.mainServerAddr, sizeof(c.mainServerAddr), v);
        break;
    case KEY_SERVER_PORT:
        ReadStarToken(v, p);
        c.mainServerPort = StarToInt(v);
        break;
    case KEY_DATA_SERVER_ADDR:
        ReadStarToken(v, p);
        StarCopyText(c.dataServerAddr, sizeof(c.dataServerAddr), v);
        break;
    case KEY_DATA_SERVER_PORT:
        ReadStarToken(v, p);
        c.dataServerPort = StarToInt(v);
        break;
    case KEY_USER_SERVER_ADDR:
        ReadStarToken(v, p);
        StarCopyText(c.userServerAddr, sizeof(c.userServerAddr), v);
        break;
    case KEY_USER_SERVER_PORT:
        ReadStarToken(v, p);
        c.userServerPort = StarToInt(v);
        break;
    case KEY_QUALITY:
        ReadStarToken(v, p);
        // A word that isn't in the list leaves the quality as it was.
        for (int q = 0; q < 4; ++q)
            if (std::strcmp(v, QualityWords[q]) == 0) c.textureQuality = q;
        break;
    case KEY_MONSTER_KEY:
        // Names from several such lines add up in one list. Once it is full, further names are
        // read but not stored.
        for (int i = 0; i < CONFIG_MAX_MONSTER_NAMES; ++i) {
            const char* before = p;
            ReadStarToken(v, p); // an empty token ends the line, even before a quoted read
            if (!v[0]) break;
            // Reads again from before the token, this time with quotes allowed, so that a quoted
            // name containing blanks comes out whole.
            p = ReadStarValue(v, before, true);
            if (v[0] && c.monsterNameCount < CONFIG_MAX_MONSTER_NAMES) {
                StarCopyText(c.monsterNames[c.monsterNameCount], sizeof(c.monsterNames[0]), v);
                ++c.monsterNameCount;
            }
        }
        break;
    default: // keys that are read and ignored
        break;
    }
}

} // namespace

// Returns the address of the global smConfig, never null, so the caller must not free it. A file
// that can't be opened gives the plain defaults.
smCONFIG* ReadEngineConfig(const char* fileName) {
    // Clearing and defaults come before the open, so nothing from an earlier read remains even
    // when it fails.
    ClearServerSettingRecords();
    SetDefaults(smConfig);
    StarFileReader in(254);
    if (!in.Open(fileName)) return &smConfig;
    while (in.NextLine()) {
        const KeyEntry* e = FindKey(in.key);
        // Lines apply in file order, so a repeated key with a single value ends up with its last
        // one.
        if (e) ApplyLine(smConfig, in, e->key);
    }
    in.Close();
    // Has to follow the defaults, whose light it overwrites.
    SetStageLight(smConfig);
    return &smConfig;
}

// Returns 0 with all macros empty if the file can't be opened, otherwise 1, even when it has fewer
// lines than there are slots.
int ReadShortCutFile(const char* fileName) {
    std::memset(ShortCutMacros, 0, sizeof(ShortCutMacros));
    StarFileReader in(254);
    if (!in.Open(fileName)) return 0;
    for (int n = 1; n <= SHORTCUT_MACRO_COUNT; ++n) {
        if (!in.NextLine()) break;
        char text[SHORTCUT_MACRO_SIZE];
        StarCopyText(text, sizeof(text), in.line);
        for (char* p = text;; ++p) {
            // A backslash and r in the file become one carriage return that ends the macro:
            // "hello\r xyz" is kept as "hello" and the return. Text without the mark is stored
            // without a return.
            if (*p == '\\' && (p[1] == 'r' || p[1] == 'R')) {
                p[0] = '\r';
                p[1] = 0;
                break;
            }
            if (*p == '\r' || *p == '\n' || *p == 0) {
                *p = 0;
                break;
            }
        }
        std::memcpy(ShortCutMacros[n % SHORTCUT_MACRO_COUNT], text, sizeof(text));
    }
    return 1;
}

// Finds where the segment from p to q meets the plane through a, b and c. The hit may lie outside
// the triangle, as only the plane is tested. On a result of 0 out isn't written.
int SegmentCrossesPlane(float* out, const float* p, const float* q, const float* a, const float* b,
                        const float* c) {
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The cross product of two edges is the plane's normal. Its length needn't be 1, since it
    // cancels out in t.
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float d = n[0] * (q[0] - p[0]) + n[1] * (q[1] - p[1]) + n[2] * (q[2] - p[2]);
    // Zero means that the segment runs parallel to the plane or has no length, or that a, b and c
    // lie on one line; dividing would fail.
    if (d == 0.0f) return 0;
    // Share of the way from p to q. From (0,0,0) to (0,10,0) against the plane y = 4, t is 0.4 and
    // the hit (0,4,0). The ends 0 and 1 count as hits.
    const float t = (n[0] * (a[0] - p[0]) + n[1] * (a[1] - p[1]) + n[2] * (a[2] - p[2])) / d;
    if (t < 0.0f || t > 1.0f) return 0;
    for (int i = 0; i < 3; ++i)
        out[i] = p[i] + t * (q[i] - p[i]);
    return 1;
}
