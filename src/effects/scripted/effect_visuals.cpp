/*
 * Steps texture animations, applies timed colour and size changes to effect models and picks
 * random spawn points. An event list must go through PrepareEffectEvents before ApplyEffectEvents,
 * which walks it in time order, while the events read their fade target through the links made
 * there. Progress is kept in the model's own cursor and not in the list, so several models can run
 * through one list. Events write a value and a rate per second into the model and do not advance
 * the value themselves.
 */
#include "effects/scripted/effect_visuals.h"

#include <algorithm>
#include <cmath>

#include "effects/objects/particle_sequences.h"
#include "effects/scripted/effect_draw.h"

const char* EffectTextureAnimation::Current() const {
    // The index wraps at frameCount, not at the number of files, so a count larger than the list
    // gives null for the extra frames.
    if (frameIndex < 0 || size_t(frameIndex) >= files.size()) return nullptr;
    return files[size_t(frameIndex)].c_str();
}

void EffectTextureAnimation::Step(float seconds) {
    if (frameCount < 1) return;
    // A call either adds time or changes the frame, not both. With a delay of 0.5 and steps of
    // 0.25 the timer reaches 0.75 on the third call and the fourth changes the frame.
    if (frameTimer > frameDelay) {
        if (++frameIndex >= frameCount) frameIndex = 0;
        frameTimer = 0.0f;
    } else {
        frameTimer += seconds;
    }
}

void HoEffectModelInterface::Reset() {
    *this = HoEffectModelInterface();
}

void HoEffectTextureModel::Reset() {
    HoEffectModelInterface::Reset();
    // The base reset has just set this to 1, but a quad starts hidden.
    visible = 0;
    quadType = EFFECT_QUAD_TYPE_FACING;
    animation = EffectTextureAnimation();
    axis[0] = 0.0f;
    axis[1] = 1.0f;
    axis[2] = 0.0f;
}

HoEffectBillboardAxialModel::HoEffectBillboardAxialModel() {
    size[0] = 10.0f;
    size[1] = 100.0f;
    size[2] = 50.0f;
}

void HoEffectBillboardAxialModel::Reset() {
    *this = HoEffectBillboardAxialModel();
}

void HoEffectMeshModel::Reset() {
    *this = HoEffectMeshModel();
}

HoEffectLineListModel::HoEffectLineListModel() {
    for (float& c : colour)
        c = 100.0f;
}

void HoEffectLineListModel::AddPoint(const float* point) {
    points.push_back({point[0], point[1], point[2]});
    const size_t keep = size_t(std::max(maxPoints, 1));
    // At least one point stays even when maxPoints is zero or negative. With 20 allowed, adding
    // the 21st erases the first.
    if (points.size() > keep) points.erase(points.begin(), points.end() - ptrdiff_t(keep));
}

namespace {

// The rate that reaches the target over the time between two events (no time counts as one
// second).
float RateTo(float from, float to, float seconds) {
    return (to - from) / (seconds == 0.0f ? 1.0f : seconds);
}

} // namespace

void HoEffectEventColor::Apply(HoEffectModelInterface& model) const {
    if (!fade)
        for (int i = 0; i < 4; ++i)
            model.colour[i] = RandomFloat(low[i], high[i]);
    if (!next) return;
    // The cast holds because PrepareEffectEvents links only events of the same kind.
    const auto* to = static_cast<const HoEffectEventColor*>(next);
    // The rate starts from the value the model has now: 255 at time 1 toward 55 at time 3 gives
    // -100 per second.
    for (int i = 0; i < 4; ++i)
        model.colourRate[i] =
            RateTo(model.colour[i], RandomFloat(to->low[i], to->high[i]), next->time - time);
}

void HoEffectEventSize::Apply(HoEffectModelInterface& model) const {
    if (!fade)
        for (int i = 0; i < 3; ++i)
            model.size[i] = RandomFloat(low[i], high[i]);
    if (!next) return;
    const auto* to = static_cast<const HoEffectEventSize*>(next);
    for (int i = 0; i < 3; ++i)
        model.sizeRate[i] = RateTo(model.size[i], RandomFloat(to->low[i], to->high[i]), next->time - time);
}

void PrepareEffectEvents(EffectEventList& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a->time < b->time; });
    for (size_t i = 0; i < events.size(); ++i) {
        events[i]->next = nullptr;
        // The links are raw pointers into the list's own events, so they must be rebuilt after
        // events are added or removed.
        for (size_t j = i + 1; j < events.size(); ++j)
            if (events[j]->fade && events[j]->kind == events[i]->kind) {
                events[i]->next = events[j].get();
                break;
            }
    }
}

void ApplyEffectEvents(HoEffectModelInterface& model, const EffectEventList& events) {
    const int32_t count = int32_t(events.size());
    int32_t i = model.eventCursor;
    // A cursor of -1 applies only events at time zero. Afterwards it moves only forward, so an
    // event is not applied twice until the cursor is set back to -1.
    if (i < 0) {
        i = 0;
        for (; i < count && events[size_t(i)]->time == 0.0f; ++i)
            events[size_t(i)]->Apply(model);
    } else {
        for (; i < count && events[size_t(i)]->time <= model.cycleTime; ++i)
            events[size_t(i)]->Apply(model);
    }
    model.eventCursor = i;
}

void HoEffectBoundingBox::RandomPoint(float* out) const {
    for (int i = 0; i < 3; ++i)
        out[i] = RandomFloat(range[2 * i], range[2 * i + 1]);
}

void HoEffectBoundingSphere::RandomPoint(float* out) const {
    // The point is put on the z axis at a random radius and then turned, so a low radius above
    // zero leaves the centre empty.
    const float r = RandomFloat(field[0], field[1]);
    const ParticleVec3 a = RandomVec3({field[2], field[3], field[4]}, {field[5], field[6], field[7]});
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = r;
    EffectRotatePoint(out, a[0], a[1], a[2]);
}

void HoEffectBoundingDoughnut::RandomPoint(float* out) const {
    const ParticleVec3 j = RandomVec3({field[0], field[1], field[2]}, {field[3], field[4], field[5]});
    out[0] = j[0];
    out[1] = j[1];
    out[2] = j[2] + RandomFloat(field[6], field[7]);
    const ParticleVec3 a = RandomVec3({field[8], field[9], field[10]}, {field[11], field[12], field[13]});
    // Turning about y alone keeps the ring level; its height comes only from the y jitter.
    EffectRotatePoint(out, 0.0f, a[1], 0.0f);
}
