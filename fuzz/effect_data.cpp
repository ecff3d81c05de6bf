// Reads arbitrary bytes as an effect data file through the platform's INI reads: its [IMAGE]
// set, its [ANIMATION] keys and its [3DANIMATION] model line; then starts a billboard (one of its
// starts, picked by the input), a streak polygon and the screen effect on what was read, and
// steps and draws them through the pipeline into a small software device. Keys stay within their
// animation, rows within their tables, and names within their fields.
#include "effects/objects/effect_image_store.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/physics_objects.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "support/scratch_folder.h"
#include "support/small_device.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

namespace {

// The input is written as "effect/fuzz/fuzz.ini", so reading it through this spelling relies on
// the file layer treating case and separators alike.
constexpr char FILE_PATH[] = "Effect\\Fuzz\\Fuzz.ini";
// Caps each run, so an effect whose animation never ends still finishes. Drawing on each eighth
// step gives at most six draws, at steps 0, 8, 16, 24, 32 and 40.
constexpr int STEPS = 48;

bool Terminated(const char* field, size_t size) {
    return std::memchr(field, 0, size) != nullptr;
}

// Counts are checked before the loops that use them as bounds, so a bad count traps before a row
// past the tables is read.
void CheckStore(const EffectImageStore& store) {
    if (store.imageSetCount < 0 || store.imageSetCount > EFFECT_IMAGE_SET_MAX) __builtin_trap();
    if (store.animationCount < 0 || store.animationCount > EFFECT_ANIMATION_MAX) __builtin_trap();
    for (int i = 0; i < store.imageSetCount; ++i) {
        const EffectImageSet& s = store.imageSets[i];
        if (!Terminated(s.name, sizeof s.name) || s.count < 0 || s.count > EFFECT_IMAGE_FRAMES_MAX)
            __builtin_trap();
        // A negative image index is accepted as it is; only an index at or above the material
        // count traps.
        if (s.image >= 0 && s.image >= ImageMaterials->count) __builtin_trap();
    }
    for (int i = 0; i < store.animationCount; ++i) {
        const EffectAnimation& a = store.animations[i];
        if (!Terminated(a.name, sizeof a.name) || a.keys.empty()) __builtin_trap();
        // -1 is the one value allowed outside the loaded image sets.
        if (a.imageSet < -1 || a.imageSet >= store.imageSetCount) __builtin_trap();
    }
}

// Looks the animation up in EffectImages, so it suits only effects that play from that store. With
// no such animation there is no key range to hold to, and the check passes.
void CheckKey(int key, int animation) {
    const EffectAnimation* a = EffectImages.Animation(animation);
    if (a && (key < 0 || key >= a->KeyCount())) __builtin_trap();
}

// A small value from the input's bytes at a place (0 past its end).
int Pick(const uint8_t* data, size_t size, size_t at, int range) {
    // The result runs from 0 to range - 1: a byte of 200 with range 128 gives 72.
    return at < size ? data[at] % range : 0;
}

void RunBillboard(const uint8_t* data, size_t size) {
    // The choices come from bytes at fractions of the input's length, so the INI text itself
    // steers the run. With 70 bytes, kind is read at 35, flags at 23, mode at 14 and z at 10; an
    // empty input makes each pick 0.
    const int kind = Pick(data, size, size / 2, 6);
    const int flags = Pick(data, size, size / 3, 128);
    const int mode = Pick(data, size, size / 5, 3) == 0 ? 0 : Pick(data, size, size / 5, 3) == 1 ? 100 : 300;
    // Gives 5120 to 56064, in steps of 256.
    const int z = 20 * 256 + Pick(data, size, size / 7, 200) * 256;
    HoPrimitiveBillboard* b = nullptr;
    int started = 0;
    switch (kind) {
    // Kinds 0 and 1 start alike; kind 1 also gets a physics particle below.
    case 0:
    case 1:
        b = new HoPrimitiveBillboard();
        started = b->Start(0, 0, z, "Fuzz.ini", mode, flags);
        break;
    case 2:
        b = new HoPrimitiveBillboard();
        started = b->StartSized(0, 0, z, flags, flags / 3, "Fuzz.ini", mode);
        break;
    case 3:
        b = new HoPrimitiveBillboard();
        started = b->StartFlyer(0, 0, z, -flags * 64, 0, 0, flags * 64, flags, z, 3, flags * 4, "Fuzz.ini",
                                flags * 8, flags | BILLBOARD_PHYSICS_DEST);
        break;
    case 4: {
        auto* line = new HoEffectCircleLine();
        started = line->Start(0, 0, z, 3, 3, "Fuzz.ini", mode);
        b = line;
        break;
    }
    default: {
        auto* move = new HoEtcPrimitiveBillboardMove();
        started = move->Start(0, 0, z, 40, 10, "Fuzz.ini", mode);
        // Direction becomes 1 or 3, and the slide begins at -230 for 1 and at 230 for 3.
        move->direction = 1 + 2 * (flags & 1);
        move->slide = move->direction == 1 ? -230.0f : 230.0f;
        b = move;
        break;
    }
    }
    if (started && kind == 1) {
        auto* p = new HoPhysicsParticle();
        // The first and third values mirror each other: flags of 100 give 36 and -36.
        p->Start(flags - 64, 200, 64 - flags);
        p->verticalSpeed = -3;
        p->stepsLeft = 20;
        p->SetDrift(0, 1365, 0);
        b->AttachPhysics(p, flags | BILLBOARD_FACING);
    }
    for (int i = 0; i < STEPS && b->live; ++i) {
        b->Main();
        // Checked after every step and before the draw, so a key out of range traps here and not
        // inside the drawing.
        CheckKey(b->key, b->animation);
        if (i % 8 == 0) b->Draw(0, 0, 0, 0, 0, 0);
    }
    // Kinds 4 and 5 are deleted through the base pointer too, which needs a virtual destructor in
    // HoPrimitiveBillboard.
    delete b;
}

void RunPolygon(const uint8_t* data, size_t size) {
    HoPrimitivePolygon p;
    // An odd value picks the falling start and an even one the path: 37 falls with 37, 300 and
    // -37, while 36 passes 3600 to StartOnPath.
    const int v = Pick(data, size, size / 4, 100);
    const int started = v & 1 ? p.StartFalling(0, 0, 40 * 256, v, 300, -v, "Fuzz.ini")
                              : p.StartOnPath(0, 0, 40 * 256, v * 100, 0, 200 * 256, "Fuzz.ini");
    for (int i = 0; started && i < STEPS && p.live; ++i) {
        p.Main();
        CheckKey(p.key, p.animation);
        if (i % 8 == 0) p.Draw(0, 0, 0, 0, 0, 0);
    }
}

void RunScreenEffect() {
    // ScreenEffect outlives the call, so it is reset before this input's data is added.
    ScreenEffect.ResetPrimitive();
    ScreenEffect.store.AddImageSet(FILE_PATH);
    ScreenEffect.store.AddAnimation(FILE_PATH);
    CheckStore(ScreenEffect.store);
    ScreenEffect.Start(0, 350);
    for (int i = 0; i < STEPS && ScreenEffect.live; ++i) {
        ScreenEffect.Main();
        // The screen effect plays from its own store, so CheckKey, which asks EffectImages, cannot
        // serve here.
        const EffectAnimation* a = ScreenEffect.store.Animation(ScreenEffect.animation);
        if (a && (ScreenEffect.key < 0 || ScreenEffect.key >= a->KeyCount())) __builtin_trap();
        // A step that brings the second coordinate to 600 or beyond must also have ended the
        // effect.
        if (ScreenEffect.position[1] >= 600.0f && ScreenEffect.live) __builtin_trap();
        ScreenEffect.Draw2D(0, 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitSinCosTables();
        // The folder is entered first because the paths after it are relative.
        fuzz_support::EnterScratchFolder("effect_data");
        std::filesystem::create_directories("effect/fuzz");
        fuzz_support::WriteWhiteBmp("effect/fuzz/f1.bmp");
        fuzz_support::WriteWhiteBmp("effect/fuzz/f2.bmp");
        fuzz_support::StartSmallDrawing();
        return true;
    }();
    (void)ready;
    // Each input registers a few images: a fresh set before the old one fills.
    if (!ImageMaterials || ImageMaterials->count > IMAGE_MATERIALS_MAX - 100) CreateImageMaterials();

    fuzz_support::WriteScratchFile("effect/fuzz/fuzz.ini", data, size);
    // The store is emptied, filled and checked before the runs below, which start effects from it
    // by file name.
    EffectImages.Reset();
    EffectImages.AddImageSet(FILE_PATH);
    EffectImages.AddAnimation(FILE_PATH);
    CheckStore(EffectImages);

    EffectModelFile model;
    if (ReadEffectModelFile(FILE_PATH, nullptr, &model) && !Terminated(model.dataName, sizeof model.dataName))
        __builtin_trap();

    RunBillboard(data, size);
    RunPolygon(data, size);
    RunScreenEffect();
    return 0;
}
