// One unit in the 3D scene: its body and head at the current frame with a level of detail by
// distance, its status tints and death fade, the weapons in its hands or on the holster bones and
// a javelin in flight; its weapon glow copies and swing trails, and the after-images of ice
// fields. Every draw adds the render colour offsets the caller set and puts them back after.
#include "units/unit.h"

#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/clan_services.h"
#include "effects/master/file_effects.h"
#include "effects/master/keep_effects.h"
#include "effects/master/live_effects.h"
#include "effects/master/skill_effects.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/render_effects.h"
#include "engine/render_pipeline.h"
#include "engine/sky.h"
#include "gamedata/model_info.h"
#include "skills/skill_use.h"
#include "skills/skill_values.h"
#include "units/combat.h"
#include "units/model_cache.h"
#include "world/field_record.h"
#include "world/play_models.h"
#include "world/play_state.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int UNIT_BOX_WIDTH = 11264; // 44 units
constexpr int UNIT_TALL_MONSTER = 6192;
constexpr uint32_t UNIT_SILENCE_MS = 4000;
constexpr uint32_t UNIT_SILENCE_KIND0_MS = 7000;
// Squared whole-unit distances of the detail levels (about 192 and 320 units).
constexpr int UNIT_DETAIL_NORMAL = 36863;
constexpr int UNIT_DETAIL_COARSE = 102400;
constexpr int UNIT_DYING_FADE_LIMIT = -400;
constexpr int UNIT_GLOW_DEPTH = 0x60000;
constexpr int UNIT_SHADOW_DEPTH = 0x30000;
constexpr int UNIT_TRAIL_DEPTH = 0x28000;
constexpr int UNIT_LINK_PULL_MOTION = 272;
constexpr int UNIT_HOLSTER_MOTION = 544;
// The character classes whose holstered daggers, braces and phantoms hang their own way.
constexpr int HOLSTER_DAGGER_CLASS = 9;
constexpr int HOLSTER_PHANTOM_CLASS = 10;
constexpr int HOLSTER_BRACE_CLASS = 11;
constexpr int HOLSTER_PHANTOM_TURN = 2250;
constexpr int HOLSTER_PHANTOM_LIFT = 1000;

constexpr uint32_t CATEGORY_MASK = 0xFFFF0000u;
constexpr uint32_t CATEGORY_BOWS = 0x01060000;
constexpr uint32_t CATEGORY_JAVELINS = 0x01080000;
constexpr uint32_t CATEGORY_PHANTOMS = 0x01090000;
constexpr uint32_t CATEGORY_DAGGERS = 0x010A0000;
constexpr uint32_t CATEGORY_BRACES = 0x010B0000;
constexpr uint32_t CATEGORY_SHIELDS = 0x02040000;

constexpr uint32_t CURSE_EFFECT_CODE = 0x50010003;
constexpr uint32_t WAR_CRY_EFFECT_CODE = 0x20040003;
constexpr int BOSS_DEATH_MONSTER = 9038;
constexpr int BOSS_DEATH_KEY = 76; // the key character of the lord's last motion
// Running-effect flags that swap a shield for its skill model, and the aura.
constexpr int RUNNING_AURA = 0x1;
constexpr int RUNNING_SHIELD_A = 0x10;
constexpr int RUNNING_SHIELD_B = 0x20;
constexpr int SHADOW_ALPHA = -160;
constexpr int SHADOW_ALPHA_LIMIT = -240;
constexpr int SHADOW_LIFT = 256; // one unit above the floor
constexpr int CROWN_LIFT = 10 * 256;

// The ghost of the weapon Expansion's swing throws (event 44): it fades from -96 and grows from
// 1.25 times the weapon by 8/256 a step, by at most the skill's weapon size percent at the level
// the event word carries.
constexpr int GHOST_EVENT = 44;
constexpr uint32_t GHOST_SKILL = 0x03020004;
constexpr int GHOST_ALPHA = -96;
constexpr int GHOST_ALPHA_LIMIT = -192;
constexpr int GHOST_SCALE = 320;

// The swing trail: the own character samples its past frames finer than others do.
constexpr int TRAIL_OWN_SAMPLES = 32, TRAIL_OWN_SPACING = 40;
constexpr int TRAIL_OTHER_SAMPLES = 16, TRAIL_OTHER_SPACING = 80;
constexpr int TRAIL_SAMPLES_MAX = TRAIL_OWN_SAMPLES;
constexpr int TRAIL_BLEND = 4; // added to the picture by the vertex alpha
constexpr int TRAIL_BRIGHTNESS = 150;
constexpr int TRAIL_ALPHA = 160; // at the weapon; the strip fades out toward its oldest sample
// The skill events that hold the weapon on the shield bone tint it themselves.
constexpr int TrailTintedEvents[] = {26, 44};

