// The effect manager's 3D animation resources: the particle textures and the animated models
// (read through [3DANIMATION] files, or straight from ASE files with their skeletons).
#include "effects/objects/effect_files.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_services.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/texture_list.h"
#include "win32.h"

namespace {

// The same blendType values that SetEffectBlendMode gives for its types 2 and 3.
constexpr int BLEND_LAMP = 4;
constexpr int BLEND_SHADOW = 3;

struct ParticleTextureRow {
    const char* file;
    int32_t blend;
};

// A row's place is its index in particleTextures, so reordering rows changes which texture an
// index means.
const ParticleTextureRow ParticleTextureTable[EFFECT_PARTICLE_TEXTURES] = {
    {"Effect\\ImageData\\Particle\\dust.tga", BLEND_LAMP},
    {"Effect\\ImageData\\Particle\\bubble.tga", BLEND_LAMP},
    {"Effect\\ImageData\\Particle\\Red.tga", BLEND_LAMP},
    {"Effect\\ImageData\\Particle\\Blue.tga", BLEND_LAMP},
    {"Effect\\ImageData\\Particle\\cc.tga", BLEND_LAMP},
    {"Effect\\ImageData\\Particle\\Fire.tga", BLEND_LAMP},
    {"Effect\\ImageData\\Particle\\flare.tga", BLEND_LAMP},
    {"Effect\\ImageData\\Particle\\bkh0.tga", BLEND_SHADOW},
    {"Effect\\ImageData\\Particle\\Red_QVXimsi.tga", BLEND_SHADOW},
};

// The source decides how LoadResources fills the slot and where the end frame comes from: the ini
// file, or the row itself for a skinned model. A skeleton's end frame stays 0.
enum ModelSource : int32_t {
    FROM_INI,      // a [3DANIMATION] file
    FROM_SKELETON, // the bones of an ASE file
    FROM_SKINNED,  // an ASE model bound to the skeleton of the slot before it
};

enum ModelMaterials : int32_t {
    MATERIALS_KEPT,
    MATERIALS_LAMP,       // every material lamp
    MATERIALS_FIRST_LAMP, // the first material lamp
    MATERIALS_SHADOW,     // every material shadow and unlit
};

struct AnimationModelRow {
    int32_t slot;
    ModelSource source;
    const char* file;
    const char* endFrameFile; // the file AnimationEnd is read from, when not the file itself
    int32_t endFrame;         // of a skinned model
    ModelMaterials materials;
};

// Rows load from top to bottom. A skinned row takes its skeleton from models[slot - 1], so the
// skeleton needs the slot just below and an earlier row. Slots are written out, so they may have
// gaps between rows. FindEffectModelSlot relies on each FROM_INI path starting with the
// ObjAnimationData folder.
const AnimationModelRow AnimationModelTable[] = {
    {0, FROM_INI, "Effect\\ObjAnimationData\\GameStart\\GameStart1.ini", nullptr, 0, MATERIALS_FIRST_LAMP},
    {1, FROM_INI, "Effect\\ObjAnimationData\\GroundPike\\GroundPike.ini",
     "Effect\\ObjAnimationData\\GroundPIke\\GroundPike.ini", 0, MATERIALS_KEPT},
    {2, FROM_INI, "Effect\\ObjAnimationData\\PhysicalAbsorb\\PhysicalAbsorb.ini", nullptr, 0,
     MATERIALS_FIRST_LAMP},
    {3, FROM_INI, "Effect\\ObjAnimationData\\PikeWind\\bong.ini", nullptr, 0, MATERIALS_LAMP},
    {HAWK_SKELETON_SLOT, FROM_SKELETON, "Effect\\ObjAnimationData\\ScoutHawk\\Hawk-ani.ASE", nullptr, 0,
     MATERIALS_KEPT},
    {HAWK_MODEL_SLOT, FROM_SKINNED, "Effect\\ObjAnimationData\\ScoutHawk\\Hawk-ani.ASE", nullptr, 120,
     MATERIALS_KEPT},
    {6, FROM_INI, "Effect\\ObjAnimationData\\WindArrow\\WindArrow.ini", nullptr, 0, MATERIALS_LAMP},
    {7, FROM_INI, "Effect\\ObjAnimationData\\ArrowRage\\ArrowRage.ini", nullptr, 0, MATERIALS_LAMP},
    {8, FROM_INI, "Effect\\ObjAnimationData\\test\\test.ini", nullptr, 0, MATERIALS_LAMP},
    {9, FROM_INI, "Effect\\ObjAnimationData\\MechanicBomb\\MechanicBomb.ini", nullptr, 0, MATERIALS_LAMP},
    {10, FROM_INI, "Effect\\ObjAnimationData\\Roar\\Roar.ini", nullptr, 0, MATERIALS_LAMP},
    {11, FROM_INI, "Effect\\ObjAnimationData\\MonsterWeb\\WebShot.ini", nullptr, 0, MATERIALS_LAMP},
    {12, FROM_INI, "Effect\\ObjAnimationData\\MonsterWeb\\WebHit.ini", nullptr, 0, MATERIALS_LAMP},
    {13, FROM_INI, "Effect\\ObjAnimationData\\Avalanche\\avalanche.ini", nullptr, 0, MATERIALS_LAMP},
    {FALCON_SKELETON_SLOT, FROM_SKELETON, "Effect\\ObjAnimationData\\Falcon\\FalconAni.ase", nullptr, 0,
     MATERIALS_KEPT},
    {FALCON_MODEL_SLOT, FROM_SKINNED, "Effect\\ObjAnimationData\\Falcon\\FalconAni.ase", nullptr, 210,
     MATERIALS_LAMP},
    {16, FROM_INI, "Effect\\ObjAnimationData\\BrutalSwing\\BrutalSwing1.ini", nullptr, 0, MATERIALS_LAMP},
    {17, FROM_INI, "Effect\\ObjAnimationData\\BrutalSwing\\BrutalSwing2.ini", nullptr, 0, MATERIALS_LAMP},
    {18, FROM_INI, "Effect\\ObjAnimationData\\MonsterHeadCutter\\HeadCutterHit1.ini", nullptr, 0,
     MATERIALS_LAMP},
    {19, FROM_INI, "Effect\\ObjAnimationData\\MonsterIBomber\\MonsterIBomber.ini", nullptr, 0,
     MATERIALS_LAMP},
    {21, FROM_INI, "Effect\\ObjAnimationData\\MonsterHeadCutter\\HeadCutterHit2.ini", nullptr, 0,
     MATERIALS_LAMP},
    {22, FROM_INI, "Effect\\ObjAnimationData\\OmiCron\\omicronHit1.ini", nullptr, 0, MATERIALS_KEPT},
    {23, FROM_INI, "Effect\\ObjAnimationData\\Stygianlord\\StygianlordShot1.ini", nullptr, 0, MATERIALS_KEPT},
    {24, FROM_INI, "Effect\\ObjAnimationData\\Shadow\\ShadowShot1.ini", nullptr, 0, MATERIALS_SHADOW},
    {GOLDEN_FALCON_SKELETON_SLOT, FROM_SKELETON, "Effect\\ObjAnimationData\\Falcon\\FalconAni.ase", nullptr,
     0, MATERIALS_KEPT},
    {GOLDEN_FALCON_MODEL_SLOT, FROM_SKINNED, "Effect\\ObjAnimationData\\GoldenFalcon\\g-falcon01.ASE",
     nullptr, 120, MATERIALS_KEPT},
};
constexpr char MISSILE_MODEL[] = "Effect\\ObjAnimationData\\Missile\\Mis.ase";

// Accepts a null model or one without materials, so the loader can call it for a slot that failed
// to load. The first-lamp kind also checks the count, since a set may be empty.
void SetModelMaterials(smMODEL* model, ModelMaterials kind) {
    smMTRL_SET* set = model ? model->materials : nullptr;
    if (!set || kind == MATERIALS_KEPT) return;
    const int count = kind == MATERIALS_FIRST_LAMP ? (set->count > 0 ? 1 : 0) : set->count;
    for (int i = 0; i < count; ++i) {
        smMTRL& m = set->materials[i];
        if (kind == MATERIALS_SHADOW) {
            m.blendType = BLEND_SHADOW;
            m.selfIllum = 1.0f;
        } else {
            m.blendType = BLEND_LAMP;
        }
    }
}

smMODEL* LoadModelFile(const char* file) {
    return NoteEffectFile(file) ? LoadAseModel(file, nullptr) : nullptr;
}

// The end frame is stored before the model is read, so it stays set even when the model then fails
// to load. When the ini file is refused, it keeps the 0 from LoadResources.
smMODEL* LoadIniModel(const AnimationModelRow& row, int32_t* endFrame) {
    EffectModelFile file;
    if (!ReadEffectModelFile(row.file, row.endFrameFile, &file)) return nullptr;
    *endFrame = file.animationEnd;
    // The skeleton is global state, so it is cleared to keep an ini model from being read with
    // another model's bones.
    SetCurrentSkeleton(nullptr);
    smMODEL* model = LoadModelFile(file.dataName);
    if (model) model->ClearNormals();
    return model;
}

} // namespace

