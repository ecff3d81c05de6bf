// Submission: per material, the device states from the material, the screen-space vertices built
// into TLVertexBuffer, and one DrawPrimitiveUP (two for materials with alpha layers).
#include <cmath>
#include <cstring>

#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/fog_lights.h"
#include "engine/materials.h"
#include "engine/render_effects.h"
#include "engine/render_pipeline.h"
#include "engine/texture_list.h"

namespace {

// Decides where BuildChunk takes a vertex's colours from: the shaded ones, full white, or the
// shaded ones changed by the blink colour.
enum BuildKind { BUILD_PLAIN, BUILD_SELF_LIT, BUILD_BLINK };

IDirect3DTexture9* TextureOf(const smTEXTURE_ENTRY* e) {
    return e ? e->texture : nullptr;
}

// Combines the stage's texture with the result of the stage before it; at stage 0 Direct3D takes
// the vertex diffuse colour as that result. Alpha is multiplied whatever the colour operation is.
void SetStage(IDirect3DDevice9* d, int stage, int texCoord, DWORD colourOp) {
    d->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, texCoord);
    d->SetTextureStageState(stage, D3DTSS_COLOROP, colourOp);
    d->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

// Culling, alpha test and z-write of a material: the tail shared by the state setters.
void SetMaterialTail(smPIPELINE& p, IDirect3DDevice9* d, const smMTRL* m, int alphaCount) {
    SetPipelineBlend(m->blendType);
    d->SetRenderState(D3DRS_CULLMODE, m->twoSided ? D3DCULL_NONE : D3DCULL_CW);
    // Only materials with an alpha texture pay for the alpha test, which discards pixels whose
    // alpha is below alphaTestRef.
    if (alphaCount == 0) {
        d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    } else {
        d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        d->SetRenderState(D3DRS_ALPHAREF, DWORD(p.alphaTestRef));
        d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    }
    // Depth writing is touched only when Flush will turn it on again at the end. Materials with a
    // transparency above 0.2 then do not hide what is drawn behind them later.
    if (p.restoreZWriteOnFlush) d->SetRenderState(D3DRS_ZWRITEENABLE, m->transparency > 0.2f ? FALSE : TRUE);
}

// Writes one texture pair of a corner by the layer's coordinate form.
// Mend: a form no keyword makes still writes the face's own pair: skipping it would draw with
// whatever the buffer held from an earlier material.
struct UvForm {
    float scroll;
    void Apply(int form, float u, float v, const smPIPE_VERTEX* vx, BuildKind kind, uint32_t frameTime,
               float* out) {
        if (form >= 15 && form <= 18) {
            // Each form doubles the cycle of the one before: form 15 has the mask 511 and form 18
            // has 4095. Dividing by the mask brings the step into the range 0 to 1.
            const int mask = 65535 >> (22 - form);
            scroll = float(int((frameTime >> 6) & uint32_t(mask))) / float(mask);
        }
        if (form == 4) {
            u += scroll;
        } else if (form >= 6 && form <= 14) {
            // Forms 6 to 14 scroll at 2 to 10 times the base speed.
            u += float(form - 4) * scroll;
        } else if (form >= 15 && form <= 18) {
            u += scroll;
        } else if (form == 5) {
            if (kind == BUILD_BLINK) {
                u += float(vx->x >> 1) / 65536.0f;
                v += float(vx->y >> 2) / 65536.0f;
            } else {
                // A reflection lookup: the direction from the eye to the vertex is mirrored at the
                // normal, and its x and y, from -1 to 1, are mapped to texture coordinates from 0
                // to 1. The normal is stored as a tip point, so the position is subtracted first.
                const float px = float(vx->x) / 256.0f, py = float(vx->y) / 256.0f,
                            pz = float(vx->z) / 256.0f;
                // A vertex at the eye has no direction; the zero vector avoids a division by zero.
                const float len = std::sqrt(px * px + py * py + pz * pz);
                const float ex = len > 0 ? px / len : 0, ey = len > 0 ? py / len : 0,
                            ez = len > 0 ? pz / len : 0;
                const float nx = float(vx->nx - vx->x) / 32767.0f, ny = float(vx->ny - vx->y) / 32767.0f,
                            nz = float(vx->nz - vx->z) / 32767.0f;
                const float dd = nx * ex + ny * ey + nz * ez;
                u = (ex - 2 * dd * nx) * 0.5f + 0.5f;
                v = 0.5f - (ey - 2 * dd * ny) * 0.5f;
            }
        }
        out[0] = u;
        out[1] = v;
    }
};

inline uint8_t DistantAlpha(uint8_t a) {
    // About five sixths of the alpha, in whole numbers: 255 becomes 85 + 127 = 212.
    return uint8_t(a / 3 + a / 2);
}

} // namespace

