#include "effects/master/live_effects.h"

#include "d3d9.h"
#include "effects/scripted/scripted_effects.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "interface/interface_states.h"
#include "units/unit.h"
#include "win32.h"
#include "world/field_record.h"

#include <cstdio>
#include <cstring>

cASSAEFFECT* LiveEffectTable[LIVE_EFFECT_MAX];
int LastEffectSlot = 0;
EffectDepthEntry EffectDrawOrder[LIVE_EFFECT_MAX];

namespace {

// Raised whenever a slot's effect is stored or deleted: a handle taken earlier then reads as gone.
uint32_t SlotGeneration[LIVE_EFFECT_MAX];

// The scratch half of the merge sort (the draw orders hold at most this many).
EffectDepthEntry SortScratch[LIVE_EFFECT_MAX];

constexpr int HOLY_REFLECTION_KIND = 0x7020003;
constexpr int SIDE_PLANES = 60;

void DeleteSlot(int slot) {
    delete LiveEffectTable[slot];
    LiveEffectTable[slot] = nullptr;
    ++SlotGeneration[slot];
}

// A fade lasts a quarter of the life (Life / 100 x 25.5 steps).
int FadeLength(int life) {
    return int(float(life) / 100.0f * 25.5f);
}

// The blend kind of the materials for a creator's blend type.
int BlendKindOf(int blendType) {
    static const int kinds[] = {4, 1, 2, 3, 5, 6};
    return blendType >= 0 && blendType < 6 ? kinds[blendType] : 0;
}

bool IsFaceExtension(const char* ext) {
    return _stricmp(ext, "bmp") == 0 || _stricmp(ext, "tga") == 0;
}

bool InTown(const smUNIT* unit) {
    const sFIELD* field = GetUnitField(unit);
    return field && field->FieldType == FIELD_TYPE_TOWN;
}

} // namespace

// --- The effect base ---

cASSAEFFECT::cASSAEFFECT() = default;
cASSAEFFECT::~cASSAEFFECT() = default;

void cASSAEFFECT::Main() {}

void cASSAEFFECT::Draw(smVEC3*, smROT3*) {}

void cASSAEFFECT::CheckOwner() {
    if (!Owner) return;
    if (ForPlayer && Owner != PlayerUnit) Owner = PlayerUnit;
    // Mend: a player record that is gone leaves the effect nothing to sit on (it ends instead of
    // reading through null). Mend: the player's own record is taken as in use: it gets its mark
    // only when the server's character record arrives (a fresh model load clears it), and the
    // player's effects would otherwise all end before then.
    if (!Owner || (Owner != PlayerUnit && !Owner->inUse) || GetPlayerLife() == 0) {
        Frame = Life;
        return;
    }
    if (Kind != HOLY_REFLECTION_KIND && InTown(Owner)) Frame = Life;
}

// --- Faces ---

void cASSAFACE::Main() {
    Face.x = Pos.x;
    Face.y = Pos.y;
    Face.z = Pos.z;
    Face.width = SizeW;
    if (SizeH == 0) SizeH = SizeW;
    Face.height = SizeH;

    if (NoFadeIn && MaxAlpha && Frame == 1) Face.a = MaxAlpha;
    // A life under 4 steps has no room for fades.
    const int fadeLength = FadeLength(Life);
    if (fadeLength > 0 && !NoFadeIn) {
        if (Frame == 1) Face.a = 0;
        FadeSteps = fadeLength;
        const int top = MaxAlpha ? MaxAlpha : 255;
        FadeStep = float(top) / float(FadeSteps);
        if (MaxAlpha && FadeStep < 0.0f) FadeStep = 1.0f;
        if (Frame <= FadeSteps) {
            Face.a += int(FadeStep);
            if (Face.a > top) Face.a = top;
        }
    }
    // The fade-out of a face begins once the fade-in is over, not near the end of its life.
    if (fadeLength > 0 && !NoFadeOut) {
        FadeSteps = fadeLength;
        const float step = float(MaxAlpha ? MaxAlpha : 255) / float(FadeSteps);
        if (step >= 1.0f) FadeStep = step;
        if (Frame > FadeSteps && FadeStep >= 1.0f) Face.a -= int(FadeStep);
    }

    if (AniDelay != 0 && Frame % AniDelay == 0) {
        // Mend: a frame outside the ten entries (a backward run from frame 0, or more frames than
        // entries) shows no material rather than reading past the list.
        auto frameMaterial = [&](int i) {
            return i >= 0 && i < EFFECT_ANI_MATERIAL_MAX ? AniMaterial[i] : 0;
        };
        if (AniMode == 2) {
            --AniFrame;
            if (AniFrame < 1) AniMode = 1;
            Face.material = frameMaterial(AniFrame);
        } else if (Frame > 0) {
            Face.material = frameMaterial(AniFrame);
            ++AniFrame;
            if (AniFrame > AniCount - 1) {
                if (AniMode == 1)
                    AniMode = 2;
                else if (AniMode == 0)
                    AniFrame = 0;
            }
        }
    }
    CheckOwner();
}

