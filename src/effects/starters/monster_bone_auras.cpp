// The auras monsters carry on their bones while in view, their bone attacks, and the timed auras a
// hit or a received state puts on a character.
#include "effects/master/effect_master.h"
#include "effects/master/effect_starters.h"
#include "effects/master/live_effects.h"
#include "effects/scripted/scripted_effects.h"
#include "effects/skill/char_auras.h"
#include "effects/skill/shelltom.h"
#include "effects/skill/trails.h"
#include "effects/starters/monster_pieces.h"
#include "effects/starters/monster_starters.h"
#include "units/unit.h"

#include <algorithm>

#include <iterator>

namespace {

// An aura piece: its particles follow the bone and it lasts while the unit does.
constexpr int FOLLOW = 1;
// Passed as the limit of a bone script by the auras; the bone attacks pass a positive limit
// instead, such as 50 or 140.
constexpr int NO_LIMIT = -1;

// The kind is stored with each piece because one table may mix kinds. The guard kind given with a
// table should be among them, or a later start would not find the aura running.
struct AuraPiece {
    const char* bone;
    const char* script;
    int32_t kind;
};

// Refuses a second start of the same aura: a unit that comes into view again keeps the one it has.
bool AuraRuns(smUNIT* unit, int kind) {
    // A missing unit also counts as running, so this one test lets callers leave early for both
    // cases.
    return !unit || IsEffectActive(unit, kind);
}

// Starts each piece of a table, or none if the guard kind already runs on the unit.
void StartAuraPieceList(smUNIT* unit, int guardKind, const AuraPiece* pieces, int count, int follow,
                        float boneScale) {
    // Tested once, before the loop. Inside it, the first piece of the fury eyes would already
    // count as the running aura and the second eye would be refused.
    if (AuraRuns(unit, guardKind)) return;
    for (int i = 0; i < count; ++i)
        StartBoneScript(unit, pieces[i].bone, pieces[i].script, follow, NO_LIMIT, pieces[i].kind, boneScale);
}

// The length comes from the array itself, so a row can be added to a table without changing a
// count anywhere.
template <int N>
void StartAuraPieces(smUNIT* unit, int guardKind, const AuraPiece (&pieces)[N], int follow = FOLLOW,
                     float boneScale = 1.0f) {
    StartAuraPieceList(unit, guardKind, pieces, N, follow, boneScale);
}

const AuraPiece FuryEyePieces[] = {{"Bip EyeT01", "FuryEye", AURA_FURY_EYE},
                                   {"Bip EyeT02", "FuryEye", AURA_FURY_EYE}};
const AuraPiece ClanMonsterPieces[] = {{"Bip01 center", "ClanMonster1", AURA_CLAN_MONSTER},
                                       {"Bip01 center01", "ClanMonster2", AURA_CLAN_MONSTER},
                                       {"Bip01 center02", "ClanMonster2", AURA_CLAN_MONSTER}};
const AuraPiece PigonFirePieces[] = {{"Bip01 L Finger1", "MonsterPigonFire1", AURA_PIGON_FIRE},
                                     {"Bip01 R Finger1", "MonsterPigonFire1", AURA_PIGON_FIRE},
                                     {"Bip01 Tail", "MonsterPigonFireTail", AURA_PIGON_FIRE}};
const AuraPiece RunicBossPieces[] = {
    {"Bip01 Effect", "IronMonsterRunicGuardianBossWeapon2", AURA_RUNIC_GUARDIAN},
    {"Bip01 Pelvis", "IronMonsterRunicGuardianBossJin2", AURA_RUNIC_GUARDIAN}};
// Has the same kind as the boss pieces, so a unit that carries one of the two sets is refused the
// other.
const AuraPiece RunicHandPieces[] = {{"Bip01 L Hand", "IronMonsterRunicGuardianHand", AURA_RUNIC_GUARDIAN},
                                     {"Bip01 R Hand", "IronMonsterRunicGuardianHand", AURA_RUNIC_GUARDIAN}};

const AuraPiece ArhdyraPieces[] = {{"Bip01 Spine", "ArhdyraBody", AURA_ARHDYRA}};
const AuraPiece DraxosPieces[] = {{"Bip01 Spine", "DraxosBody", AURA_DRAXOS}};
const AuraPiece FaugnPieces[] = {{"Bip01 Faugn01", "FaugnBody", AURA_FAUGN}};
const AuraPiece GreedyPieces[] = {{"Bip01 L Finger1", "GreedyBody", AURA_GREEDY},
                                  {"Bip01 R Finger1", "GreedyBody", AURA_GREEDY}};
const AuraPiece YagdithaPieces[] = {{"Bip01 Spine", "YagdithaBody", AURA_YAGDITHA}};
const AuraPiece ChaosKaraStaffPieces[] = {{"Bip01 ob", "ChaosKaraStaff", AURA_CHAOS_KARA}};
// Two pieces carry the guard kind and the other nine the clan monster kind, so while this aura
// runs StartClanMonsterAura is refused on the same unit as well.
const AuraPiece ChaosKaraBodyPieces[] = {{"Bip01 L Finger1", "ChaosKaraStaff", AURA_CHAOS_KARA},
                                         {"Bip01 R Finger1", "ChaosKaraStaff", AURA_CHAOS_KARA},
                                         {"Bip01 Neck", "ClanMonster1", AURA_CLAN_MONSTER},
                                         {"Bip01Skirt03", "ClanMonster2", AURA_CLAN_MONSTER},
                                         {"Bip01Skirt04", "ClanMonster2", AURA_CLAN_MONSTER},
                                         {"Bip01Skirt07", "ClanMonster2", AURA_CLAN_MONSTER},
                                         {"Bip01Skirt08", "ClanMonster2", AURA_CLAN_MONSTER},
                                         {"Bip01Skirt11", "ClanMonster2", AURA_CLAN_MONSTER},
                                         {"Bip01Skirt12", "ClanMonster2", AURA_CLAN_MONSTER},
                                         {"Bip01Skirt15", "ClanMonster2", AURA_CLAN_MONSTER},
                                         {"Bip01Skirt16", "ClanMonster2", AURA_CLAN_MONSTER}};
// The first two are the eyes, which grow with the monster.
const AuraPiece IceValentoPieces[] = {{"BIP01fire07", "IceValentoLEye", AURA_ICE_VALENTO},
                                      {"BIP01fire08", "IceValentoREye", AURA_ICE_VALENTO},
                                      {"BIP01fire01", "IceValentoBody", AURA_ICE_VALENTO},
                                      {"BIP01fire03", "IceValentoJoint", AURA_ICE_VALENTO},
                                      {"BIP01fire04", "IceValentoJoint", AURA_ICE_VALENTO},
                                      {"BIP01fire05", "IceValentoJoint", AURA_ICE_VALENTO},
                                      {"BIP01fire06", "IceValentoJoint", AURA_ICE_VALENTO}};
// Counts rows from the top of the table above, so the eyes must stay its first two entries or the
// wrong bones are scaled.
constexpr int ICE_VALENTO_EYES = 2;
const AuraPiece MidrandaPieces[] = {{"Bip01 L UpperArm", "MonsterMidrandaUpperArm", AURA_MIDRANDA},
                                    {"Bip01 R UpperArm", "MonsterMidrandaUpperArm", AURA_MIDRANDA},
                                    {"Bip01 Pelvis", "MonsterMidrandaPelvis", AURA_MIDRANDA},
                                    {"Bip01 L Finger1", "MonsterMidrandaHand", AURA_MIDRANDA},
                                    {"Bip01 R Finger1", "MonsterMidrandaHand", AURA_MIDRANDA}};
const AuraPiece IceKelvezuBossPieces[] = {{"Bip01 Bae", "IceKelvezuBossJin1", AURA_ICE_KELVEZU_BOSS},
                                          {"BIP01 Mouse", "IceKelvezuBossMouseJin1", AURA_ICE_KELVEZU_BOSS}};

// The doom guard's swing: a bigger monster gets the big scripts, a wider bone offset and a hit
// farther ahead.
constexpr int DOOM_GUARD_HIT_AHEAD = 12800;
constexpr int DOOM_GUARD_SKILL_AHEAD = 17920;
constexpr int DOOM_GUARD_HIT_UP = 2560;
constexpr int DOOM_GUARD_SKILL_UP = 5120;
constexpr int HEAVY_GOBLIN_AHEAD = 12800;
constexpr int HEAVY_GOBLIN_UP = 2560;
constexpr float HEAVY_GOBLIN_DELAY = 1.2f;

// What differs between the attack and the skill: the limit of the bone script and the steps of the
// trail. The attack uses 140 and 50, the skill 160 and 150.
struct DoomGuardSwing {
    int boneLimit;
    int trailSteps;
};

// A size scale of 256 is normal size. Smaller values, 0 included, are held at 1.0, so 128 gives
// 1.0 and 384 gives 1.5.
float DoomGuardFactor(const smUNIT* unit) {
    return std::max(1.0f, float(unit->smCharInfo.sizeScale) / 256.0f);
}

// The bone script and the trail of the swing; the extra distance its hits go ahead.
int StartDoomGuardSwing(smUNIT* unit, const DoomGuardSwing& swing) {
    // The raw size scale, not the factor, is the extra distance handed back: a scale of 512 gives
    // a factor of 2.0 and moves the hit 512 farther. Scales below 2 add nothing.
    const int size = unit->smCharInfo.sizeScale;
    const float f = DoomGuardFactor(unit);
    // Comparing floats for equality works here because the factor is exactly 1.0 for every scale
    // up to 256 and 257 / 256 is already above it.
    StartBoneScript(unit, "Bip-skill01", f == 1.0f ? "DoomGuard" : "DoomGuardBig", 0, swing.boneLimit, 0, f);
    StartBoneTrail(unit, "Bip-skill01", "Bip-skill", swing.trailSteps, f);
    return size >= 2 ? size : 0;
}

// Uses the same test as the swing, so the big hit goes with the big bone script and the plain hit
// with the plain one.
const char* DoomGuardHitScript(const smUNIT* unit) {
    return DoomGuardFactor(unit) == 1.0f ? "MonsterHit1" : "DoomGuardBigHit";
}

// Puts a timed aura on the character, or renews the one of that kind already there, so repeated
// hits lengthen the aura instead of piling up copies. A missing unit gives 0.
int StartStateAura(smUNIT* unit, int kind, int seconds) {
    if (!unit) return 0;
    // Callers count in seconds and effects in steps, so the life is converted once here, for the
    // renewal and the new start alike.
    const int life = seconds * STEPS_PER_SECOND;
    if (!RenewCharEffect(unit, kind, life)) StartClassEffect<cASSAChar>(unit, kind, life, 0.0f);
    return 1;
}

} // namespace

