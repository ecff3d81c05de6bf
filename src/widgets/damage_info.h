// The floating combat numbers: damage that fades in, rises and fades out over one second above
// the character it hit, and the defence, block and evade effects. The own character's results are
// reported to the server; every report the server relays is shown over the character it names.
#pragma once

#include "protocol/combat_relays.h"

#include <cstdint>
#include <memory>

struct smUNIT;
namespace UI {
class BitmapFont;
}

// The combat report, in both directions: smCOMBAT_INFO (protocol/combat_relays.h).

enum : int32_t {
    COMBAT_DEFENSE = 1,
    COMBAT_BLOCK = 2,
    COMBAT_EVADE = 3,
    COMBAT_SERVER_ONLY = 4,
    COMBAT_DAMAGE = 5,
    COMBAT_SECOND_NUMBER = 6,
};

struct smDAMAGE_INFO {
    int32_t active;
    int32_t unitId; // the character's server id when the entry was made
    smUNIT* unit;
    // The particle script's emitter index plus one; 0 until one was started.
    int32_t particle;
    int32_t kind;
    uint32_t expiry; // tick count at which the entry ends
    int32_t value;
    int32_t x, y;
    int32_t rise; // pixels added to y; goes down every frame, so the number rises
    int32_t alpha;
};

// The tick count of the last report sent.
extern uint32_t LastCombatInfoSendTick;

class CDamageInfoController {
  public:
    static constexpr int MAX_ENTRIES = 350;
    static constexpr uint32_t LIFE_MS = 1000;
    static constexpr uint32_t FADE_MS = 500;
    static constexpr uint32_t SEND_INTERVAL_MS = 128;
    static constexpr uint32_t RISE_STEP_MS = 16;

    CDamageInfoController();
    virtual ~CDamageInfoController();
    CDamageInfoController(const CDamageInfoController&) = delete;
    CDamageInfoController& operator=(const CDamageInfoController&) = delete;

    // Zeroes the entries and loads the three fonts.
    void Init();
    // A result of the own character: the bar's pop-up for kinds below 4, the report on the Main link
    // (at most one per 128 ms; the others are dropped), and damage shown at once.
    void SendInfo(int kind, int value);
    // One entry over the character the report names; nothing while the game is in the background.
    void AddInfo(const smCOMBAT_INFO* message);
    // Draws and ages every entry; once per frame in game mode.
    void Render();

    std::unique_ptr<smDAMAGE_INFO[]> entries;
    uint32_t counter = 0;
    int32_t riseStep = 0;
    uint32_t lastStepTick = 0;
    std::shared_ptr<UI::BitmapFont> othersFont;
    std::shared_ptr<UI::BitmapFont> thirdFont;
    std::shared_ptr<UI::BitmapFont> ownFont;
};
