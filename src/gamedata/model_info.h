// Model information: the text that describes a unit model (mesh, animation files, motions and
// facial expressions) and the binary cache ("inx") the game normally reads instead.
#pragma once

#include "gamedata/motion_states.h"

#include <cstddef>
#include <cstdint>

constexpr int MODEL_MOTION_MAX = 512;      // body motion slots
constexpr int MODEL_FACIAL_MAX = 30;       // facial expression slots
constexpr int MODEL_RESERVED_SLOTS = 10;   // slots 0..9 stay empty; the first line fills slot 10
constexpr int MODEL_SHARE_SLOTS = 30;      // body slots below this carry a share
constexpr int MODEL_PICK_SIZE = 100;       // entries of a pick table, one per roll 0..99
constexpr int MODEL_FACIAL_GROUP_MAX = 20; // members of one facial pick group
constexpr int MODEL_FILE_NAME = 64;
constexpr int MODEL_DETAIL_NAMES = 4;
constexpr int MODEL_DETAIL_NAME = 16;
constexpr int MOTION_WEAPON_MAX = 52;
constexpr int MOTION_SKILL_MAX = 7;       // skill rows; the eighth byte ends the list
constexpr int MODEL_COLLECTION_MAX = 128; // collection lines of one text
// Mend: 255 as the "no weapon" mark is also a real row of the item table, so that weapon read as
// bare hands and a bare-hands motion as made for it; no row has this number.
constexpr uint16_t MOTION_NO_WEAPON = 0xFFFF;

// One motion or facial expression. In a cache file the frame pairs of the body motions carry
// key bytes (the companion words); in memory the companions are 0.
struct smMOTIONDEF {
    int32_t stateCode = 0;      // what the motion is; 0 for a facial line with no expression word
    int32_t startKey = 0;       // companion of startFrame
    int32_t startFrame = 0;     // first frame as written
    int32_t endKey = 0;         // companion of endFrame
    int32_t endFrame = 0;       // last frame as written (die motions: minus 8)
    int32_t eventFrame[4] = {}; // (event frame - start frame) x 160; 0 when absent
    int32_t weaponCount = 0;    // 0 = any weapon
    uint16_t weapons[MOTION_WEAPON_MAX] = {}; // item definition rows; MOTION_NO_WEAPON = bare hands
    int32_t classMask = 0;                    // OR of ClassNameTable bits; 0 = every class
    uint8_t skills[8] = {};                   // SkillMotionTable rows, ended by 0
    int32_t placeMask = 0;                    // 1 town, 2 field, 3 both; 0 when no place line was given
    int32_t repeat = 0;                       // 1 = the motion loops
    char keyChar = 0;                         // the character written after the frames, 0 when none
    uint8_t keyPad[3] = {};
    int32_t collection = 0; // which collection file the frames come from
};
static_assert(sizeof(smMOTIONDEF) == 172);
static_assert(offsetof(smMOTIONDEF, startKey) == 4 && offsetof(smMOTIONDEF, startFrame) == 8);
static_assert(offsetof(smMOTIONDEF, endKey) == 12 && offsetof(smMOTIONDEF, endFrame) == 16);
static_assert(offsetof(smMOTIONDEF, eventFrame) == 20 && offsetof(smMOTIONDEF, weaponCount) == 36);
static_assert(offsetof(smMOTIONDEF, weapons) == 40 && offsetof(smMOTIONDEF, classMask) == 144);
static_assert(offsetof(smMOTIONDEF, skills) == 148 && offsetof(smMOTIONDEF, placeMask) == 156);
static_assert(offsetof(smMOTIONDEF, repeat) == 160 && offsetof(smMOTIONDEF, keyChar) == 164);
static_assert(offsetof(smMOTIONDEF, collection) == 168);

// Mesh names of one level of detail.
struct smMODEL_DETAIL {
    int32_t count;
    char names[MODEL_DETAIL_NAMES][MODEL_DETAIL_NAME];
};
static_assert(sizeof(smMODEL_DETAIL) == 68);

