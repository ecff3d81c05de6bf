// The event arena's state, its team order and its score board.
#include "world/event_arena.h"

#include "base/process_globals.h"
#include "base/settings.h"
#include "gamedata/clan_code.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "sound/game_sound.h"
#include "engine/font_image_text.h"
#include "units/unit.h"
#include "world/castle_siege.h"
#include "world/event_arena_areas.h"
#include "world/field_warps.h"
#include "world/warp_links.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

sEVENT_ARENA_STATE EventArenaState = {};
ZezovuroAnim EventAnnounceAnim = {};
ZezovuroAnim EventSecondAnim = {};
int32_t EventTeamOrder[EVENT_TEAMS] = {0, 1, 2, 3};

const sARENA_POINT ArenaPoints[] = {
    {19485, 1154, 2615},
    {19620, 1154, 2480},
    {19350, 1154, 2750},
    {19700, 1154, 2700},
};
const int ARENA_POINT_COUNT = static_cast<int>(sizeof ArenaPoints / sizeof ArenaPoints[0]);

// Orders the team numbers by score, highest first, and leaves the scores in place: 5, 9, 9, 2
// gives 1, 2, 0, 3. Starting from 0 to 3 each time makes equal scores come out the same way on
// every call, though not always by team number: 5, 5, 9, 0 gives 2, 1, 0, 3.
int SortEventTeams() {
    for (int i = 0; i < EVENT_TEAMS; ++i)
        EventTeamOrder[i] = i;
    for (int p = 0; p < EVENT_TEAMS; ++p)
        for (int q = p + 1; q < EVENT_TEAMS; ++q)
            if (EventArenaState.teamScores[EventTeamOrder[p]] <
                EventArenaState.teamScores[EventTeamOrder[q]]) {
                const int32_t t = EventTeamOrder[p];
                EventTeamOrder[p] = EventTeamOrder[q];
                EventTeamOrder[q] = t;
            }
    return 1;
}

sEVENT_RESULT EventResult = {};

