// The quads most effects are made of: a billboard animated by an effect animation (facing the
// camera, or stretched along its motion or back to a tail point), its swaying and sliding
// variants, a two-triangle streak behind a moving point, and the full-width 2D screen effect.
#pragma once

#include "effects/objects/effect_image_store.h"
#include "effects/objects/effect_object.h"
#include "engine/stage.h"
#include "engine/render_pipeline.h"

#include <cstdint>

class HoPhysicsObject;
struct D2D_VERTEX;

// Billboard flags.
enum : int32_t {
    BILLBOARD_FACING = 0x1,         // a quad facing the camera
    BILLBOARD_STRETCH_MOTION = 0x2, // stretched back along the step's motion
    BILLBOARD_STRETCH_TAIL = 0x4,   // stretched back to the tail point
    BILLBOARD_PHYSICS_DEST = 0x10,
    BILLBOARD_PHYSICS_PARTICLE = 0x20,
    BILLBOARD_ORBIT = 0x40, // turned about its position by the physics object's drift
};
constexpr int32_t BILLBOARD_PHYSICS_FLAGS =
    BILLBOARD_PHYSICS_DEST | BILLBOARD_PHYSICS_PARTICLE | BILLBOARD_ORBIT;

// Play modes: the keys once, then the effect ends; the keys in a loop.
constexpr int32_t EFFECT_PLAY_ONCE = 100;
constexpr int32_t EFFECT_PLAY_LOOP = 300;

// What a billboard's draw submits.
struct EffectQuadRequest {
    int32_t x, y, z;
    int32_t width, height; // 1/256 units
    float uLeft, uRight, vTop, vBottom;
    int32_t material; // ImageMaterials index
    int32_t r, g, b, a;
};

class HoPrimitiveBillboard : public HoEffectObject {
  public:
    HoPrimitiveBillboard();
    ~HoPrimitiveBillboard() override;

    int Main() override;
    int Draw(int x, int y, int z, int ax, int ay, int az) override;
    virtual void ResetPrimitive();

    // The start operations: 1, or 0 (nothing changed, not live) when the billboard is live, the
    // animation is unknown or its image set is not loaded.
    int Start(int x, int y, int z, const char* animationName, int mode, int flagBits);
    int StartSized(int x, int y, int z, int width, int height, const char* animationName, int mode);
    int StartLooped(int x, int y, int z, const char* animationName, int mode);
    int StartFlyer(int x, int y, int z, int offsetX, int offsetY, int offsetZ, int targetX, int targetY,
                   int targetZ, int width, int height, const char* animationName, int speed, int flagBits);

    void SetBillboardSize(float x, float y);
    // Takes the physics object (owned from now on) and adds its kind's flag to flagBits.
    void AttachPhysics(HoPhysicsObject* object, int flagBits);
    // Copies the position of that effect each step while it lives.
    void Follow(HoEffectObject* effect);

    int32_t keySteps = 0;
    int32_t key = 0;
    int32_t animation = -1;
    int32_t playMode = 0;
    float blend = 255.0f;
    float blendStep = 0.0f;
    float sizeX = 0.0f, sizeY = 0.0f;
    float angle = 0.0f;
    float sizeStep = 0.0f;
    float angleStep = 0.0f;
    EffectQuadRequest request{};
    float scale[2] = {1.0f, 1.0f};
    HoPhysicsObject* physics = nullptr;
    int32_t stepMotion[3] = {0, 0, 0};
    int32_t accumulated[3] = {0, 0, 0};
    int32_t orbitInput[3] = {0, 0, 0};
    int32_t flags = 0;
    float tail[3] = {0, 0, 0};

  protected:
    // The steps every start shares; the animation's row, or -1 when the start is refused.
    int BeginStart(int x, int y, int z, const char* animationName);
    // The key check: when the key's steps are done, the next key by the play mode and the steps
    // toward it. False when a play-once animation passed its last key (the billboard reset).
    bool CheckKey(const EffectAnimation& a);
    // One step toward the key: blend, and size and turn as the animation's lists give them.
    void StepKey(const EffectAnimation& a);
    // The steps toward the current key's blend, size and turn.
    void AimAtKey(const EffectAnimation& a);
    // The current point (position + offset), truncated.
    void CurrentPoint(int32_t* out) const;
    // Frame, view and colour of the draw; false when nothing can be drawn.
    bool PrepareDraw(int x, int y, int z, int ax, int ay, int az);
    // The quad's two faces queued in view space; false when it is not drawn this frame.
    bool BuildQuad(smPIPELINE& p);
};

