// The animated models placed on a terrain stage (windmills, flags, the pieces of the opening
// scene), bucketed into the stage's 256 x 256 grid so that only those in view are drawn. Each
// stage owns one set.
#pragma once

#include <cstdint>

class smMODEL;

constexpr int STAGE_PROP_MAX = 1024;
constexpr int STAGE_PROP_CELL_SHIFT = 14; // world units to cell column, as the stage's grid

struct smSTAGE_PROP {
    smMODEL* skeleton; // owned, or null
    smMODEL* model;    // owned
    int32_t x, y, z;   // world units, used for the grid cell
    int32_t angleX, angleY, angleZ;
    smSTAGE_PROP* next; // the next placed model of the same cell
    uint32_t drawStamp; // the set's drawStamp of the draw that last drew it
    uint32_t lastTick;  // tick count when added or last drawn
};

class smSTAGE_PROPS {
  public:
    smSTAGE_PROPS();
    ~smSTAGE_PROPS();
    smSTAGE_PROPS(const smSTAGE_PROPS&) = delete;
    smSTAGE_PROPS& operator=(const smSTAGE_PROPS&) = delete;

    void Release();
    int AddProp(const char* aseFile, const char* skeletonAseFile);
    int AddModel(smMODEL* model);
    int AddModelAt(smMODEL* model, int x, int y, int z, int angleX, int angleY, int angleZ);
    // Draws the models of the cells in the footprint the stage's draw has just computed.
    int Draw(int x, int y, int z, int ax, int ay, int az);
    int DrawVisible(int x, int y, int z, int ax, int ay, int az);
    int DrawAll(int x, int y, int z, int ax, int ay, int az, int frame);

    smSTAGE_PROP* cells[65536]; // chain heads, index (x column << 8) | z column
    smSTAGE_PROP props[STAGE_PROP_MAX];
    int32_t count;
    int32_t cameraX, cameraY, cameraZ;
    int32_t cameraAngleX, cameraAngleY, cameraAngleZ;
    uint32_t drawStamp;

    // The frame a record's model shows when drawn at tick `now`: its current frame advanced by two
    // units per millisecond since lastTick, wrapped back past the animation's last frame.
    static int NextFrame(const smSTAGE_PROP& prop, uint32_t now);

  private:
    // Appends a record to the table and to its cell's chain; 0 (with a log line) when full.
    int Place(smMODEL* model, smMODEL* skeleton, int x, int y, int z, int ax, int ay, int az);
    void KeepCamera(int x, int y, int z, int ax, int ay, int az);
    void DrawProp(smSTAGE_PROP& prop);
};
