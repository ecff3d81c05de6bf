// Particle emitters and the particle-script manager: starts by name, the per-step update of every
// running script, its draw per frame, and the index-based operations the rest of the client uses.
#include "effects/objects/particle_emitters.h"

#include "effects/objects/effect_files.h"
#include "effects/objects/particle_script_list.h"
#include "effects/objects/particle_scripts.h"
#include "engine/sky.h"

ParticleScriptManager MainParticleScripts;

namespace {

// How many missing script names are reported; a caller that asks for one every step is logged
// once, and a flood of names cannot grow the list without end.
constexpr size_t kMissingReportMax = 1000;

// The sky's snow is a particle script that follows the player.
[[maybe_unused]] const bool SkySnowSet = [] {
    SkyParticleStarters.startScript = StartParticleScript;
    SkyParticleStarters.moveScript = SetParticleScriptPos;
    SkyParticleStarters.stopScript = StopParticleEmit;
    return true;
}();

} // namespace

// --- The emitter ---

void HoNewParticleEmitter::Reset() {
    systemName.clear();
    sequences.clear();
    positionRange = ParticleVecRange{};
    KillAndClear();
    follow = stopEmitting = stopNowPending = stopNowDone = 0;
    startDelay = 0.0f;
    rotation = {0, 0, 0};
    visible = 1;
}

void HoNewParticleEmitter::KillAndClear() {
    Kill();
    for (auto& s : sequences) {
        if (s->pool) s->pool->Clear();
        s->emitted = 0;
    }
}

void HoNewParticleEmitter::FreeArrays() {
    for (auto& s : sequences)
        s->FreeArrays();
}

void HoNewParticleEmitter::CreateArrays() {
    // Mend: the pools of one start share a bound, so a script of many large sequences cannot take
    // the game's memory at every start (see PARTICLE_EMITTER_PARTICLES_MAX).
    int left = PARTICLE_EMITTER_PARTICLES_MAX;
    for (auto& s : sequences) {
        if (s->particleCapacity > left) {
            ParticleScriptMessage("Particle system \"%s\": sequence \"%s\" keeps %d of its %d particles",
                                  systemName.c_str(), s->name.c_str(), left, s->particleCapacity);
            s->particleCapacity = left;
        }
        if (s->particleCapacity > 0) left -= s->particleCapacity;
        s->CreateArrays();
    }
}

void HoNewParticleEmitter::Update(float dt) {
    if (!alive) return;
    if (startDelay > 0.0f) {
        startDelay -= dt;
        return;
    }
    const bool cutDue = stopNowPending && !stopNowDone;
    size_t ended = 0;
    for (auto& s : sequences) {
        // Mend: a sequence without a pool (its script failed after the header) can never emit nor
        // end. Left running, each start of such a script would hold one of the 300 emitters until
        // the effect data is reloaded, and a skill that starts it at every cast would soon leave no
        // emitter for any effect of the game; it counts as ended instead, so the emitter ends.
        if (!s->alive || !s->pool) {
            ++ended;
            continue;
        }
        s->Update(dt, position, stopEmitting != 0, follow != 0);
        if (AnyAngle(rotation)) s->rotation = rotation;
        if (cutDue) s->cut = 1;
    }
    if (cutDue) {
        stopNowPending = 0;
        stopNowDone = 1;
    }
    if (ended >= sequences.size()) alive = 0;
}

// --- The manager ---

ParticleScriptManager::ParticleScriptManager() {
    emitters.reserve(PARTICLE_EMITTER_MAX);
}