// --- Bone auras ---

int StartFuryEyeAura(smUNIT* unit) {
    // StartAuraPieces repeats this test, but a missing unit has to be caught before UnitSizeFactor
    // is worked out for the call. The result is 1 even when nothing starts.
    if (AuraRuns(unit, AURA_FURY_EYE)) return 1;
    StartAuraPieces(unit, AURA_FURY_EYE, FuryEyePieces, FOLLOW, UnitSizeFactor(unit));
    return 1;
}

int StartClanMonsterAura(smUNIT* unit) {
    // Needed besides the test in StartAuraPieces, which guards only the pieces: without it each
    // repeated call would add another two-point effect.
    if (AuraRuns(unit, AURA_CLAN_MONSTER)) return 1;
    StartAuraPieces(unit, AURA_CLAN_MONSTER, ClanMonsterPieces);
    auto* face = StartClassEffect<cAssaTwoPointAni>(unit, "bip01 s01", "bip01 s02");
    // Tagged with the aura's kind so that it counts as part of the aura, like the bone scripts.
    if (face) face->Kind = AURA_CLAN_MONSTER;
    return 1;
}

void StartPigonFireAura(smUNIT* unit) {
    // The last argument is 0 instead of the default FOLLOW, so these particles do not follow the
    // bones.
    StartAuraPieces(unit, AURA_PIGON_FIRE, PigonFirePieces, 0);
}