// The monsters that fade out while they die.
constexpr int FadingDeathMonsters[] = {4480, 4944, 5232, 5744, 8656, 12336};
// The monsters a link skill never pulls.
constexpr int UnpullableMonsters[] = {20496, 20512, 20513, 20514, 20515, 20528};

bool IsOneOf(int value, const int* list, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (list[i] == value) return true;
    return false;
}

smVEC3 CameraPoint() {
    return {UnitDrawCamera.x, UnitDrawCamera.y, UnitDrawCamera.z};
}

smROT3 CameraAngles() {
    return {UnitDrawCamera.angleX, UnitDrawCamera.angleY, UnitDrawCamera.angleZ};
}

int SquaredCameraDistance(int x, int y, int z) {
    const int64_t dx = (x - UnitDrawCamera.x) >> 8, dy = (y - UnitDrawCamera.y) >> 8,
                  dz = (z - UnitDrawCamera.z) >> 8;
    const int64_t d = dx * dx + dy * dy + dz * dz;
    return d > INT32_MAX ? INT32_MAX : int(d);
}

// The mesh names of a detail level: level 0 fine, 1 normal, 2 coarse. Null draws every mesh.
const smMODEL_DETAIL* DetailOf(const smMODELDEF* def, int distance2) {
    if (!def) return nullptr;
    const smMODEL_DETAIL* level = def->fineDetail.count > 0 ? &def->fineDetail : &def->normalDetail;
    if (distance2 > UNIT_DETAIL_NORMAL && def->normalDetail.count > 0) level = &def->normalDetail;
    if (distance2 > UNIT_DETAIL_COARSE && def->coarseDetail.count > 0) level = &def->coarseDetail;
    return level->count > 0 ? level : nullptr;
}

int RenderPosed(smMODEL* model, const smVEC3& at, const smROT3& angles, int frame,
                const smMODEL_DETAIL* detail, smMODEL* face) {
    if (!model) return 0;
    model->SetPosition(at, angles);
    model->currentFrame = frame;
    const smVEC3 camera = CameraPoint();
    const smROT3 cameraAngles = CameraAngles();
    if (detail) {
        const char* names[MODEL_DETAIL_NAMES];
        const int n = detail->count < MODEL_DETAIL_NAMES ? detail->count : MODEL_DETAIL_NAMES;
        for (int i = 0; i < n; ++i)
            names[i] = detail->names[i];
        return face ? model->RenderSelectedWithPose(camera, cameraAngles, names, n, face)
                    : model->RenderSelected(camera, cameraAngles, names, n);
    }
    return face ? model->RenderWithPose(camera, cameraAngles, face) : model->Render(camera, cameraAngles);
}

// A hand model on a bone of the unit's skeleton at the unit's frame.
int RenderOnBone(smMODEL* model, smMODEL* skeleton, smMESH* bone, const smVEC3& at, const smROT3& angles,
                 int frame, const int32_t* glow) {
    if (!model || !skeleton || !bone) return 0;
    model->AttachToBone(skeleton, bone);
    SetWeaponGlowColour(glow);
    const int drawn = RenderPosed(model, at, angles, frame, nullptr, nullptr);
    RestoreRenderColour();
    return drawn;
}

uint32_t HeldCategoryOf(int code) {
    return uint32_t(code) & CATEGORY_MASK;
}

int Triangle32(int counter) {
    const int t = counter & 63;
    return t < 32 ? t : 63 - t;
}

bool StandsInTown(const smUNIT& unit) {
    const sFIELD* field = GetUnitField(&unit);
    return field && field->FieldType == FIELD_TYPE_TOWN;
}

// The event code of the skill motion the unit plays, 0 in any other motion. The word also carries
// the skill's level above the code, so only the code tells which skill runs.
int SkillEventOf(const smUNIT& unit) {
    return unit.motion && unit.motion->stateCode == MOTION_SKILL ? EventCodeOf(unit.motionEvent) : 0;
}