// Only path decides success; on false, out is untouched. endFramePath is not checked: if that file
// or its key is missing, AnimationEnd reads as 0.
bool ReadEffectModelFile(const char* path, const char* endFramePath, EffectModelFile* out) {
    if (!NoteEffectFile(path)) return false;
    out->animationEnd =
        int32_t(GetPrivateProfileIntA("3DANIMATION", "AnimationEnd", 0, endFramePath ? endFramePath : path));
    GetPrivateProfileStringA("3DANIMATION", "DataName", "", out->dataName, sizeof out->dataName, path);
    return true;
}

// Can be called again to reload: it first empties what an earlier call filled. It returns 1 even
// when files are missing; those show as null models and as texture index -1.
int EffectObjectManager::LoadResources() {
    ClearCharEffectTable();
    // Effects go before the models, because ModelAnimation hands them plain pointers to models
    // that the loop below deletes.
    DeleteAll();
    for (smMODEL*& model : models) {
        delete model;
        model = nullptr;
    }
    delete missileModel;
    missileModel = nullptr;
    for (int32_t& frame : endFrames)
        frame = 0;

    for (int i = 0; i < EFFECT_PARTICLE_TEXTURES; ++i) {
        const ParticleTextureRow& row = ParticleTextureTable[i];
        particleTextures[i] =
            NoteEffectFile(row.file) ? RegisterImage(row.file, nullptr, 0, 0, 0, row.blend) : -1;
    }

    for (const AnimationModelRow& row : AnimationModelTable) {
        // A reference into the array, so each case below fills the slot directly.
        smMODEL*& model = models[row.slot];
        switch (row.source) {
        case FROM_INI:
            model = LoadIniModel(row, &endFrames[row.slot]);
            break;
        case FROM_SKELETON:
            model = NoteEffectFile(row.file) ? LoadAseSkeleton(row.file) : nullptr;
            break;
        case FROM_SKINNED:
            // If the skeleton failed to load this passes null, and the model is read without one.
            SetCurrentSkeleton(models[row.slot - 1]);
            model = LoadModelFile(row.file);
            endFrames[row.slot] = row.endFrame;
            break;
        }
        // Cleared after each row, so neither the next row nor the missile model below is read with
        // this row's skeleton.
        SetCurrentSkeleton(nullptr);
        SetModelMaterials(model, row.materials);
    }
    missileModel = LoadModelFile(MISSILE_MODEL);

    // Comes last, after the particle images are registered and the models are read, so one call
    // covers the textures they left pending.
    LoadPendingTextures();
    return 1;
}

// Compares what follows the folder prefix, ignoring case: "roar\\roar.ini" finds slot 10. Skeleton
// and skinned rows are passed over, as they name ASE files, in places the same one twice. Null or
// an unknown name gives -1, which callers must test before indexing models.
int FindEffectModelSlot(const char* dataFile) {
    static const char Folder[] = "Effect\\ObjAnimationData\\";
    if (!dataFile) return -1;
    for (const AnimationModelRow& row : AnimationModelTable) {
        if (row.source != FROM_INI) continue;
        if (_stricmp(row.file + sizeof(Folder) - 1, dataFile) == 0) return row.slot;
    }
    return -1;
}
