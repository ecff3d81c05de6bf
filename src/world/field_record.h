// The field table: one record per field (map area) with its stage, minimap and title files, its
// kind, skies and music, and the points that tie it to the rest of the world (border links, warp
// gates, start points, ambient sounds, placed objects). The table is built in code at every game
// start and is read-only between two builds.
//
// Units: map units are whole units; world units are 256 per map unit. Each member says which one
// it holds.
#pragma once

#include <cstdint>

struct smUNIT;

// Field type codes.
constexpr int FIELD_TYPE_TOWN = 256;
constexpr int FIELD_TYPE_FOREST = 512;
constexpr int FIELD_TYPE_DESERT = 768;
constexpr int FIELD_TYPE_RUIN = 1024;
constexpr int FIELD_TYPE_DUNGEON = 1280;
constexpr int FIELD_TYPE_IRON = 1536;
constexpr int FIELD_TYPE_ROOM = 2048;
constexpr int FIELD_TYPE_ICE = 2304;
constexpr int FIELD_TYPE_CASTLE = 2560;
constexpr int FIELD_TYPE_ARENA = 2816;

constexpr int FIELD_TABLE_SIZE = 256;
constexpr int FIELD_CONFIGURED = 51; // fields 0 to 50 are set up
constexpr int FIELD_COUNT = 52;      // what FieldCount holds after the set-up (field 51 is empty)
constexpr int FIELD_LINK_MAX = 12;
constexpr int FIELD_GATE_MAX = 12;
constexpr int FIELD_GATE_DEST_MAX = 12;
constexpr int FIELD_AMBIENT_MAX = 80;
constexpr int FIELD_OBJECT_MAX = 50;
constexpr int FIELD_START_POINT_MAX = 8;
constexpr int FIELD_FILE_SIZE = 64;
constexpr int FIELD_OBJECT_PATH_SIZE = 128; // the buffer of sFIELD::GetObjectPath
// Area links exist for fields below this number only.
constexpr int FIELD_AREA_MAX = 64;

// Gate kinds.
constexpr int FIELD_GATE_AT_ONCE = 0; // warp at once to a random destination
constexpr int FIELD_GATE_EFFECT = 1;  // the warp effect, then the warp about two seconds later
constexpr int FIELD_GATE_WINDOW = 2;  // opens the warp-gate window

// Server kinds: the link that serves a field.
constexpr int FIELD_SERVER_MAIN = 1;
constexpr int FIELD_SERVER_USER = 2;
constexpr int FIELD_SERVER_EXTEND = 3;

struct sFIELD;

// A border link: the point (map units) where the neighbouring field is loaded.
struct sFIELD_LINK {
    int32_t x, z;
    sFIELD* lpField;
};

// One destination of a warp gate, world units.
struct sFIELD_GATE_DEST {
    int32_t x, z, y;
    sFIELD* lpField;
};

struct sFIELD_GATE {
    int32_t x, z, y;     // centre, world units
    int32_t HeightRange; // world units; the height is not tested when y is 0
    int32_t Radius;      // world units, in the ground plane
    sFIELD_GATE_DEST Dest[FIELD_GATE_DEST_MAX];
    int32_t DestCount; // a gate without destinations never triggers
    int32_t MinLevel;
    int32_t GateKind; // FIELD_GATE_*
};

// A looping ambient sound at a point: full volume inside the radius.
struct sFIELD_AMBIENT {
    int32_t x, y, z;    // world units
    int32_t Radius;     // map units
    int32_t SoundIndex; // index of a looping ambient sound of the sound table
};

struct sFIELD_POINT3 {
    int32_t x, y, z;
};

struct sFIELD_START {
    int32_t x, z; // map units
};

