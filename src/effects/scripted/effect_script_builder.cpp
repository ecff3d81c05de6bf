/*
 * Runs effect scripts in a single Lua interpreter and turns their calls into an EffectModel. Build
 * reads the file, BuildText clears what an earlier script left open, and Run compiles and executes
 * the text under an instruction budget and a memory limit. The script functions reach the builder
 * through an upvalue and work on the element that Begin opened, until End moves it into the model.
 * The current kind decides which class that element may be cast to, so an Init or Event call that
 * does not fit it changes nothing. Once the script has run, BuildText takes the model out and
 * gives it to the caller.
 */
#include "effects/scripted/effect_script_builder.h"

#include <lua5.4/lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/logger.h"
#include "effects/scripted/effect_draw.h"
#include "win32.h"

namespace {

std::unique_ptr<EffectScriptBuilder> TheScriptBuilder;

constexpr const char* SCRIPT_ERROR_CAPTION = "File: Lua Syntax Error";

// What a refused call logs (once per script name each).
enum : int {
    // The values are single bits because NoteOnce gathers them in one mask per script: a long name
    // and a refused animation together leave 2 | 4 = 6. A new note needs a bit of its own.
    NOTE_NO_MODEL = 1,
    NOTE_LONG_NAME = 2,
    NOTE_FRAMES = 4,
};

// Works only in closures whose first upvalue is the builder's light userdata, as the constructor
// makes them from ScriptFunctions. LuaSetMetatable holds a Lua function there instead and must not
// call this.
EffectScriptBuilder& Builder(lua_State* L) {
    return *static_cast<EffectScriptBuilder*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Compares without regard to ASCII case and independently of the locale. The loop stops at the
// shorter word, so the last test is what tells "Billboard" from "BillboardAxial".
bool SameWord(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return *a == *b;
}

// A missing or non-numeric argument reads as 0, and a numeric string is converted, so InitPos(5)
// means (5, 0, 0).
float Number(lua_State* L, int i) {
    return float(lua_tonumber(L, i));
}
// The bound handed over is 2^31 - 128, which both a float and an int32_t hold exactly.
int32_t Integer(lua_State* L, int i) {
    return EffectClampInt(lua_tonumber(L, i), 2147483520.0);
}
// Lua counts numbers as strings here, and lua_tostring converts the stack slot itself, so a number
// passed as a name also comes back to the script as text. The pointer holds only while the value
// stays on the stack.
const char* String(lua_State* L, int i) {
    return lua_isstring(L, i) ? lua_tostring(L, i) : nullptr;
}

bool KindIn(int32_t kind, std::initializer_list<int32_t> kinds) {
    for (int32_t k : kinds)
        if (k == kind) return true;
    return false;
}

// The visual object of the open element of kind 2, 3 or 6 (null otherwise).
HoEffectModelInterface* Visual(EffectScriptBuilder& b) {
    // The casts rely on the kind and the element being set together in Begin. A new kind with a
    // visual object needs its own case here, or the shared Init calls will pass it by.
    HoEffectModelControllerInterface* e = b.CurrentElement();
    if (!e) return nullptr;
    switch (b.CurrentKind()) {
    case EFFECT_KIND_MESH:
        return &static_cast<HoEffectMeshController*>(e)->model;
    case EFFECT_KIND_TEXTURE:
        return &static_cast<HoEffectTextureController*>(e)->model;
    case EFFECT_KIND_AXIAL:
        return &static_cast<HoEffectBillboardAxialController*>(e)->model;
    default:
        return nullptr;
    }
}
// Answers null for another kind, which lets callers try Visual first and fall back to this without
// testing the kind themselves.
HoEffectParticleController* Particles(EffectScriptBuilder& b) {
    if (b.CurrentKind() != EFFECT_KIND_PARTICLE || !b.CurrentElement()) return nullptr;
    return static_cast<HoEffectParticleController*>(b.CurrentElement());
}
// Only these two kinds hold a list of texture frames; a particle system has one texture name and
// is handled apart in SetTexture.
EffectTextureAnimation* Animation(EffectScriptBuilder& b) {
    HoEffectModelControllerInterface* e = b.CurrentElement();
    if (!e) return nullptr;
    if (b.CurrentKind() == EFFECT_KIND_TEXTURE)
        return &static_cast<HoEffectTextureController*>(e)->model.animation;
    if (b.CurrentKind() == EFFECT_KIND_AXIAL)
        return &static_cast<HoEffectBillboardAxialController*>(e)->model.animation;
    return nullptr;
}

// Every function answers one value without pushing any: the interpreter hands back the top slot,
// which is the call's last argument. A call without arguments answers nothing (the slot below the
// call is not the script's to read).
int Answer(lua_State* L) {
    return lua_gettop(L) > 0 ? 1 : 0;
}

// Takes only a real string as the kind, unlike String, which would let a number through.
int LuaBegin(lua_State* L) {
    // A second argument changes nothing: one run leaves the state two would.
    if (const char* name = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr)
        Builder(L).Begin(name);
    return Answer(L);
}

int LuaEnd(lua_State* L) {
    Builder(L).End();
    return Answer(L);
}

int LuaInitPos(lua_State* L) {
    EffectScriptBuilder& b = Builder(L);
    const float p[3] = {Number(L, 1), Number(L, 2), Number(L, 3)};
    // Directly after Begin("Parent") the position moves the whole model; inside an element block
    // it sets that element's offset. Once an element has ended the kind is none, so a later
    // InitPos no longer reaches the model.
    if (b.CurrentKind() == EFFECT_KIND_PARENT) {
        if (EffectModel* m = b.CurrentModel()) m->Place(p, nullptr);
    } else if (HoEffectModelControllerInterface* e = b.CurrentElement()) {
        for (int i = 0; i < 3; ++i)
            e->offset[i] = p[i];
    }
    return Answer(L);
}

int LuaInitColor(lua_State* L) {
    EffectScriptBuilder& b = Builder(L);
    const float c[4] = {Number(L, 1), Number(L, 2), Number(L, 3), Number(L, 4)};
    if (HoEffectModelInterface* v = Visual(b)) {
        for (int i = 0; i < 4; ++i)
            v->colour[i] = c[i];
    } else if (HoEffectParticleController* p = Particles(b)) {
        // A particle system stores a low and a high bound for each channel; one colour sets both,
        // leaving no spread between them.
        for (int i = 0; i < 4; ++i)
            p->colourLow[i] = p->colourHigh[i] = c[i];
    }
    return Answer(L);
}

int LuaInitSize(lua_State* L) {
    EffectScriptBuilder& b = Builder(L);
    const int n = lua_gettop(L);
    // The argument count picks the meaning: two are width and height, four are low and high bounds
    // for a particle system, and other counts do nothing. InitSize(2, 5) on a particle system sets
    // both bounds to 2, 5, 5. A mesh takes neither form.
    if (n == 2) {
        const float w = Number(L, 1), h = Number(L, 2);
        if (KindIn(b.CurrentKind(), {EFFECT_KIND_TEXTURE, EFFECT_KIND_AXIAL})) {
            if (HoEffectModelInterface* v = Visual(b)) {
                v->size[0] = w;
                v->size[1] = h;
            }
        } else if (HoEffectParticleController* p = Particles(b)) {
            p->sizeLow[0] = p->sizeHigh[0] = w;
            p->sizeLow[1] = p->sizeHigh[1] = h;
            p->sizeLow[2] = p->sizeHigh[2] = h;
        }
    } else if (n == 4) {
        if (HoEffectParticleController* p = Particles(b)) {
            p->sizeLow[0] = Number(L, 1);
            p->sizeHigh[0] = Number(L, 2);
            p->sizeLow[1] = Number(L, 3);
            p->sizeHigh[1] = Number(L, 4);
        }
    }
    return Answer(L);
}

int LuaInitMeshName(lua_State* L) {
    EffectScriptBuilder& b = Builder(L);
    const int n = lua_gettop(L);
    if ((n != 1 && n != 2) || b.CurrentKind() != EFFECT_KIND_MESH || !b.CurrentElement()) return Answer(L);
    const char* mesh = String(L, 1);
    const char* skeleton = n == 2 ? String(L, 2) : nullptr;
    // A second argument that is not usable as a name refuses the whole call, instead of loading
    // the mesh without its skeleton.
    if (!mesh || (n == 2 && !skeleton)) return Answer(L);
    std::string meshName, skeletonName;
    // Both names are checked before either is stored, so a refused skeleton name leaves the mesh
    // as it was.
    if (!b.PrefixedName(mesh, &meshName)) return Answer(L);
    if (skeleton && !b.PrefixedName(skeleton, &skeletonName)) return Answer(L);
    HoEffectMeshModel& m = static_cast<HoEffectMeshController*>(b.CurrentElement())->model;
    m.meshFile = meshName;
    if (skeleton) m.skeletonFile = skeletonName;
    m.visible = 1;
    return Answer(L);
}

int LuaInitMaxFrame(lua_State* L) {
    EffectScriptBuilder& b = Builder(L);
    if (b.CurrentKind() != EFFECT_KIND_MESH || !b.CurrentElement()) return Answer(L);
    // Script frames are stored in units of 1/160 frame: InitMaxFrame(30) gives 4800. The product
    // is made in double, so it is not rounded to float before the conversion to an integer.
    static_cast<HoEffectMeshController*>(b.CurrentElement())->model.frameLength =
        EffectClampInt(double(Number(L, 1)) * 160.0, 2147483520.0);
    return Answer(L);
}

int LuaInitLoop(lua_State* L) {
    EffectScriptBuilder& b = Builder(L);
    const int32_t count = Integer(L, 1);
    // A particle system counts its emission loops in its own field. For the other kinds Visual
    // serves only as the test that the element has a loop count to set, since that lies in the
    // controller and not in the visual object.
    if (HoEffectParticleController* p = Particles(b))
        p->emitLoops = count;
    else if (Visual(b))
        b.CurrentElement()->loopCount = count;
    return Answer(L);
}

// The texture of the open element; false when the call does not apply.
bool SetTexture(EffectScriptBuilder& b, const char* file) {
    if (!file) return false;
    EffectTextureAnimation* a = Animation(b);
    HoEffectParticleController* p = Particles(b);
    // At most one of the two is set, because they belong to different kinds; the branch below
    // depends on that.
    if (!a && !p) return false;
    std::string name;
    if (!b.PrefixedName(file, &name)) return false;
    if (p) {
        p->texture = name;
    } else {
        a->files.assign(1, name);
        a->frameIndex = 0;
    }
    return true;
}

int LuaInitTextureName(lua_State* L) {
    SetTexture(Builder(L), String(L, 1));
    return Answer(L);
}

int LuaInitAniTextureName(lua_State* L) {
    EffectScriptBuilder& b = Builder(L);
    const char* file = String(L, 1);
    // The plain name is set first, so an early return further down leaves the element with that
    // one texture.
    if (!SetTexture(b, file)) return Answer(L);
    EffectTextureAnimation* a = Animation(b);
    if (!a) return Answer(L); // a particle system keeps the single name
    const int32_t count = Integer(L, 2);
    const float delay = Number(L, 3);
    // Mend: the count comes from the script unbounded; a huge one would make millions of names
    // (and stall or exhaust memory), so past the limit the single name stays.
    if (count > EffectScriptBuilder::ANIMATION_FRAMES_MAX) {
        b.NoteOnce(NOTE_FRAMES, "texture animation of too many frames refused");
        return Answer(L);
    }
    // The number goes between the stem and the extension: "fire.tga" with a count of 3 gives
    // fire1.tga, fire2.tga and fire3.tga. An extension of bmp in either case is kept as ".bmp";
    // another one, or none, becomes ".tga".
    const char* dot = std::strrchr(file, '.');
    const std::string stem(file, dot ? size_t(dot - file) : std::strlen(file));
    const char* ext = dot && SameWord(dot + 1, "bmp") ? ".bmp" : ".tga";
    // The names are gathered aside and moved in only when each has passed, since a later one can
    // be too long where an earlier one fitted: number 10 takes one more character than number 9.
    std::vector<std::string> names;
    for (int32_t i = 1; i <= count; ++i) {
        std::string name;
        if (!b.PrefixedName((stem + std::to_string(i) + ext).c_str(), &name)) return Answer(L);
        names.push_back(std::move(name));
    }
    a->files = std::move(names);
    a->frameIndex = 0;
    // A negative count makes no names and is stored as 0, so the frame count matches the length of
    // the list just moved in.
    a->frameCount = count > 0 ? count : 0;
    a->frameDelay = delay;
    a->frameTimer = 0.0f;
    return Answer(L);
}

int LuaInitStartDelayTime(lua_State* L) {
    if (HoEffectModelInterface* v = Visual(Builder(L))) v->startDelay = Number(L, 1);
    return Answer(L);
}

int LuaInitEndTime(lua_State* L) {
    EffectScriptBuilder& b = Builder(L);
    const int n = lua_gettop(L);
    // One value is the cycle length of a textured or axial quad, or a fixed lifetime for
    // particles. Two values are the lowest and highest lifetime and apply to particles only. A
    // mesh takes neither.
    if (n == 1) {
        const float t = Number(L, 1);
        if (KindIn(b.CurrentKind(), {EFFECT_KIND_TEXTURE, EFFECT_KIND_AXIAL})) {
            if (HoEffectModelInterface* v = Visual(b)) v->cycleLength = t;
        } else if (HoEffectParticleController* p = Particles(b)) {
            p->lifeLow = p->lifeHigh = t;
        }
    } else if (n == 2) {
        if (HoEffectParticleController* p = Particles(b)) {
            p->lifeLow = Number(L, 1);
            p->lifeHigh = Number(L, 2);
        }
    }
    return Answer(L);
}

// Needs exactly five arguments: the time, then four colour channels. Both bounds of each channel
// get the same value. The element takes ownership of the event, and a script may add events in any
// order because BuildText has them prepared after the run.
int AddColourEvent(lua_State* L, bool fade) {
    EffectScriptBuilder& b = Builder(L);
    if (lua_gettop(L) != 5 || !b.CurrentElement()) return Answer(L);
    if (!KindIn(b.CurrentKind(),
                {EFFECT_KIND_MESH, EFFECT_KIND_TEXTURE, EFFECT_KIND_AXIAL, EFFECT_KIND_PARTICLE}))
        return Answer(L);
    auto e = std::make_unique<HoEffectEventColor>();
    e->time = Number(L, 1);
    e->fade = fade ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        e->low[i] = e->high[i] = Number(L, 2 + i);
    b.CurrentElement()->AddEvent(std::move(e));
    return Answer(L);
}
int LuaEventColor(lua_State* L) {
    return AddColourEvent(L, false);
}
int LuaEventFadeColor(lua_State* L) {
    return AddColourEvent(L, true);
}

int AddSizeEvent(lua_State* L, bool fade) {
    EffectScriptBuilder& b = Builder(L);
    if (lua_gettop(L) != 4 || !b.CurrentElement()) return Answer(L);
    // The two forms accept different kinds: a particle system takes only the fading event and a
    // mesh only the immediate one, while textured and axial quads take both.
    const bool fits =
        fade ? KindIn(b.CurrentKind(), {EFFECT_KIND_TEXTURE, EFFECT_KIND_AXIAL, EFFECT_KIND_PARTICLE})
             : KindIn(b.CurrentKind(), {EFFECT_KIND_MESH, EFFECT_KIND_TEXTURE, EFFECT_KIND_AXIAL});
    if (!fits) return Answer(L);
    auto e = std::make_unique<HoEffectEventSize>();
    e->time = Number(L, 1);
    e->fade = fade ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        e->low[i] = e->high[i] = Number(L, 2 + i);
    b.CurrentElement()->AddEvent(std::move(e));
    return Answer(L);
}
int LuaEventSize(lua_State* L) {
    return AddSizeEvent(L, false);
}
int LuaEventFadeSize(lua_State* L) {
    return AddSizeEvent(L, true);
}

// The particle system's spawn volume, made in the shape asked for on the first call. A later call
// of another shape keeps the first one and writes the fields it sets, in its own shape's order,
// into the first one by position: only as many as the first shape holds (a ring's eight would
// run past a box's six).
void SetSpawnVolume(lua_State* L, std::unique_ptr<HoEffectBoundingInterface> made, const float* byMeaning,
                    const float* byPosition, int valueCount) {
    // byMeaning must hold as many floats as the new shape's Fields reports, because that whole
    // count is copied. byPosition needs only valueCount of them.
    HoEffectParticleController* p = Particles(Builder(L));
    if (!p) return;
    int count = 0;
    if (!p->spawn) {
        p->spawn = std::move(made);
        float* f = p->spawn->Fields(&count);
        std::memcpy(f, byMeaning, sizeof(float) * size_t(count));
        return;
    }
    float* f = p->spawn->Fields(&count);
    // A repeated call of the same shape overwrites the full set, so fields the call does not name
    // return to the defaults its caller copied in.
    if (p->spawn->Shape() == made->Shape()) {
        std::memcpy(f, byMeaning, sizeof(float) * size_t(count));
        return;
    }
    // InitSpawnBoundingDoughnut(1, 2, 3, 4) on an existing box writes 3, 3, 3, 4, 4, 4 and drops
    // the 1 and 2, which stand seventh and eighth. The new volume is then destroyed unused.
    for (int i = 0; i < valueCount && i < count; ++i)
        f[i] = byPosition[i];
}

int LuaInitSpawnBoundingBox(lua_State* L) {
    float v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = Number(L, 1 + i);
    // A box's fields lie in the order of the arguments, so one array serves both orders.
    SetSpawnVolume(L, std::make_unique<HoEffectBoundingBox>(), v, v, 6);
    return Answer(L);
}

int LuaInitSpawnBoundingSphere(lua_State* L) {
    auto s = std::make_unique<HoEffectBoundingSphere>();
    const float v[2] = {Number(L, 1), Number(L, 2)};
    float all[8];
    // Starts from the values of a freshly made sphere, so the six fields the call does not set
    // keep their defaults when the whole array is copied.
    std::memcpy(all, s->field, sizeof all);
    all[0] = v[0];
    all[1] = v[1];
    SetSpawnVolume(L, std::move(s), all, v, 2);
    return Answer(L);
}

int LuaInitSpawnBoundingDoughnut(lua_State* L) {
    auto d = std::make_unique<HoEffectBoundingDoughnut>();
    const float v[4] = {Number(L, 1), Number(L, 2), Number(L, 3), Number(L, 4)};
    float all[14];
    std::memcpy(all, d->field, sizeof all);
    // The arguments are not in field order: the last two fill three fields each and come first,
    // and the first two follow. A call with (1, 2, 3, 4) gives 3, 3, 3, 4, 4, 4, 1, 2, and the
    // remaining six fields keep their defaults.
    for (int i = 0; i < 3; ++i) {
        all[i] = v[2];
        all[3 + i] = v[3];
    }
    all[6] = v[0];
    all[7] = v[1];
    // The call sets the jitter ranges and the radius range: the ring's first eight fields.
    SetSpawnVolume(L, std::move(d), all, all, 8);
    return Answer(L);
}

int LuaInitParticleType(lua_State* L) {
    HoEffectParticleController* p = Particles(Builder(L));
    const char* name = String(L, 1);
    if (!p || !name) return Answer(L);
    // An unknown name leaves the type as it was, without a message; LuaInitVelocityType does the
    // same.
    if (SameWord(name, "BillboardDefault")) p->particleType = EFFECT_PARTICLE_FACING;
    if (SameWord(name, "BillboardAxial")) p->particleType = EFFECT_PARTICLE_AXIAL;
    return Answer(L);
}

int LuaInitVelocityType(lua_State* L) {
    HoEffectParticleController* p = Particles(Builder(L));
    const char* name = String(L, 1);
    if (!p || !name) return Answer(L);
    if (SameWord(name, "Random")) p->velocityType = EFFECT_VELOCITY_RANDOM;
    if (SameWord(name, "CurPos")) p->velocityType = EFFECT_VELOCITY_FROM_POSITION;
    return Answer(L);
}

int LuaInitParticleNum(lua_State* L) {
    if (HoEffectParticleController* p = Particles(Builder(L))) p->particleCount = Number(L, 1);
    return Answer(L);
}

int LuaInitEmitRate(lua_State* L) {
    if (HoEffectParticleController* p = Particles(Builder(L))) p->emitRate = Number(L, 1);
    return Answer(L);
}

int LuaInitVelocity(lua_State* L) {
    if (HoEffectParticleController* p = Particles(Builder(L)))
        for (int i = 0; i < 3; ++i) {
            // The arguments come in low and high pairs, axis by axis: InitVelocity(1, 2, 3, 4, 5,
            // 6) gives low 1, 3, 5 and high 2, 4, 6.
            p->velocityLow[i] = Number(L, 1 + 2 * i);
            p->velocityHigh[i] = Number(L, 2 + 2 * i);
        }
    return Answer(L);
}

int LuaInitAxialPos(lua_State* L) {
    EffectScriptBuilder& b = Builder(L);
    if (b.CurrentKind() != EFFECT_KIND_AXIAL || !b.CurrentElement()) return Answer(L);
    HoEffectBillboardAxialModel& m =
        static_cast<HoEffectBillboardAxialController*>(b.CurrentElement())->model;
    // Here the arguments are two whole points, three values for the start and then three for the
    // end, not pairs per axis as in InitVelocity.
    for (int i = 0; i < 3; ++i) {
        m.axisStart[i] = Number(L, 1 + i);
        m.axisEnd[i] = Number(L, 4 + i);
    }
    return Answer(L);
}

struct BlendName {
    const char* name;
    int32_t value;
};
// The numbers are stored as they are in blendType. Names match without regard to case, and one not
// listed leaves the blend type unchanged.
constexpr BlendName BlendNames[] = {{"Alpha", 1}, {"Color", 2},    {"Shadow", 3},
                                    {"Lamp", 4},  {"AddColor", 5}, {"InvShadow", 6}};

int LuaInitBlendType(lua_State* L) {
    EffectScriptBuilder& b = Builder(L);
    const char* name = String(L, 1);
    if (!name) return Answer(L);
    for (const BlendName& n : BlendNames)
        if (SameWord(name, n.name)) {
            if (HoEffectModelInterface* v = Visual(b))
                v->blendType = n.value;
            else if (HoEffectParticleController* p = Particles(b))
                p->blendType = n.value;
        }
    return Answer(L);
}

struct ScriptFunction {
    const char* name;
    lua_CFunction function;
};
// The constructor makes each entry a Lua global of that name. The interpreter keeps its globals
// between scripts, so a script that assigns to one of these names changes it for later scripts
// too.
constexpr ScriptFunction ScriptFunctions[] = {
    {"Begin", LuaBegin},
    {"End", LuaEnd},
    {"InitPos", LuaInitPos},
    {"InitColor", LuaInitColor},
    {"InitSize", LuaInitSize},
    {"InitMeshName", LuaInitMeshName},
    {"InitMaxFrame", LuaInitMaxFrame},
    {"InitLoop", LuaInitLoop},
    {"InitTextureName", LuaInitTextureName},
    {"InitAniTextureName", LuaInitAniTextureName},
    {"InitStartDelayTime", LuaInitStartDelayTime},
    {"InitEndTime", LuaInitEndTime},
    {"EventColor", LuaEventColor},
    {"EventFadeColor", LuaEventFadeColor},
    {"EventSize", LuaEventSize},
    {"EventFadeSize", LuaEventFadeSize},
    {"InitSpawnBoundingBox", LuaInitSpawnBoundingBox},
    {"InitSpawnBoundingSphere", LuaInitSpawnBoundingSphere},
    {"InitSpawnBoundingDoughnut", LuaInitSpawnBoundingDoughnut},
    {"InitParticleType", LuaInitParticleType},
    {"InitVelocityType", LuaInitVelocityType},
    {"InitParticleNum", LuaInitParticleNum},
    {"InitEmitRate", LuaInitEmitRate},
    {"InitVelocity", LuaInitVelocity},
    {"InitAxialPos", LuaInitAxialPos},
    {"InitBlendType", LuaInitBlendType},
};
// Adding or removing a function means changing this count as well.
static_assert(sizeof ScriptFunctions / sizeof ScriptFunctions[0] == 26);

// The interpreter's memory, held under the builder's limit so that a script cannot take the
// process's.
void* LimitedAlloc(void* ud, void* ptr, size_t oldSize, size_t newSize) {
    auto* b = static_cast<EffectScriptBuilder*>(ud);
    // Blocks the state made before the limit was set are not counted: freeing them counts down
    // to zero at most.
    const size_t old = ptr ? oldSize : 0;
    // This is the total without the block being changed. With 5000 bytes in use, growing a block
    // from 1000 to 3000 keeps 4000 and tests 7000 against the limit. For a new block Lua passes a
    // type tag as the old size, which is why a null pointer counts as 0 above.
    const size_t kept = b->memoryUsed > old ? b->memoryUsed - old : 0;
    // Lua asks for a block to be freed by giving it a new size of 0 and expects null back.
    if (newSize == 0) {
        std::free(ptr);
        b->memoryUsed = kept;
        return nullptr;
    }
    // Only growth is refused, because Lua assumes that shrinking a block does not fail. On null
    // Lua collects garbage and tries again, then raises a memory error, which reaches Run as a
    // failed status.
    if (newSize > old && kept + newSize > EffectScriptBuilder::MEMORY_LIMIT) return nullptr;
    void* p = std::realloc(ptr, newSize);
    // When realloc fails the old block is still alive, so the count must stay as it was.
    if (p) b->memoryUsed = kept + newSize;
    return p;
}

// Past the budget every instruction fails, so that a script catching the error cannot go on.
void BudgetHook(lua_State* L, lua_Debug*) {
    // A hook has no upvalues, so the builder is found through the allocator's user data, which the
    // constructor set to the same object.
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    auto* b = static_cast<EffectScriptBuilder*>(ud);
    // The first call changes the hook's interval from the whole budget to a single instruction. A
    // script that catches the error with pcall then fails again at its next instruction, until the
    // error leaves the script.
    if (!b->overBudget) {
        b->overBudget = true;
        lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1);
    }
    luaL_error(L, "effect script ran past its instruction budget");
}

// The interpreter runs finalizers with its hooks off, so a "__gc" loop would escape the budget
// (and could run at any later collection, or when the state closes): such metatables are refused.
// Everything else goes to the library's own setmetatable (the upvalue).
int LuaSetMetatable(lua_State* L) {
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        // The raw read sees the field itself and runs no metamethod. Checking at this moment is
        // enough for Lua's rule: an object is marked for finalization only if "__gc" is present
        // when the metatable is set, not when it is added later. A value of false is refused too.
        const bool finalizer = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);
        if (finalizer) return luaL_error(L, "effect scripts cannot set finalizers");
    }
    // The library function is put below the arguments and called with as many as the script gave,
    // so its own argument checks and errors still apply. Afterwards the stack holds only its
    // results.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// The file's bytes through the game's file layer, or false when it cannot be read whole.
