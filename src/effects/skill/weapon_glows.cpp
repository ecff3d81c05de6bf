/*
 * Keeps particle scripts on the weapon a character holds, and moves a shot along a thrown arc.
 * Each step of a glow picks an anchor in the weapon's own space from the item's group and length,
 * takes it through the hand bone into the world and moves the scripts there. A script handle of -1
 * means there is none, and a glow that has ended itself sets Done, so that its next step does
 * nothing but keep it ended. The anchors rely on the hand's item code, extents and bone being
 * those of the weapon now held.
 */
#include "effects/skill/weapon_glows.h"

#include "effects/objects/particle_scripts.h"
#include "effects/skill/char_auras.h"
#include "engine/engine_math.h"
#include "units/unit.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

constexpr int GLOW_LIFE = 5000;
// Together these hold a glow alive: once Frame passes 4860 it is put back to 4850, so it doesn't
// reach GLOW_LIFE by counting. Ending a glow therefore means setting Frame to Life outright.
constexpr int GLOW_RESET_TAIL = 140;
constexpr int GLOW_RESET_TO = 150;
constexpr uint32_t GROUP_CLAW = 0x01020000;
constexpr uint32_t GROUP_WAND = 0x01040000;
constexpr uint32_t GROUP_BOW = 0x01060000;
constexpr uint32_t GROUP_DAGGER = 0x010A0000;
constexpr uint32_t GROUP_BRACE = 0x010B0000;

// The upper half of an item code is its group: 0x01021800 gives 0x01020000, GROUP_CLAW.
uint32_t GroupOf(int32_t code) {
    return uint32_t(code) & 0xFFFF0000u;
}

// The product is cut towards zero, and the factor may be negative. For a javelin of length 1000,
// -L - Part(L, -0.6f) is -1000 + 600 = -400.
int Part(int length, float factor) {
    return int(float(length) * factor);
}

// smRotatePoint answers through the global TransformResult; returning a copy lets two turned
// points be held at once.
smVEC3 Turned(int x, int y, int z, int ax, int ay, int az) {
    smRotatePoint(x, y, z, ax, ay, az);
    return TransformResult;
}

// The alternate grip tips the anchor: its length moves into y.
void ApplyAlternateGrip(smVEC3& a) {
    // Whatever y the anchor had is replaced, so a sideways shift made earlier doesn't survive this
    // grip; x is kept.
    const int s = SinTable[ALTERNATE_GRIP_ANGLE] >> 8, c = CosTable[ALTERNATE_GRIP_ANGLE] >> 8;
    const int z = a.z;
    a.y = (-s * z) >> 8;
    a.z = (c * z) >> 8;
}

// Uses the pose the bone has at the moment of the call.
smVEC3 HandPoint(const smUNIT* unit, const smMESH* bone, const smVEC3& p) {
    int w[3];
    BoneSpacePoint(bone, p.x, p.y, p.z, w);
    return {unit->pX + w[0], unit->pY + w[1], unit->pZ + w[2]};
}

// A null owner, or one that was not drawn, hides the script.
void ShowByOwner(int script, const smUNIT* owner) {
    if (script != -1) ShowParticleScript(script, owner && owner->drawnCount ? 1 : 0);
}

// Takes the handle by value, so the caller's copy keeps its number. The caller has to set it to -1
// afterwards, or later steps would go on using a stopped script.
void StopAndHide(int32_t script) {
    if (script == -1) return;
    StopParticleScript(script);
    StopParticleEmit(script);
    ShowParticleScript(script, 0);
}

