// The effects a few monsters show on every frame they are drawn: a glow at a hand bone, or an
// aura over the monster. The draw asks again each frame, so each is one kept effect per monster
// that the next ask moves and renews; once the asks stop (the monster dies or leaves the view)
// it dies out by itself.
#include "effects/master/effect_starters.h"
#include "effects/master/keep_effects.h"
#include "effects/master/live_effects.h"
#include "effects/starters/monster_starters.h"

namespace {

// Steps a hand glow outlives the last draw that renewed it: long enough to bridge a slow frame,
// short enough that it goes with the monster.
constexpr int HAND_GLOW_STEPS = 20;
constexpr const char* HAND_GLOW_IMAGE = "flare.tga";
constexpr int HAND_GLOW_BLEND = 0; // lamp: the glow adds light

struct HandGlow {
    int32_t code;
    int32_t width;
    int32_t red, green, blue;
};
// A pale green light at the hand bone; the caller raises the second one above its bone.
constexpr HandGlow HandGlows[] = {
    {0x1220, 1800, 170, 255, 150},
    {0x1270, 2400, 210, 255, 120},
};

// This monster carries the clan monsters' body aura while it is shown; renewing it every draw
// keeps it one second (plus the kept effects' margin) past the last draw.
constexpr int32_t RATOO = 0x1340;
constexpr const char* RATOO_AURA_SCRIPT = "ClanMonster1";
constexpr int RATOO_AURA_SECONDS = 1;

const HandGlow* FindHandGlow(int code) {
    for (const HandGlow& g : HandGlows)
        if (g.code == code) return &g;
    return nullptr;
}

cASSAEFFECT* FindKeptGlow(const smUNIT* monster) {
    for (cASSAEFFECT* e : LiveEffectTable)
        if (e && e->Kind == MONSTER_HAND_GLOW && e->Owner == monster) return e;
    return nullptr;
}

void PlaceGlow(cASSAEFFECT* e, const smVEC3& point) {
    e->Pos = point;
    e->StartPos = point;
    // The face takes the point at its next step; set it now too so this frame draws it there.
    e->Face.x = point.x;
    e->Face.y = point.y;
    e->Face.z = point.z;
}

int StartHandGlow(const HandGlow& look, smUNIT* monster, const smVEC3& point) {
    if (cASSAEFFECT* kept = FindKeptGlow(monster)) {
        PlaceGlow(kept, point);
        kept->Life = kept->Frame + HAND_GLOW_STEPS;
        return 1;
    }
    cASSAEFFECT* e = MakeFileEffect(HAND_GLOW_STEPS, HAND_GLOW_IMAGE, monster, &point, 0, HAND_GLOW_BLEND);
    if (!e) return 0;
    e->Kind = MONSTER_HAND_GLOW;
    // A glow renewed every frame must not pulse with the faces' fades.
    e->NoFadeIn = 1;
    e->NoFadeOut = 1;
    e->SizeW = look.width;
    e->Face.r = look.red;
    e->Face.g = look.green;
    e->Face.b = look.blue;
    PlaceGlow(e, point);
    return 1;
}

} // namespace

int StartMonsterHandEffect(int monsterCode, smUNIT* monster, int x, int y, int z) {
    if (!monster) return 0;
    if (monsterCode == RATOO)
        return StartKeepSkillEffect(RATOO_AURA_SCRIPT, monster, RATOO_AURA_SECONDS, AURA_RATOO);
    const HandGlow* look = FindHandGlow(monsterCode);
    return look ? StartHandGlow(*look, monster, {x, y, z}) : 0;
}