bool ReadScript(const char* path, std::vector<char>* out) {
    FILE* f = win_fopen(path, "rb");
    if (!f) return false;
    char buffer[4096];
    size_t n;
    bool fits = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // The size is tested before the bytes are added, so the buffer does not grow past the
        // limit. A script of exactly 1048576 bytes loads, and one byte more is refused.
        if (out->size() + n > EffectScriptBuilder::SCRIPT_MAX_BYTES) {
            fits = false;
            break;
        }
        out->insert(out->end(), buffer, buffer + n);
    }
    std::fclose(f);
    return fits;
}

} // namespace

EffectScriptBuilder::EffectScriptBuilder() {
    lua_ = luaL_newstate();
    // Without an interpreter the object still exists, and Run answers false for each script.
    if (!lua_) return;
    // The allocator changes before anything is held that the new one would not know of: the
    // state's own blocks stay the system allocator's, which both free alike.
    lua_setallocf(lua_, LimitedAlloc, this);
    // Only the base library is opened, so scripts have no file, system or coroutine functions. The
    // call also leaves a copy of the library table on the stack, which the pop removes.
    luaL_requiref(lua_, "_G", luaopen_base, 1);
    lua_pop(lua_, 1);
    // Scripts are text: the loaders that would take precompiled chunks are not offered.
    for (const char* name : {"load", "loadfile", "dofile"}) {
        lua_pushnil(lua_);
        lua_setglobal(lua_, name);
    }
    // The original function becomes the wrapper's upvalue before the global is replaced; once
    // replaced, scripts can reach it only through the wrapper.
    lua_getglobal(lua_, "setmetatable");
    lua_pushcclosure(lua_, LuaSetMetatable, 1);
    lua_setglobal(lua_, "setmetatable");
    for (const ScriptFunction& f : ScriptFunctions) {
        lua_pushlightuserdata(lua_, this);
        lua_pushcclosure(lua_, f.function, 1);
        lua_setglobal(lua_, f.name);
        lua_settop(lua_, 0);
    }
}