// The per-item anchors of the aging glow: offsets that fit particular weapon models, by item
// code; an item without a row keeps its category's anchor.
struct AnchorTune {
    uint32_t code;
    int dx, dy, dz;
    bool setY; // dy replaces y instead of moving it
};
// Added to the claw anchor (2 * L, -400, 0). With L = 1000, code 0x01021800 gives x = 2000 - 1700
// = 300 and y = -200, because its row replaces y; adding would give -600.
const AnchorTune ClawAnchorTable[] = {
    {0x01021800, -1700, -200, 0, true}, {0x01022A00, -700, 0, 0, false},  {0x01021700, -1800, 0, 0, false},
    {0x01021200, -2000, 0, 0, false},   {0x01021300, -2000, 0, 0, false}, {0x01022B00, -2500, 500, 0, true},
    {0x01024600, -2000, 0, 0, false},   {0x01024700, -2000, 0, 0, false},
};
const AnchorTune BowAnchorTable[] = {
    {0x01061600, -4000, 0, 0, false},    {0x01061800, -4000, 0, 0, false},
    {0x01061700, -4000, -500, 0, false}, {0x01061900, -3000, 500, 0, false},
    {0x01062A00, -3000, 500, 0, false},  {0x01062E00, -3000, 500, 0, false},
    {0x01064800, -3000, 500, 0, false},  {0x01062C00, 100, 0, 0, false},
    {0x01062D00, -2000, 0, 0, false},    {0x01062F00, -3000, 0, 0, false},
};
// Used only when the right hand is empty and the left holds a bow. Here a code without a row
// doesn't keep the plain anchor: Main moves it by 3000 in y.
const AnchorTune LeftBowAnchorTable[] = {
    {0x01060700, -2000, 3100, -500, false}, {0x01062A00, -3000, 500, 0, false},
    {0x01062C00, 100, 0, 0, false},         {0x01062D00, -2000, 0, 0, false},
    {0x01062F00, -3000, 0, 0, false},       {0x01061600, -4000, 0, 0, false},
    {0x01061800, -4000, 0, 0, false},       {0x01061700, -4000, -500, 0, false},
};
const uint32_t SwordLowerCodes[] = {0x01072E00, 0x01072F00, 0x01073000, 0x01073100};

// The first row with the code is applied and the search stops. The result lets the caller choose a
// fallback for codes without a row.
template <size_t N> bool Tune(const AnchorTune (&table)[N], uint32_t code, smVEC3& a) {
    for (const AnchorTune& t : table)
        if (t.code == code) {
            a.x += t.dx;
            a.y = t.setY ? t.dy : a.y + t.dy;
            a.z += t.dz;
            return true;
        }
    return false;
}

} // namespace

// The glow lasts while the hand whose item is the owner's weaponCode has a nonzero extra[0]. The
// right hand is asked first, so it decides when both hold the same code; if neither matches, the
// glow stays. The player's own record is not tested for inUse.
bool WeaponGlowHolds(const smUNIT* owner, bool ownerIsPlayer) {
    if (!owner || !(ownerIsPlayer || owner->inUse)) return false;
    const int32_t w = owner->weaponCode;
    if (w == owner->rightHand.itemCode) return owner->rightHand.extra[0] != 0;
    if (w == owner->leftHand.itemCode) return owner->leftHand.extra[0] != 0;
    return true;
}

// --- AssaCircleTrapShot ---

void AssaCircleTrapShot::Start(const smVEC3* from, const smVEC3* to, int shotType) {
    if (!from || !to) return;
    Pos = *from;
    DestPos = *to;
    Spin = 0;
    Life = GLOW_LIFE;
    ShotType = shotType;
    // A silent shot flies the same arc without a script, which is why Main tests the handle before
    // each use.
    if (shotType != CIRCLE_TRAP_SILENT)
        Script = StartParticleScript("Skill5ArcherCircleTrap1", Pos.x, Pos.y, Pos.z, 0.0f);
    const double dx = (DestPos.x - Pos.x) / 256.0, dy = (DestPos.y - Pos.y) / 256.0,
                 dz = (DestPos.z - Pos.z) / 256.0;
    VerticalSpeed = std::sqrt(dx * dx + dy * dy + dz * dz) >= 30000.0 ? 800.0f : 400.0f;
}

