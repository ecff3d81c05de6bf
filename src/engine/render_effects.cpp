// Render effects, the blink colour and the unit outline pass.
#include <cstdio>
#include <cstring>

#include "base/process_globals.h"
#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/render_effects.h"
#include "engine/render_pipeline.h"
#include "engine/texture_list.h"

// Loads and selects the effect textures, computes a blinking colour and adds it to lit vertices,
// and redraws queued faces as a shifted, tinted outline. SetOutline stores the outline's look;
// DrawOutline then sets the device states, walks the pipeline's draw order and has
// BuildOutlineVertices send each material's faces through the shared TLVertexBuffer. That pass
// reads screen positions and diffuse colours from the queued vertices, so it must follow
// projection and lighting of the same batch.
smTEXTURE_ENTRY* RenderEffectSlots[RENDER_EFFECT_SLOTS];
smTEXTURE_ENTRY* SelectedRenderEffect = nullptr;
int32_t RenderEffectTexForm = 0;

void LoadRenderEffects() {
    static const char* const files[RENDER_EFFECT_SLOTS] = {
        "mixS_01.bmp", "mixS_02.bmp", "mixS_03.bmp", "mixS_04.bmp", "mixS_05.bmp",
        "mixM_01.bmp", "mixM_02.bmp", "mixM_03.bmp", "mixM_04.bmp", "mixM_05.bmp"};
    for (int i = 0; i < RENDER_EFFECT_SLOTS; ++i) {
        char path[128];
        std::snprintf(path, sizeof(path), "Image\\dovArada\\Items\\DropItem\\%s", files[i]);
        smTEXTURE_ENTRY* e = TextureList.Add(path, nullptr);
        // Stops at the first failure; the slots not reached keep their value, null on the first
        // load, and SelectRenderEffect treats null as no effect.
        if (!e) return;
        RenderEffectSlots[i] = e;
    }
}

void SelectRenderEffect(int index, int form) {
    if (index >= 0 && index < RENDER_EFFECT_SLOTS && RenderEffectSlots[index]) {
        SelectedRenderEffect = RenderEffectSlots[index];
        RenderEffectTexForm = form;
    } else {
        // The form keeps its old value, so it means something only while SelectedRenderEffect is
        // set.
        SelectedRenderEffect = nullptr;
    }
}

void BlinkColor(int16_t* out, float r, float g, float b, int shift) {
    // Mend: a blinking material's shift is 9..16 by its keywords, but one that also names a wind
    // (shift 0x20 and up) or comes from a damaged file would shift by 32 or more, which is undefined;
    // it is kept in 0..16.
    if (shift < 0) shift = 0;
    if (shift > 16) shift = 16;
    const uint32_t p = 1u << shift;
    // The brightness climbs for p ticks and falls for p ticks. With shift 10 and red 1.0, clock
    // 256 has the bit clear, so t = 1023 - 256 = 767 and red is 767 * 255 >> 10 = 191; at clock
    // 1280 t is 256 and red is 63.
    uint32_t t = GameClock & (p - 1);
    if (!(GameClock & p)) t = p - 1 - t;
    out[2] = int16_t((int(t) * int(r * 255.0f)) >> shift);
    out[1] = int16_t((int(t) * int(g * 255.0f)) >> shift);
    out[0] = int16_t((int(t) * int(b * 255.0f)) >> shift);
    out[3] = 0;
}

// Returns 0 without writing diffuse or specular once fog has swallowed the blink, so the caller
// must then use the vertex's own colours.
int AddBlinkColor(const smPIPE_VERTEX* v, const int16_t* blink, uint8_t* diffuse, uint8_t* specular) {
    int c[4] = {blink[0], blink[1], blink[2], blink[3]};
    const int depth = v->z >> 8;
    if (depth > FogStart) {
        // The blink fades over 512 depth units past FogStart. At 200 units f is 100, and a channel
        // of 200 drops by 200 * 100 >> 8 = 78 to 122.
        const int f = ((depth - FogStart) * 128) >> 8;
        if (f >= 256) return 0;
        for (int& x : c)
            x -= (x * f) >> 8;
    }
    for (int i = 0; i < 4; ++i) {
        const int sum = v->diffuse[i] + c[i];
        if (sum <= 255) {
            // Mend: a material colour below 0 would make the sum negative and wrap to a bright byte.
            diffuse[i] = uint8_t(sum < 0 ? 0 : sum);
            specular[i] = v->specular[i];
        } else {
            // What diffuse cannot hold carries over into specular: 200 + 100 = 300 gives diffuse
            // 255 and adds 44 to specular.
            const int s = v->specular[i] + sum - 256;
            diffuse[i] = 255;
            specular[i] = uint8_t(s > 255 ? 255 : s);
        }
    }
    return 1;
}