EffectScriptBuilder::~EffectScriptBuilder() {
    Discard();
    // Closing the state frees its blocks through LimitedAlloc, which writes to this object's
    // memory count, so it has to happen while the members are still alive.
    if (lua_) lua_close(lua_);
}

void EffectScriptBuilder::Discard() {
    currentElement_.reset();
    currentModel_.reset();
    currentKind_ = EFFECT_KIND_NONE;
}

void EffectScriptBuilder::NoteOnce(int what, const char* text) {
    // A script name seen for the first time starts with an empty mask. The name is the one
    // BuildText stored, so notes count against the script now running.
    uint32_t& noted = notedByName_[scriptName_];
    if (noted & uint32_t(what)) return;
    noted |= uint32_t(what);
    Logger::Instance()->Log(LOG_ERROR, "Effect script %s: %s", scriptName_.c_str(), text);
}

bool EffectScriptBuilder::PrefixedName(const char* name, std::string* out) {
    const size_t prefix = std::strlen(PREFIX);
    // The comparison leaves room for a terminating zero. The prefix has 17 characters, so a name
    // of 238 fits (255 in all) and one of 239 is refused, with the output string left untouched.
    if (prefix + std::strlen(name) >= size_t(NAME_SIZE)) {
        NoteOnce(NOTE_LONG_NAME, "file name too long, refused");
        return false;
    }
    out->assign(PREFIX);
    out->append(name);
    return true;
}

