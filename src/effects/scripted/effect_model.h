// A scripted effect model: an ordered list of elements (a textured quad, an axial streak, an
// animated mesh or a particle system), each running its own cycle with colour and size keyed by
// timed events, placed by the effect type that owns the model and drawn in script order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/scripted/effect_draw.h"
#include "effects/scripted/effect_visuals.h"

// Element kinds, as the script builder opens them.
enum : int32_t {
    EFFECT_KIND_NONE = 0,
    EFFECT_KIND_PARENT = 1,
    EFFECT_KIND_MESH = 2,
    EFFECT_KIND_TEXTURE = 3,
    EFFECT_KIND_AXIAL = 6,
    EFFECT_KIND_PARTICLE = 7,
};

class HoEffectModelControllerInterface {
  public:
    virtual ~HoEffectModelControllerInterface() = default;
    // One step of the element's cycle.
    virtual bool Main(float seconds) = 0;
    // The camera in world units and 4096-step angles.
    virtual bool Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) = 0;
    virtual int32_t Kind() const = 0;

    void AddEvent(std::unique_ptr<HoEffectEventInterface> event) { events.push_back(std::move(event)); }

    EffectEventList events;
    int32_t loopCount = 0; // 0: endless
    float cyclesDone = 0.0f;
    float offset[3] = {};
    float worldPosition[3] = {};
    float worldAngles[3] = {};
    uint8_t active = 1;

  protected:
    // The loop check at the end of a cycle: false when the loops are used up.
    bool EndCycle(HoEffectModelInterface& model);
    // One step of a quad's or streak's cycle.
    bool StepQuad(HoEffectModelInterface& model, EffectTextureAnimation& animation, float seconds,
                  bool integrateSize);
};

class HoEffectTextureController : public HoEffectModelControllerInterface {
  public:
    bool Main(float seconds) override;
    bool Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) override;
    int32_t Kind() const override { return EFFECT_KIND_TEXTURE; }

    HoEffectTextureModel model;
};

class HoEffectBillboardAxialController : public HoEffectModelControllerInterface {
  public:
    bool Main(float seconds) override;
    bool Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) override;
    int32_t Kind() const override { return EFFECT_KIND_AXIAL; }

    HoEffectBillboardAxialModel model;
};

class HoEffectMeshController : public HoEffectModelControllerInterface {
  public:
    bool Main(float seconds) override;
    bool Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) override;
    int32_t Kind() const override { return EFFECT_KIND_MESH; }

    HoEffectMeshModel model;
};

constexpr int EFFECT_PARTICLE_POOL = 100;

enum : int32_t {
    EFFECT_VELOCITY_RANDOM = 0,
    EFFECT_VELOCITY_FROM_POSITION = 1,
    EFFECT_PARTICLE_FACING = 0,
    EFFECT_PARTICLE_AXIAL = 1,
};

class HoEffectParticleController : public HoEffectModelControllerInterface {
  public:
    bool Main(float seconds) override;
    bool Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ) override;
    int32_t Kind() const override { return EFFECT_KIND_PARTICLE; }

    // The pool entries visible now.
    int VisibleCount() const;

    std::array<HoEffectTextureModel, EFFECT_PARTICLE_POOL> pool;
    std::unique_ptr<HoEffectBoundingInterface> spawn;
    float colourLow[4] = {255.0f, 255.0f, 255.0f, 255.0f};
    float colourHigh[4] = {255.0f, 255.0f, 255.0f, 255.0f};
    float velocityLow[3] = {-10.0f, -10.0f, -10.0f};
    float velocityHigh[3] = {10.0f, 10.0f, 10.0f};
    int32_t velocityType = EFFECT_VELOCITY_RANDOM;
    int32_t particleType = EFFECT_PARTICLE_FACING;
    int32_t blendType = 4;
    float sizeLow[3] = {5.0f, 5.0f, 5.0f};
    float sizeHigh[3] = {10.0f, 10.0f, 10.0f};
    float emitRate = 30.0f;
    float emitCarry = 0.0f;
    float lifeLow = 1.0f;
    float lifeHigh = 2.0f;
    float particleCount = 50.0f;
    float emittedCount = 0.0f;
    float liveCount = 0.0f;
    int32_t emitLoops = 1;
    float runTime = 0.0f;
    std::string texture;

  private:
    void Spawn(HoEffectTextureModel& e);
    // Back to a free entry (invisible, every default), keeping the room of its texture name for
    // the next spawn: entries die and spawn many times a second.
    void Free(HoEffectTextureModel& e);
    std::vector<EffectQuad> quads_; // the draw's batch, kept to reuse its room
};

// A new element of the kind (mesh, texture, axial or particle system), or null for another kind.
std::unique_ptr<HoEffectModelControllerInterface> CreateEffectElement(int32_t kind);

// The texture quad of a visual object's quad type (always in the lamp blend); false when it has
// nothing to draw.
bool EffectTextureQuad(const HoEffectTextureModel& model, EffectQuad* out);
// Draws a visual object as a texture quad of its quad type (always in the lamp blend).
bool DrawEffectTextureModel(const HoEffectTextureModel& model, int camX, int camY, int camZ, int camAngleX,
                            int camAngleY, int camAngleZ);

class EffectModel {
  public:
    // Appends the element (null is refused) and makes the model active.
    bool AddElement(std::unique_ptr<HoEffectModelControllerInterface> element);
    // Sorts and links every element's events once the script has built the model.
    void PrepareEvents();
    // One step of every active element: false when the model is inactive; it becomes inactive
    // once all its elements are.
    bool Main(float seconds);
    void Draw(int camX, int camY, int camZ, int camAngleX, int camAngleY, int camAngleZ);
    // Either may be null: only what is given moves.
    void Place(const float* position, const float* angles);

    std::vector<std::unique_ptr<HoEffectModelControllerInterface>> elements;
    float position[3] = {};
    float angles[3] = {};
    uint8_t active = 0;
};
