/*
 * Shows combat results as numbers or particle effects that follow a character on the screen.
 * SendInfo takes the own character's results, reports them over the main connection and passes
 * damage straight to AddInfo. AddInfo fills the next slot of a fixed ring, and Render walks that
 * ring, ending, fading, placing and drawing the entries. Init has to come first: without the ring
 * AddInfo returns at once and Render has nothing to walk.
 */
#include "widgets/damage_info.h"

#include "protocol/combat_relays.h"
#include "base/process_globals.h"
#include "effects/objects/particle_scripts.h"
#include "engine/d3d_device.h"
#include "interface/interface_states.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "messages/net_services.h"
#include "messages/unit_finders.h"
#include "units/unit.h"
#include "widgets/bitmap_font.h"
#include "widgets/format_literal.h"
#include "win32.h"

#include <cstring>

uint32_t LastCombatInfoSendTick = 0;

namespace {

constexpr int TEXT_SIZE = 32;
constexpr int ANCHOR_LEFT = 20, ANCHOR_UP = 64;

// Indexed by kind - 1, so the order must follow COMBAT_DEFENSE (1), COMBAT_BLOCK (2) and
// COMBAT_EVADE (3).
const char* const ParticleNames[] = {"DefenseInfo", "BlockInfo", "EvadeInfo"};

std::shared_ptr<UI::BitmapFont> LoadFont(const char* description, const char* page) {
    auto font = std::make_shared<UI::BitmapFont>(0, 0, 0, 0);
    font->LoadDescription(description);
    font->pageImage = UI::ImageLoader::Load(page);
    return font;
}

// Render calls this again each frame, so the number follows the unit. A screenRect from 100 to 180
// across with its top at 200 gives x = 100 + 40 - 20 = 120 and y = 200 - 64 = 136.
void Anchor(smDAMAGE_INFO& entry) {
    const int32_t* rect = entry.unit->screenRect;
    entry.x = rect[0] + ((rect[2] - rect[0]) >> 1) - ANCHOR_LEFT;
    entry.y = rect[1] - ANCHOR_UP;
}

} // namespace

CDamageInfoController::CDamageInfoController() = default;

CDamageInfoController::~CDamageInfoController() = default;

void CDamageInfoController::Init() {
    entries = std::make_unique<smDAMAGE_INFO[]>(MAX_ENTRIES);
    std::memset(entries.get(), 0, sizeof(smDAMAGE_INFO) * MAX_ENTRIES);
    othersFont = LoadFont("image\\fonts\\font.dat", "image\\fonts\\font1.png");
    ownFont = LoadFont("image\\fonts\\font.dat", "image\\fonts\\font2.png");
    thirdFont = LoadFont("image\\fonts\\font3.dat", "image\\fonts\\font3.png");
    // The first pass measures from here, not from the start of the clock: a step measured from 0
    // would fling the first numbers off the screen.
    lastStepTick = GetTickCount();
}

void CDamageInfoController::SendInfo(int kind, int value) {
    if (kind < COMBAT_SERVER_ONLY) AddBarPopup(kind);
    smCOMBAT_INFO message = MakeCombatInfo(0, kind, value);
    const uint32_t now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps. After 128 ms a report is
    // still dropped, after 129 ms it passes.
    if (now - LastCombatInfoSendTick > SEND_INTERVAL_MS) {
        if (lpConnMain) lpConnMain->Send(&message, sizeof message, 1);
        LastCombatInfoSendTick = now;
    }
    if (kind == COMBAT_DAMAGE) {
        // AddInfo reads -1 as the own character; this entry is made even when the report above was
        // held back.
        message.unitId = -1;
        AddInfo(&message);
    }
}