void EffectScriptBuilder::Begin(const char* kindName) {
    if (SameWord(kindName, "Parent")) {
        // A second "Parent" in one script replaces the model begun before it, together with the
        // elements already added to that one.
        currentKind_ = EFFECT_KIND_PARENT;
        currentModel_ = std::make_unique<EffectModel>();
        return;
    }
    // "CreateMesh" and "Billboard" open the same kind of element and differ only in the quad type.
    // For the other kinds the quad type is not read.
    struct Opening {
        const char* name;
        int32_t kind;
        int32_t quadType;
    };
    static constexpr Opening Openings[] = {
        {"Mesh", EFFECT_KIND_MESH, 0},
        {"CreateMesh", EFFECT_KIND_TEXTURE, EFFECT_QUAD_TYPE_FLAT},
        {"Billboard", EFFECT_KIND_TEXTURE, EFFECT_QUAD_TYPE_FACING},
        {"BillboardAxial", EFFECT_KIND_AXIAL, 0},
        {"ParticleSystem", EFFECT_KIND_PARTICLE, 0},
    };
    for (const Opening& o : Openings)
        if (SameWord(kindName, o.name)) {
            // A name not in the table never gets here, so the kind and the open element stay as
            // they were.
            currentKind_ = o.kind;
            currentElement_ = CreateEffectElement(o.kind);
            // A textured quad is made visible at once, whereas a mesh becomes visible only when
            // LuaInitMeshName accepts its name.
            if (o.kind == EFFECT_KIND_TEXTURE) {
                auto& m = static_cast<HoEffectTextureController*>(currentElement_.get())->model;
                m.quadType = o.quadType;
                m.visible = 1;
            }
            return;
        }
}