// A model definition; the cache file is exactly this record's image.
struct smMODELDEF {
    char modelFile[MODEL_FILE_NAME];     // mesh model
    char motionFile[MODEL_FILE_NAME];    // animation model the body collections merge into
    char auxMotionFile[MODEL_FILE_NAME]; // second animation file
    smMODEL_DETAIL fineDetail;
    smMODEL_DETAIL normalDetail;
    smMODEL_DETAIL coarseDetail;
    smMOTIONDEF motions[MODEL_MOTION_MAX];
    int32_t motionCount;                  // 10 + motions read
    int32_t stamp[2];                     // cache stamp words
    char linkFile[MODEL_FILE_NAME];       // second text whose motions merge in
    char facialLinkFile[MODEL_FILE_NAME]; // third text whose facial expressions merge in
    char facialFile[MODEL_FILE_NAME];     // animation model the facial collections merge into
    smMOTIONDEF facials[MODEL_FACIAL_MAX];
    int32_t facialCount; // 10 + expressions read
    int32_t motionShares[MODEL_SHARE_SLOTS];
    int32_t motionPick[MODEL_PICK_SIZE]; // body slot for each roll 0..99
    int32_t facialShares[MODEL_FACIAL_MAX];
    int32_t facialPick[2][MODEL_PICK_SIZE]; // one table per facial collection group
};
constexpr size_t MODEL_CACHE_SIZE = 95268;
static_assert(sizeof(smMODELDEF) == MODEL_CACHE_SIZE);
static_assert(offsetof(smMODELDEF, motionFile) == 64 && offsetof(smMODELDEF, auxMotionFile) == 128);
static_assert(offsetof(smMODELDEF, fineDetail) == 192 && offsetof(smMODELDEF, normalDetail) == 260);
static_assert(offsetof(smMODELDEF, coarseDetail) == 328 && offsetof(smMODELDEF, motions) == 396);
static_assert(offsetof(smMODELDEF, motionCount) == 88460 && offsetof(smMODELDEF, stamp) == 88464);
static_assert(offsetof(smMODELDEF, linkFile) == 88472 && offsetof(smMODELDEF, facialLinkFile) == 88536);
static_assert(offsetof(smMODELDEF, facialFile) == 88600 && offsetof(smMODELDEF, facials) == 88664);
static_assert(offsetof(smMODELDEF, facialCount) == 93824 && offsetof(smMODELDEF, motionShares) == 93828);
static_assert(offsetof(smMODELDEF, motionPick) == 93948 && offsetof(smMODELDEF, facialShares) == 94348);
static_assert(offsetof(smMODELDEF, facialPick) == 94468);

struct sCLASS_NAME {
    const char* name;
    int32_t bit;
};
// Eleven classes, the end row (empty name), then two rows no name reaches.
constexpr int CLASS_NAME_ROWS = 14;
extern const sCLASS_NAME ClassNameTable[CLASS_NAME_ROWS];

struct sSKILL_MOTION {
    const char* name;
    int32_t code; // the skill event code; 0 for passive skills
};
// Row 0 is a placeholder; an empty name ends the table.
constexpr int SKILL_MOTION_ROWS = 228;
extern const sSKILL_MOTION SkillMotionTable[SKILL_MOTION_ROWS + 1];

// Fills the record from the model information name (".inf" or ".ini"; a name ending in ".ase" is
// a bare mesh), its linked text and its facial link text, each from a current cache or else from
// the text. 1 on success, 0 when a cache fails its stamp or a text cannot be read.
int LoadModelInfo(const char* fileName, smMODELDEF* out);
// The record as LoadModelInfo starts it: cleared, both counts 10.
void ClearModelDef(smMODELDEF* def);
// Adds the text's lines to the record, builds the pick tables and the binary animation models,
// then writes the cache (developer flag) or raises the quit request. 0 when the file cannot be
// opened.
int ParseModelInfoText(const char* fileName, smMODELDEF* def);
// Fills one motion from the values of its line; share, when given, receives its share.
int ParseMotionLine(smMOTIONDEF* motion, const char* position, int32_t* share);
// Builds the body and facial pick tables from the shares.
void BuildModelPickTables(smMODELDEF* def);

// The cache routines; key is GetNameHash of the cache file's own name.
void StampModelCache(uint32_t key, smMODELDEF* image);
int CheckModelCacheStamp(uint32_t key, const smMODELDEF* image);
void ScrambleMotionFrames(uint32_t key, smMODELDEF* image);
int RestoreMotionFrames(uint32_t key, smMODELDEF* image);
// 1 when every count, index and name of a cache image lies within its table.
int IsModelCacheImageSound(const smMODELDEF* image);
// Stamps, scrambles and writes the record as the cache of the text (through a temporary name),
// leaving the record plain. 1 when written.
int WriteModelInfoCache(const char* textName, smMODELDEF* def);
// The data tools' routine: parses the text into a fresh record and writes its cache. 1 when the
// text was read and its cache written.
int MakeModelInfoCache(const char* textName, smMODELDEF* def);