void cASSAFACE::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    const int material = Face.material;
    if (material == 0) return;
    // Mend: a material a starter set outside the image set is not read past its end.
    if (!ImageMaterials || material < 0 || material >= ImageMaterials->count) return;
    if (IDirect3DDevice9* d = lpD3DDevice) {
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    smPIPELINE& p = MainPipeline;
    if (!p.vertices) return;
    // The set goes in before the batch starts, so that the batch empties this set's lists.
    p.SetMaterials(ImageMaterials);
    p.BeginFrame();
    smMTRL* m = &ImageMaterials->materials[material];
    m->twoSided = 1;
    ImageMaterials->SetFrameMode(m, 2);
    p.SetView(cameraPos->x, cameraPos->y, cameraPos->z, cameraAngle->x, cameraAngle->y, cameraAngle->z);
    bool queued = false;
    switch (FaceMode) {
    case FACE_MODE_CAMERA:
        queued = DrawFaceBillboard(&Face, PullToCamera, Roll);
        break;
    case FACE_MODE_ORIENTED:
        queued = DrawFaceOriented(&Face, &Angle);
        break;
    case FACE_MODE_LINE:
        queued = DrawFaceLine(&Face, &LineDir, LineCentred);
        break;
    case FACE_MODE_RIBBON:
        queued = DrawFaceRibbon(&Face, &TraceList);
        break;
    default:
        // The modes past the ribbon queue nothing but still run the pipeline's last steps.
        queued = FaceMode > FACE_MODE_RIBBON;
        break;
    }
    if (!queued) return;
    p.SetClipMask(SIDE_PLANES);
    p.ClipAndSort();
    p.ShadeVertices(0);
    p.Flush();
}

// --- Models ---

void cASSAMESH::Main() {
    if (Life == 0) Life = AniCount * AniDelay;
    if (AniFrame == 0) AniFrame = 1;
    if (AniDelay == 0) AniDelay = 1;
    if (Frame > 0 && Frame % AniDelay == 0) {
        // Only the count itself wraps: a model without a count runs through its key frames.
        if (++AniFrame == AniCount) AniFrame = 0;
    }

    const int fadeLength = FadeLength(Life);
    if (fadeLength > 0) {
        if (!NoFadeIn) {
            if (Frame == 1)
                for (int32_t& c : MeshColor)
                    c = -255;
            FadeSteps = fadeLength;
            if (!MaxAlpha) {
                if (FadeSteps > 255) FadeSteps = 255;
                FadeStep = 255.0f / float(FadeSteps);
            } else {
                if (FadeSteps > MaxAlpha) MaxAlpha = 255;
                FadeStep = float(MaxAlpha) / float(FadeSteps);
            }
            if (Frame <= FadeSteps)
                for (int32_t& c : MeshColor) {
                    c += int(FadeStep);
                    if (c > 0) c = 0;
                }
        }
        if (!NoFadeOut) {
            FadeSteps = fadeLength;
            const int top = MaxAlpha ? MaxAlpha : 255;
            if (FadeSteps > top) FadeSteps = top;
            if (FadeSteps > 0) {
                FadeStep = float(top) / float(FadeSteps);
                if (Frame >= Life - FadeSteps)
                    for (int32_t& c : MeshColor)
                        c -= int(FadeStep);
            }
        }
    }
    CheckOwner();
}

