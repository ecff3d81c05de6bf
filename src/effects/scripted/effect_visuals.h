// The visual objects of the scripted effect models (textured quads, axial streaks, meshes and
// line strips), the timed events that set or fade their colour and size, and the spawn volumes
// particles are placed in.
//
// Units: positions and sizes are map units (256 world units), times seconds, colours 0..255 per
// component, angles of placement 4096 steps; spawn-volume angles are radians.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A sequence of numbered texture files shown in turn.
struct EffectTextureAnimation {
    int32_t frameIndex = 0;
    int32_t frameCount = 0; // 0: no animation
    float frameDelay = 0.5f;
    float frameTimer = 0.0f;
    std::vector<std::string> files;

    // The file shown now, or null when there is none.
    const char* Current() const;
    void Step(float seconds);
};

// What a visual object shows and how it moves within its element's cycle.
class HoEffectModelInterface {
  public:
    virtual ~HoEffectModelInterface() = default;

    // Back to the defaults of a new object of its class.
    virtual void Reset();

    float colour[4] = {255.0f, 255.0f, 255.0f, 255.0f};
    float colourRate[4] = {};
    float size[3] = {20.0f, 20.0f, 20.0f};
    float sizeRate[3] = {};
    float position[3] = {};
    float velocity[3] = {};
    float angles[3] = {};
    int32_t blendType = 4;
    uint8_t visible = 1;
    float cycleLength = 0.0f;
    float startDelay = 0.0f;
    float cycleTime = 0.0f;
    float elapsedTime = 0.0f;
    // The next event of the owning element's list to apply; -1 while the cycle has just begun.
    int32_t eventCursor = -1;
};

enum : int32_t {
    EFFECT_QUAD_TYPE_FACING = 4,
    EFFECT_QUAD_TYPE_FLAT = 5,
    EFFECT_QUAD_TYPE_AXIAL = 6,
};

class HoEffectTextureModel : public HoEffectModelInterface {
  public:
    HoEffectTextureModel() { visible = 0; }
    void Reset() override;

    int32_t quadType = EFFECT_QUAD_TYPE_FACING;
    EffectTextureAnimation animation;
    float axis[3] = {0.0f, 1.0f, 0.0f};
};

class HoEffectBillboardAxialModel : public HoEffectModelInterface {
  public:
    HoEffectBillboardAxialModel();
    void Reset() override;

    float axisStart[3] = {};
    float axisEnd[3] = {0.0f, 100.0f, 0.0f};
    EffectTextureAnimation animation;
};

// A mesh's length when its script names none: one second of frames.
constexpr int32_t EFFECT_MESH_DEFAULT_TICKS = 4800;

class HoEffectMeshModel : public HoEffectModelInterface {
  public:
    void Reset() override;

    float frameTicks = 0.0f;
    int32_t frameLength = EFFECT_MESH_DEFAULT_TICKS;
    std::string meshFile;
    std::string skeletonFile;
};

// The trail of a shot: its last points, oldest first.
class HoEffectLineListModel : public HoEffectModelInterface {
  public:
    HoEffectLineListModel();

    // Appends a point, dropping the oldest past the maximum.
    void AddPoint(const float* point);

    std::vector<std::array<float, 3>> points;
    int32_t maxPoints = 20;
    EffectTextureAnimation animation;
};

enum : int32_t {
    EFFECT_EVENT_KIND_SIZE = 3,
    EFFECT_EVENT_KIND_COLOR = 4,
};

class HoEffectEventInterface {
  public:
    virtual ~HoEffectEventInterface() = default;
    // Sets the object's value (unless a fade event) and its rate toward the next fade event.
    virtual void Apply(HoEffectModelInterface& model) const = 0;

    int32_t kind = 0;
    uint8_t fade = 0;
    const HoEffectEventInterface* next = nullptr;
    float time = 0.0f;
};

class HoEffectEventColor : public HoEffectEventInterface {
  public:
    HoEffectEventColor() { kind = EFFECT_EVENT_KIND_COLOR; }
    void Apply(HoEffectModelInterface& model) const override;

    float low[4] = {};
    float high[4] = {};
};

class HoEffectEventSize : public HoEffectEventInterface {
  public:
    HoEffectEventSize() { kind = EFFECT_EVENT_KIND_SIZE; }
    void Apply(HoEffectModelInterface& model) const override;

    float low[3] = {};
    float high[3] = {};
};

using EffectEventList = std::vector<std::unique_ptr<HoEffectEventInterface>>;

// Sorts the list by time (equal times keep their order) and links each event to the first later
// fade event of its kind.
void PrepareEffectEvents(EffectEventList& events);
// Applies the events due at the object's cycle time and moves its cursor past them.
void ApplyEffectEvents(HoEffectModelInterface& model, const EffectEventList& events);

enum : int32_t {
    EFFECT_BOUNDING_BOX = 0,
    EFFECT_BOUNDING_SPHERE = 1,
    EFFECT_BOUNDING_DOUGHNUT = 2,
};

// A volume particles spawn in, relative to their emitter. The fields are kept in one row in their
// documented order, so a script's values can be written by position.
class HoEffectBoundingInterface {
  public:
    virtual ~HoEffectBoundingInterface() = default;
    virtual void RandomPoint(float* out) const = 0;
    virtual int32_t Shape() const = 0;
    virtual float* Fields(int* count) = 0;
};

class HoEffectBoundingBox : public HoEffectBoundingInterface {
  public:
    void RandomPoint(float* out) const override;
    int32_t Shape() const override { return EFFECT_BOUNDING_BOX; }
    float* Fields(int* count) override {
        *count = 6;
        return range;
    }
    // x low, x high, y low, y high, z low, z high
    float range[6] = {-10.0f, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};

class HoEffectBoundingSphere : public HoEffectBoundingInterface {
  public:
    void RandomPoint(float* out) const override;
    int32_t Shape() const override { return EFFECT_BOUNDING_SPHERE; }
    float* Fields(int* count) override {
        *count = 8;
        return field;
    }
    // radius low, radius high, angle low x, y, z, angle high x, y, z
    float field[8] = {5.0f, 10.0f, 0.0f, 0.0f, 0.0f, 4.0f, 4.0f, 4.0f};
};

class HoEffectBoundingDoughnut : public HoEffectBoundingInterface {
  public:
    void RandomPoint(float* out) const override;
    int32_t Shape() const override { return EFFECT_BOUNDING_DOUGHNUT; }
    float* Fields(int* count) override {
        *count = 14;
        return field;
    }
    // jitter low x, y, z, jitter high x, y, z, radius low, radius high, angle low x, y, z, angle
    // high x, y, z
    float field[14] = {-10.0f, -10.0f, -10.0f, 10.0f, 10.0f, 10.0f, 50.0f,
                       50.0f,  0.0f,   0.0f,   0.0f,  8.0f,  8.0f,  8.0f};
};