// The skill model a running shield skill shows instead of a shield, or null: the spark shield of
// class 2, the divine and the godly shield of class 6; not while the skill that casts it plays.
smMODEL* SkillShieldOf(const smUNIT& unit, int skillEvent) {
    const int cls = unit.smCharInfo.classCode, running = unit.abilityBits;
    if (cls == 2 && (running & RUNNING_SHIELD_A) && skillEvent != 61) return PlayModels.skillWeapon[0];
    if (cls == 6 && skillEvent != 58 && skillEvent != 75) {
        if (running & RUNNING_SHIELD_A) return PlayModels.skillWeapon[1];
        if (running & RUNNING_SHIELD_B) return PlayModels.skillWeapon[2];
    }
    return nullptr;
}

smMODEL* ShownHandModel(const smUNIT& unit, const smUNIT_HAND& hand, int skillEvent) {
    if (hand.model && HeldCategoryOf(hand.itemCode) == CATEGORY_SHIELDS)
        if (smMODEL* swap = SkillShieldOf(unit, skillEvent)) return swap;
    return hand.model;
}

void SaveBoneMatrix(const smMESH* bone, int32_t (&out)[4][4]) {
    if (bone) std::memcpy(out, bone->worldMatrix.m, sizeof(out));
}

// The shadow quad of the unit's size class: players have class 1, a monster's information gives
// its own (-1 none).
smMODEL* ShadowModelOf(const smUNIT& unit) {
    const int mode = unit.smCharInfo.appearanceMode;
    const int sizeClass = mode >= 4096 ? 1 : mode;
    return sizeClass >= 0 && sizeClass < SHADOW_CLASSES ? PlayModels.shadow[sizeClass] : nullptr;
}

void SetDepthWrites(bool on) {
    if (lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, on ? TRUE : FALSE);
}

// The trails' one material: one layer without a picture, which the fixed pipeline samples as
// white, so the strip takes its vertices' colours; drawn from both sides.
smMTRL_SET* TrailMaterials() {
    static smMTRL_SET* const set = [] {
        auto* made = new smMTRL_SET(1);
        smMTRL& m = made->materials[0];
        m.inUse = 1;
        m.textureCount = 1;
        m.twoSided = 1;
        m.blendType = TRAIL_BLEND;
        made->count = 1;
        return made;
    }();
    return set;
}

struct TrailSample {
    int base[3], tip[3]; // view space
};

bool SamePoint(const int (&a)[3], const int (&b)[3]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

} // namespace

smRENDER_COLOUR SaveRenderColour() {
    const smPIPELINE& p = MainPipeline;
    return {p.colourOffsetR, p.colourOffsetG, p.colourOffsetB, p.colourOffsetA};
}

void PutRenderColour(const smRENDER_COLOUR& c) {
    smPIPELINE& p = MainPipeline;
    p.colourOffsetR = c.r;
    p.colourOffsetG = c.g;
    p.colourOffsetB = c.b;
    p.colourOffsetA = c.a;
}

void AddRenderColour(int r, int g, int b) {
    MainPipeline.colourOffsetR += r;
    MainPipeline.colourOffsetG += g;
    MainPipeline.colourOffsetB += b;
}