void cASSAMESH::Draw(smVEC3* cameraPos, smROT3* cameraAngle) {
    const smRENDER_COLOUR saved = SaveRenderColour();
    SavedMeshColor[0] = saved.r;
    SavedMeshColor[1] = saved.g;
    SavedMeshColor[2] = saved.b;
    SavedMeshColor[3] = saved.a;
    PutRenderColour({MeshColor[0], MeshColor[1], MeshColor[2], MeshColor[3]});
    if (Model) {
        Model->currentFrame = AniFrame * 160;
        Model->SetPosition(Pos, Angle);
        Model->Render(*cameraPos, *cameraAngle);
    }
    PutRenderColour(saved);
}

// --- The table ---

void SortByDepth(EffectDepthEntry* list, int n) {
    const int count = n + 1;
    if (!list || count < 2 || count > LIVE_EFFECT_MAX) return;
    // A bottom-up merge: stable, and without allocation.
    EffectDepthEntry* from = list;
    EffectDepthEntry* to = SortScratch;
    for (int width = 1; width < count; width *= 2) {
        for (int left = 0; left < count; left += 2 * width) {
            const int mid = left + width < count ? left + width : count;
            const int right = left + 2 * width < count ? left + 2 * width : count;
            int i = left, j = mid, k = left;
            while (i < mid && j < right)
                to[k++] = from[j].depth > from[i].depth ? from[j++] : from[i++];
            while (i < mid)
                to[k++] = from[i++];
            while (j < right)
                to[k++] = from[j++];
        }
        EffectDepthEntry* t = from;
        from = to;
        to = t;
    }
    if (from != list) std::memcpy(list, from, sizeof(EffectDepthEntry) * size_t(count));
}

int FindFreeEffectSlot() {
    for (int i = 0; i < LIVE_EFFECT_MAX; ++i)
        if (!LiveEffectTable[i]) return i;
    return -1;
}

cASSAEFFECT* StoreLiveEffect(int slot, cASSAEFFECT* effect) {
    if (!effect) return nullptr;
    if (slot < 0 || slot >= LIVE_EFFECT_MAX || LiveEffectTable[slot]) {
        delete effect;
        return nullptr;
    }
    LiveEffectTable[slot] = effect;
    ++SlotGeneration[slot];
    return effect;
}

int CreateFileEffect(int life, const char* fileName, smUNIT* owner, const smVEC3* point, int height,
                     int blendType) {
    if (!fileName || std::strlen(fileName) > EFFECT_NAME_MAX) return -1;
    const int blendKind = BlendKindOf(blendType);
    const char* dot = std::strchr(fileName, '.');
    const char* ext = dot ? dot + 1 : "";
    const int slot = FindFreeEffectSlot();
    if (slot < 0) return -1;

    cASSAEFFECT* e;
    if (_stricmp(fileName, "Bone") == 0) {
        e = new cASSAFACE();
        e->Hidden = 1;
    } else if (IsFaceExtension(ext)) {
        e = new cASSAFACE();
        e->Face.a = e->Face.r = e->Face.g = e->Face.b = 255;
        e->Face.u0 = 0.0f;
        e->Face.u1 = 1.0f;
        e->Face.v0 = 0.0f;
        e->Face.v1 = 1.0f;
        e->Face.material = GetEffectImage(fileName, blendKind);
    } else if (_stricmp(ext, "ase") == 0) {
        e = new cASSAMESH();
        e->Model = GetEffectModel(fileName, blendKind);
    } else {
        return -1;
    }
    if (owner) {
        e->Pos = {owner->pX, owner->pY, owner->pZ};
        e->Owner = owner;
        e->ForPlayer = owner == PlayerUnit ? 1 : 0;
    }
    if (point) e->Pos = *point;
    std::snprintf(e->FileName, sizeof e->FileName, "%s", fileName);
    e->HeightOffset = height;
    e->Pos.y += height;
    e->Life = life;
    e->StartPos = e->Pos;
    if (owner) e->Angle.y = (-2048 - owner->angleY) & ANGLE_MASK;
    StoreLiveEffect(slot, e);
    return slot;
}

int UpdateLiveEffects() {
    for (int slot = 0; slot < LIVE_EFFECT_MAX; ++slot) {
        cASSAEFFECT* e = LiveEffectTable[slot];
        if (!e) continue;
        ++e->Frame;
        e->Main();
        if (e->Frame > 0) MoveLiveEffect(e);
        if (e->Frame >= e->Life) DeleteSlot(slot);
    }
    return 1;
}

