// The base of every effect object the effect-object manager runs, and the handle by which one
// effect refers to another: the manager may delete an effect while another still names it, so a
// reference is a slot of a handle table with a generation, which reads as gone once its effect
// is deleted.
#pragma once

#include <cstdint>

struct smVEC3;

struct EffectHandle {
    int32_t slot = -1;
    uint32_t generation = 0;
};

constexpr int EFFECT_HANDLE_MAX = 65536;

class HoEffectObject {
  public:
    HoEffectObject() = default;
    virtual ~HoEffectObject();
    HoEffectObject(const HoEffectObject&) = delete;
    HoEffectObject& operator=(const HoEffectObject&) = delete;

    // One logic step; 1.
    virtual int Main() { return 1; }
    // One frame from the camera (1/256 units, angles 4096 per turn); 1.
    virtual int Draw(int x, int y, int z, int ax, int ay, int az);
    virtual void SetLive(int value) { live = value; }
    virtual void SetPos(int x, int y, int z);
    // The base position into out[0..2].
    virtual void GetPos(float* out);
    virtual void SetPosOffset(int x, int y, int z);
    // Ends the effect at the manager's next step.
    virtual void Stop() { live = 0; }
    // Position + offset, each truncated toward zero.
    virtual void GetCurrentPos(smVEC3* out);
    virtual int GetCode() { return code; }
    virtual void SetCode(int value) { code = value; }

    // The handle of this effect: the same one each time it is asked for; a null handle when the
    // handle table is full (it then reads as gone).
    EffectHandle Handle();

    float position[3] = {0, 0, 0};
    float offset[3] = {0, 0, 0};
    int32_t live = 0;
    int32_t reserved = 10000;
    int32_t code = 0;
    // The effect whose position this one copies each step; none when its slot is -1.
    // Mend: a plain pointer here outlived the effect it named once the manager deleted that
    // effect, and the follower then read freed memory; the handle reads as gone instead.
    EffectHandle followed;

  private:
    int32_t handleSlot_ = -1;
};

// The effect a handle names, or null once that effect is deleted (or for a null handle).
HoEffectObject* FindEffect(EffectHandle handle);
// Handles in use (the table's fill, for tests and the benchmark).
int CountEffectHandles();
