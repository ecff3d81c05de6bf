// The effect-script host: one Lua interpreter for the process in which effect scripts run as
// text, calling the 26 functions that build an EffectModel element by element.
//
// A script has the shape Begin("Parent"), an optional InitPos for the model, element blocks
// Begin(kind) ... End(), and a closing End(). The interpreter keeps its globals between scripts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "effects/scripted/effect_model.h"

struct lua_State;

class EffectScriptBuilder {
  public:
    // Scripts are named under this folder; a name with the prefix fits NAME_SIZE.
    static constexpr const char* PREFIX = "Effect\\NewEffect\\";
    static constexpr int NAME_SIZE = 256;
    // A script larger than this is not loaded.
    static constexpr size_t SCRIPT_MAX_BYTES = 1 << 20;
    // The Lua instructions one script may run, and the memory the interpreter may hold.
    static constexpr int INSTRUCTION_BUDGET = 2000000;
    static constexpr size_t MEMORY_LIMIT = size_t(64) << 20;
    // Numbered textures of one animation at most.
    static constexpr int ANIMATION_FRAMES_MAX = 256;

    EffectScriptBuilder();
    ~EffectScriptBuilder();
    EffectScriptBuilder(const EffectScriptBuilder&) = delete;
    EffectScriptBuilder& operator=(const EffectScriptBuilder&) = delete;

    // Runs the script of a game path and hands back the model it built, with its events sorted
    // and applied at time 0; null when the script is missing, fails or builds no model.
    std::unique_ptr<EffectModel> Build(const char* path);
    // The same for script text already in memory (name: how messages call it).
    std::unique_ptr<EffectModel> BuildText(const char* text, size_t size, const char* name);

    // The script functions' work on the open element (public for the functions' table).
    void Begin(const char* kindName);
    void End();
    lua_State* State() const { return lua_; }
    int32_t CurrentKind() const { return currentKind_; }
    EffectModel* CurrentModel() const { return currentModel_.get(); }
    HoEffectModelControllerInterface* CurrentElement() const { return currentElement_.get(); }
    // A script-given file name with the prefix, or false (logged) when it does not fit.
    bool PrefixedName(const char* name, std::string* out);
    // Logs a refused call once per script name (an effect rebuilds its script at every start).
    void NoteOnce(int what, const char* text);

    size_t memoryUsed = 0;
    bool overBudget = false;

  private:
    bool Run(const char* text, size_t size, const char* name);
    void Discard();

    std::unique_ptr<EffectModel> currentModel_;
    std::unique_ptr<HoEffectModelControllerInterface> currentElement_;
    int32_t currentKind_ = EFFECT_KIND_NONE;
    lua_State* lua_ = nullptr;
    std::string scriptName_;
    // The refusals logged for each script name.
    std::map<std::string, uint32_t> notedByName_;
    // Scripts whose failure was logged: each is logged once.
    std::set<std::string> failedNames_;
};

// The builder of the process, made on the first call.
EffectScriptBuilder* GetEffectScriptBuilder();
// Closes the interpreter (at process end, and for tests, which get a fresh one next call).
void CloseEffectScriptBuilder();
// The model of a script's game path ("Effect\NewEffect\" + name), or null.
std::unique_ptr<EffectModel> BuildEffectModel(const char* path);