struct sFIELD {
    char szStageFile[FIELD_FILE_SIZE]; // "field\" + stage name; empty: the field cannot be loaded
    char szMapFile[FIELD_FILE_SIZE];   // minimap image, empty when the field has no map name
    char szTitleFile[FIELD_FILE_SIZE]; // title image, empty when the field has no map name
    int32_t FieldType;                 // FIELD_TYPE_*
    int32_t SkyCode[3];                // day, evening, night; 0 in fields without sky
    int32_t BgmCode;                   // 0 keeps the current music, -1 fades to silence
    int32_t LinkCount;
    sFIELD_LINK Link[FIELD_LINK_MAX];
    int32_t GateCount;
    int32_t GateLast; // the gate AddGateDest adds to
    sFIELD_GATE Gate[FIELD_GATE_MAX];
    sFIELD_POINT3 ArrivalPoint; // world units; where a warp-gate window warp arrives in this field
    sFIELD_AMBIENT AmbientPoint[FIELD_AMBIENT_MAX];
    int32_t AmbientCount;
    int32_t MinLevel;       // level needed to walk onto the field's stage; 0 none
    int32_t CameraDistance; // 0, or the camera distance step that applies in this field
    // Placed objects, relative to "field\"; the texts are constants or configuration texts that
    // the record does not own.
    const char* ObjectFile[FIELD_OBJECT_MAX];
    int32_t ObjectAnimated[FIELD_OBJECT_MAX]; // 1: the model file is also its own animation file
    int32_t ObjectCount;
    int32_t DefaultStartX, DefaultStartZ; // map units
    int32_t FieldNumber;                  // the index in FieldTable
    int32_t ServerKind;                   // FIELD_SERVER_*
    sFIELD_START StartPoint[FIELD_START_POINT_MAX];
    int32_t StartPointCount;
    // Arena fields: camera height (world units), camera z, lowest and highest camera x (map
    // units).
    int32_t ArenaCamera[4];
    // The slot of the field's area link: the field number below FIELD_AREA_MAX, else -1.
    int32_t AreaIndex;
    // 1: the server spawns this field's monsters only at night, and they die at daybreak.
    int32_t NightSpawnOnly;

    // Set-up, used by InitFieldTable: each appends and does nothing (0) when its list is full.
    int SetFiles(const char* stageName, const char* mapName);
    int AddObject(const char* fileName, int animated);
    int SetDefaultStart(int x, int z);
    int AddStartPoint(int x, int z);
    int AddGate(int x, int z, int y, int radius, int heightRange);
    int AddGateDest(sFIELD* field, int x, int z, int y);
    int AddLink(sFIELD* field, int x, int z);
    int AddLinkOneWay(sFIELD* field, int x, int z);
    int AddAmbientPoint(int x, int y, int z, int radius, int soundIndex);

    // Queries. Positions in world units.
    int GetObjectPath(int index, char* path) const; // path holds FIELD_OBJECT_PATH_SIZE bytes
    int IsAtStartPoint(int x, int z) const;         // within 24 map units on both axes
    int GetNearestStartPoint(int x, int z, int* outX, int* outZ) const;
    int PlayAmbientSounds();
    // The gate test of the play loop at the player's position: 1 when a gate acted.
    int CheckGates(int x, int y, int z);
};

extern sFIELD FieldTable[FIELD_TABLE_SIZE];
// Fields the guide map searches: 52 after the set-up.
extern int FieldCount;
// The level a character needs to travel to fields 0 to 50 through the warp-gate window.
extern const int32_t FieldLevelTable[FIELD_CONFIGURED];

// The client's set-up at a game start: checks the model files, sends the client information, then
// builds the table, whose Extend fields go to the User link when Extend is the Main connection; 1.
int InitFieldTable();
// Builds the table; 1. The server builds it once at its start.
int BuildFieldTable();
// Sends MSG_CLIENT_INFO on the Data link; 1 when it was handed to the send path.
int SendClientInfo();

// The field record of the stage slot the unit stands on; null on no stage.
sFIELD* GetUnitField(const smUNIT* unit);
// The number of the field the player stands on, -1 when none.
int GetPlayerFieldNumber();
// The type of the field of the stage the player stands on, 0 when none.
int GetPlayerFieldType();