void CDamageInfoController::AddInfo(const smCOMBAT_INFO* message) {
    if (!message || !entries || GetForegroundWindow() != MainWindow) return;
    // At counter 350 slot 0 is used again, even if its entry is still showing. The slot is cleared
    // before the unit is looked up, so an unknown id leaves it inactive.
    smDAMAGE_INFO& entry = entries[counter % MAX_ENTRIES];
    std::memset(&entry, 0, sizeof entry);
    smUNIT* unit = message->unitId == -1 ? PlayerUnit : FindCharacterById(message->unitId);
    if (unit) {
        entry.unit = unit;
        entry.unitId = static_cast<int32_t>(unit->serverId);
        entry.kind = message->kind;
        entry.value = message->value;
        entry.expiry = GetTickCount() + LIFE_MS;
        Anchor(entry);
        entry.alpha = 0;
        entry.active = 1;
    }
    ++counter;
}

void CDamageInfoController::Render() {
    const uint32_t now = GetTickCount();
    int clipWidth = 0, clipHeight = 0;
    GetBackBufferSize(&clipWidth, &clipHeight);
    for (int i = 0; entries && i < MAX_ENTRIES; ++i) {
        smDAMAGE_INFO& entry = entries[i];
        if (!entry.active || !entry.unit) continue;
        // The unit's slot now holds someone else.
        if (static_cast<int32_t>(entry.unit->serverId) != entry.unitId) {
            std::memset(&entry, 0, sizeof entry);
            continue;
        }
        // Mend: compared as plain unsigned numbers, an entry made in the last second before the tick
        // count wraps (every 49.7 days) had an expiry below now and ended unseen; the difference
        // tells which comes first across the wrap.
        if (static_cast<int32_t>(entry.expiry - now) < 0) {
            entry.active = 0;
            continue;
        }
        // Here 0 to 1000. With 900 left the alpha is 100 * 255 / 500 = 51, at 500 it peaks at 255,
        // and with 250 left it is down to 127.
        const int32_t remaining = static_cast<int32_t>(entry.expiry - now);
        if (remaining == 0)
            entry.alpha = 0;
        else if (remaining < int32_t(FADE_MS))
            entry.alpha = remaining * 255 / int32_t(FADE_MS);
        else
            entry.alpha = (int32_t(LIFE_MS) - remaining) * 255 / int32_t(FADE_MS);
        const bool own = entry.unit == PlayerUnit;
        char text[TEXT_SIZE];
        if (own)
            UI::FormatInto<int>(text, sizeof text, "-%d", entry.value);
        else
            UI::FormatInto<int>(text, sizeof text, "%d", entry.value);
        Anchor(entry);
        smUNIT& unit = *entry.unit;
        std::shared_ptr<UI::BitmapFont> font;
        switch (entry.kind) {
        case COMBAT_DEFENSE:
        case COMBAT_BLOCK:
        case COMBAT_EVADE:
            // Started once, then moved with the unit; a failed start leaves 0, so the next frame
            // tries again.
            if (entry.particle == 0) {
                const int index =
                    StartParticleScript(ParticleNames[entry.kind - 1], unit.pX, unit.pY, unit.pZ, 0.0f);
                // Emitter 0 is a real emitter: the handle keeps one more, so 0 means none started.
                entry.particle = index >= 0 ? index + 1 : 0;
            }
            if (entry.particle != 0)
                MoveParticleScript(entry.particle - 1, float(unit.pX), float(unit.pY), float(unit.pZ));
            break;
        case COMBAT_DAMAGE:
            font = own ? ownFont : othersFont;
            break;
        case COMBAT_SECOND_NUMBER:
            font = thirdFont;
            break;
        default:
            break;
        }
        // The particle kinds leave the font null. Entries share the fonts, so position, text and
        // colour are set anew before each draw.
        if (font) {
            font->SetPosition(entry.x, entry.y + entry.rise);
            font->SetText(text);
            font->colour = static_cast<uint32_t>(entry.alpha) << 24 | 0xFFFFFF;
            font->Render(0, 0, clipWidth, clipHeight, 0, 0);
        }
        entry.rise -= riseStep;
    }
    // The step found here is used by the next frame. Below 16 ms lastStepTick stays, so short
    // frames add up: 10 ms gives 0, 20 ms gives 1.
    const uint32_t since = now - lastStepTick;
    if (since < RISE_STEP_MS) {
        riseStep = 0;
    } else {
        riseStep = static_cast<int32_t>(since / RISE_STEP_MS);
        lastStepTick = now;
    }
}