int DrawLiveEffects(smVEC3* cameraPos, smROT3* cameraAngle) {
    if (!cameraPos || !cameraAngle) return 0;
    MainPipeline.SetView(cameraPos->x, cameraPos->y, cameraPos->z, cameraAngle->x, cameraAngle->y,
                         cameraAngle->z);
    int count = 0;
    for (int slot = 0; slot < LIVE_EFFECT_MAX; ++slot) {
        const cASSAEFFECT* e = LiveEffectTable[slot];
        if (!e || e->Hidden || e->Frame <= 0) continue;
        EffectDrawOrder[count++] = {slot + 1, MainPipeline.ViewDepth(e->Pos.x, e->Pos.y, e->Pos.z)};
    }
    SortByDepth(EffectDrawOrder, count - 1);
    for (int i = 0; i < count; ++i) {
        cASSAEFFECT* e = LiveEffectTable[EffectDrawOrder[i].number - 1];
        if (e && (!e->Owner || e->Owner->drawnCount)) e->Draw(cameraPos, cameraAngle);
    }
    std::memset(EffectDrawOrder, 0, sizeof EffectDrawOrder);
    return 1;
}

int InitLiveEffects() {
    ClearEffectResources();
    ScanEffectResources();
    return ClearLiveEffects();
}

int ClearLiveEffects() {
    for (int slot = 0; slot < LIVE_EFFECT_MAX; ++slot)
        if (LiveEffectTable[slot]) DeleteSlot(slot);
    return 1;
}

bool RenewCharEffect(smUNIT* unit, int kind, int life) {
    // Mend: a missing character would otherwise restart an effect that sits on no one.
    if (!unit) return false;
    for (cASSAEFFECT* e : LiveEffectTable)
        if (e && e->Kind == kind && e->Owner == unit) {
            e->Frame = 0;
            e->Life = life;
            return true;
        }
    return false;
}

int ShortenCharEffect(smUNIT* unit, uint32_t kind, int steps) {
    // Mend: a missing character (no player record yet) would otherwise cut effects that sit on no one.
    if (!unit) return 1;
    const int left = steps ? steps : EFFECT_SHORTEN_DEFAULT;
    for (cASSAEFFECT* e : LiveEffectTable)
        if (e && e->Kind == int32_t(kind) && e->Owner == unit && e->Frame < e->Life - left)
            e->Frame = e->Life - left;
    return 1;
}

int IsLiveEffectOnUnit(const smUNIT* unit, int kind) {
    if (!unit) return 0;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e && e->Kind == kind && e->Owner == unit) return 1;
    return 0;
}

int HasCharEffectCode(smUNIT* unit, int kind) {
    return IsEffectActive(unit, kind);
}

int LoadEffectFrameTextures(cASSAEFFECT* effect) {
    if (!effect) return 1;
    const char* name = effect->FileName;
    const char* dot = std::strchr(name, '.');
    if (!dot || dot == name) return 1;
    const char digit = dot[-1];
    int n = digit >= '0' && digit <= '9' ? digit - '0' : 0;
    char base[EFFECT_FILE_NAME_SIZE];
    std::snprintf(base, sizeof base, "%.*s", int(dot - 1 - name), name);
    // A second call appends to what the first loaded; the list still never passes its ten entries.
    for (int i = 0; i < EFFECT_ANI_MATERIAL_MAX && effect->AniCount < EFFECT_ANI_MATERIAL_MAX; ++i) {
        char frameName[EFFECT_FILE_NAME_SIZE + 16];
        std::snprintf(frameName, sizeof frameName, "%s%d.%s", base, n, dot + 1);
        ++n;
        const int material = GetEffectImage(frameName, 4);
        if (!material) break;
        effect->AniMaterial[effect->AniCount++] = material;
    }
    return 1;
}

LiveEffectHandle GetLiveEffectHandle(int slot) {
    if (slot < 0 || slot >= LIVE_EFFECT_MAX || !LiveEffectTable[slot]) return {};
    return {slot, SlotGeneration[slot]};
}

cASSAEFFECT* ResolveLiveEffect(const LiveEffectHandle& handle) {
    if (handle.slot < 0 || handle.slot >= LIVE_EFFECT_MAX) return nullptr;
    if (SlotGeneration[handle.slot] != handle.generation) return nullptr;
    return LiveEffectTable[handle.slot];
}
