// What a draw's states let the device prove about its pixels before it draws them: that a
// fragment replaces whatever lies under it (the visibility pass then leaves out what it hides),
// or that the draw changes no pixel at all (it is dropped whole). Every rule follows the pixel
// pipeline's own arithmetic: a product with 255 or 0 is exact, so a blend at alpha 255 writes the
// source and one at alpha 0 keeps the destination, byte for byte.
#include "compare_ops.h"
#include "d3d9.h"
#include "../d3d9_record.h"
#include "raster.h"

#include <atomic>

namespace d3d9sw {
namespace {

std::atomic<bool> UnseenSkipped{true};

// What is known of an alpha value.
enum class Known { Zero, Full, Unknown };

Known Complemented(Known k) {
    return k == Known::Zero ? Known::Full : k == Known::Full ? Known::Zero : Known::Unknown;
}

Known Both(Known a, Known b, Known k) {
    return a == k && b == k ? k : Known::Unknown;
}

// The alpha of one operation (saturating 8-bit arithmetic on 0..255).
Known OpAlpha(int op, Known a, Known b) {
    switch (op) {
    case D3DTOP_SELECTARG1:
        return a;
    case D3DTOP_SELECTARG2:
        return b;
    case D3DTOP_ADD: // min(a + b, 255)
        if (a == Known::Full || b == Known::Full) return Known::Full;
        return Both(a, b, Known::Zero);
    case D3DTOP_ADDSIGNED:   // a + b - 128, clamped
    case D3DTOP_ADDSIGNED2X: // twice that
        if (a == Known::Full && b == Known::Full) return Known::Full;
        return Both(a, b, Known::Zero);
    case D3DTOP_SUBTRACT: // max(a - b, 0)
        if (a == Known::Zero) return Known::Zero;
        return a == Known::Full && b == Known::Zero ? Known::Full : Known::Unknown;
    default: // MODULATE, 2X, 4X: a * b / 255, exact at 0 and 255, doubled or quadrupled and clamped
        if (a == Known::Zero || b == Known::Zero) return Known::Zero;
        return Both(a, b, Known::Full);
    }
}

struct AlphaInputs {
    Known diffuse, specular, tfactor;
    Known texture[kMaxStages];
};

Known ArgAlpha(DWORD sel, const AlphaInputs& in, int stage, Known current) {
    Known k;
    switch (sel & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        k = in.diffuse;
        break;
    case D3DTA_TEXTURE:
        k = in.texture[stage];
        break;
    case D3DTA_TFACTOR:
        k = in.tfactor;
        break;
    case D3DTA_SPECULAR:
        k = in.specular;
        break;
    default:
        k = current;
        break;
    }
    // ALPHAREPLICATE copies alpha onto the colour channels: the alpha itself is unchanged.
    return (sel & D3DTA_COMPLEMENT) ? Complemented(k) : k;
}

// The alpha the stages leave (the specular add touches colour only; an effect pass's shade may
// change anything).
Known StagesAlpha(const PixelState& ps, AlphaInputs in) {
    if (ps.shade.fn) return Known::Unknown;
    Known current = in.diffuse;
    for (int s = 0; s < ps.stageCount; s++) {
        const StageCfg& sc = ps.stage[s];
        if (sc.alphaOp == D3DTOP_DISABLE) continue;
        current = OpAlpha(sc.alphaOp, ArgAlpha(sc.alphaArg1, in, s, current),
                          ArgAlpha(sc.alphaArg2, in, s, current));
    }
    return current;
}

Known ConstantAlpha(uint32_t argb) {
    const uint32_t a = argb >> 24;
    return a == 255 ? Known::Full : a == 0 ? Known::Zero : Known::Unknown;
}

// Blending that keeps the destination as it is: the source weighed by 0 and the destination by 1.
bool BlendKeepsDestination(const PixelState& ps, Known alpha) {
    const bool srcZero =
        ps.srcBlend == D3DBLEND_ZERO || (ps.srcBlend == D3DBLEND_SRCALPHA && alpha == Known::Zero);
    const bool dstOne =
        ps.dstBlend == D3DBLEND_ONE || (ps.dstBlend == D3DBLEND_INVSRCALPHA && alpha == Known::Zero);
    return ps.blend && srcZero && dstOne;
}

} // namespace

void ClassifyEffects(PixelState& ps, const bool* textureOpaque, bool diffuse, bool stencil) {
    AlphaInputs in;
    in.diffuse = diffuse ? Known::Unknown : Known::Full; // without one the vertices are white
    // The specular register is black unless the draw adds the vertices' specular colour.
    in.specular = ps.specular ? Known::Unknown : Known::Zero;
    in.tfactor = ConstantAlpha(ps.tfactor);
    for (int s = 0; s < kMaxStages; s++)
        // A stage without a texture reads opaque white.
        in.texture[s] = s >= ps.stageCount || !ps.stage[s].tex ? Known::Full
                        : textureOpaque[s]                     ? Known::Full
                                                               : Known::Unknown;
    const Known anyDiffuse = StagesAlpha(ps, in);
    in.diffuse = Known::Full;
    const Known opaqueDiffuse = StagesAlpha(ps, in);
    in.diffuse = diffuse ? Known::Zero : Known::Full;
    const Known clearDiffuse = StagesAlpha(ps, in);

    ps.alphaKnown = anyDiffuse == Known::Full      ? ALPHA_OPAQUE
                    : opaqueDiffuse == Known::Full ? ALPHA_OPAQUE_IF_DIFFUSE
                                                   : ALPHA_UNKNOWN;
    ps.alphaTestPassesOpaque = !ps.alphaTest || Compare<int>(ps.alphaFunc, 255, ps.alphaRef);

    // Whether the written colour is the source itself: at alpha 255, SRCALPHA weighs the source
    // by 1 and INVSRCALPHA the destination by 0.
    bool always = true, ifOpaque = true;
    if (ps.blend) {
        const bool srcOne = ps.srcBlend == D3DBLEND_ONE, srcAlpha = ps.srcBlend == D3DBLEND_SRCALPHA;
        const bool dstZero = ps.dstBlend == D3DBLEND_ZERO, dstInvAlpha = ps.dstBlend == D3DBLEND_INVSRCALPHA;
        always = srcOne && dstZero;
        ifOpaque = (srcOne || srcAlpha) && (dstZero || dstInvAlpha);
    }
    // An alpha test that may fail keeps the pixel, unless the fragment is known to be opaque and
    // opaque fragments pass it.
    if (ps.alphaTest) {
        if (!ps.alphaTestPassesOpaque) always = ifOpaque = false;
        always = always && ps.alphaKnown == ALPHA_OPAQUE;
    }
    if (ps.writeMask != 0xFFFFFFFFu || stencil) always = ifOpaque = false;
    ps.cover = always                                       ? COVER_ALWAYS
               : ifOpaque && ps.alphaKnown != ALPHA_UNKNOWN ? COVER_IF_OPAQUE
                                                            : COVER_NEVER;

    // A draw changes nothing when the alpha test rejects every fragment, or when it writes no depth
    // and writes no colour channel or blends to the destination itself. (A target without alpha
    // keeps 255 in every alpha byte, so the alpha it forces on what it writes is what is there.)
    // With the stencil test on it is kept: stencil passes draw with colour and depth writes off.
    auto none = [&](Known alpha) {
        if (alpha == Known::Zero && ps.alphaTest && !Compare<int>(ps.alphaFunc, 0, ps.alphaRef)) return true;
        return !ps.zWrite && (ps.writeMask == 0 || BlendKeepsDestination(ps, alpha));
    };
    ps.effect = stencil              ? EFFECT_SOME
                : none(anyDiffuse)   ? EFFECT_NONE
                : none(clearDiffuse) ? EFFECT_NONE_IF_DIFFUSE_CLEAR
                                     : EFFECT_SOME;
}

} // namespace d3d9sw

namespace d3d9sw {
bool SkipUnseen() {
    return UnseenSkipped.load(std::memory_order_relaxed);
}
} // namespace d3d9sw

namespace plat {
void D3D9SetSkipUnseen(bool allowed) {
    d3d9sw::UnseenSkipped.store(allowed);
}
} // namespace plat
