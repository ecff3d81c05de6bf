// Bones of a unit's body model, the weapon and shield models in its hands, facial expressions,
// footprints and the weapon glow pulse.
#include "units/unit.h"

#include "base/process_globals.h"
#include "engine/model.h"
#include "engine/stage.h"
#include "gamedata/model_info.h"
#include "items/item_table.h"
#include "units/model_cache.h"
#include "win32.h"
#include "world/model_release.h"
#include "world/stage_pair.h"

#include <cstring>

namespace {

constexpr int kBoneChainMax = 32;
constexpr int kClassArcher = 3;
constexpr int kClassAtalanta = 5;
constexpr int kClassMagician = 7;
constexpr int kClassPriest = 8;
constexpr int kClassAssassin = 9;
constexpr int kClassShaman = 10;
constexpr int kClassMartialArtist = 11;

constexpr uint32_t kCategoryWands = 0x01040000;
constexpr uint32_t kCategoryBows = 0x01060000;
constexpr uint32_t kCategoryJavelins = 0x01080000;
constexpr uint32_t kCategoryPhantoms = 0x01090000;
constexpr uint32_t kCategoryDaggers = 0x010A0000;
constexpr uint32_t kCategoryBraces = 0x010B0000;
constexpr uint32_t kCategoryShields = 0x02040000;
constexpr uint32_t kCategoryHidden = 0x03030000;

// The upper 16 bits name the item family, the lower ones the item in it: 0x01060500 belongs to
// 0x01060000, the bows.
uint32_t CategoryOf(int code) {
    return (uint32_t)code & 0xFFFF0000u;
}

const char* RightBoneName(int classCode, int itemCode) {
    if (classCode == kClassMartialArtist)
        return CategoryOf(itemCode) == kCategoryBraces ? "Bip01 R Forearm" : "Bip01 R Hand";
    return "Bip weapon01";
}

// The bone depends on both class and item, so it has to be looked up again when the item in the
// hand changes. Shields sit on the forearm for every class.
const char* LeftBoneName(int classCode, int itemCode) {
    const uint32_t category = CategoryOf(itemCode);
    if (category == kCategoryShields || (category == kCategoryBraces && classCode == kClassMartialArtist))
        return "Bip01 L Forearm";
    if (category == kCategoryDaggers && classCode == kClassAssassin) return "Bip weapon05";
    return "Bip01 L Hand";
}

// The bones some monsters carry their effects on, by monster code: left, right and special
// (nullptr: the bone the class would use).
struct MonsterBones {
    int32_t code;
    const char *left, *right, *special;
};
constexpr MonsterBones MonsterBoneRows[] = {
    {0x1180, "Bip01 L Finger1", "Bip01 R Finger1", nullptr},
    {0x1220, "Bip01", nullptr, nullptr},
    {0x1270, "Bip05", nullptr, nullptr},
    {0x12E0, "Bip01 L UpperArm", "Bip01 R UpperArm", nullptr},
    {0x18F0, nullptr, "Bip01 R Hand", nullptr},
    {0x1910, nullptr, "Bip01 R Hand", nullptr},
    {0x1950, nullptr, nullptr, "bip01 wea"},
    {0x2020, nullptr, nullptr, "bip01 weapon"},
    {0x2030, nullptr, nullptr, "Bip01 staff02"},
    {0x5100, nullptr, nullptr, "Bip01 Effect"},
    {0x5110, nullptr, nullptr, "Bip01 Effect"},
    {0x5120, nullptr, nullptr, "Bip01 Effect"},
};

// This bone stands in for the weapon when GetWeaponPosition finds the right hand empty. Classes
// without one get nullptr, which FindBone passes on as no bone.
const char* SpecialBoneName(int classCode) {
    switch (classCode) {
    case kClassArcher:
    case kClassAtalanta:
    case kClassAssassin:
    case kClassMartialArtist:
        return "Bip01 L Foot";
    case kClassMagician:
    case kClassShaman:
        return "Bip01 Head";
    default:
        return nullptr;
    }
}

smMESH* FindBone(const smMODEL* skeleton, const char* name) {
    return skeleton && name ? skeleton->FindMesh(name) : nullptr;
}

// Overwrites hand.entry without releasing it, so the caller must queue the old entry first. A zero
// code or an empty name leaves the hand with no model and zero extents; the bone and item code are
// not touched.
void LoadHandModel(smUNIT_HAND& hand, const char* modelName, int code) {
    ModelCacheEntry* e = code && modelName[0] ? LoadCachedModel(&UnitModelCache, modelName) : nullptr;
    hand.entry = e;
    hand.model = e ? e->model : nullptr;
    hand.extents[0] = hand.extents[1] = 0;
    if (hand.model) {
        for (int i = 0; i < hand.model->meshCount; ++i) {
            const smMESH* m = hand.model->meshes[i];
            if (!m) continue;
            // The extents are the largest over the model's meshes, not their sum: [0] is the
            // length along z, [1] the wider of x and y.
            if (m->extentZ > hand.extents[0]) hand.extents[0] = m->extentZ;
            const int across = m->extentX > m->extentY ? m->extentX : m->extentY;
            if (across > hand.extents[1]) hand.extents[1] = across;
        }
    }
}

} // namespace