bool StepThrownArc(smVEC3& pos, const smVEC3& destination, int32_t& spin, float& verticalSpeed, int frame) {
    // An eighth of a turn each step, wrapping from 4095 to 0.
    spin = (spin + 512) & 4095;
    const float vx = float((destination.x - pos.x) / 256), vy = float((destination.y - pos.y) / 256),
                vz = float((destination.z - pos.z) / 256);
    const float l = std::sqrt(vx * vx + vy * vy + vz * vz);
    if (l >= 20000.0f) return false;
    // Mend: a shot standing on its destination (l = 0) would divide by zero; it has arrived, so it
    // only keeps its vertical step.
    if (l > 0.0f) {
        // The vertical speed is pulled towards the destination's height, harder beyond a distance
        // of 10000. With l = 5000 and the target 1000 below, the change is -0.2 * 80 = -16 a step,
        // so the shot first climbs with its starting speed and then bends down.
        verticalSpeed += float(int(vy / l * (l > 10000.0f ? 140.0f : 80.0f)));
        // Damps a fast climb: 5000 becomes 3750. Falling speed has no such limit.
        if (verticalSpeed >= 5000.0f) verticalSpeed *= 0.75f;
        // Both signs are negative, so the shot moves towards the destination by up to 768 units,
        // shared by direction: a share of 0.5 on x adds 384.
        pos.x -= int(vx / l * -768.0f);
        pos.z -= int(vz / l * -768.0f);
    }
    pos.y += int(verticalSpeed);
    // The distance is the one measured before this step's move. The frame limit ends a shot that
    // keeps missing the 25-unit reach.
    return l < 25.0f || frame > 60;
}

void AssaCircleTrapShot::Main() {
    if (StepThrownArc(Pos, DestPos, Spin, VerticalSpeed, Frame)) {
        // The handle is kept, so the script is still placed at the shot's last position below.
        if (Script != -1) StopParticleEmit(Script);
        Frame = Life;
    }
    if (Script != -1) SetParticleScriptPos(Script, float(Pos.x), float(Pos.y), float(Pos.z));
}

// --- AssaClassUpWeapon ---

void AssaClassUpWeapon::Start(smUNIT* owner) {
    Owner = owner;
    if (!owner) return;
    SetOwner(owner);
    Done = 0;
    Life = GLOW_LIFE;
    Offset = 1500;
    const int x = owner->pX, y = owner->pY, z = owner->pZ;
    // Script and Script2 share one point of the circle, Script3 and Script4 the point opposite;
    // PlaceGlow moves them in these pairs.
    Script = StartParticleScript("ClassUpWeapon1", x, y, z, 0.0f);
    Script2 = StartParticleScript("ClassUpWeapon2", x, y, z, 0.0f);
    Script3 = StartParticleScript("ClassUpWeapon1", x, y, z, 0.0f);
    Script4 = StartParticleScript("ClassUpWeapon2", x, y, z, 0.0f);
    Kind = GLOW_KIND_CLASS_UP;
}

void AssaClassUpWeapon::StopScripts() {
    for (int32_t s : {Script, Script2, Script3, Script4})
        StopAndHide(s);
}

void AssaClassUpWeapon::ClearScripts() {
    Script = Script2 = Script3 = Script4 = -1;
}

// The scripts have to be stopped before the handles are cleared, or nothing could reach them any
// more. Kind = 0 takes the glow out of searches by kind, and Done makes each later PlaceGlow
// return false at once.
void AssaClassUpWeapon::EndGlow() {
    Frame = Life;
    StopScripts();
    ClearScripts();
    Kind = 0;
    Done = 1;
}

void AssaClassUpWeapon::Main() {
    // PlaceGlow returns false when the glow is over or has no owner, so the weapon is only tested,
    // and the glow only ended, while it still runs.
    if (PlaceGlow(1000, 1600) && !WeaponGlowHolds(Owner, OwnerIsPlayer != 0)) EndGlow();
}

