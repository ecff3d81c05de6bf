// Effects bound to characters by code: the shields and the companion birds.
#include "effects/objects/char_effects.h"

#include "effects/objects/effect_birds.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_recipe_parts.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/effect_shields.h"
#include "skills/companion_skill_tables.h"
#include "units/unit.h"

CharEffectEntry CharEffectTable[CHAR_EFFECT_MAX];

namespace {

constexpr int32_t HAWK_CODE = 0x4010001;
constexpr int32_t FALCON_CODE = 0x4020002;
constexpr int32_t GOLDEN_FALCON_CODE = 0x4040002;
constexpr int SHIELD_LIFT = 6000;

bool EntryFree(const CharEffectEntry& e) {
    return !FindEffect(e.effect);
}

// A shield of the kind with its phase and radius, bound to the character; null (with nothing
// made) when the group is full.
HoEffectShield* PlaceShield(EffectObjectGroup& g, int x, int y, int z, smUNIT* character, int kind, int tilt,
                            int radius, int delay) {
    auto* shield = new HoEffectShield();
    shield->SetCode(kind);
    shield->Start(x, y + SHIELD_LIFT, z, kind, tilt, radius, character);
    return effect_recipes::AddToGroup(g, shield, delay) ? shield : nullptr;
}

// A hawk posed by its skeleton and drawn with its skinned model, for that many laps.
HoEffectObject* MakeScoutHawk(int x, int y, int z, int ax, int ay, int az, smUNIT* character, int loops) {
    auto* hawk = new HoEffectPatHawk();
    hawk->SetCode(HAWK_CODE);
    hawk->Start(x, y, z, ax, ay, az, EffectObjects.models[HAWK_SKELETON_SLOT],
                EffectObjects.models[HAWK_MODEL_SLOT], character, loops);
    hawk->endFrame = EffectObjects.endFrames[HAWK_MODEL_SLOT];
    return hawk;
}

// The falcon takes the level, the golden falcon seconds. Both keep the plain falcon's last frame:
// the golden falcon is drawn with its own model but flies the plain falcon's animation.
HoEffectObject* MakeFalcon(int x, int y, int z, int ax, int ay, int az, smUNIT* character, int code,
                           int value) {
    auto* falcon = new HoEffectPatFalcon();
    falcon->SetCode(code);
    if (code == GOLDEN_FALCON_CODE)
        falcon->StartGolden(x, y, z, ax, ay, az, EffectObjects.models[GOLDEN_FALCON_SKELETON_SLOT],
                            EffectObjects.models[GOLDEN_FALCON_MODEL_SLOT], character, value);
    else
        falcon->Start(x, y, z, ax, ay, az, EffectObjects.models[FALCON_SKELETON_SLOT],
                      EffectObjects.models[FALCON_MODEL_SLOT], character, value);
    falcon->endFrame = EffectObjects.endFrames[FALCON_MODEL_SLOT];
    return falcon;
}

} // namespace

void ClearCharEffectTable() {
    for (CharEffectEntry& e : CharEffectTable)
        e = CharEffectEntry{};
}

bool AddCharEffect(HoEffectObject* effect, smUNIT* character) {
    if (!effect) return false;
    for (CharEffectEntry& e : CharEffectTable) {
        if (!EntryFree(e)) continue;
        e.effect = effect->Handle();
        e.character = character;
        e.characterId = character ? character->serverId : 0;
        e.reserved = 0;
        // A full handle table gives a null handle: the entry stays free.
        return FindEffect(e.effect) != nullptr;
    }
    return false;
}

void RemoveCharEffect(HoEffectObject* effect) {
    if (!effect) return;
    for (CharEffectEntry& e : CharEffectTable)
        if (FindEffect(e.effect) == effect) e = CharEffectEntry{};
}

HoEffectObject* CharEffectOf(const CharEffectEntry& entry, const smUNIT* character, int code) {
    HoEffectObject* effect = FindEffect(entry.effect);
    if (!effect || !character || entry.character != character || entry.characterId != character->serverId)
        return nullptr;
    return effect->GetCode() == code ? effect : nullptr;
}

int EffectObjectManager::CreateCharEffect(int x, int y, int z, int ax, int ay, int az, smUNIT* character,
                                          int code, int v) {
    using namespace effect_recipes;
    switch (code) {
    case SHIELD_KIND_BAND: {
        EffectObjectGroup* g = FreeGroup();
        if (!g) return 0;
        // The character's shields of this kind end: the new ones take their place.
        for (CharEffectEntry& e : CharEffectTable) {
            if (HoEffectObject* old = CharEffectOf(e, character, SHIELD_KIND_BAND)) {
                old->Stop();
                e = CharEffectEntry{};
            }
        }
        struct {
            int tilt, radius, delay;
        } rings[3] = {{512, 100 * v + 3000, 0}, {3584, 100 * v + 2500, 8}, {2048, 100 * v + 2500, 10}};
        const int count = character && character->smCharInfo.classCode == SHIELD_AMPLIFIED_CLASS ? 3 : 2;
        for (int i = 0; i < count; ++i) {
            HoEffectShield* s = PlaceShield(*g, x, y, z, character, SHIELD_KIND_BAND, rings[i].tilt,
                                            rings[i].radius, rings[i].delay);
            if (!s) return 0;
            AddCharEffect(s, character);
        }
        return 1;
    }
    case SHIELD_KIND_SPARKS: {
        EffectObjectGroup* g = FreeGroup();
        if (!g) return 0;
        if (!PlaceShield(*g, x, y, z, character, SHIELD_KIND_SPARKS, 512, 100 * v + 3000, 0)) return 0;
        return PlaceShield(*g, x, y, z, character, SHIELD_KIND_SPARKS, 3584, 100 * v + 2500, 8) ? 1 : 0;
    }
    case HAWK_CODE: {
        if (v < 1 || v > 10) return 0;
        EffectObjectGroup* g = FreeGroup();
        if (!g) return 0;
        // The character's hawk finishes its lap and leaves: no count below 2 starts another.
        for (CharEffectEntry& e : CharEffectTable) {
            if (HoEffectObject* old = CharEffectOf(e, character, HAWK_CODE)) {
                if (auto* hawk = dynamic_cast<HoEffectPatHawk*>(old)) hawk->loopCount = 0;
                e = CharEffectEntry{};
                break;
            }
        }
        HoEffectObject* hawk =
            MakeScoutHawk(x, y, z, ax, ay, az, character, CompanionSkillTables.hawkValues[v]);
        if (!AddToGroup(*g, hawk, 5)) return 0;
        AddCharEffect(hawk, character);
        return 1;
    }
    case FALCON_CODE:
    case GOLDEN_FALCON_CODE: {
        EffectObjectGroup* g = FreeGroup();
        if (!g) return 0;
        return AddToGroup(*g, MakeFalcon(x, y, z, ax, ay, az, character, code, v), 0) ? 1 : 0;
    }
    default:
        return 1;
    }
}