smUNIT_DRAW_CAMERA UnitDrawCamera;

// The bone's matrix turns the model's axes (z up) into the engine's (y up).
void BoneSpacePoint(const smMESH* bone, int x, int y, int z, int* out) {
    const smMAT256& W = bone->worldMatrix;
    int v[3];
    for (int j = 0; j < 3; ++j) {
        // Matrix entries carry 8 fraction bits, so 256 stands for 1.0. The products are summed in
        // 64 bits and shifted back once; the translation row is already in world units and is
        // added after the shift.
        const int64_t sum = int64_t(x) * W.m[0][j] + int64_t(y) * W.m[1][j] + int64_t(z) * W.m[2][j];
        v[j] = int32_t((sum >> 8) + W.m[3][j]);
    }
    out[0] = v[0];
    out[1] = v[2];
    out[2] = v[1];
}

// Codes are matched exactly and the lists share no code. Whatever matches nothing gets 1, which
// includes code 0, an empty hand.
int GetWeaponClass(uint32_t code) {
    static const uint32_t kClass3[] = {0x01060100, 0x01060500, 0x01060600, 0x01060700, 0x01060B00,
                                       0x01060C00, 0x01060E00, 0x01060F00, 0x01061000};
    static const uint32_t kClass2[] = {0x01060400, 0x01060800, 0x01060A00, 0x01060D00, 0x01061100};
    static const uint32_t kClass0[] = {0x01040100, 0x01040200, 0x01040300, 0x01040600, 0x01070100,
                                       0x01070200, 0x01070300, 0x01060200, 0x01060300, 0x01060900};
    for (uint32_t c : kClass3)
        if (c == code) return 3;
    for (uint32_t c : kClass2)
        if (c == code) return 2;
    // The low byte must be zero and the two ranges leave a gap: 0x01021900 gives 0, while
    // 0x01021A00 falls through to 1.
    if ((code >= 0x01020100 && code <= 0x01021900 && (code & 0xFF) == 0) ||
        (code >= 0x01022A00 && code <= 0x01022F00 && (code & 0xFF) == 0))
        return 0;
    for (uint32_t c : kClass0)
        if (c == code) return 0;
    return 1;
}