void SetPipelineBlend(int blendType) {
    IDirect3DDevice9* d = lpD3DDevice;
    // One row for each blend type, holding the blend switch, the source factor and the destination
    // factor. Row 0 is opaque, so its factors have no effect.
    static const DWORD table[7][3] = {
        {FALSE, D3DBLEND_ONE, D3DBLEND_ONE},
        {TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
        {TRUE, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
        {TRUE, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
        {TRUE, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
        {TRUE, D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
        {TRUE, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
    };
    // An unknown type leaves the blending of the previous material in force.
    if (blendType < 0 || blendType > 6) return;
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, table[blendType][0]);
    d->SetRenderState(D3DRS_SRCBLEND, table[blendType][1]);
    d->SetRenderState(D3DRS_DESTBLEND, table[blendType][2]);
}

// A disabled colour operation also ends the chain of stages in Direct3D. Unbinding the texture
// releases the device's hold on it.
void DisablePipelineStage(int stage) {
    IDirect3DDevice9* d = lpD3DDevice;
    d->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    d->SetTexture(stage, nullptr);
}

// Binds the material's textures and records each layer's coordinate form for BuildChunk. A result
// of 1 asks DrawList to draw the same vertices again with SetAlphaLayerStates.
int smPIPELINE::SetMaterialStates(smMTRL* m, int) {
    IDirect3DDevice9* d = lpD3DDevice;
    int alphaCount = 0, second = 0;
    if (m->animated == 0) {
        const int layers = m->textureCount < PIPE_LAYER_MAX ? m->textureCount : PIPE_LAYER_MAX;
        for (int i = 0; i < layers; ++i) {
            layerTexForm[i] = m->layerForm[i];
            // A layer with no operation of its own, stored as 0, multiplies.
            SetStage(d, i, i, m->layerStageOp[i] ? DWORD(m->layerStageOp[i]) : DWORD(D3DTOP_MODULATE));
            smTEXTURE_ENTRY* e = m->Texture(i);
            d->SetTexture(i, TextureOf(e));
            if (e && e->hasAlpha) {
                alphaCount += e->hasAlpha;
                if (i > 0) {
                    // An alpha layer above the base is taken out of this pass, since the second
                    // pass blends an alpha layer over the result.
                    d->SetTexture(i, nullptr);
                    second = 1;
                }
            }
        }
        // Stages beyond the material's layers may still hold those of an earlier material, so they
        // are switched off.
        for (int i = layers < 0 ? 0 : layers; i < PIPE_LAYER_MAX; ++i)
            DisablePipelineStage(i);
    } else if (m->animated == 1) {
        layerTexForm[0] = m->layerForm[0];
        SetStage(d, 0, 0, D3DTOP_MODULATE);
        int frame = m->frameMode;
        // Shift and mask turn the clock into a repeating frame number: with shift 7 and mask 3,
        // time 1000 gives 7 and then frame 3. The mask must be one less than a power of two for
        // the frames to run in order.
        if (frame == MTRL_FRAME_CLOCK) frame = int((frameTime >> m->frameShift) & uint32_t(m->frameMask));
        smTEXTURE_ENTRY* e = m->Frame(frame); // none outside the frame array
        d->SetTexture(0, TextureOf(e));
        alphaCount = e ? e->hasAlpha : 0;
        for (int i = 1; i < PIPE_LAYER_MAX; ++i)
            DisablePipelineStage(i);
    }
    SetMaterialTail(*this, d, m, alphaCount);
    return second;
}

// Sets up the second pass over the vertices already in the buffer. The first layer with alpha
// moves to stage 0 but keeps reading coordinate pair L, so nothing has to be rebuilt.
int SetAlphaLayerStates(smMTRL* m, int) {
    IDirect3DDevice9* d = lpD3DDevice;
    int first = 0;
    const int layers = m->textureCount < PIPE_LAYER_MAX ? m->textureCount : PIPE_LAYER_MAX;
    for (int L = 0; L < layers; ++L) {
        smTEXTURE_ENTRY* e = m->Texture(L);
        if (e && e->hasAlpha) {
            SetStage(d, 0, L, D3DTOP_MODULATE);
            d->SetTexture(0, TextureOf(e));
            first = 1;
            break;
        }
    }
    // first is 1 when a layer was found, which spares stage 0; otherwise every stage is switched
    // off.
    for (int i = first; i < PIPE_LAYER_MAX; ++i)
        DisablePipelineStage(i);
    // Set directly, because this pass blends by alpha whatever the blend type of the material is.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_CULLMODE, m->twoSided ? D3DCULL_NONE : D3DCULL_CW);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    return 1;
}

// Keeps only the first texture of the material and adds the selected effect texture on top. The
// result is 0, so no second pass follows.
int smPIPELINE::SetRenderEffectStates(smMTRL* m) {
    IDirect3DDevice9* d = lpD3DDevice;
    int alphaCount = 0;
    if (m->animated == 0) {
        layerTexForm[0] = m->layerForm[0];
        // The effect layer takes its coordinate form from the effect, not from the material's own
        // second layer.
        layerTexForm[1] = RenderEffectTexForm;
        SetStage(d, 0, 0, D3DTOP_MODULATE);
        smTEXTURE_ENTRY* e = m->textureCount > 0 ? m->Texture(0) : nullptr;
        d->SetTexture(0, TextureOf(e));
        alphaCount = e ? e->hasAlpha : 0;
        SetStage(d, 1, 1, D3DTOP_ADD);
        d->SetTexture(1, TextureOf(SelectedRenderEffect));
        for (int i = 2; i < PIPE_LAYER_MAX; ++i)
            DisablePipelineStage(i);
    } else {
        for (int i = 0; i < PIPE_LAYER_MAX; ++i)
            DisablePipelineStage(i);
    }
    SetMaterialTail(*this, d, m, alphaCount);
    return 0;
}

// Builds, from *cursor on, at most maxVertices vertices of the list's remaining faces; advances
// the cursor and the remaining count. The result is the number of vertices written.
static int BuildChunk(smPIPELINE& p, uint8_t* buffer, int layers, BuildKind kind, const int16_t* blink,
                      bool effect, smPIPE_FACE** cursor, int* remaining, int maxVertices, UvForm& uv) {
    // The writes below need 24 bytes for position and colours plus 8 for each layer, so stride and
    // layer count must belong together.
    const int stride = PipelineStride(layers);
    // Read from the state DrawList has just set; it must be current before any vertex is built.
    const bool distant = p.secondPass != 0;
    const int fogZ = FogStart * 256;
    int count = 0;
    smPIPE_FACE* f = *cursor;
    while (*remaining > 0 && f) {
        if (!(f->flags & PIPE_FACE_DROPPED)) {
            // Stops before taking the face, so the cursor still points at it and the next chunk
            // starts there. A triangle is never split between two draws.
            if (count + 3 > maxVertices) break;
            for (int k = 0; k < 3; ++k) {
                const smPIPE_VERTEX* v = f->v[k];
                uint8_t* out = buffer + size_t(count) * size_t(stride);
                float xyzw[4] = {v->sx, v->sy, v->sz, v->rhw};
                std::memcpy(out, xyzw, 16);
                uint8_t dif[4], spc[4];
                std::memcpy(dif, v->diffuse, 4);
                std::memcpy(spc, v->specular, 4);
                if (kind == BUILD_SELF_LIT) {
                    dif[0] = dif[1] = dif[2] = 255;
                    std::memset(spc, 0, 4);
                } else if (kind == BUILD_BLINK && (!distant || v->z <= fogZ)) {
                    // When AddBlinkColor reports 0 the shaded colours are copied again, so nothing
                    // it may have written is used.
                    if (!AddBlinkColor(v, blink, dif, spc)) {
                        std::memcpy(dif, v->diffuse, 4);
                        std::memcpy(spc, v->specular, 4);
                    }
                } else if (distant && v->z > fogZ) {
                    // In a two-pass material, vertices beyond the fog start get a weaker alpha.
                    dif[3] = DistantAlpha(dif[3]);
                    spc[3] = DistantAlpha(spc[3]);
                }
                std::memcpy(out + 16, dif, 4);
                std::memcpy(out + 20, spc, 4);
                float* pairs = reinterpret_cast<float*>(out + 24);
                int L = 0;
                const smPIPE_TEXLINK* first = f->uv;
                // The face's coordinate records are taken in list order, one to a layer, and any
                // beyond the layer count are ignored.
                for (const smPIPE_TEXLINK* t = f->uv; t && L < layers; t = t->next, ++L)
                    uv.Apply(p.layerTexForm[L], t->u[k], t->v[k], v, kind, p.frameTime, pairs + 2 * L);
                // The effect layer has no record of its own; on a face with a single record it
                // starts from the coordinates of the base layer.
                if (effect && kind != BUILD_BLINK && L == 1 && first && L < layers) {
                    uv.Apply(p.layerTexForm[1], first->u[k], first->v[k], v, kind, p.frameTime, pairs + 2);
                    ++L;
                }
                // Mend: layers the face carries no record for still take a defined pair, not the
                // buffer's leftovers.
                for (; L < layers; ++L)
                    pairs[2 * L] = pairs[2 * L + 1] = 0.0f;
                ++count;
            }
        }
        f = f->next;
        // Dropped faces count down as well, because the list's face count may include faces
        // dropped after they were chained.
        --*remaining;
    }
    *cursor = f;
    return count;
}

int smPIPELINE::DrawList(int material, smMTRL* m, smPIPE_FACE* first, int faces, int pass) {
    IDirect3DDevice9* d = lpD3DDevice;
    const bool effect = SelectedRenderEffect != nullptr;
    // A selected effect needs one more coordinate pair than the material has textures, up to the
    // layer limit.
    int layers = m->textureCount + (effect ? 1 : 0);
    if (layers > PIPE_LAYER_MAX) layers = PIPE_LAYER_MAX;
    if (layers < 0) layers = 0;
    const int stride = PipelineStride(layers);
    // Mend: a list larger than the buffer is drawn in several calls, each with the material's
    // states, instead of being built past the buffer's end.
    const int maxVertices = (TL_VERTEX_BUFFER_SIZE / stride) / 3 * 3;
    // Self-illumination wins over blinking when a material has both.
    const BuildKind kind = m->selfIllum != 0.0f                 ? BUILD_SELF_LIT
                           : (m->nameFlags & sMATS_BLINK_COLOR) ? BUILD_BLINK
                                                                : BUILD_PLAIN;
    int16_t blink[4] = {0, 0, 0, 0};
    if (m->nameFlags & sMATS_BLINK_COLOR)
        BlinkColor(blink, m->diffuse[0], m->diffuse[1], m->diffuse[2], m->effectKind);
    // The base scroll moves one step of 1/256 for every 64 units of frameTime and wraps after
    // 16384.
    UvForm uv{float((frameTime >> 6) & 255) / 256.0f};
    smPIPE_FACE* cursor = first;
    int remaining = faces, total = 0;
    (void)material;
    while (remaining > 0 && cursor) {
        // Comes before BuildChunk, which reads both secondPass and the layer forms set here.
        secondPass = effect ? SetRenderEffectStates(m) : SetMaterialStates(m, pass);
        const int count = BuildChunk(*this, TLVertexBuffer, layers, kind, blink, effect, &cursor, &remaining,
                                     maxVertices, uv);
        d->SetFVF(PipelineFvf(layers));
        // A chunk can come out empty when its remaining faces are all dropped; nothing is drawn
        // then.
        if (count / 3 > 0)
            d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(count / 3), TLVertexBuffer, UINT(stride));
        if (secondPass) {
            SetAlphaLayerStates(m, pass);
            d->SetFVF(PipelineFvf(layers));
            if (count / 3 > 0)
                d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(count / 3), TLVertexBuffer, UINT(stride));
        }
        total += count;
    }
    return total;
}

int smPIPELINE::DrawMaterial(int material) {
    if (material < 0 || material >= materialCount || !lpD3DDevice) return 0;
    smMTRL* m = &materials[material];
    // A material with neither textures nor animation frames is not drawn.
    if (m->textureCount == 0 && m->frameCount == 0) return 0;
    const smPIPE_MTRL_LIST& list = materialLists[material];
    int total = 0;
    if (list.faceCount > 0) total += DrawList(material, m, list.first, list.faceCount, 0);
    // These faces are drawn after the main list, and their vertices are not part of the result.
    if (list.altFaceCount > 0) DrawList(material, m, list.altFirst, list.altFaceCount, 1);
    return total;
}

// Draws in a fixed order: the outline, the opaque materials, the see-through ones, then those that
// asked to be last. It relies on the order and lists that ClipAndSort has built.
int smPIPELINE::Flush() {
    int total = 0;
    if (outlineStrength > 0) total += DrawOutline();
    int deferred[PIPE_DEFERRED_MAX];
    int deferredCount = 0;
    auto visit = [&](int m) {
        if (m < 0 || m >= materialCount) return;
        if (materials[m].useFlags & sMATS_RENDER_LATTER) {
            // When the deferred list is full, the material is drawn at its normal place instead of
            // being lost.
            if (deferredCount < PIPE_DEFERRED_MAX) {
                deferred[deferredCount++] = m;
                return;
            }
        }
        total += DrawMaterial(m);
    };
    for (int i = 0; i < frontCount; ++i)
        visit(drawOrder[i]);
    // MarkMaterialUsed fills drawOrder from both ends, so the see-through materials lie behind
    // backIndex. With 10 materials and two see-through ones they are at 9 and 8, and the one
    // marked last is drawn first.
    for (int i = backIndex + 1; i < materialCount; ++i)
        visit(drawOrder[i]);
    for (int i = 0; i < deferredCount; ++i)
        total += DrawMaterial(deferred[i]);
    // The last material may have left depth writing off, which would carry over into whatever is
    // drawn next.
    if (restoreZWriteOnFlush && lpD3DDevice) lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    return total;
}
