// Guards and helpers for the effect-object tests: the manager, the physics table, the screen
// effect and the image store emptied for a test and again after it; effects that record what is
// asked of them; INI files and image frames written into the test's game folder.
#pragma once

#include "../engine/image_files.h"
#include "effects/objects/effect_image_store.h"
#include "effects/objects/effect_object.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/effect_primitives.h"
#include "effects/objects/physics_objects.h"
#include "support/temp_dir.h"

#include <string>
#include <utility>
#include <vector>

namespace effect_test {

constexpr int kMap = 256;

// The running effects and the physics table emptied, the screen effect reset and the image
// store emptied for the test; the same after it, with the image store given back.
class ScopedEffectState {
  public:
    ScopedEffectState() : savedImages_(EffectImages) { Empty(); }
    ~ScopedEffectState() {
        Empty();
        EffectImages = savedImages_;
    }
    ScopedEffectState(const ScopedEffectState&) = delete;
    ScopedEffectState& operator=(const ScopedEffectState&) = delete;

  private:
    static void Empty() {
        EffectObjects.DeleteAll();
        ClearPhysicsObjects();
        ScreenEffect.ResetPrimitive();
        EffectImages.Reset();
    }
    EffectImageStore savedImages_;
};

// An effect that writes "<name>.main", "<name>.draw" and "<name>.deleted" into a log as it is
// stepped, drawn and deleted; with endAfter it clears its live field in its endAfter-th step.
class RecordingEffect : public HoEffectObject {
  public:
    RecordingEffect(std::vector<std::string>* log, std::string name, int endAfter = 0)
        : log_(log), name_(std::move(name)), endAfter_(endAfter) {
        live = 1;
    }
    ~RecordingEffect() override { log_->push_back(name_ + ".deleted"); }
    int Main() override {
        log_->push_back(name_ + ".main");
        if (endAfter_ > 0 && --endAfter_ == 0) live = 0;
        return 1;
    }
    int Draw(int, int, int, int, int, int) override {
        log_->push_back(name_ + ".draw");
        return 1;
    }

  private:
    std::vector<std::string>* log_;
    std::string name_;
    int endAfter_;
};

// The log's entries with that suffix, in order ("a.draw", "b.draw" for ".draw").
inline std::vector<std::string> Calls(const std::vector<std::string>& log, const std::string& suffix) {
    std::vector<std::string> out;
    for (const std::string& s : log)
        if (s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(s.substr(0, s.size() - suffix.size()));
    return out;
}

// An [IMAGE] set of `count` white BMP frames "Effect\ImageData\<stem>\<stem>N.bmp" and its INI
// "Effect\ImageData\<stem>.ini"; the INI's game path.
inline std::string WriteImageSet(testing_support::TempDir& dir, const std::string& stem, int count) {
    for (int i = 1; i <= count; ++i)
        dir.write("effect/imagedata/" + stem + "/" + stem + std::to_string(i) + ".bmp",
                  image_files::Bmp(4, 4, [](int, int) { return 0xFFFFFFu; }));
    dir.write("effect/imagedata/" + stem + ".ini", "[IMAGE]\nName=Effect\\ImageData\\" + stem + "\\" + stem +
                                                       ".bmp\nCount=" + std::to_string(count) + "\n");
    return "Effect\\ImageData\\" + stem + ".ini";
}

// An [ANIMATION] file "Effect\AnimationData\<stem>.ini" with the given lines after the section;
// its game path.
inline std::string WriteAnimation(testing_support::TempDir& dir, const std::string& stem,
                                  const std::string& body) {
    dir.write("effect/animationdata/" + stem + ".ini", "[ANIMATION]\n" + body);
    return "Effect\\AnimationData\\" + stem + ".ini";
}

} // namespace effect_test
