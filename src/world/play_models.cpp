/*
 * Builds the flat ground quads, loads the effect models and registers the interface images,
 * keeping the results in the two global tables PlayModels and PlayImages. LoadPlayModels fills
 * both tables and FreePlayModels empties them. Every model slot is written through Replace, so the
 * table owns its models and a second load frees the first set. The image table holds only list
 * indices. The quad builders can also be called alone to rebuild one slot, which leaves older
 * pointers to that slot's model dangling.
 */
#include "world/play_models.h"

#include "engine/materials.h"
#include "engine/model.h"

#include <cstring>

// Starts with null slots, which Replace relies on: the first load deletes whatever the slot holds.
sPLAY_MODELS PlayModels = {};
sPLAY_IMAGES PlayImages = {};
int32_t* EventCounterRecord = nullptr;

namespace {

constexpr char SHADOW_IMAGE[] = "image\\bshadow.bmp";
const char* const FootprintImages[FOOTPRINT_MODELS] = {"image\\mk-r.tga", "image\\mk-l.tga"};
constexpr int BLEND_SHADOW = 3;
constexpr int BLEND_GLOW = 5;
constexpr int UV_FULL = 256;

// One material of the image, drawn from both sides. The shadow blend multiplies the floor by the
// picture: it draws self-lit, so the scene's lights do not darken the whole quad with it.
smMTRL_SET* ImageMaterialSet(const char* image, int blend) {
    smMTRL_SET* set = new smMTRL_SET(1);
    const int index = set->AddTextureMtrl(image, nullptr, 1, 0, 1, blend);
    // A negative index means no material was added, so nothing may be written through it.
    if (index >= 0 && blend == BLEND_SHADOW) set->materials[index].selfIllum = 1.0f;
    return set;
}

// Half extents are in 1/256 units: a = 1536 gives a quad 3072 across, which is 12 whole units. The
// caller takes ownership of the new model.
smMODEL* FlatQuad(const char* image, int blend, int a, int b) {
    smMESH* mesh = new smMESH(4, 2);
    mesh->AddVertex(-a, -b, 0);
    mesh->AddVertex(a, -b, 0);
    mesh->AddVertex(-a, b, 0);
    mesh->AddVertex(a, b, 0);
    mesh->AddTexturedFace(0, 1, 2, 0, 0, UV_FULL, 0, 0, UV_FULL);
    // Shares the diagonal 1-2 with the first face and gives both corners the same texture
    // coordinates, (256, 0) and (0, 256), so the picture runs across the two triangles without a
    // break.
    mesh->AddTexturedFace(2, 1, 3, 0, UV_FULL, UV_FULL, 0, UV_FULL, UV_FULL);
    smMODEL* model = new smMODEL();
    model->materials = ImageMaterialSet(image, blend);
    model->AddMesh(mesh);
    return model;
}

// Takes the slot by reference and leaves it owning the new model; null just empties it. The
// argument must not be the model already in the slot, since that one is deleted first.
void Replace(smMODEL*& slot, smMODEL* model) {
    delete slot;
    slot = model;
}

// Loads an effect model; its material of the given texture draws as a glow.
smMODEL* LoadGlowModel(const char* file, const char* texture) {
    smMODEL* model = LoadAseModel(file, nullptr);
    // A failed load is passed on as null and a model without materials is returned unchanged. If
    // no material has the texture, the model keeps the blending it was loaded with.
    if (!model || !model->materials) return model;
    if (smMTRL* m = model->materials->FindByTextureName(texture)) m->blendType = BLEND_GLOW;
    return model;
}

int Register(const char* file, int blend = 1) {
    const int index = RegisterImage(file, nullptr, 0, 0, 0, blend);
    // Turns a failed registration into 0, the table's value for no image, so a negative index
    // never gets into PlayImages.
    return index < 0 ? 0 : index;
}

} // namespace

smMODEL* BuildShadowQuad(int sizeClass, int halfX, int halfZ) {
    // A class outside 0 to 3 is refused before anything is built or freed.
    if (sizeClass < 0 || sizeClass >= SHADOW_CLASSES) return nullptr;
    Replace(PlayModels.shadow[sizeClass], FlatQuad(SHADOW_IMAGE, BLEND_SHADOW, halfX, halfZ));
    return PlayModels.shadow[sizeClass];
}

smMODEL* BuildShadowGrid(int sizeClass, int halfX, int halfZ) {
    if (sizeClass < 0 || sizeClass >= SHADOW_CLASSES) return nullptr;
    smMESH* mesh = new smMESH(9, 8);
    // Vertices are laid out row by row, so the index is row * 3 + col and vertex 4 is the centre
    // at (0, 0).
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            mesh->AddVertex((col - 1) * halfX, (row - 1) * halfZ, 0);
    const int half = UV_FULL / 2;
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col) {
            const int v = row * 3 + col;
            // Each cell shows its quarter of the picture. For row 1, col 0: v = 3, u runs 0 to 128
            // and t 128 to 256, with the faces (3, 4, 6) and (6, 4, 7).
            const int u0 = col * half, u1 = u0 + half, t0 = row * half, t1 = t0 + half;
            mesh->AddTexturedFace(v, v + 1, v + 3, u0, t0, u1, t0, u0, t1);
            mesh->AddTexturedFace(v + 3, v + 1, v + 4, u0, t1, u1, t0, u1, t1);
        }
    }
    smMODEL* model = new smMODEL();
    model->materials = ImageMaterialSet(SHADOW_IMAGE, BLEND_SHADOW);
    model->AddMesh(mesh);
    Replace(PlayModels.shadow[sizeClass], model);
    return model;
}

