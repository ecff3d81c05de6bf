// The shields a skill keeps around a character for as long as it lasts: a glowing band with a
// spark on it circling the character (the 20000 kind), or sparks thrown up around it (the 20001
// kind). A shield binds itself to its character through the character's area-skill code.
#pragma once

#include "effects/objects/effect_model.h"
#include "effects/objects/effect_object.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_ribbon.h"
#include "effects/objects/effect_sweeps.h"

#include <cstdint>

struct smUNIT;

constexpr int32_t SHIELD_KIND_BAND = 20000;
constexpr int32_t SHIELD_KIND_SPARKS = 20001;
// The owner's status bits that keep each kind running.
constexpr int32_t SHIELD_STATUS_BAND = 0x02;
constexpr int32_t SHIELD_STATUS_SPARKS = 0x04;
// The class whose band carries the amplified spark and whose shield call makes a third band.
constexpr int32_t SHIELD_AMPLIFIED_CLASS = 4;
// Steps a shield lasts at most (150 seconds).
constexpr int32_t SHIELD_MAX_STEPS = 10500;

// Shields step one counter between them: the sparks come at its multiples, not each shield's.
extern int32_t ShieldEffectSteps;

class HoEffectShield : public HoEffectObject {
  public:
    int Main() override;
    int Draw(int x, int y, int z, int ax, int ay, int az) override;
    // Around the owner at the radius, the band's circle tilted about the x axis (4096 per
    // turn). 0 while live, without an owner, for another kind, or when the band's animation is
    // not loaded.
    int Start(int x, int y, int z, int kind, int tilt, int radius, smUNIT* owner);

    HoPrimitiveBillboard billboard;
    HoEffectPat model;
    EffectRibbon trail;
    int32_t orbitAngle = 0;
    int32_t tilt = 0;
    int32_t stepCounter = 0;
    EffectOwner owner;
    int32_t kind = 0;
    float blendStep = 0.0f;

  private:
    void End(smUNIT* present);
};