namespace {

// The board's digit of each team.
constexpr int TeamDigit[EVENT_TEAMS] = {3, 0, 2, 1};
constexpr int EVENT_ARENA_FIELD = 30;
constexpr int RETURN_FIELD = 9;
constexpr int ARENA_SOUND = 18;
constexpr int ARENA_SOUND_VOLUME = 400;
constexpr int ANIM_ROUND_RESULT = 2;
constexpr int ANIM_ROUND_END = 3;
// The eight result kinds take the animations 5 to 12, between opening and closing, so
// EVENT_KIND_MAX cannot grow without moving the closing number.
constexpr int ANIM_ANNOUNCE_OPEN = 4;
constexpr int ANIM_ANNOUNCE_CLOSE = 13;
constexpr int ANIM_RUNNING = 2; // CheckZezovuroAnim: a track still moves
constexpr int EVENT_KIND_MAX = 8;
constexpr uint32_t BOARD_ROUND_COLOUR = 0xFF50FF28;
constexpr uint32_t BOARD_TIME_COLOUR = 0xFF50A0FF;
constexpr uint32_t BOARD_OWN_COLOUR = 0xFFFFFF00;
constexpr uint32_t BOARD_OTHER_COLOUR = 0xFFFF8000;
constexpr uint32_t BOARD_FLASH_COLOUR = 0x00FF8040;
constexpr int BOARD_PLAY_MINUTES_MAX = 99;

// Whether a game-clock time has come, across the clock's wrap.
bool Reached(DWORD time) {
    // The signed difference holds while the two times are less than 2^31 ms apart: a time of
    // 0xFFFFFFF0 has come when the clock reads 0x10, as the difference is 0x20.
    return static_cast<int32_t>(GameClock - time) >= 0;
}

bool InArena(const smUNIT* player) {
    return IsInEventArena(player->pX, player->pY, player->pZ, EVENT_ARENA_BOX_A) ||
           IsInEventArena(player->pX, player->pY, player->pZ, EVENT_ARENA_BOX_B);
}

bool LiesDead(const smUNIT* player) {
    return player->motion && player->motion->stateCode == MOTION_STATE_DIE;
}

void DrawBanner(const sEVENT_ARENA_STATE& a) {
    if (a.bannerCountdown <= 0 || (a.bannerFlags & EVENT_BANNER_HIDDEN)) return;
    // The server's text need not end within the field.
    char text[EVENT_BANNER_SIZE];
    std::memcpy(text, a.banner, sizeof text);
    text[EVENT_BANNER_SIZE - 1] = 0;
    const int length = static_cast<int>(std::strlen(text));
    // The three bytes go below a full alpha: red 255, green 128 and blue 0 give 0xFFFF8000.
    const uint32_t colour = 0xFF000000u | uint32_t(a.bannerColour[0]) << 16 |
                            uint32_t(a.bannerColour[1]) << 8 | a.bannerColour[2];
    // Each letter moves the start 16 to the left of 320, so ten letters start at 160.
    DrawFontImageText(text, 320 - 16 * length, 330, colour, 2.0f);
}

// Ends the round: the closing animation, then the warp the round names.
void EndRound(sEVENT_ARENA_STATE& a, smUNIT* player) {
    if (CheckZezovuroAnim(&EventAnnounceAnim, 0) == ANIM_RUNNING) {
        CheckZezovuroAnim(&EventAnnounceAnim, 1);
        StartZezovuroAnim(ANIM_ROUND_END, &EventAnnounceAnim, 0);
        PlayCommonSound(ARENA_SOUND, ARENA_SOUND_VOLUME);
    }
    if (a.returnTarget == EVENT_RETURN_SAVED_POINT) {
        WarpToField(RETURN_FIELD);
    } else if (a.returnTarget == EVENT_RETURN_NONE) {
        if (CheckZezovuroAnim(&EventSecondAnim, 0)) CheckZezovuroAnim(&EventSecondAnim, 1);
    } else if (a.returnTarget >= 0 && a.returnTarget < ARENA_POINT_COUNT) {
        // A dead player, or one who has already left the arena, is not warped and gets no
        // announcement.
        if (!LiesDead(player) && InArena(player)) {
            const sARENA_POINT& p = ArenaPoints[a.returnTarget];
            // Map units become position units by the factor 256; the point's height is not passed
            // on.
            WarpToFieldPoint(EVENT_ARENA_FIELD, p.x * 256, p.z * 256);
            a.announceCountdown = EVENT_ANNOUNCE_STEPS;
            a.announceKind = a.resultKind;
        }
    }
    // Done for every return target: it ends the cheer that RunEventArena queued during the wait.
    // Clearing roundEnd then keeps the next step from ending the round again.
    player->SetMotion(MOTION_STATE_STAND);
    player->queuedMotionState = 0;
    a.roundEnd = 0;
}

} // namespace

// Rounds 1 to 4 and rounds 5 to 6 leave different states for the result window. For other rounds
// it returns 0 and EventResult keeps what it held.
int MakeEventResult() {
    const int round = EventArenaState.round;
    if (round >= 1 && round <= 4) {
        EventResult.state = 4;
        EventResult.subState = 2;
        return 1;
    }
    if (round == 5 || round == 6) {
        EventResult.state = 2;
        EventResult.subState = 1;
        return 1;
    }
    return 0;
}

// Plays opening, kind and closing in that order; kind 3 starts the animations 4, 7 and 13. A kind
// outside 1 to 8 gets only the opening and closing, but is still passed to the sound queue. With
// sound switched off the animations are left out as well.
int PlayEventAnnouncement(int kind) {
    if (!SettingsWindow::Applied(SET_SOUND)) return 0;
    StartZezovuroAnim(ANIM_ANNOUNCE_OPEN, nullptr, 0);
    if (kind >= 1 && kind <= EVENT_KIND_MAX) StartZezovuroAnim(ANIM_ANNOUNCE_OPEN + kind, nullptr, 0);
    StartZezovuroAnim(ANIM_ANNOUNCE_CLOSE, nullptr, 0);
    QueueAnnounceSound(kind);
    return 1;
}

