// The Runic Guardian family's attacks.
#include "effects/master/runic_guardian_starters.h"

#include "engine/camera_state.h"
#include "base/random_range.h"
#include "effects/master/aura_starters.h"
#include "effects/master/effect_starters.h"
#include "effects/skill/runic_guardian.h"
#include "effects/starters/monster_pieces.h"
#include "units/unit.h"

#include <cmath>

namespace {

// Heights here are in position units, 256 to a map unit, so 15000 is about 58.6 map units above
// the boss and 30000 about 117.
constexpr int BOSS_HIT_UP = 15000;
constexpr int BOSS_SHOTS_UP = 30000;
constexpr int BOSS_SHOTS = 5;
constexpr int BOSS_SKILL_STEPS = 120;
constexpr int LIGHTNING_TOP_UP = 40000;
constexpr int LIGHTNING_FOOT_UP = 5000;
constexpr int LIGHTNING_LIFE = 200;
// The lines show when the light scripts begin, a second in.
constexpr int LIGHTNING_LINE_DELAY = 70;
constexpr int SHOT_FROM_UP = 7680;
constexpr int SHOT_TO_UP = 6144;
// A skill hit shakes the camera up to this many map units from the player.
constexpr float SKILL_HIT_REACH = 1000.0f;
// The shake loses one step of strength per 25 map units: 500 away gives (1000 - 500) / 25 = 20,
// and past 975 the quotient truncates to 0.
constexpr float SKILL_HIT_SHAKE_DIVISOR = 25.0f;

// The streaks that gather 26000 over the boss while its skill charges.
const FlareBurstSet BossSkillFlares = {100, "Shield1.bmp", 50,    0,   26000, -80, 80,  19000, 20000, 0,
                                       1,   -600,          14000, 600, 500,   255, 150, 50,    255,   0};

// The line hangs from top, and its direction is the whole difference to foot rather than a unit
// vector, so the direction also carries the length. When no effect can be made, nothing is shown.
void StartLightningLine(const char* texture, const smVEC3& top, const smVEC3& foot) {
    cASSAEFFECT* e = MakeFileEffect(LIGHTNING_LIFE, texture, nullptr, &top, 0);
    if (!e) return;
    LoadEffectFrameTextures(e);
    e->AniDelay = 3;
    e->Face.r = e->Face.g = e->Face.b = e->Face.a = 255;
    e->SizeW = 8000;
    e->FaceMode = FACE_MODE_LINE;
    e->Frame = -LIGHTNING_LINE_DELAY;
    e->LineDir = {foot.x - top.x, foot.y - top.y, foot.z - top.z};
}

} // namespace

// The straight distance in three dimensions, height included. Positions are divided by 256, so a
// gap of 25600 along one axis reads as 100. The result is at least above zero: a point exactly on
// the player counts as 1.
float MapUnitsFromPlayer(const smVEC3& point) {
    // Without a player there is no camera to shake: as far as can be.
    if (!PlayerUnit) return 1.0e9f;
    const float dx = float(point.x - PlayerUnit->pX) / 256.0f;
    const float dy = float(point.y - PlayerUnit->pY) / 256.0f;
    const float dz = float(point.z - PlayerUnit->pZ) / 256.0f;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    return d == 0.0f ? 1.0f : d;
}

int ShakeAtDistance(float mapUnits, float reach, float divisor) {
    // Past the reach the formula turns negative and the shake would take its size: far blows
    // would shake harder than near ones. They do not shake at all.
    const int amplitude = int((reach - mapUnits) / divisor);
    return amplitude > 0 ? amplitude : 0;
}

// Throws the shot 45 degrees to one side of the boss's heading, the side chosen by which hit of
// the motion this is. Returns the slot of the stored shot, or -1 without a boss or when storing
// fails. With a count of 0 the list is passed as null.
int StartRunicGuardianBossHit(smUNIT* boss, smUNIT* target, smUNIT* const* hitList, int count) {
    if (!boss) return -1;
    const smVEC3 from = Raised(UnitPosition(boss), BOSS_HIT_UP);
    const int side = boss->motionHitCount == 1 ? boss->angleY - 512 : boss->angleY + 512;
    smRotatePoint(0, 0, RandomRange(512, 1023), 0, side & ANGLE_MASK, 0);
    // smRotatePoint leaves its answer in the shared TransformResult, so it is read before any
    // further call. The turned length of 512 to 1023, doubled and divided by 256, gives a level
    // speed of about 4 to 8.
    const float velocity[3] = {float(TransformResult.x * 2) / 256.0f, 0.0f,
                               float(TransformResult.z * 2) / 256.0f};
    const int slot = FindFreeEffectSlot();
    auto* shot = new AssaRunicGuardianBossHit();
    shot->Start(&from, target, velocity, 0, count ? hitList : nullptr, count);
    return StoreClassEffect(slot, shot) ? slot : -1;
}