void StartChainGolemAura(smUNIT* unit) {
    // The two pieces differ in whether they follow their bone, which a table cannot express since
    // it takes one setting for all its rows; hence the guard and the starts are written out.
    if (AuraRuns(unit, AURA_CHAIN_GOLEM)) return;
    StartBoneScript(unit, "Bip01 FX", "IronMonsterChainGolem1", FOLLOW, NO_LIMIT, AURA_CHAIN_GOLEM);
    StartBoneScript(unit, "Bip01 chain26", "IronMonsterChainGolem2", 0, NO_LIMIT, AURA_CHAIN_GOLEM);
}

void StartRunicGuardianBossAura(smUNIT* unit) {
    // The size factor is worked out before StartAuraPieces can test the unit, so the null test has
    // to come first.
    if (!unit) return;
    StartAuraPieces(unit, AURA_RUNIC_GUARDIAN, RunicBossPieces, FOLLOW, UnitSizeFactor(unit));
}

void StartRunicGuardianHandAura(smUNIT* unit) {
    StartAuraPieces(unit, AURA_RUNIC_GUARDIAN, RunicHandPieces);
}

// --- Bone attacks ---

int StartDoomGuardWeaponTrail(smUNIT* unit) {
    // Unlike the attack and the skill below, it takes no account of the unit's size and starts no
    // hit.
    if (!unit) return 0;
    StartBoneScript(unit, "bip01 s01", "DoomGuard", 0, 50);
    StartBoneTrail(unit, "bip01 s01", "bip01 s02", 25);
    return 1;
}

