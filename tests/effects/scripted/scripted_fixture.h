// A fixture for the scripted effect models: a scratch game folder, fresh image materials, an
// empty resource cache and a fresh script interpreter, each given back when the test ends; with
// helpers that write scripts and textures into the folder.
#pragma once

#include "../../engine/image_files.h"
#include "../../engine/pipeline_fixture.h"
#include "../particle_fixture.h"
#include "effects/scripted/effect_resource_cache.h"
#include "effects/scripted/effect_script_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace scripted_test {

// The process's resource cache put aside for the test's own.
class ScopedEffectCache {
  public:
    ScopedEffectCache() : saved_(ReplaceEffectResourceCache(nullptr)) {}
    ~ScopedEffectCache() { ReplaceEffectResourceCache(std::move(saved_)); }
    ScopedEffectCache(const ScopedEffectCache&) = delete;
    ScopedEffectCache& operator=(const ScopedEffectCache&) = delete;

  private:
    std::unique_ptr<EffectResourceCache> saved_;
};

// A fresh interpreter for the test, closed when it ends (the next user opens its own).
class ScopedScriptBuilder {
  public:
    ScopedScriptBuilder() { CloseEffectScriptBuilder(); }
    ~ScopedScriptBuilder() { CloseEffectScriptBuilder(); }
    ScopedScriptBuilder(const ScopedScriptBuilder&) = delete;
    ScopedScriptBuilder& operator=(const ScopedScriptBuilder&) = delete;
};

class ScriptedFixture : public pipeline_test::PipelineFixture {
  protected:
    testing_support::ScopedGameDir game;
    particle_test::ScopedImageMaterials images;
    particle_test::ScopedRandSeed seed{777};
    ScopedEffectCache cache;
    ScopedScriptBuilder builder;

    // Writes a script under effect/neweffect/ and builds it by its game path.
    std::unique_ptr<EffectModel> Build(const std::string& text, const std::string& name = "t.lua") {
        game.dir().write("effect/neweffect/" + name, text);
        return BuildEffectModel(("Effect\\NewEffect\\" + name).c_str());
    }
    // A small white texture under the effect folder.
    void Texture(const std::string& name) {
        game.dir().write("effect/neweffect/" + name, image_files::SolidBmp(4, 4, 0xFFFFFF));
    }
    std::vector<std::string> ErrorLines() {
        std::vector<std::string> lines;
        if (!game.dir().exists("error.log")) return lines;
        std::istringstream in(game.dir().read("error.log"));
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) lines.push_back(line);
        return lines;
    }
    // Draws a model from a camera at the origin looking along +z; the triangles the device drew.
    int DrawTriangles(EffectModel& model, int x = 0, int y = 0, int z = 0) {
        plat::D3D9SetRecording(device.dev, true);
        model.Draw(x, y, z, 0, 0, 0);
        int n = 0;
        for (const auto& r : plat::D3D9Records(device.dev))
            n += int(r.primitiveCount);
        plat::D3D9SetRecording(device.dev, false);
        return n;
    }
};

template <class T> T& Element(EffectModel& model, size_t i) {
    return static_cast<T&>(*model.elements.at(i));
}

} // namespace scripted_test