// Places two script pairs on opposite sides of a circle around the weapon's anchor, its radius
// swinging between the two offsets. It ends the glow itself when the right hand is empty and the
// left holds no bow.
bool AssaClassUpWeapon::PlaceGlow(int offsetLow, int offsetHigh) {
    FollowPlayerRecord();
    if (Done) {
        Frame = Life;
        return false;
    }
    if (!Owner) return false;
    if (Frame > Life - GLOW_RESET_TAIL) Frame = Life - GLOW_RESET_TO;
    smUNIT* o = Owner;
    const int32_t right = o->rightHand.itemCode;
    const uint32_t group = GroupOf(right);
    const int L = o->rightHand.extents[0];
    smVEC3 a{};
    bool leftBow = false;
    if (right) {
        if (group == ITEM_GROUP_JAVELIN)
            a = {0, 0, -L - Part(L, -0.6f)};
        else if (group == ITEM_GROUP_SWORD)
            a = {0, 0, L < 5001 ? L - Part(L, 0.2f) : L - Part(L, 0.25f)};
        else if (group == GROUP_CLAW)
            a = {2 * L, 0, 0};
        else if (group == GROUP_WAND)
            a = {0, 0, L - Part(L, 0.3f)};
        else if (group == GROUP_BOW)
            a = Turned(0, 0, L - Part(L, 0.3f), 0, 512, 0);
        else
            a = {0, 0, L - Part(L, 0.5f)};
    } else if (o->leftHand.itemCode && GroupOf(o->leftHand.itemCode) == GROUP_BOW) {
        a = Turned(0, 0, o->leftHand.extents[0] - 2560, 0, 1024, 0);
        leftBow = true;
    } else {
        EndGlow();
        return false;
    }
    if (o->kind6Weapon) ApplyAlternateGrip(a);
    Spin += 70;
    if (Spin > 4095) Spin = 0;
    if (OffsetRising) {
        Offset += 10;
        if (Offset > offsetHigh) OffsetRising = 0;
    } else {
        Offset -= 10;
        if (Offset < offsetLow) OffsetRising = 1;
    }
    const bool roll = leftBow || group == GROUP_CLAW || group == GROUP_BOW;
    const smVEC3 p1 = roll ? Turned(0, Offset, 0, Spin, 0, 0) : Turned(0, Offset, 0, 0, 0, Spin);
    const smVEC3 p2 = roll ? Turned(0, -Offset, 0, Spin, 0, 0) : Turned(0, -Offset, 0, 0, 0, Spin);
    smMESH* bone = leftBow ? o->leftHand.bone : o->rightHand.bone;
    if (bone && AnimateBoneChain(bone, o->frame, o->angleX, o->angleY, o->angleZ)) {
        const smVEC3 w1 = HandPoint(o, bone, {a.x + p1.x, a.y + p1.y, a.z + p1.z});
        const smVEC3 w2 = HandPoint(o, bone, {a.x + p2.x, a.y + p2.y, a.z + p2.z});
        if (Script != -1) MoveParticleScript(Script, float(w1.x), float(w1.y), float(w1.z));
        if (Script2 != -1) SetParticleScriptPos(Script2, float(w1.x), float(w1.y), float(w1.z));
        if (Script3 != -1) MoveParticleScript(Script3, float(w2.x), float(w2.y), float(w2.z));
        if (Script4 != -1) SetParticleScriptPos(Script4, float(w2.x), float(w2.y), float(w2.z));
    }
    for (int32_t s : {Script, Script2, Script3, Script4})
        ShowByOwner(s, o);
    return true;
}

// --- AssaClassUpWeaponNew ---

void AssaClassUpWeaponNew::Start(smUNIT* owner, int level, int kind) {
    Owner = owner;
    if (!owner) return;
    SetOwner(owner);
    Done = 0;
    Life = GLOW_LIFE;
    if (kind != GLOW_KIND_AGING && kind != GLOW_KIND_AGING_SECOND) return;
    int32_t script = -1;
    if (level >= 21 && level <= 25) {
        char name[24];
        std::snprintf(name, sizeof name, "AgingEffect%d", level);
        script = StartParticleScript(name, owner->pX, owner->pY, owner->pZ, 0.0f);
    }
    if (kind == GLOW_KIND_AGING)
        Script = script;
    else
        Script2 = script;
    Kind = kind;
}

void AssaClassUpWeaponNew::StopScripts() {
    StopAndHide(Script);
    StopAndHide(Script2);
}

void AssaClassUpWeaponNew::ClearScripts() {
    Script = Script2 = -1;
}

void AssaClassUpWeaponNew::StopGlow(int kind) {
    Kind = 0;
    int32_t* script = kind == GLOW_KIND_AGING ? &Script : kind == GLOW_KIND_AGING_SECOND ? &Script2 : nullptr;
    if (!script || *script == -1) return;
    StopAndHide(*script);
    *script = -1;
}