void smUNIT::AttachModelBones(smMODEL* model) {
    bodyModel = model;
    // A model without a separate skeleton serves as its own. With a null model each lookup below
    // yields null, so no bone of the former model stays behind.
    skeletonModel = model ? (model->skeleton ? model->skeleton : model) : nullptr;
    const int classCode = smCharInfo.classCode;
    // The hand bones follow the item codes already held, so those should be set before the model
    // is attached.
    rightHand.bone = FindBone(skeletonModel, RightBoneName(classCode, rightHand.itemCode));
    leftHand.bone = FindBone(skeletonModel, LeftBoneName(classCode, leftHand.itemCode));
    boneIn01 = FindBone(skeletonModel, "Bip in01");
    boneInCro = FindBone(skeletonModel, "Bip in-cro");
    boneInBow = FindBone(skeletonModel, "Bip in-bow");
    shieldBone = FindBone(skeletonModel, "Bip-shield");
    targetBone = FindBone(skeletonModel, "Bip01 TargetBone");
    boneIn07 = FindBone(skeletonModel, "Bip in07");
    boneIn08 = FindBone(skeletonModel, "Bip in08");
    rightForearmBone = FindBone(skeletonModel, "Bip01 R Forearm");
    leftForearmBone = FindBone(skeletonModel, "Bip01 L Forearm");
    specialBone = FindBone(skeletonModel, SpecialBoneName(classCode));
    // Has to come after the class lookups, because it replaces some of their results for monsters.
    AttachMonsterBones(this);
    height = model ? model->verticalExtent : 0;
    // The radius is cut to five eighths: 256 becomes 160.
    collisionRadius = model ? model->radius * 160 / 256 : 0;
}

void AttachMonsterBones(smUNIT* unit) {
    if (unit->smCharInfo.kind != UNIT_KIND_MONSTER) return;
    for (const MonsterBones& b : MonsterBoneRows) {
        if (b.code != unit->smCharInfo.monsterCode) continue;
        // A null name in the row keeps the class bone, but a name the skeleton lacks sets the slot
        // to null.
        if (b.left) unit->leftHand.bone = FindBone(unit->skeletonModel, b.left);
        if (b.right) unit->rightHand.bone = FindBone(unit->skeletonModel, b.right);
        if (b.special) unit->specialBone = FindBone(unit->skeletonModel, b.special);
        return;
    }
}

// Poses a bone for one frame by walking up to the root and animating back down. Returns 0 for a
// null bone or a chain of more than 32, in which case no bone has been animated.
int AnimateBoneChain(smMESH* bone, int frame, int angleX, int heading, int angleZ) {
    if (!bone) return 0;
    smMESH* chain[kBoneChainMax];
    int n = 0;
    for (smMESH* m = bone; m; m = m->parent) {
        if (n == kBoneChainMax) return 0;
        chain[n++] = m;
    }
    // The heading is negated and shifted by 2048 before the mask wraps it back into the angle
    // range.
    const int ay = (-heading - 2048) & ANGLE_MASK;
    // The list was filled from the bone upwards, so it is run backwards: each parent is posed
    // before its child.
    for (int i = n - 1; i >= 0; --i)
        chain[i]->AnimateFrame(frame, angleX, ay, angleZ, nullptr);
    return 1;
}

// The bone is posed anew for the unit's present frame and angles, then its origin is added to the
// unit's position. On 0 the outputs are left unwritten.
int smUNIT::GetBonePosition(smMESH* bone, int* x, int* y, int* z) {
    if (!ready || !bone) return 0;
    if (!AnimateBoneChain(bone, frame, angleX, angleY, angleZ)) return 0;
    int p[3];
    BoneSpacePoint(bone, 0, 0, 0, p);
    *x = pX + p[0];
    *y = pY + p[1];
    *z = pZ + p[2];
    return 1;
}

int smUNIT::GetWeaponPosition(int* x, int* y, int* z) {
    if (!ready) return 0;
    smMESH* bone = rightHand.bone;
    int half = rightHand.extents[0] / 2;
    // With nothing in the right hand and no two-handed weapon, the special bone's own origin is
    // used. Otherwise the point lies half the right-hand model's length along the bone: an extent
    // of 5120 gives 2560.
    if (!rightHand.model && !twoHanded) {
        bone = specialBone;
        half = 0;
    }
    if (!bone || !AnimateBoneChain(bone, frame, angleX, angleY, angleZ)) return 0;
    int p[3];
    BoneSpacePoint(bone, 0, 0, half, p);
    *x = pX + p[0];
    *y = pY + p[1];
    *z = pZ + p[2];
    return 1;
}