int smUNIT::Draw() {
    drawnCount = 0;
    onScreen = 0;
    if (!ready) return 0;
    if (!bodyModel || !motion) {
        if (!bodyModel) ReleaseModels();
        return 0;
    }
    // Mend: the skill rows hide the weapon for the skill motion they start, and nothing else clears
    // the flag: left set, it hid the weapon for good once the motion had ended.
    if (hiddenWeapon && motion->stateCode != MOTION_SKILL) hiddenWeapon = 0;
    if (controller == UNIT_CONTROL_NETWORK) {
        const uint32_t silence = streamKind == 0 ? UNIT_SILENCE_KIND0_MS : UNIT_SILENCE_MS;
        if (GameClock - lastUpdateTime > silence) {
            abilityBits = 0;
            return 1;
        }
    }

    int heading = angleY;
    if (SideViewActive) heading = heading <= 2048 ? 1024 : 3072;
    smVEC3 at{pX, pY, pZ};
    smROT3 angles{angleX, (-heading - 2048) & ANGLE_MASK, angleZ};
    int drawFrame = frame;

    // A link skill pulls the unit up to its source's target bone.
    smUNIT* source = linkSource;
    bool hanging = false;
    if (source && source->motion && source->motion->stateCode == MOTION_SKILL && source->targetBone &&
        !IsOneOf(smCharInfo.monsterCode, UnpullableMonsters, std::size(UnpullableMonsters))) {
        const int event = EventCodeOf(source->motionEvent), cls = source->smCharInfo.classCode;
        const bool pulled =
            (event == 92 && cls == 2 && savedKind != UNIT_KIND_PLAYER) || (event == 90 && cls == 1);
        int bx, by, bz;
        if (pulled && source->GetBonePosition(source->targetBone, &bx, &by, &bz)) {
            at.y = by + 2 * source->pY - pY;
            if (motion->stateCode != UNIT_LINK_PULL_MOTION) SetMotion(UNIT_LINK_PULL_MOTION);
            hanging = true;
        }
    }
    // Without a pull the link ends at its end time, also while the source plays another skill.
    if (source && !hanging && int32_t(GameClock - linkEndTime) >= 0) linkSource = nullptr;

    const smRENDER_COLOUR caller = SaveRenderColour();
    smPIPELINE& p = MainPipeline;
    int tintB = displayColour[0], tintG = displayColour[1], tintR = displayColour[2],
        tintA = displayColour[3];
    if (smCharInfo.displayMode == 1) {
        const int w = Triangle32(stepCounter);
        tintR = tintR * w / 32;
        tintG = tintG * w / 32;
        tintB = tintB * w / 32;
        tintA = tintA * w / 32;
    }
    p.colourOffsetR = caller.r + tintR + redFlash;
    p.colourOffsetG = caller.g + tintG + std::abs(greenFlash) - redFlash / 2;
    p.colourOffsetB = caller.b + tintB + std::abs(fadeInCounter);
    p.colourOffsetA = caller.a + tintA + translucency - std::abs(fadeInCounter) / 2;
    if (secondFlash) {
        p.colourOffsetR = tintG + std::abs(greenFlash) + caller.g - secondFlash / 2;
        p.colourOffsetG = tintR + secondFlash + caller.r;
    }
    const bool dying = motion->stateCode == MOTION_DYING;
    if (statusMarks[0]) AddRenderColour(100, 0, 100);
    const int32_t savedClamp = p.colourClamp;
    if (statusMarks[1] && !dying) {
        AddRenderColour(80, 80, 0);
        p.colourClamp = 1;
    }
    // Kept effects are started or kept going by name, so calling every frame is what keeps them.
    if (curseMark && !dying) StartKeepSkillEffect("CurseLazy2", this, 0, CURSE_EFFECT_CODE);
    if (warCryMark) StartKeepSkillEffect("Skill3_MartialArtist_WarCry_Keep", this, 0, WAR_CRY_EFFECT_CODE);
    const int32_t savedScale = p.vertexScale;
    if (smCharInfo.sizeScale) p.vertexScale = smCharInfo.sizeScale;
    if (DarknessLevel > 0 && StandsInTown(*this))
        AddRenderColour(DarknessLevel / 2, DarknessLevel / 2, DarknessLevel / 2);

    auto finish = [&](int result) {
        PutRenderColour(caller);
        p.vertexScale = savedScale;
        p.colourClamp = savedClamp;
        return result;
    };

    if (dying) {
        const int steps = motionStepCounter;
        if (steps > 400)
            AddRenderColour(-100, -100, -100);
        else if (steps > 200)
            AddRenderColour(-(steps - 200) / 2, -(steps - 200) / 2, -(steps - 200) / 2);
        if (IsOneOf(smCharInfo.monsterCode, FadingDeathMonsters, std::size(FadingDeathMonsters))) {
            p.colourOffsetA = caller.a - 2 * steps;
            if (p.colourOffsetA < UNIT_DYING_FADE_LIMIT) return finish(1);
            translucency = 100;
        }
    }
    if (smCharInfo.monsterCode == BOSS_DEATH_MONSTER && smCharInfo.life < 1 && !deathEffectStarted &&
        motion->keyChar == BOSS_DEATH_KEY) {
        deathEffectStarted = 1;
        StartScriptOnChar("WLordDead", this, 0);
    }

    drawnX = at.x;
    drawnY = at.y;
    drawnZ = at.z;
    drawnPlaced = 1;
    const int distance2 = SquaredCameraDistance(pX, pY, pZ);
    smMODEL* face = faceModel && expression ? faceModel : nullptr;
    if (face) face->currentFrame = expressionFrame;
    if (defInUse & UNIT_DEF_PRIMARY)
        drawnCount += RenderPosed(bodyModel, at, angles, drawFrame, DetailOf(primaryDef, distance2), face);
    if ((defInUse & UNIT_DEF_SECONDARY) && headModel) {
        const smMODELDEF* headDef = headEntry ? headEntry->modelDef : secondaryDef;
        drawnCount += RenderPosed(headModel, at, angles, drawFrame, DetailOf(headDef, distance2), face);
    }

    if (drawnCount) {
        const smUNIT_DRAW_CAMERA& c = UnitDrawCamera;
        p.SetView(c.x, c.y, c.z, c.angleX, c.angleY, c.angleZ);
        const int scale = smCharInfo.sizeScale ? smCharInfo.sizeScale : 256;
        int boxHeight = height * scale / 256;
        if (boxHeight < UNIT_BOX_WIDTH) boxHeight = UNIT_BOX_WIDTH;
        if (smCharInfo.monsterCode == UNIT_TALL_MONSTER) boxHeight *= 2;
        int centre[2] = {0, 0};
        screenDepth = p.ProjectBox(pX, pY + boxHeight / 2, pZ, UNIT_BOX_WIDTH, boxHeight, screenRect, centre);
        screenX = centre[0];
        screenY = centre[1];
        if (screenDepth > 0 && screenX > 0 && screenX < WinSizeX && screenY > 0 && screenY < WinSizeY)
            onScreen = 1;
    }

    if (!skeletonModel || !equipmentChanged) return finish(1);

    // The attack motion flashes a melee weapon every 32 ms.
    if (motion->stateCode == MOTION_ATTACK && !twoHanded && (GameClock & 32)) AddRenderColour(80, 80, 80);

    const bool player = smCharInfo.kind == UNIT_KIND_PLAYER || savedKind == UNIT_KIND_PLAYER;
    const int skillEvent = SkillEventOf(*this);
    if (player) {
        SaveBoneMatrix(boneIn01, savedBoneMatrix[0]);
        SaveBoneMatrix(boneInBow, savedBoneMatrix[1]);
        const bool holster = weaponClass != 0 && (StandsInTown(*this) || stageSlot < 0 ||
                                                  motion->stateCode == UNIT_HOLSTER_MOTION);
        const smUNIT_HAND* held =
            weaponCode == leftHand.itemCode && leftHand.itemCode ? &leftHand : &rightHand;
        if (holster && held->model) {
            const uint32_t category = HeldCategoryOf(held->itemCode);
            // Three character classes carry their weapon kinds their own way.
            const int cls = smCharInfo.classCode;
            smMESH* bone = weaponClass == 2 ? boneInCro : weaponClass == 3 ? boneInBow : boneIn01;
            if (category == CATEGORY_DAGGERS && cls == HOLSTER_DAGGER_CLASS) {
                RenderOnBone(held->model, skeletonModel, boneIn07, at, angles, drawFrame, held->glow);
                RenderOnBone(held->model, skeletonModel, boneIn08, at, angles, drawFrame, held->glow);
            } else if (category == CATEGORY_BRACES && cls == HOLSTER_BRACE_CLASS) {
                RenderOnBone(held->model, skeletonModel, rightForearmBone, at, angles, drawFrame, held->glow);
                RenderOnBone(held->model, skeletonModel, leftForearmBone, at, angles, drawFrame, held->glow);
            } else if (category == CATEGORY_PHANTOMS && cls == HOLSTER_PHANTOM_CLASS) {
                const smROT3 turned{angles.x, angles.y, (angles.z + HOLSTER_PHANTOM_TURN) & ANGLE_MASK};
                const smVEC3 raised{at.x, at.y + HOLSTER_PHANTOM_LIFT, at.z};
                RenderOnBone(held->model, skeletonModel, bone, raised, turned, drawFrame, held->glow);
            } else {
                RenderOnBone(held->model, skeletonModel, bone, at, angles, drawFrame, held->glow);
            }
        } else {
            smMODEL* right = ShownHandModel(*this, rightHand, skillEvent);
            if (skillEvent == 26 || skillEvent == 44) {
                const smRENDER_COLOUR before = SaveRenderColour();
                AddRenderColour(100, 100, 80);
                RenderOnBone(right, skeletonModel, shieldBone, at, angles, drawFrame, rightHand.glow);
                PutRenderColour(before);
                // The spark starts at the unit and goes to its weapon hand, as a carrier effect's do.
                if (skillEvent == 26) {
                    cASSAEFFECT carrier;
                    carrier.Owner = this;
                    carrier.Pos = {pX, pY, pZ};
                    StartWeaponSpark(&carrier);
                }
            } else {
                RenderOnBone(right, skeletonModel, rightHand.bone, at, angles, drawFrame, rightHand.glow);
            }
            const bool javelinAway =
                HeldCategoryOf(leftHand.itemCode) == CATEGORY_JAVELINS && projectileState == 1;
            if (!hiddenWeapon && !javelinAway)
                RenderOnBone(ShownHandModel(*this, leftHand, skillEvent), skeletonModel, leftHand.bone, at,
                             angles, drawFrame, leftHand.glow);
            // A drawn bow holds the next arrow until it is shot.
            const int state = motion->stateCode;
            if (HeldCategoryOf(weaponCode) == CATEGORY_BOWS &&
                (state == MOTION_ATTACK || state == MOTION_SKILL) && !leftHand.model &&
                projectileState != 1 && PlayModels.arrow)
                RenderOnBone(PlayModels.arrow, skeletonModel, rightHand.bone, at, angles, drawFrame, nullptr);
        }
    }

    // A projectile in flight: bows shoot the preloaded arrow, other weapons throw the left model.
    const bool bow = HeldCategoryOf(weaponCode) == CATEGORY_BOWS;
    smMODEL* flying = bow ? PlayModels.arrow : leftHand.model;
    if (projectileState == 1 && flying) {
        const int tilt = bow ? projectileAngles[0] : projectileAngles[0] - 1024;
        smROT3 flight{tilt & ANGLE_MASK, (-projectileAngles[1] - 2048) & ANGLE_MASK,
                      projectileAngles[2] & ANGLE_MASK};
        // Free of the hand's bone while it flies, then back on it.
        flying->AttachToBone(nullptr, nullptr);
        RenderPosed(flying, {projectileX, projectileY, projectileZ}, flight, 0, nullptr, nullptr);
        if (!bow) flying->AttachToBone(skeletonModel, leftHand.bone);
    }
    return finish(1);
}