void AssaClassUpWeaponNew::Main() {
    FollowPlayerRecord();
    if (Done) {
        Frame = Life;
        return;
    }
    if (!Owner) return;
    if (Frame > Life - GLOW_RESET_TAIL) Frame = Life - GLOW_RESET_TO;
    smUNIT* o = Owner;
    const int32_t right = o->rightHand.itemCode, left = o->leftHand.itemCode;
    const uint32_t group = GroupOf(right), leftGroup = GroupOf(left);
    const uint32_t code = uint32_t(right);
    const int L = o->rightHand.extents[0], L2 = o->leftHand.extents[0];
    smVEC3 a{}, b{};
    if (right) {
        if (group == GROUP_CLAW) {
            a = {2 * L, -400, 0};
            Tune(ClawAnchorTable, code, a);
        } else if (group == GROUP_WAND) {
            a = {0, 0, L - Part(L, 0.3f)};
        } else if (group == GROUP_BOW) {
            a = Turned(0, 0, L - Part(L, 0.3f), 0, 512, 0);
            Tune(BowAnchorTable, code, a);
        } else if (group == ITEM_GROUP_SWORD) {
            a = {0, code == 0x01072C00 ? 1500 : 0, L <= 5000 ? L - Part(L, 0.2f) : L - Part(L, 0.25f)};
            for (uint32_t lower : SwordLowerCodes)
                if (code == lower) a.y -= 1500;
        } else if (group == ITEM_GROUP_JAVELIN) {
            a = {0, 0, -L - Part(L, -0.6f)};
        } else if (group == GROUP_DAGGER) {
            a = {0, 0, L - Part(L, 0.25f)};
            if (Kind == GLOW_KIND_AGING_SECOND && leftGroup == GROUP_DAGGER) b = {0, 0, L2 - Part(L2, 0.25f)};
        } else if (group == GROUP_BRACE) {
            a = {L, 0, 0};
            if (Kind == GLOW_KIND_AGING_SECOND && leftGroup == GROUP_BRACE) b = {L2, 0, 0};
        } else {
            a = {0, 0, L - Part(L, 0.5f)};
        }
    } else if (!left) {
        Frame = Life;
        StopScripts();
        ClearScripts();
        Kind = 0;
        Done = 1;
        return;
    } else if (leftGroup != GROUP_BOW) {
        StopGlow(GLOW_KIND_AGING);
        StopGlow(GLOW_KIND_AGING_SECOND);
        Done = 1;
        return;
    } else {
        a = Turned(0, 0, L2 - 2560, 0, 1024, 0);
        if (!Tune(LeftBowAnchorTable, uint32_t(left), a)) a.y += 3000;
    }
    if (o->kind6Weapon && group != GROUP_DAGGER && group != GROUP_BRACE) ApplyAlternateGrip(a);
    // A hand without a bone (a model still loading) has no placement: the script keeps its place.
    if (Kind == GLOW_KIND_AGING) {
        if (o->rightHand.bone && Script != -1) {
            const smVEC3 w = HandPoint(o, o->rightHand.bone, a);
            SetParticleScriptPos(Script, float(w.x), float(w.y), float(w.z));
        }
        ShowByOwner(Script, o);
    } else if (Kind == GLOW_KIND_AGING_SECOND) {
        if (o->leftHand.bone && Script2 != -1) {
            const smVEC3 w = HandPoint(o, o->leftHand.bone, b);
            SetParticleScriptPos(Script2, float(w.x), float(w.y), float(w.z));
        }
        ShowByOwner(Script2, o);
    }
    if (!WeaponGlowHolds(o, OwnerIsPlayer != 0)) {
        Frame = Life;
        StopGlow(GLOW_KIND_AGING);
        StopGlow(GLOW_KIND_AGING_SECOND);
        Done = 1;
    }
}

int StopWeaponAgingGlow(smUNIT* unit, int kind) {
    for (cASSAEFFECT* e : LiveEffectTable)
        if (e && e->Kind == kind && e->Owner == unit) {
            if (auto* glow = dynamic_cast<AssaClassUpWeaponNew*>(e)) glow->StopGlow(kind);
            break;
        }
    return 1;
}