smMODEL* BuildFootprintQuad(int index, int halfX, int halfZ) {
    if (index < 0 || index >= FOOTPRINT_MODELS) return nullptr;
    // Uses the shadow blend, so footprints are self-lit in the same way as shadows.
    Replace(PlayModels.footprint[index], FlatQuad(FootprintImages[index], BLEND_SHADOW, halfX, halfZ));
    return PlayModels.footprint[index];
}

// Returns 1 whatever the single loads gave: a model that did not load leaves its slot null and an
// image that did not register leaves 0, so users of the tables must test for both.
int LoadPlayModels() {
    BuildFootprintQuad(0, 1536, 1536);
    BuildFootprintQuad(1, 1536, 1536);
    // Full size is twice the half extents over 256: class 0 covers 24 by 20 units and class 3
    // covers 76 by 60.
    BuildShadowQuad(0, 3072, 2560);
    BuildShadowQuad(1, 4352, 3584);
    BuildShadowGrid(2, 6656, 5120);
    BuildShadowGrid(3, 9728, 7680);

    Replace(PlayModels.arrow, LoadAseModel("weapons\\arrow.ase", nullptr));
    Replace(PlayModels.aura, LoadGlowModel("weapons\\Test8.ASE", "weapons\\bang2.bmp"));
    Replace(PlayModels.skillWeapon[0], LoadAseModel("weapons\\Mc3_sparkShield.ASE", nullptr));
    Replace(PlayModels.skillWeapon[1], LoadAseModel("weapons\\Nt3_DivineI.ASE", nullptr));
    Replace(PlayModels.skillWeapon[2], LoadAseModel("weapons\\Godly_Shield.ASE", nullptr));
    Replace(PlayModels.crown[0], LoadGlowModel("weapons\\Crown.ASE", "weapons\\crown.tga"));
    Replace(PlayModels.crown[1], LoadGlowModel("weapons\\Crown2.ASE", "weapons\\crown2.tga"));

    sPLAY_IMAGES& im = PlayImages;
    im.portraitBack[0] = Register("image\\cw.tga");
    im.portraitBack[1] = Register("image\\cw-1.tga");
    im.tradeMark[0] = Register("image\\CW-trade0.tga");
    im.tradeMark[1] = Register("image\\CW-trade1.tga");
    static const char* const PartyIcons[PARTY_ICON_PAIRS][2] = {
        {"image\\party\\icon-c5_.bmp", "image\\party\\icon-c5.bmp"},
        {"image\\party\\icon-c1_.bmp", "image\\party\\icon-c1.bmp"},
        {"image\\party\\icon-c2_.bmp", "image\\party\\icon-c2.bmp"},
        {"image\\party\\icon_clan_.bmp", "image\\party\\icon_clan.bmp"}};
    // The column order of PartyIcons is the order of partyIcon: the names ending in an underscore
    // go to 0, normal, and the others to 1, highlighted.
    for (int i = 0; i < PARTY_ICON_PAIRS; ++i)
        for (int j = 0; j < 2; ++j)
            im.partyIcon[i][j] = Register(PartyIcons[i][j]);
    static const char* const Buttons[PORTRAIT_BUTTON_IMAGES] = {
        "image\\party\\ButtonInfo-c5.bmp", "image\\party\\ButtonInfo-c1.bmp",
        "image\\party\\ButtonInfo-c0.bmp", "image\\party\\ButtonInfo-c10.bmp"};
    for (int i = 0; i < PORTRAIT_BUTTON_IMAGES; ++i)
        im.portraitButton[i] = Register(Buttons[i]);
    im.lifeBar[0] = Register("image\\Energy_Red.tga");
    im.lifeBar[1] = Register("image\\Energy_Blue.tga");
    im.glare[0] = Register("image\\glow01.bmp", BLEND_GLOW);
    im.glare[1] = Register("image\\glow02.bmp", BLEND_GLOW);
    static const char* const Marks[MAP_MARK_IMAGES] = {
        "image\\M_Nm.tga", "image\\M_Mt.tga", "image\\M_Un.tga", "image\\M_D.tga", "image\\M_mc.tga"};
    for (int i = 0; i < MAP_MARK_IMAGES; ++i)
        im.mapMark[i] = Register(Marks[i]);
    return 1;
}

int FreePlayModels() {
    // The loops bind references to the pointers, so Replace clears the table's own slots. With
    // copies the slots would keep freed models, and the next load or free would delete them again.
    for (smMODEL*& model : PlayModels.shadow)
        Replace(model, nullptr);
    for (smMODEL*& model : PlayModels.footprint)
        Replace(model, nullptr);
    Replace(PlayModels.arrow, nullptr);
    Replace(PlayModels.aura, nullptr);
    for (smMODEL*& model : PlayModels.skillWeapon)
        Replace(model, nullptr);
    for (smMODEL*& model : PlayModels.crown)
        Replace(model, nullptr);
    // The images stay in the interface list, which owns them; only their indices are forgotten.
    PlayImages = {};
    return 1;
}