// Puts an item into hand 1 (right) or 2 (left), or empties it with code 0, then derives the weapon
// state from both hands. Returns 1 even when no model could be loaded and the hand ended up empty;
// 0 means a wrong unit kind, hand number or missing bone.
int smUNIT::SetWeaponModel(int code, int hand) {
    if (smCharInfo.kind != UNIT_KIND_PLAYER && savedKind != UNIT_KIND_PLAYER) return 0;
    const int classCode = smCharInfo.classCode;
    char name[64] = {};
    const bool leftVariant =
        hand == 2 && classCode == kClassMartialArtist && CategoryOf(code) == kCategoryBraces;
    // A failed name lookup leaves the name empty, which makes LoadHandModel clear the hand.
    if (code && !GetDropItemModelName(code, name, leftVariant ? 1 : 0)) name[0] = 0;

    if (hand == 1) {
        if (!rightHand.bone && classCode == kClassMartialArtist)
            rightHand.bone = FindBone(skeletonModel, "Bip01 R Forearm");
        if (!rightHand.bone) return 0;
        // Must precede LoadHandModel, which overwrites the entry; afterwards the old one could no
        // longer be released.
        if (rightHand.entry) QueueModelRelease(rightHand.entry);
        LoadHandModel(rightHand, name, code);
        if (rightHand.model) {
            rightHand.itemCode = code;
            // If the skeleton lacks the bone for this item, the bone already in use is kept.
            if (smMESH* bone = FindBone(skeletonModel, RightBoneName(classCode, code))) rightHand.bone = bone;
            weaponCode = code;
            rightRow = (int16_t)FindItemTableIndex((uint32_t)code);
        } else {
            rightHand.itemCode = 0;
            rightRow = -1;
        }
    } else if (hand == 2) {
        if (!leftHand.bone) return 0;
        if (leftHand.entry) QueueModelRelease(leftHand.entry);
        LoadHandModel(leftHand, name, code);
        if (leftHand.model) {
            leftHand.itemCode = code;
            leftRow = (int16_t)FindItemTableIndex((uint32_t)code);
            const uint32_t category = CategoryOf(code);
            // A shield moves the bone but leaves weaponCode alone, so the right-hand weapon stays
            // the active one.
            if (category == kCategoryShields) {
                if (smMESH* bone = FindBone(skeletonModel, "Bip01 L Forearm")) leftHand.bone = bone;
            } else if (category == kCategoryHidden) {
                // Only the model pointer is dropped. The cache entry stays in the hand, so the
                // next change still queues its release.
                leftHand.model = nullptr;
                leftHand.itemCode = 0;
                leftRow = -1;
            } else {
                if (smMESH* bone = FindBone(skeletonModel, LeftBoneName(classCode, code)))
                    leftHand.bone = bone;
                weaponCode = code;
            }
        } else {
            leftHand.itemCode = 0;
            leftRow = -1;
        }
    } else {
        return 0;
    }

    // Drops a weapon that neither hand holds any more, such as one just taken off. Everything
    // below is derived from weaponCode and so must follow this line.
    if (weaponCode != rightHand.itemCode && weaponCode != leftHand.itemCode) weaponCode = 0;
    const smUNIT_HAND* holding = !weaponCode                        ? nullptr
                                 : weaponCode == rightHand.itemCode ? &rightHand
                                                                    : &leftHand;
    // The reach is 200/256 of the model's length: an extent of 2560 gives 2000. Without a weapon
    // it is 0.
    weaponReach = holding ? holding->extents[0] * 200 / 256 : 0;

    weaponClass = GetWeaponClass((uint32_t)weaponCode);
    const uint32_t category = CategoryOf(weaponCode);
    // Bows and javelins count as two-handed for every class, wands and phantoms only for the
    // classes named here.
    twoHanded = (category == kCategoryWands && (classCode == kClassMagician || classCode == kClassPriest)) ||
                category == kCategoryBows || category == kCategoryJavelins ||
                (category == kCategoryPhantoms && classCode == kClassShaman);

    // True for a newly held weapon, and also when a hand is emptied and no weapon is left, since
    // both codes are then 0. A shield beside a weapon skips the block.
    if (code == weaponCode) {
        const int state = motion ? motion->stateCode : 0;
        if (motion && state != MOTION_STATE_HIT && state != MOTION_STATE_DIE &&
            state != MOTION_STATE_RESTART) {
            // The current state is set again so that its motion is chosen with the new weapon;
            // hit, death and restart motions are left to run on.
            SetMotion(state);
            criticalValue = -1;
        }
        // A weapon of the two-handed slot held outside the two-handed families.
        const int row = FindItemTableIndex((uint32_t)code);
        kind6Weapon = row >= 0 && ItemDefTable[row].slotMask == 6 && !twoHanded;
    }
    equipmentChanged = 1;
    return 1;
}