// Links neighbours in list order, so three units give two links, 0 to 1 and 1 to 2; the ends are
// not joined.
void StartRunicGuardianLightChain(smUNIT* const* units, int count) {
    if (!units || count < 2) return;
    for (int i = 0; i + 1 < count; ++i)
        StartClassEffect<AssaRunicGuardianLight>(units[i], units[i + 1], false, true, true);
}

void StartRunicGuardianBossSkill(smUNIT* boss) {
    if (!boss) return;
    StartClassEffect<AssaRunicGuardianBossSkill>(boss, BOSS_SKILL_STEPS);
    StartFlareBurst(BossSkillFlares, UnitDrawnPosition(boss));
}

// Returns the slot of the last shot alone: -1 can mean that just the fifth was not stored, while
// earlier ones are running.
int StartRunicGuardianBossShots(smUNIT* boss, int kind) {
    if (!boss) return -1;
    const smVEC3 from = Raised(UnitPosition(boss), BOSS_SHOTS_UP);
    int last = -1;
    for (int i = 0; i < BOSS_SHOTS; ++i) {
        const int r = RandomRange(0, 512);
        // The spread is drawn anew for each shot, so shot i turns by i times 768 to 1280, that is
        // 67.5 to 112.5 degrees. With r at 256 the second shot turns by 1024, a quarter circle.
        // The rise of 3072 is unaffected, as the turn is about the vertical axis.
        smRotatePoint(0, 3072, -1280, 0, (i * (r + 768)) & ANGLE_MASK, 0);
        const smVEC3 turned = TransformResult;
        const float direction[3] = {float(turned.x) / 256.0f, float(turned.y) / 256.0f,
                                    float(turned.z) / 256.0f};
        smVEC3 to = UnitPosition(boss);
        if (i) {
            // The later shots come down around the boss at its own height: 8 times the sideways
            // 1280 is 10240, about 40 map units out.
            to.x += 8 * turned.x;
            to.z += 8 * turned.z;
        }
        const int slot = FindFreeEffectSlot();
        auto* shot = new AssaRunicGuardianBossShot();
        shot->Start(&from, &to, direction, kind);
        // The first shot, on the boss itself, alone strikes where it lands.
        if (i == 0) shot->HitFlag = 1;
        last = StoreClassEffect(slot, shot) ? slot : -1;
    }
    return last;
}

void StartRunicGuardianSkillHit(const smVEC3& point) {
    const float d = MapUnitsFromPlayer(point);
    StartScriptAt("IronMonsterRunicGuardianSkillHit1", point);
    StartLightAt(point, -150, -150, -255, 255, 300, 4);
    const int amplitude = ShakeAtDistance(d, SKILL_HIT_REACH, SKILL_HIT_SHAKE_DIVISOR);
    // A strength of 0 skips the call, so a distant hit leaves a shake that is already running
    // alone.
    if (amplitude) StartCameraShake(amplitude, 1);
}

// Both units' positions are read once, at the call. The two lines lie on the same path with
// different textures.
void StartRunicGuardianLightning(smUNIT* unit, smUNIT* target) {
    if (!unit || !target) return;
    const smVEC3 top = Raised(UnitPosition(unit), LIGHTNING_TOP_UP);
    const smVEC3 foot = Raised(UnitPosition(target), LIGHTNING_FOOT_UP);
    StartScriptAt("IronMonsterRunicGuardian", top);
    StartScriptAt("IronMonsterRunicGuardianLight1", top, 1.0f);
    StartScriptAt("IronMonsterRunicGuardianLight2", foot, 1.0f);
    StartLightningLine("spark04_01.bmp", top, foot);
    StartLightningLine("light2_01.bmp", top, foot);
}

// The shot is given two points, not the units, so its aim is where the target stands at this
// moment.
void StartRunicGuardianShot(smUNIT* unit, smUNIT* target) {
    if (!unit || !target) return;
    const smVEC3 from = Raised(UnitPosition(unit), SHOT_FROM_UP);
    const smVEC3 to = Raised(UnitPosition(target), SHOT_TO_UP);
    StartClassEffect<AssaRunicGuardianShot>(&from, &to);
}