int StartDoomGuardAttack(smUNIT* unit) {
    if (!unit) return 0;
    // The swing has to start first because it gives the extra distance for the hit. With a size
    // scale of 512 the hit lands 12800 + 512 = 13312 ahead; with 256, at 13056.
    const int extra = StartDoomGuardSwing(unit, {140, 50});
    const smVEC3 hit = PointAheadOfUnit(unit, DOOM_GUARD_HIT_AHEAD + extra);
    StartScriptAt(DoomGuardHitScript(unit), Raised(hit, DOOM_GUARD_HIT_UP), 0.5f);
    return 1;
}

int StartDoomGuardSkill(smUNIT* unit) {
    if (!unit) return 0;
    const int extra = StartDoomGuardSwing(unit, {160, 150});
    const smVEC3 hit = Raised(PointAheadOfUnit(unit, DOOM_GUARD_SKILL_AHEAD + extra), DOOM_GUARD_SKILL_UP);
    StartScriptAt(DoomGuardHitScript(unit), hit, 0.3f);
    // The skill hits twice at the same point, the second time 0.7 later than the first.
    StartScriptAt(DoomGuardHitScript(unit), hit, 1.0f);
    return 1;
}

int StartHeavyGoblinAttack(smUNIT* unit) {
    if (!unit) return 0;
    StartBoneScript(unit, "Bip-hammer", "HeavyGoblin", 0, 130);
    // The hit is placed at the call and only its start is delayed, so the point comes from where
    // the goblin stood and faced when the attack began.
    StartScriptAt("HeavyGoblinHit1", Raised(PointAheadOfUnit(unit, HEAVY_GOBLIN_AHEAD), HEAVY_GOBLIN_UP),
                  HEAVY_GOBLIN_DELAY);
    return 1;
}

// --- Body auras ---

