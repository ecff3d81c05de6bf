// The three entry points that tie every effect system to the frame loop: the data load, the
// logic step and the frame's draw, each in its fixed order.
#include "base/logger.h"
#include "base/settings.h"
#include "effects/master/effect_master.h"
#include "effects/master/effect_particles.h"
#include "effects/master/live_effects.h"
#include "effects/master/skill_effect_records.h"
#include "effects/objects/effect_data_lists.h"
#include "effects/objects/effect_files.h"
#include "effects/objects/effect_image_store.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_emitters.h"
#include "effects/objects/particle_scripts.h"
#include "effects/objects/physics_objects.h"
#include "effects/scripted/effect_types.h"
#include "engine/draw_2d.h"
#include "engine/sky.h"
#include "interface/interface_services.h"
#include "interface/quest_services.h"
#include "units/pet_managers.h"

// Called with a step's name just before that step runs, so the last name received is the step
// under way. Null turns tracing off.
void (*EffectSystemsTrace)(const char* step) = nullptr;

namespace {

constexpr char SCREEN_EFFECT_FILE[] = "Effect\\Etc\\Flame.ini";
// The type manager is told that 1/70 second (about 14.3 ms) has passed on every call, whatever the
// real time between calls.
constexpr float STEP_SECONDS = 1.0f / 70.0f;

void Trace(const char* step) {
    if (EffectSystemsTrace) EffectSystemsTrace(step);
}

// The screen effect's data are read only at the two higher texture qualities.
bool ScreenEffectQuality() {
    const int quality = SettingsWindow::Applied(SET_TEXTURE_QUALITY);
    return quality == 0 || quality == 1;
}

} // namespace

// Returns 1 even when files are missing: a file that NoteEffectFile turns down is passed over, and
// only the number missing goes to the log.
int LoadEffectData() {
    // The difference between the two counts is this load's share: 3 before and 5 after logs 2, and
    // a reload that adds none to the count logs nothing.
    const int missingBefore = CountReportedEffectFiles();
    Trace("images");
    // The reset has to come before the first add, or it would drop what this load puts in.
    EffectImages.Reset();
    for (const char* file : EffectImageSetFiles)
        if (NoteEffectFile(file)) EffectImages.AddImageSet(file);
    Trace("animations");
    for (const char* file : EffectAnimationFiles)
        if (NoteEffectFile(file)) EffectImages.AddAnimation(file);
    if (ScreenEffectQuality()) {
        Trace("screen");
        ScreenEffect.ResetPrimitive();
        if (NoteEffectFile(SCREEN_EFFECT_FILE)) {
            ScreenEffect.store.AddImageSet(SCREEN_EFFECT_FILE);
            ScreenEffect.store.AddAnimation(SCREEN_EFFECT_FILE);
        }
    }
    Trace("objects");
    EffectObjects.LoadResources();
    Trace("physics");
    ClearPhysicsObjects();
    Trace("interface");
    ClearPartyWindow();
    PartyWindow::Init();
    LoadHitCountImages();
    Trace("particles");
    LoadParticleScripts();
    Trace("sky");
    InitSky();
    const int missing = CountReportedEffectFiles();
    if (missing > missingBefore)
        Logger::Instance()->Log(LOG_DEBUG,
                                "%d effect files missing from the game folder, not loaded (debug.log names "
                                "each)",
                                missing - missingBefore);
    return 1;
}

// Drops what is running but does not reset EffectImages or the screen effect, so new effects can
// start afterwards without another LoadEffectData.
int ClearRunningEffects() {
    GetEffectTypeManager()->Clear();
    ClearLiveEffects();
    ClearSkillEffectRecords();
    ClearEffectParticles();
    ClearCharEffectTable();
    EffectObjects.DeleteAll();
    ClearPhysicsObjects();
    MainParticleScripts.Clear();
    return 1;
}

int MainEffectSystems() {
    Trace("types");
    GetEffectTypeManager()->Main(STEP_SECONDS);
    Trace("master");
    EffectMaster::Main();
    Trace("objects");
    // Objects step before the particle scripts, so a script that an object starts or moves in its
    // step is already in place when Update runs in the same call.
    EffectObjects.Main();
    Trace("physics");
    MainPhysicsObjects();
    Trace("screen");
    ScreenEffect.Main();
    Trace("particles");
    MainParticleScripts.Update();
    Trace("sky");
    UpdateSkyAndAreaLight();
    Trace("pets");
    MainLowLevelPets();
    MainPcBangPets();
    return 1;
}

int DrawEffectSystems(int x, int y, int z, int ax, int ay, int az) {
    Trace("types");
    GetEffectTypeManager()->Draw(x, y, z, ax, ay, az);
    // With the effects switched off the objects still run, unseen.
    if (SettingsWindow::Applied(SET_EFFECTS)) {
        Trace("objects");
        EffectObjects.Draw(x, y, z, ax, ay, az);
    }
    Trace("particles");
    MainParticleScripts.Draw(x, y, z, ax, ay, az);
    Trace("pets");
    DrawLowLevelPets(x, y, z, ax, ay, az);
    DrawPcBangPets(x, y, z, ax, ay, az);
    return 1;
}

int DrawScreenEffect() {
    // The same quality test guards the loading of this effect's images, so at the lower qualities
    // nothing is drawn and the caller gets 0.
    if (!ScreenEffectQuality()) return 0;
    ScreenEffect.Draw2D(DrawOffsetX, DrawOffsetY);
    return 1;
}