void EffectScriptBuilder::End() {
    // The End that closes "Parent" finds no open element and only clears the kind. The model
    // itself stays until BuildText takes it.
    if (currentElement_) {
        if (currentModel_)
            currentModel_->AddElement(std::move(currentElement_));
        else
            NoteOnce(NOTE_NO_MODEL, "element outside a \"Parent\" dropped");
        currentElement_.reset();
    }
    currentKind_ = EFFECT_KIND_NONE;
}

bool EffectScriptBuilder::Run(const char* text, size_t size, const char* name) {
    if (!lua_) return false;
    // The flag and the full interval are set anew for each script, since a script that overran
    // leaves the flag raised.
    overBudget = false;
    lua_sethook(lua_, BudgetHook, LUA_MASKCOUNT, INSTRUCTION_BUDGET);
    // The leading "=" makes Lua show the name as it stands in its messages, without wrapping it as
    // quoted source text.
    const std::string chunk = std::string("=") + name;
    int status = luaL_loadbufferx(lua_, text, size, chunk.c_str(), "t");
    if (status == LUA_OK) status = lua_pcall(lua_, 0, 0, 0);
    // Removed on success and failure alike, so that the budget covers only this script's loading
    // and run.
    lua_sethook(lua_, nullptr, 0, 0);
    if (status == LUA_OK) {
        lua_settop(lua_, 0);
        return true;
    }
    // A script can raise a value that is not a string, such as error({}), and then there is no
    // text to show.
    const char* message = lua_type(lua_, -1) == LUA_TSTRING ? lua_tostring(lua_, -1) : "(no message)";
    MessageBoxA(nullptr, message, SCRIPT_ERROR_CAPTION, MB_OK);
    // The log keeps one line per failing script: a failed build is retried every time the effect
    // starts.
    if (failedNames_.insert(name).second) {
        // Refused binary chunks and memory failures carry no position: the line names the script.
        Logger::Instance()->Log(LOG_ERROR, "File: Lua Syntax Error (%s): %s", name, message);
    }
    // The message points into the Lua stack, so the stack is cleared only after the box and the
    // log have used it.
    lua_settop(lua_, 0);
    return false;
}