int smUNIT::DrawShadow() {
    if (!ready || !motion || motion->stateCode == MOTION_REVIVE) return 0;
    glowShown[0] = glowShown[1] = 0;
    const smRENDER_COLOUR caller = SaveRenderColour();
    const bool seen =
        drawnCount && screenDepth < UNIT_SHADOW_DEPTH && !invisibleSteps[0] && !invisibleSteps[1];
    const smROT3 turned{0, (-angleY - 2048) & ANGLE_MASK, 0};

    // The shadow blob on the floor, fainter as a dying unit fades.
    smMODEL* shadow = stageSlot >= 0 ? ShadowModelOf(*this) : nullptr;
    if (seen && shadow) {
        int alpha = caller.a + SHADOW_ALPHA;
        if (motion->stateCode == MOTION_DYING) alpha -= 2 * motionStepCounter;
        if (alpha > SHADOW_ALPHA_LIMIT) {
            MainPipeline.colourOffsetA = alpha;
            SetDepthWrites(false);
            RenderPosed(shadow, {pX, floorHeight + SHADOW_LIFT, pZ}, turned, 0, nullptr, nullptr);
            SetDepthWrites(true);
            PutRenderColour(caller);
        }
    }

    // A clan member's crown above the head, the leader's own crown for the leader; it comes last,
    // over the weapon extras.
    auto drawCrown = [&] {
        if (!seen || !smCharInfo.kind || !sameClan) return 1;
        const bool leader = cldata.clanZang[0] &&
                            std::strncmp(smCharInfo.szName, cldata.clanZang, sizeof(smCharInfo.szName)) == 0;
        smMODEL* crown = PlayModels.crown[leader ? 1 : 0];
        if (crown)
            RenderPosed(crown, {pX, pY + height + CROWN_LIFT, pZ}, {0, int(GameClock & ANGLE_MASK), 0}, 0,
                        nullptr, nullptr);
        return 1;
    };

    if (!drawnCount || !skeletonModel) return drawCrown();
    const smVEC3 at{pX, pY, pZ};
    const smROT3 angles{angleX, (-angleY - 2048) & ANGLE_MASK, angleZ};
    // The glow copy of each glowing weapon, drawn once a frame; the own character's skill motions
    // tint it.
    const bool tinted = this == PlayerUnit && EventCodeOf(motionEvent) &&
                        (motion->stateCode == MOTION_ATTACK || motion->stateCode == MOTION_SKILL);
    if (tinted) ApplySkillWeaponTint(motionEvent);
    smUNIT_HAND* hands[2] = {&rightHand, &leftHand};
    for (int i = 0; i < 2; ++i) {
        smUNIT_HAND& hand = *hands[i];
        if (!hand.model || !hand.bone || glowShown[i] || (hand.glow[4] & UNIT_GLOW_SHIFT_MASK) == 0) continue;
        // The copy would show the left weapon the skill hides.
        if (i == 1 && hiddenWeapon) continue;
        MainPipeline.colourOffsetA = caller.a - 64;
        RenderOnBone(hand.model, skeletonModel, hand.bone, at, angles, frame, hand.glow);
        PutRenderColour(caller);
        glowShown[i] = 1;
    }
    if (tinted) WeaponGlowTint[0] = WeaponGlowTint[1] = WeaponGlowTint[2] = 0;

    // The aura of a running shield skill pulses on the shield.
    const int skillEvent = SkillEventOf(*this);
    if ((abilityBits & RUNNING_AURA) && skillEvent != 26 && PlayModels.aura && rightHand.bone &&
        HeldCategoryOf(rightHand.itemCode) == CATEGORY_SHIELDS) {
        const int t = int(GameClock / 16) & 127;
        const int32_t savedScale = MainPipeline.vertexScale;
        MainPipeline.vertexScale = 230 + 2 * (t < 64 ? t : 127 - t);
        MainPipeline.colourOffsetB = caller.b + 128;
        RenderOnBone(PlayModels.aura, skeletonModel, rightHand.bone, at, angles, frame, nullptr);
        MainPipeline.vertexScale = savedScale;
        PutRenderColour(caller);
    }

    // Expansion's swing throws a growing, fading ghost of the weapon.
    if (motion->stateCode == MOTION_ATTACK && EventCodeOf(motionEvent) == GHOST_EVENT && rightHand.model &&
        rightHand.bone) {
        const int steps = motionStepCounter;
        int alpha = GHOST_ALPHA - 2 * steps;
        if (alpha < GHOST_ALPHA_LIMIT) alpha = GHOST_ALPHA_LIMIT;
        const int growth =
            GetSkillValue(GHOST_SKILL, ROLE_WEAPON_SIZE, EventLevelOf(motionEvent)) * 256 / 100;
        const int32_t savedScale = MainPipeline.vertexScale;
        MainPipeline.vertexScale = GHOST_SCALE + (8 * steps < growth ? 8 * steps : growth);
        MainPipeline.colourOffsetA = caller.a + alpha;
        RenderOnBone(rightHand.model, skeletonModel, rightHand.bone, at, angles, frame, nullptr);
        MainPipeline.vertexScale = savedScale;
        PutRenderColour(caller);
    }
    return drawCrown();
}