// Chooses a facial motion past the reserved slots. Returns 0 only without a face model or
// definition; 1 may also mean that the old expression was kept.
int smUNIT::PickRandomExpression(int kind) {
    if (!faceModel || !expressionDef) return 0;
    const smMODELDEF* def = expressionDef;
    const int last = def->facialCount < MODEL_FACIAL_MAX ? def->facialCount : MODEL_FACIAL_MAX;
    const int n = last - MODEL_RESERVED_SLOTS;
    if (n <= 0) return 1;
    int index;
    // With shares defined, kinds 0 and 1 draw from the prepared pick table; other cases give each
    // usable slot the same chance.
    if (def->facialShares[MODEL_RESERVED_SLOTS] != 0 && kind >= 0 && kind < 2)
        index = def->facialPick[kind][win_rand() % MODEL_PICK_SIZE];
    else
        index = MODEL_RESERVED_SLOTS + win_rand() % n;
    // A pick table entry may lie outside the usable slots, so it is checked before it indexes
    // facials.
    if (index < MODEL_RESERVED_SLOTS || index >= last) return 1;
    // Points into the definition's own table, so the definition must outlive the expression.
    expression = const_cast<smMOTIONDEF*>(&def->facials[index]);
    expressionFrame = expression->startFrame * UNIT_TICKS_PER_FRAME;
    expressionEnd = expression->endFrame * UNIT_TICKS_PER_FRAME;
    return 1;
}

int smUNIT::AddFootprint(int foot, uint32_t time, int offsetX, int offsetZ) {
    if (stageSlot < 0 || stageSlot > 1) return 0;
    smSTAGE* stage = PlayStagePair.stage[stageSlot];
    if (!stage) return 0;
    smUNIT_FOOTPRINT* slot = nullptr;
    // Takes the first free slot. When all are in use the new print is dropped and no older one is
    // overwritten.
    for (smUNIT_FOOTPRINT& f : footprints)
        if (!f.used) {
            slot = &f;
            break;
        }
    if (!slot) return 0;
    // The floor query starts 2560 above the unit's own height.
    smVEC3 point{pX + offsetX, pY + 2560, pZ + offsetZ};
    smROT3 face{};
    if (!stage->GetFloorTilt(&point, &face, 8192)) return 0;
    // The slot is claimed only after the floor query succeeds, so a failed one leaves it free.
    slot->used = 1;
    slot->foot = foot;
    slot->time = time;
    slot->x = point.x;
    slot->y = point.y;
    slot->z = point.z;
    // The tilt angles are shifted by 2048 and the heading is only negated; the mask wraps negative
    // results into range.
    slot->angleX = (-face.x - 2048) & ANGLE_MASK;
    slot->angleY = (-angleY) & ANGLE_MASK;
    slot->angleZ = (face.z - 2048) & ANGLE_MASK;
    return 1;
}