class HoEffectCircleLine : public HoPrimitiveBillboard {
  public:
    int Main() override;
    int Start(int x, int y, int z, int sizeX, int sizeY, const char* animationName, int mode);

    float velocity[2] = {0, 0}; // x, z
    float sway = 0.5f;
    int32_t stepCounter = 0;
};

class HoEtcPrimitiveBillboardMove : public HoPrimitiveBillboard {
  public:
    int Main() override;
    int Draw(int x, int y, int z, int ax, int ay, int az) override;
    int Start(int x, int y, int z, int width, int height, const char* animationName, int mode);

    smPIPE_FACE* lastFace = nullptr;
    float speed = 40.0f;
    int32_t direction = 0; // 1 slides in from the left, 3 from the right
    float slide = 0.0f;    // view-space x offset
    float drift = 0.0f;    // view-space y offset
    int32_t stepCounter = 0;
    int32_t restSteps = 0;
};

constexpr int POLYGON_VERTEX_MAX = 100;
constexpr int POLYGON_FACE_MAX = 40;
constexpr int POLYGON_UV_MAX = 80;

class HoPrimitivePolygon : public HoEffectObject {
  public:
    HoPrimitivePolygon();
    ~HoPrimitivePolygon() override;

    int Main() override;
    int Draw(int x, int y, int z, int ax, int ay, int az) override;
    virtual void ResetPrimitive();
    // Along a path from the point to the target.
    virtual int StartOnPath(int x, int y, int z, int targetX, int targetY, int targetZ,
                            const char* animationName);
    // Thrown from the point with a velocity, pulled down.
    virtual int StartFalling(int x, int y, int z, int velocityX, int velocityY, int velocityZ,
                             const char* animationName);

    int32_t keySteps = 0;
    int32_t key = 0;
    int32_t frameStamp = 0;
    int32_t animation = -1;
    int32_t playMode = 0;
    float blend = 255.0f;
    float blendStep = 0.0f;
    float tailLength = 0.0f;
    float halfWidth = 0.0f;
    smSTAGE_VERTEX vertices[POLYGON_VERTEX_MAX] = {};
    smSTAGE_FACE faces[POLYGON_FACE_MAX] = {};
    smPIPE_TEXLINK uvs[POLYGON_UV_MAX] = {};
    HoPhysicsObject* physics = nullptr;

  private:
    // The start steps both starts share, once the physics object is made; 0 when refused.
    int FinishStart(int x, int y, int z, int anim, float tailLengthValue, float halfWidthValue);
};

// The 2D screen effect: a full-width strip that falls down the screen in hops, drawn over the
// interface in 800 x 600 interface coordinates.
constexpr int SCREEN_EFFECT_WIDTH = 800;
constexpr int SCREEN_EFFECT_HEIGHT = 250;
constexpr int SCREEN_EFFECT_BOTTOM = 600;

struct EffectScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};

class HoEtc2dPrimitive : public HoEffectObject {
  public:
    HoEtc2dPrimitive();

    int Main() override;
    virtual void ResetPrimitive();
    // Draws the strip at its screen offset plus (offsetX, offsetY) (the interface's place on the
    // screen).
    virtual void Draw2D(int offsetX = 0, int offsetY = 0);
    // Starts the fall at (x, y), also over a fall under way; 1. Without an animation in its store
    // the effect stays off.
    int Start(int x, int y);

    EffectImageStore store;
    EffectScreenVertex vertices[4] = {};
    int32_t vertexCount = 0;
    int32_t keySteps = 0;
    int32_t key = 0;
    int32_t animation = 0;
    int32_t mode = 0; // 0 off, 1 rise, 2 fall
    int32_t fallSpeed = 0;
    int32_t fallStage = 0;
};

extern HoEtc2dPrimitive ScreenEffect;