std::unique_ptr<EffectModel> EffectScriptBuilder::BuildText(const char* text, size_t size, const char* name) {
    Discard();
    // Stored before the run because NoteOnce files its refusals under this name.
    scriptName_ = name ? name : "";
    const bool ran = Run(text, size, scriptName_.c_str());
    // Mend: an element left open at the end belongs to no model; kept, the next script's first
    // End would put it into that script's model. It is dropped here.
    currentElement_.reset();
    currentKind_ = EFFECT_KIND_NONE;
    // The model is moved out before the result is checked, so what a failed script had built is
    // destroyed on return and does not stay in the builder.
    std::unique_ptr<EffectModel> model = std::move(currentModel_);
    if (!ran || !model) return nullptr;
    // The events must be prepared before Main applies those due at time 0; the caller receives the
    // model in its starting state.
    model->PrepareEvents();
    model->Main(0.0f);
    return model;
}

std::unique_ptr<EffectModel> EffectScriptBuilder::Build(const char* path) {
    if (!path) return nullptr;
    std::vector<char> text;
    if (!ReadScript(path, &text)) {
        Discard();
        // A file that cannot be loaded fails as a script that does not parse: the same box, with
        // the loader's message, at every attempt.
        const std::string message = std::string("cannot read ") + path;
        MessageBoxA(nullptr, message.c_str(), SCRIPT_ERROR_CAPTION, MB_OK);
        // Run uses the same set with the same path as key, so a file that is first unreadable and
        // later fails to parse still gets one log line in all.
        if (failedNames_.insert(path).second)
            Logger::Instance()->Log(LOG_ERROR, "File: Lua Syntax Error (%s): %s", path, message.c_str());
        return nullptr;
    }
    // An empty file runs without error but builds no model, so the result is null with no message
    // box.
    return BuildText(text.data(), text.size(), path);
}

EffectScriptBuilder* GetEffectScriptBuilder() {
    if (!TheScriptBuilder) TheScriptBuilder = std::make_unique<EffectScriptBuilder>();
    return TheScriptBuilder.get();
}

// Pointers obtained earlier from GetEffectScriptBuilder are invalid after this. Models already
// handed out belong to their callers and are not touched.
void CloseEffectScriptBuilder() {
    TheScriptBuilder.reset();
}

std::unique_ptr<EffectModel> BuildEffectModel(const char* path) {
    return GetEffectScriptBuilder()->Build(path);
}