int smUNIT::DrawWeaponGlow() {
    if (!ready || !drawnCount || !primaryDef || hiddenWeapon) return 0;
    if (screenDepth >= UNIT_GLOW_DEPTH) return 0;
    // The glow pulse rides on the weapons' own draw (SetWeaponGlowColour); the monsters' hand
    // effects go with it.
    DrawMonsterHandEffects();
    const bool player = smCharInfo.kind == UNIT_KIND_PLAYER || savedKind == UNIT_KIND_PLAYER;
    const int state = motion ? motion->stateCode : 0;
    if (player && screenDepth < UNIT_TRAIL_DEPTH && !twoHanded &&
        (state == MOTION_ATTACK || state == MOTION_SKILL)) {
        DrawWeaponTrail(0);
        DrawWeaponTrail(1);
    }
    return 1;
}

int smUNIT::DrawWeaponTrail(int which) {
    if (which != 0 && which != 1) return 0;
    const smUNIT_HAND& hand = which == 0 ? rightHand : leftHand;
    if (!motion || !skeletonModel || !hand.model || !hand.bone) return 0;
    if (HeldCategoryOf(hand.itemCode) == CATEGORY_SHIELDS) return 0;
    smPIPELINE& p = MainPipeline;
    if (!lpD3DDevice || !p.vertices) return 0;
    const int length = hand.extents[0] * 200 / 256;
    if (length <= 0) return 0;

    const bool own = controller == UNIT_CONTROL_LOCAL;
    const int count = own ? TRAIL_OWN_SAMPLES : TRAIL_OTHER_SAMPLES;
    const int spacing = own ? TRAIL_OWN_SPACING : TRAIL_OTHER_SPACING;
    const smUNIT_DRAW_CAMERA& c = UnitDrawCamera;
    p.SetView(c.x, c.y, c.z, c.angleX, c.angleY, c.angleZ);
    TrailSample samples[TRAIL_SAMPLES_MAX];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const int at = frame - i * spacing;
        if (at < motionStartTick) break;
        if (!AnimateBoneChain(hand.bone, at, angleX, angleY, angleZ)) break;
        int base[3], tip[3];
        BoneSpacePoint(hand.bone, 0, 0, 0, base);
        BoneSpacePoint(hand.bone, 0, 0, length, tip);
        TrailSample& s = samples[n++];
        p.ToView(pX + base[0], pY + base[1], pZ + base[2], &s.base[0], &s.base[1], &s.base[2]);
        p.ToView(pX + tip[0], pY + tip[1], pZ + tip[2], &s.tip[0], &s.tip[1], &s.tip[2]);
    }
    // The bones go back to the frame the unit shows.
    AnimateBoneChain(hand.bone, frame, angleX, angleY, angleZ);
    if (n < 2) return 0;

    int r = TRAIL_BRIGHTNESS, g = TRAIL_BRIGHTNESS, b = TRAIL_BRIGHTNESS;
    const int skillEvent = SkillEventOf(*this);
    if (!IsOneOf(skillEvent, TrailTintedEvents, std::size(TrailTintedEvents))) {
        r += hand.glow[0] / 2;
        g += hand.glow[1] / 2;
        b += hand.glow[2] / 2;
    }
    // The glow sprites drawn next take the material set the pipeline holds: it is put back.
    smMTRL* const heldMaterials = p.materials;
    const int heldCount = p.materialCount, heldBack = p.backIndex;
    p.SetMaterials(TrailMaterials());
    p.BeginFrame();
    p.SetView(c.x, c.y, c.z, c.angleX, c.angleY, c.angleZ);
    int faces = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const TrailSample &a = samples[i], &z = samples[i + 1];
        // A weapon that held still leaves no face.
        if (SamePoint(a.base, z.base) && SamePoint(a.tip, z.tip)) continue;
        if (p.vertexCount + 4 > p.vertexCapacity || p.faceCount + 2 > p.faceCapacity) break;
        const int16_t near[4] = {int16_t(b), int16_t(g), int16_t(r),
                                 int16_t(TRAIL_ALPHA * (n - 1 - i) / (n - 1))};
        const int16_t far[4] = {int16_t(b), int16_t(g), int16_t(r),
                                int16_t(TRAIL_ALPHA * (n - 2 - i) / (n - 1))};
        smPIPE_VERTEX* v[4] = {p.QueueViewVertex(a.base[0], a.base[1], a.base[2], near, 0, 0, 0),
                               p.QueueViewVertex(a.tip[0], a.tip[1], a.tip[2], near, 0, 0, 0),
                               p.QueueViewVertex(z.base[0], z.base[1], z.base[2], far, 0, 0, 0),
                               p.QueueViewVertex(z.tip[0], z.tip[1], z.tip[2], far, 0, 0, 0)};
        const float va = float(i) / float(n - 1), vb = float(i + 1) / float(n - 1);
        p.AttachUV(p.QueueViewFace(v[0], v[1], v[2], 0, nullptr), 0, 0, va, 1, va, 0, vb);
        p.AttachUV(p.QueueViewFace(v[1], v[3], v[2], 0, nullptr), 0, 1, va, 1, vb, 0, vb);
        faces += 2;
    }
    if (faces) {
        lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        p.SetClipMask(PIPE_CLIP_NEAR | PIPE_CLIP_LEFT | PIPE_CLIP_RIGHT | PIPE_CLIP_TOP | PIPE_CLIP_BOTTOM);
        p.ClipAndSort();
        p.ShadeVertices(0);
        p.Flush();
        lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    }
    p.BeginFrame();
    p.materials = heldMaterials;
    p.materialCount = heldCount;
    p.backIndex = heldBack;
    return faces;
}

void smUNIT::DrawAfterImages() {
    if (!bodyModel) return;
    const smRENDER_COLOUR caller = SaveRenderColour();
    // The copies are posed with the angle rotations in the other order.
    const int32_t savedOrder = MainPipeline.rotationOrder;
    MainPipeline.rotationOrder = 1;
    for (smUNIT_AFTER_IMAGE& image : afterImages) {
        if (!image.used) continue;
        const uint32_t age = GameClock - image.startTime;
        if (age >= UNIT_AFTER_IMAGE_MS) {
            image.used = 0;
            continue;
        }
        MainPipeline.colourOffsetA = caller.a - int(age) / 25;
        // The fading copies hide nothing behind them.
        SetDepthWrites(false);
        RenderPosed(bodyModel, {image.x, image.y, image.z}, {image.angleX, image.angleY, image.angleZ},
                    image.frame, nullptr, nullptr);
        SetDepthWrites(true);
    }
    MainPipeline.rotationOrder = savedOrder;
    PutRenderColour(caller);
}

int GetUnitDrawnCount(const smUNIT* unit) {
    return unit ? unit->drawnCount : 0;
}