int ParticleScriptManager::Start(const char* name, int x, int y, int z, float delay) {
    const CompiledParticleScript* script = store.FindScript(name);
    if (!script) {
        ReportMissing(name);
        return -1;
    }
    const ParticleVec3 at = {float(x) / 256.0f, float(y) / 256.0f, float(z) / 256.0f};
    if (count >= PARTICLE_EMITTER_MAX) {
        // Indices are reused, lowest dead emitter first: a caller that kept the index of an
        // emitter that ended may now address another script's.
        for (int i = 0; i < count; ++i) {
            HoNewParticleEmitter& e = emitters[size_t(i)];
            if (e.IsAlive()) continue;
            e.ParseScript(*script);
            e.follow = 0;
            e.position = at;
            e.Start(delay);
            return i;
        }
    }
    // All 300 running still parse the script into a new emitter (its event times are drawn, its
    // textures registered, its faults reported) before it is given up.
    HoNewParticleEmitter e;
    e.ParseScript(*script);
    e.alive = 1;
    e.follow = 0;
    e.position = at;
    e.startDelay = delay;
    if (count >= PARTICLE_EMITTER_MAX) return -1; // nothing of the script is kept
    emitters.push_back(std::move(e));
    return count++;
}

HoNewParticleEmitter* ParticleScriptManager::Live(int index) {
    if (index < 0 || index >= PARTICLE_EMITTER_MAX || index >= count) return nullptr;
    HoNewParticleEmitter& e = emitters[size_t(index)];
    return e.IsAlive() ? &e : nullptr;
}

void ParticleScriptManager::Update() {
    for (HoNewParticleEmitter& e : emitters)
        if (e.IsAlive()) e.Update(PARTICLE_STEP_SECONDS);
}

void ParticleScriptManager::Draw(int x, int y, int z, int ax, int ay, int az) {
    for (HoNewParticleEmitter& e : emitters) {
        if (!e.IsAlive() || !e.IsVisible()) continue;
        for (auto& s : e.sequences)
            s->Draw(x, y, z, ax, ay, az);
    }
}

void ParticleScriptManager::ResetEmitters() {
    for (HoNewParticleEmitter& e : emitters)
        e.Reset();
}

void ParticleScriptManager::Clear() {
    emitters.clear();
    count = 0;
    emitters.reserve(PARTICLE_EMITTER_MAX + 1);
}

void ParticleScriptManager::ReportMissing(const char* name) {
    const std::string n = name ? name : "(null)";
    for (const std::string& r : reportedMissing_)
        if (r == n) return;
    if (reportedMissing_.size() >= kMissingReportMax) return;
    reportedMissing_.push_back(n);
    ParticleScriptMessage("Particle script \"%s\" is not loaded: nothing is shown", n.c_str());
}

// --- The operations by index ---

int StartParticleScript(const char* name, int x, int y, int z, float delay) {
    return MainParticleScripts.Start(name, x, y, z, delay);
}

void AttachParticleScript(int index, int ax, int ay, int az) {
    if (HoNewParticleEmitter* e = MainParticleScripts.Live(index))
        e->rotation = {float(ax), float(ay), float(az)};
}

void MoveParticleScript(int index, float x, float y, float z) {
    if (HoNewParticleEmitter* e = MainParticleScripts.Live(index)) {
        e->follow = 1;
        e->position = {x / 256.0f, y / 256.0f, z / 256.0f};
    }
}

void SetParticleScriptPos(int index, float x, float y, float z) {
    if (HoNewParticleEmitter* e = MainParticleScripts.Live(index)) {
        e->follow = 0;
        e->position = {x / 256.0f, y / 256.0f, z / 256.0f};
    }
}

void StopParticleScript(int index) {
    if (HoNewParticleEmitter* e = MainParticleScripts.Live(index)) e->StopNow();
}

void StopParticleEmit(int index) {
    if (HoNewParticleEmitter* e = MainParticleScripts.Live(index)) e->StopEmit();
}

void ShowParticleScript(int index, int flag) {
    if (HoNewParticleEmitter* e = MainParticleScripts.Live(index)) e->SetVisible(flag);
}

bool IsParticleScriptAlive(int index) {
    return MainParticleScripts.Live(index) != nullptr;
}

void ClearParticleScripts() {
    MainParticleScripts.Clear();
}

void LoadParticleScripts() {
    MainParticleScripts.store.Reset();
    MainParticleScripts.ResetEmitters();
    for (const char* file : ParticleScriptFiles)
        if (NoteEffectFile(file)) MainParticleScripts.store.LoadScriptFile(file);
    MainParticleScripts.store.LoadTextureFolder("Effect\\Particle\\*.*");
}