void smPIPELINE::SetOutline(int strength, int distance, float offsetX, float offsetY, uint32_t colour) {
    outlineStrength = strength;
    // Only the strength changes here; the previous fade, offsets and colour remain stored.
    if (strength <= 0) return;
    // The fade scales the offset, not the colour: full up to 300, 0.5 at 800, and no shift at all
    // from 1300.
    if (distance < 300)
        outlineFade = 1.0f;
    else if (distance < 1300)
        outlineFade = 1.0f - float(distance - 300) / 1000.0f;
    else
        outlineFade = 0.0f;
    outlineOffsetX = offsetX;
    outlineOffsetY = offsetY;
    outlineColour = colour;
}

// Returns the number of vertices sent, not triangles; a material with neither textures nor frames,
// or without queued faces, gives 0.
int smPIPELINE::BuildOutlineVertices(int material) {
    smMTRL* m = &materials[material];
    const smPIPE_MTRL_LIST& list = materialLists[material];
    if ((m->textureCount == 0 && m->frameCount == 0) || list.faceCount == 0) return 0;
    constexpr int stride = 28;
    // Rounded down to whole triangles, so that a flush never splits one: room for 35 vertices
    // becomes 33.
    constexpr int maxVertices = (TL_VERTEX_BUFFER_SIZE / stride) / 3 * 3;
    IDirect3DDevice9* d = lpD3DDevice;
    int total = 0, count = 0, remaining = list.faceCount;
    auto draw = [&] {
        // The format matches the 28 bytes written below: 16 for the transformed position, 4 for
        // diffuse, 8 for one pair of texture coordinates.
        d->SetFVF(0x144);
        if (count / 3 > 0) d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(count / 3), TLVertexBuffer, stride);
        total += count;
        count = 0;
    };
    for (smPIPE_FACE* f = list.first; f && remaining > 0; f = f->next, --remaining) {
        if (f->flags & PIPE_FACE_DROPPED) continue;
        if (count + 3 > maxVertices) draw();
        for (int k = 0; k < 3; ++k) {
            const smPIPE_VERTEX* v = f->v[k];
            uint8_t* out = TLVertexBuffer + size_t(count) * stride;
            // The added half of rhw pushes the copy deeper than the original faces, and more so
            // for near ones, whose rhw is larger.
            const float xyzw[4] = {v->sx + outlineFade * outlineOffsetX, v->sy + outlineFade * outlineOffsetY,
                                   v->sz + 0.5f * v->rhw, v->rhw};
            std::memcpy(out, xyzw, 16);
            uint8_t dif[4];
            std::memcpy(dif, v->diffuse, 4);
            // Self-lit materials use full white so that lighting does not darken the outline
            // colour; alpha is kept.
            if (m->selfIllum != 0.0f) dif[0] = dif[1] = dif[2] = 255;
            std::memcpy(out + 16, dif, 4);
            const float uv[2] = {f->uv ? f->uv->u[k] : 0.0f, f->uv ? f->uv->v[k] : 0.0f};
            std::memcpy(out + 20, uv, 8);
            ++count;
        }
    }
    // Sends the triangles still waiting since the last flush.
    draw();
    return total;
}

int smPIPELINE::DrawOutline() {
    IDirect3DDevice9* d = lpD3DDevice;
    if (!d) return 0;
    // Colour comes from this factor times the vertex diffuse, while the texture supplies only
    // alpha, so the outline takes the texture's shape but not its picture.
    d->SetRenderState(D3DRS_TEXTUREFACTOR, outlineColour);
    d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    d->SetTexture(1, nullptr);
    d->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    int total = 0;
    auto visit = [&](int material) {
        // Also covers materials released during the batch: the count is then 0 and every index is
        // turned away.
        if (material < 0 || material >= materialCount) return;
        smMTRL* m = &materials[material];
        d->SetRenderState(D3DRS_CULLMODE, m->twoSided ? D3DCULL_NONE : D3DCULL_CW);
        if (m->textureCount > 0) {
            smTEXTURE_ENTRY* e = m->Texture(0);
            d->SetTexture(0, e ? e->texture : nullptr);
            // Without an alpha channel there is nothing to cut out, so the test is switched off
            // rather than left over from the previous material.
            if (!e || !e->hasAlpha) {
                d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
            } else {
                d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
                d->SetRenderState(D3DRS_ALPHAREF, DWORD(alphaTestRef));
                d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
            }
        }
        SetPipelineBlend(m->blendType);
        total += BuildOutlineVertices(material);
    };
    for (int i = 0; i < frontCount; ++i)
        visit(drawOrder[i]);
    for (int i = backIndex + 1; i < materialCount; ++i)
        visit(drawOrder[i]);
    // Only the filters are put back; culling, blending, alpha test and stage operations stay as
    // set here, so later drawing must set its own.
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    return total;
}