int DrawEventScoreBoard() {
    const sEVENT_ARENA_STATE& a = EventArenaState;
    // Drawn before the checks below, so the banner also shows outside the arena and after the
    // board's time is over.
    DrawBanner(a);
    const smUNIT* player = PlayerUnit;
    if (Reached(a.boardEnd) || !player || !InArena(player)) return 0;

    const int c = WinSizeX / 2;
    char text[64];
    std::snprintf(text, sizeof text, "ROUND %d", a.round);
    DrawFontImageText(text, c - 120, 8, BOARD_ROUND_COLOUR, 0.9f);
    int minutes = 0, seconds = 0;
    if (a.playStart) {
        // The unsigned difference stays right across the clock's wrap. 125000 ms are 125 seconds,
        // shown as 2:5; past 99 minutes only the seconds go on changing.
        const uint32_t played = (GameClock - a.playStart) / 1000;
        minutes = static_cast<int>(std::min<uint32_t>(played / 60, BOARD_PLAY_MINUTES_MAX));
        seconds = static_cast<int>(played % 60);
    }
    std::snprintf(text, sizeof text, "PlayTime %d:%d", minutes, seconds);
    DrawFontImageText(text, c + 80, 10, BOARD_TIME_COLOUR, 0.7f);
    const int flash = std::clamp(a.scoreFlash, 0, 255);
    // The flash colour has no alpha of its own, so the fading value can be put on top: a flash of
    // 255 is fully transparent, 55 gives alpha 200, and at 0 the normal colour returns.
    const uint32_t scoreColour =
        flash ? (uint32_t(255 - flash) << 24 | BOARD_FLASH_COLOUR) : BOARD_OWN_COLOUR;
    std::snprintf(text, sizeof text, "Score %d", a.ownScore);
    DrawFontImageText(text, c - 120, 40, scoreColour, 0.9f);

    // The order is worked out anew for each drawing, so the rows follow the scores without the
    // message code having to sort them.
    SortEventTeams();
    int y = 32;
    for (int i = 0; i < EVENT_TEAMS; ++i, y += 18) {
        const int team = EventTeamOrder[i];
        DrawFontImageDigit(TeamDigit[team], c + 80, y, 0xFFFFFFFF, 0.7f);
        std::snprintf(text, sizeof text, "Team %d", a.teamScores[team]);
        DrawFontImageText(text, c + 110, y, team == a.ownTeam ? BOARD_OWN_COLOUR : BOARD_OTHER_COLOUR, 0.7f);
    }
    return 0;
}

// One step of the arena: the banner, the round's announcement and end, the delayed result
// announcement, the score flash and the castle cheer. The round's part needs a player and a
// roundEnd other than 0; the countdowns run without them.
int RunEventArena() {
    sEVENT_ARENA_STATE& a = EventArenaState;
    smUNIT* player = PlayerUnit;
    if (a.bannerCountdown > 0) --a.bannerCountdown;
    if (a.roundEnd && player) {
        if (a.announceTime && Reached(a.announceTime)) {
            if (CheckZezovuroAnim(&EventAnnounceAnim, 0) != ANIM_RUNNING) {
                // MakeEventResult runs only while the event window shows the round, because &&
                // stops at a false left side; otherwise the animation starts without a result.
                const int withResult = EventResult.windowState == 1 && MakeEventResult() ? 1 : 0;
                StartZezovuroAnim(ANIM_ROUND_RESULT, &EventAnnounceAnim, withResult);
                PlayCommonSound(ARENA_SOUND, ARENA_SOUND_VOLUME);
            }
            // Cleared even when the animation was already running, so that the announcement is
            // tried once a round.
            a.announceTime = 0;
        }
        if (Reached(a.roundEnd))
            EndRound(a, player);
        else if (a.returnTarget >= 0)
            player->queuedMotionState = MOTION_STATE_CHEER;
    }
    // Stands outside the round's block because EndRound sets the countdown and clears roundEnd in
    // the same call. That same step already takes one off: 70 becomes 69.
    if (a.announceCountdown > 0 && --a.announceCountdown == 0 && a.announceKind >= 1 &&
        a.announceKind <= EVENT_KIND_MAX)
        PlayEventAnnouncement(a.announceKind);
    a.scoreFlash = std::max(a.scoreFlash - EVENT_FLASH_STEP, 0);

    const CastleSiegeStatus& castle = KnownSiege;
    // Both clan codes must be set, or a player without a clan would match a castle without an
    // owner. The cheer is queued only when no other motion waits, so it does not replace, say, a
    // queued item use.
    if (player && castle.state == 3 && castle.ownerClan && player->smCharInfo.clanCode &&
        NormalizeClanCode(player->smCharInfo.clanCode) == castle.ownerClan && !player->queuedMotionState)
        player->queuedMotionState = MOTION_STATE_CHEER;
    return 1;
}