void StartArhdyraBodyAura(smUNIT* unit) {
    // This and the other table-driven body auras return nothing: a missing unit or an aura already
    // running is passed over silently.
    StartAuraPieces(unit, AURA_ARHDYRA, ArhdyraPieces);
}
void StartDraxosBodyAura(smUNIT* unit) {
    StartAuraPieces(unit, AURA_DRAXOS, DraxosPieces);
}
void StartFaugnBodyAura(smUNIT* unit) {
    StartAuraPieces(unit, AURA_FAUGN, FaugnPieces);
}
void StartGreedyBodyAura(smUNIT* unit) {
    StartAuraPieces(unit, AURA_GREEDY, GreedyPieces);
}
void StartYagdithaBodyAura(smUNIT* unit) {
    StartAuraPieces(unit, AURA_YAGDITHA, YagdithaPieces);
}
void StartChaosKaraStaffAura(smUNIT* unit) {
    StartAuraPieces(unit, AURA_CHAOS_KARA, ChaosKaraStaffPieces);
}
// Guarded by the same kind as the staff aura, so whichever of the two starts first keeps the other
// off the unit.
void StartChaosKaraBodyAura(smUNIT* unit) {
    StartAuraPieces(unit, AURA_CHAOS_KARA, ChaosKaraBodyPieces);
}
void StartIceValentoBodyAura(smUNIT* unit) {
    // Written out instead of using StartAuraPieces, which gives all pieces one scale. The guard
    // also keeps a missing unit from reaching UnitSizeFactor.
    if (AuraRuns(unit, AURA_ICE_VALENTO)) return;
    // The eyes take the unit's size; the rest keep the class's scale.
    const float eyes = UnitSizeFactor(unit);
    for (int i = 0; i < int(std::size(IceValentoPieces)); ++i) {
        const AuraPiece& p = IceValentoPieces[i];
        // Rows 0 and 1 take the eye scale and rows 2 to 6 take 1.0.
        StartBoneScript(unit, p.bone, p.script, FOLLOW, NO_LIMIT, p.kind, i < ICE_VALENTO_EYES ? eyes : 1.0f);
    }
}
void StartMidrandaBodyAura(smUNIT* unit) {
    StartAuraPieces(unit, AURA_MIDRANDA, MidrandaPieces);
}
void StartIceKelvezuBossAura(smUNIT* unit) {
    StartAuraPieces(unit, AURA_ICE_KELVEZU_BOSS, IceKelvezuBossPieces);
}

// --- State auras ---

int StartZeltPosionAura(smUNIT* unit, int seconds) {
    return StartStateAura(unit, STATE_AURA_ZELT_POSION, seconds);
}
// Each of the three Serqbus states has a kind of its own, so renewing one leaves the other two as
// they are.
int StartSerqbusStateAura(smUNIT* unit, int seconds) {
    return StartStateAura(unit, STATE_AURA_SERQBUS1, seconds);
}
int StartSerqbusState2Aura(smUNIT* unit, int seconds) {
    return StartStateAura(unit, STATE_AURA_SERQBUS2, seconds);
}
int StartSerqbusState3Aura(smUNIT* unit, int seconds) {
    return StartStateAura(unit, STATE_AURA_SERQBUS3, seconds);
}

// Renews the glow if the unit already has one, otherwise starts it. The grade matters only for a
// new glow; a renewed one keeps the grade it was started with.
int StartShelltomWeaponEffect(smUNIT* unit, int steps, int grade) {
    if (!unit) return 0;
    bool renewed = false;
    for (cASSAEFFECT* e : LiveEffectTable) {
        // The table can hold empty slots, so the null test has to come before the kind and the
        // owner are read.
        if (!e || e->Kind != SHELLTOM_GLOW_KIND || e->Owner != unit) continue;
        // The frame goes back to 0 along with the new life, so the glow gets the full number of
        // steps from now. The loop does not stop at the first match, so all glows of this kind on
        // the unit are renewed.
        e->Frame = 0;
        e->Life = steps;
        renewed = true;
    }
    if (!renewed) StartClassEffect<AssaShelltomUpWeapon2>(unit, steps, grade);
    return 1;
}
