// The family of clan, siege, event, quest and window messages: windows the server opens, the
// clan and siege events, the tower event's rounds and score board, and the answers to quest
// commands.
#include "base/process_globals.h"
#include "clan/castle_tax.h"
#include "clan/clan_services.h"
#include "clan/clan_windows.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/item_flow.h"
#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "gamedata/motion_states.h"
#include "interface/zezovuro_overlay.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/clan_event_messages.h"
#include "messages/game_save.h"
#include "protocol/item_use_messages.h" // MSG_TEXT_BOX: the survey request; its answers go back under it
#include "net/message_codes.h"
#include "net/message_families.h"
#include "net/message_reader.h"
#include "messages/net_services.h"
#include "net/protocol.h"
#include "protocol/event_messages.h"
#include "protocol/item_processing_messages.h"
#include "protocol/npc_services.h"
#include "protocol/quest_steps.h"
#include "protocol/ranking_board.h"
#include "protocol/window_signals.h"
#include "messages/receive_dispatcher.h"
#include "net/send_path.h"
#include "messages/skill_requests.h"
#include "messages/unit_finders.h"
#include "world/quest_allowances.h"
#include "skills/skill_services.h"
#include "sound/bgm_stream.h"
#include "sound/game_sound.h"
#include "units/player_input.h"
#include "units/unit.h"
#include "widgets/grand_fury.h"
#include "world/event_arena.h"
#include "world/experience.h"
#include "world/play_rules.h"
#include "world/play_state.h"
#include "world/warp_links.h"
#include "world/world_services.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

// Keeps a single notice: while kept is set, a further MSG_HELD_NOTICE is dropped and does not
// overwrite the first.
sHELD_NOTICE HeldNotice = {};
// The parts of the list are put together here, each at its index times the part stride, before the
// window gets the whole buffer.
uint8_t ManufactureListBuffer[MANUFACTURE_LIST_SIZE] = {};
// Game-clock end of the quiet time; 0 means that none has been set, so a computed end must never
// be stored as 0.
DWORD ClassMasterQuietUntil = 0;

namespace {

constexpr uint32_t MSG_SIEGE_TEXT = 0x4847005F;

// The window ids the interface knows (0..18 and the system menu at 100).
constexpr int WINDOW_ID_MAX = 100;
constexpr const char* OVERWEIGHT_TEXT = "Không thể mang thêm được nữa ";
constexpr DWORD CLASS_MASTER_QUIET_MS = 5000;
constexpr int MOTION_ARENA_CHEER = 544;
constexpr int CONFIRM_BOX_KIND = 5;
constexpr int CONFIRM_ROW = 17;
// The block handed to the clan module on an accept runs from account up to the start of text, so
// its size follows the struct's layout.
constexpr int CLAN_EVENT_BLOCK = offsetof(sCLAN_EVENT, account),
              CLAN_EVENT_TEXT = offsetof(sCLAN_EVENT, text);

bool Overweight() {
    // A load equal to the limit still passes: 500 of 500 opens the window, 501 of 500 does not.
    // Without a player unit nothing counts as overweight.
    return PlayerUnit && PlayerUnit->smCharInfo.weight > PlayerUnit->smCharInfo.weightLimit;
}

// The windows that carry items refuse to open over the weight limit.
bool OpenCarryWindow(int id, int value) {
    if (Overweight()) {
        MessageBoxWindow::ShowText(OVERWEIGHT_TEXT);
        return false;
    }
    InterfaceMainBar::OpenWindow(id, value, 0);
    return true;
}

bool PlayerLiesDead() {
    return GetPlayerMotionState() == MOTION_STATE_DIE;
}

void OnClassMaster(const MessageReader& m) {
    if (GetPlayerFieldNumber() < 0 || !PlayerUnit) return;
    int value = m.Int32(offsetof(sCLASS_MASTER, offer));
    // A second message inside the quiet time counts as none.
    if (ClassMasterQuietUntil && static_cast<int32_t>(GameClock - ClassMasterQuietUntil) < 0) value = 0;
    // The quiet time is renewed by a message that falls inside it too. One at 1000 ms sets the end
    // to 6000; one at 4000 is taken as 0 and moves the end to 9000, so one at 7000 is taken as 0
    // as well.
    ClassMasterQuietUntil = GameClock + CLASS_MASTER_QUIET_MS;
    // The sum can wrap to exactly 0, which would read as no quiet time; 1 ms later does no harm.
    if (!ClassMasterQuietUntil) ClassMasterQuietUntil = 1;
    const int field = GetPlayerFieldNumber();
    const int c = PlayerUnit->smCharInfo.classCode;
    const bool raceT = (c >= 0 && c <= 4) || c == 9 || c == 11;
    const bool raceM = c >= 5 && c <= 11;
    if ((field == 3 && raceT) || (field == 21 && raceM)) OpenTrainerMenu(value);
}

// The two texts of the siege film: the second starts after the first's end; either is cut at
// the message's end, and a first text without an end leaves the second empty.
void OnSiegeTexts(const MessageReader& m) {
    constexpr int FIRST = 16;
    if (m.size() <= FIRST) return;
    const char* start = reinterpret_cast<const char*>(m.data()) + FIRST;
    const int room = m.size() - FIRST;
    // The search is bounded by the bytes that arrived, because the first text may come without a
    // terminator.
    const void* end = std::memchr(start, 0, static_cast<size_t>(room));
    char first[256] = {}, second[256] = {};
    const int firstLength = end ? static_cast<int>(static_cast<const char*>(end) - start) : room;
    // The precision keeps snprintf from reading past the message when no terminator was found. A
    // text longer than 255 bytes is cut by the size of first.
    std::snprintf(first, sizeof first, "%.*s", firstLength, start);
    // With 10 bytes after the header holding "abc", a zero and "defghi", firstLength is 3, so the
    // second text starts 4 bytes in and has 6 bytes. When the zero is the last byte, nothing is
    // left to read and second stays empty.
    if (end && firstLength + 1 < room)
        m.Text(FIRST + firstLength + 1, room - firstLength - 1, second, sizeof second);
    SiegeWindow::OpenMovieWindow(first, second);
}

void OnClanEvent(const MessageReader& m) {
    // The fixed fields must be complete, but the text may be missing: a message that ends exactly
    // where it would begin goes on with an empty text.
    if (!m.Fits(0, CLAN_EVENT_TEXT)) return;
    const int kind = m.Int32(offsetof(sCLAN_EVENT, kind));
    const int32_t senderId = m.Int32(offsetof(sCLAN_EVENT, senderId));
    smUNIT* unit = FindUnitById(senderId);
    char text[128] = {};
    if (m.size() > CLAN_EVENT_TEXT) m.Text(CLAN_EVENT_TEXT, m.size() - CLAN_EVENT_TEXT, text, sizeof text);
    const int state = cldata.myPos;
    // The kind has to suit the player's own clan state: an invitation counts at 102 or 103, an
    // accept at 101 or 104. Any other pairing is dropped silently.
    if (kind == CLAN_EVENT_INVITE && (state == 102 || state == 103)) {
        // An invitation needs the sender's unit, for the name and the portrait. An accept does
        // without it and passes class and level as 0.
        if (!unit) return;
        OnClanInvitation(text, unit->smCharInfo.szName);
        PortraitState.playerButtons = 0;
        SetPortraitChar(unit);
        PortraitState.playerButtons = 1;
        ClanInviteSenderId = senderId;
    } else if (kind == CLAN_EVENT_ACCEPT && (state == 101 || state == 104)) {
        // One byte more than the block, so that a block filled to its end still has a terminator.
        char block[CLAN_EVENT_TEXT - CLAN_EVENT_BLOCK + 1] = {};
        m.Text(CLAN_EVENT_BLOCK, CLAN_EVENT_TEXT - CLAN_EVENT_BLOCK, block, sizeof block);
        // The answering character's id: the clan module registers only the one it invited.
        OnClanJoinAccepted(senderId, block, text, unit ? unit->smCharInfo.classCode : 0,
                           unit ? unit->smCharInfo.level : 0);
    }
}

void OnQuestEvent(const MessageReader& m) {
    const int kind = m.Int32(offsetof(sQUEST_EVENT, kind));
    if (kind == 16) {
        ClearPlayerTarget();
        if (smUNIT* unit = FindUnitById(m.Int32(offsetof(sQUEST_EVENT, value)))) {
            PortraitState.playerButtons = 0;
            SetPortraitChar(unit);
            PortraitState.playerButtons = 1;
        }
        // Runs whether or not the unit was found; a missing unit costs only the portrait.
        FinishChangeJobQuest4(1);
    } else if (kind == 40) {
        QuestWindow::SetLevelQuest(1);
    } else {
        QuestWindow::OnServerEvent();
    }
}

// ---- The tower event ----

void StartArenaPair(int second) {
    // Fills both overlay slots: animation 14 in the announce slot and the caller's choice in the
    // second. A round start passes 15, the end of the event 16.
    StartZezovuroAnim(14, &EventAnnounceAnim, 0);
    StartZezovuroAnim(second, &EventSecondAnim, 0);
    EventArenaState.arenaFlag = 1;
}

void StopArenaMusic() {
    StopBgm();
}

void OnArenaEvent(const MessageReader& m) {
    LoadZezovuroData();
    // Covers the fields the kinds share. The prize needs the longer ARENA_EVENT_SIZE, which the
    // ARENA_ROUND_WON case checks for itself.
    if (!m.Fits(0, ARENA_EVENT_READ_SIZE)) return;
    sEVENT_ARENA_STATE& a = EventArenaState;
    const int value = m.Int32(offsetof(sARENA_EVENT, value));
    const int kind = m.Int32(offsetof(sARENA_EVENT, kind));
    // The same field is the round number in the round messages and the stage in the score board
    // message.
    const int at16 = m.Int32(offsetof(sARENA_EVENT, round));
    switch (kind) {
    case ARENA_ROUND_START:
        CheckZezovuroAnim(&EventAnnounceAnim, 1);
        // A negative round is an advance notice: it sets the countdown and the kind, then returns
        // without touching the round, the music or the player's motion. It comes before the death
        // check, so a dead player gets it too.
        if (at16 < 0) {
            a.announceCountdown = 210;
            a.announceKind = value + 1;
            return;
        }
        // A dead player is left out of the round start, the event's end and the prize. Score
        // boards are still taken.
        if (PlayerLiesDead()) return;
        a.round = at16;
        // Both times count from now, so the announce time falls 4 s before the round's end time.
        // At the end of the event the gap is 2 s.
        a.roundEnd = GameClock + 9000;
        a.announceTime = GameClock + 5000;
        // Targets are stored one higher than the message's value, so value 0 becomes 1; the end of
        // the event stores -1 instead.
        a.returnTarget = value + 1;
        StopArenaMusic();
        QueueAnnounceSound(14);
        SetPlayerMotion(MOTION_ARENA_CHEER);
        StartArenaPair(15);
        return;
    case ARENA_SCORE_BOARD: {
        if (value) a.scoreFlash = 255;
        // While a round end is pending the stage is not followed, so a score board cannot start
        // music over the announcement. a.stage keeps its old value, and the first board after
        // roundEnd is cleared still counts as a change.
        if (!a.roundEnd) {
            const int stage = at16;
            // Score boards may repeat the same stage, and only a change starts a track. Stages 1,
            // 4 and 7 do so; going from 1 to 2 just stores the new stage, and track 7 is left
            // alone.
            if (stage != a.stage) {
                if (stage == 1) {
                    PlayBgmNow(7);
                    // A start at clock 0 is stored as 1, so playStart is nonzero once play has
                    // begun.
                    a.playStart = GameClock ? GameClock : 1;
                } else if (stage == 4) {
                    PlayBgmNow(8);
                } else if (stage == 7) {
                    PlayBgmNow(9);
                }
            }
            a.stage = stage;
        }
        sARENA_SCORES board;
        // When the board cannot be read, the flash and the stage set above stay, while the old
        // scores and the old end time are kept.
        if (!ReadMessage(m.data(), m.size(), &board)) return;
        // Each board that is read moves the end to 10 s from now, so regular updates keep
        // extending it.
        a.boardEnd = GameClock + 10000;
        a.teamScores[0] = board.firstTeam;
        a.teamScores[1] = board.secondTeam;
        a.teamScores[2] = board.thirdTeam;
        a.teamScores[3] = board.fourthTeam;
        a.ownScore = board.ownScore;
        a.ownTeam = board.ownTeam;
        return;
    }
    case ARENA_EVENT_OVER:
        if (PlayerLiesDead()) return;
        a.round = -1;
        a.returnTarget = -1;
        a.roundEnd = GameClock + 8000;
        a.announceTime = GameClock + 6000;
        StopArenaMusic();
        QueueAnnounceSound(15);
        StartArenaPair(16);
        return;
    case ARENA_ROUND_WON: {
        if (PlayerLiesDead() || !m.Fits(0, ARENA_EVENT_SIZE)) return;
        a.round = at16;
        a.roundEnd = GameClock + 7000;
        a.returnTarget = value + 1;
        StopArenaMusic();
        QueueAnnounceSound(16);
        SetPlayerMotion(MOTION_ARENA_CHEER);
        // Unlike StartArenaPair, this starts the second slot alone and clears arenaFlag. No
        // announce time is set either, so a.announceTime keeps its earlier value.
        StartZezovuroAnim(17, &EventSecondAnim, 0);
        a.arenaFlag = 0;
        char text[128];
        std::snprintf(text, sizeof text, "Chúc mừng! Bạn đã nhận được giải thưởng( %d Vàng)",
                      m.Int32(offsetof(sARENA_EVENT, prize)));
        MessageBoxWindow::ShowText(text);
        return;
    }
    case ARENA_START_ANIMATION:
        // Only the overlay's own animation numbers start.
        if (value >= 1 && value < ZEZOVURO_ANIMS) StartZezovuroAnim(value, nullptr, 0);
        return;
    default:
        return;
    }
}

// ---- The manufacture list ----

void OnManufactureList(const MessageReader& m) {
    constexpr int MANUFACTURE_DATA = offsetof(sMANUFACTURE_LIST_PART, data);
    if (!m.Fits(0, MANUFACTURE_DATA)) return;
    const int index = m.Int32(offsetof(sMANUFACTURE_LIST_PART, index));
    const int count = m.Int32(offsetof(sMANUFACTURE_LIST_PART, count));
    const int length = m.Int32(offsetof(sMANUFACTURE_LIST_PART, length));
    // A part outside the buffer, or longer than the message carries, is dropped whole.
    if (index < 0 || length < 0 || !m.Fits(MANUFACTURE_DATA, length)) return;
    // Multiplied in 64 bits: a large index from the message could overflow an int and slip past
    // the bounds check below.
    const int64_t at = static_cast<int64_t>(index) * MANUFACTURE_PART_STRIDE;
    if (at + length > MANUFACTURE_LIST_SIZE) return;
    // Part 0 begins a new list and wipes the old one, so it has to arrive first; coming later, it
    // would erase the parts already stored.
    if (index == 0) std::memset(ManufactureListBuffer, 0, sizeof ManufactureListBuffer);
    std::memcpy(ManufactureListBuffer + at, m.data() + MANUFACTURE_DATA, static_cast<size_t>(length));
    // The part with the last index hands the list over: with a count of 3 that is index 2. Earlier
    // parts are not counted, so one that was dropped leaves zeros in its place.
    if (index == count - 1) ManufactureWindow::SetList(ManufactureListBuffer, MANUFACTURE_LIST_SIZE);
}

void OnWarehouseName(const MessageReader& m) {
    constexpr int NAME = offsetof(sWAREHOUSE_NAME, name), NAME_SIZE = sizeof(sWAREHOUSE_NAME::name);
    if (!m.Fits(0, WAREHOUSE_NAME_READ_SIZE)) return;
    WarehouseWindow::ownerValue = m.Int32(offsetof(sWAREHOUSE_NAME, ownerValue));
    // Cleared first, so a message that ends before the name leaves an empty name and not the
    // previous owner's.
    std::memset(WarehouseWindow::ownerName, 0, sizeof WarehouseWindow::ownerName);
    // The name may be cut short by the end of the message; what is there is read, up to the size
    // of the field.
    if (m.size() > NAME)
        m.Text(NAME, m.size() - NAME < NAME_SIZE ? m.size() - NAME : NAME_SIZE, WarehouseWindow::ownerName,
               sizeof WarehouseWindow::ownerName);
}

void OnSiegeSkill(const MessageReader& m) {
    SiegeWindow::ApplyOwnerBuff(m.Int32(offsetof(sCASTLE_OWNER_NOTICE, value)));
    smCONNECTION* area = GetAreaConnection();
    // Stored even when there is no area link, so relayLink does not keep pointing to an earlier
    // connection.
    ReceiveDispatcher.relayLink = area;
    // The area server gets the message on unchanged, with the bytes and size that were received.
    if (area) LinkSend(area, m.data(), m.size(), 1);
}

} // namespace

int RecvClanEventMessage(smCONNECTION*, const void* message, int size) {
    MessageReader m(message, size);
    // The code may be read only once the first 8 bytes are known to be there. A shorter message is
    // dropped, and the result is 1 as for any other.
    if (!m.Fits(0, 8)) return 1;
    const uint32_t code = m.code();
    CGrandFury* fury = GetGrandFury();
    switch (code) {
    case MSG_GRANDFURY_STATE:
        if (fury) fury->OnEventState(message, size);
        break;
    case MSG_GRANDFURY_EXCHANGE:
        if (fury) fury->OnExchangeItem(message, size);
        break;
    case MSG_GRANDFURY_BAR:
        if (fury) fury->OnBarValues(message, size);
        break;
    case MSG_OPEN_WINDOW: {
        if (!m.Fits(0, OPEN_WINDOW_READ_SIZE) || GuideMapState) break;
        const int id = m.Int32(offsetof(sOPEN_WINDOW, windowId));
        if (id >= 0 && id <= WINDOW_ID_MAX)
            InterfaceMainBar::OpenWindow(id, m.Int32(offsetof(sOPEN_WINDOW, value)),
                                         m.Int32(offsetof(sOPEN_WINDOW, parameter)));
        break;
    }
    case MSG_CLASS_MASTER:
        if (m.Fits(0, CLASS_MASTER_READ_SIZE)) OnClassMaster(m);
        break;
    case MSG_OPEN_WINDOW_6:
        if (!m.Fits(0, WINDOW_SIGNAL_READ_SIZE)) break;
        // Mend: the form is written at every opening, not only raised: a flag that stayed up would
        // open every later mixing keeper's window as alchemy.
        if (!Overweight()) CraftWindow::alchemyForm = m.Int32(offsetof(sWINDOW_SIGNAL, value)) == 200;
        OpenCarryWindow(6, 0);
        break;
    case MSG_EVENT_END:
        if (!m.Fits(0, WINDOW_SIGNAL_READ_SIZE)) break;
        // The value 5 asks for the clan notice board's data; any other value removes the event
        // items.
        if (m.Int32(offsetof(sWINDOW_SIGNAL, value)) == 5)
            ClanNoticeBoard::RequestInfo();
        else
            RemoveEventItems();
        break;
    case MSG_OPEN_WINDOW_7:
        if (!m.Fits(0, WINDOW_SIGNAL_READ_SIZE)) break;
        // The mode is the window's before it opens; a refused window keeps its old one.
        if (!Overweight()) AgingWindow::freeAging = m.Int32(offsetof(sWINDOW_SIGNAL, value)) == 1;
        OpenCarryWindow(7, 0);
        break;
    case MSG_CONFIRM_BOX:
        if (PlayerUnit && PlayerUnit->smCharInfo.confirmWord == 1)
            MessageBoxWindow::ShowMessage(CONFIRM_ROW);
        else
            MessageBoxWindow::OpenConfirmBox(CONFIRM_BOX_KIND, "");
        break;
    case MSG_SIEGE_TEXT:
        OnSiegeTexts(m);
        break;
    case MSG_OPEN_WINDOW_12:
        OpenCarryWindow(12, 0);
        break;
    case MSG_QUEST_STAGE:
        // The check ends where value begins, since only the state and the quest are read; a
        // message without value is accepted.
        if (m.Fits(0, offsetof(sQUEST_STEP, value)))
            OnQuestStage(m.Int32(offsetof(sQUEST_STEP, state)), m.Int32(offsetof(sQUEST_STEP, quest)));
        break;
    case MSG_WAREHOUSE_NAME:
        OnWarehouseName(m);
        break;
    case MSG_CLAN_MENU:
        OpenClanMenu();
        break;
    case MSG_SIEGE_REQUEST:
        if (m.Fits(0, TREASURY_MESSAGE_READ_SIZE))
            OnSiegeMoneyAnswer(m.Int32(offsetof(sTREASURY_MESSAGE, amount)),
                               m.Int32(offsetof(sTREASURY_MESSAGE, paid)));
        break;
    case MSG_GAME_COMMAND:
        if (m.Fits(0, GAME_COMMAND_SIZE))
            ApplyQuestAnswer(m.Int32(offsetof(sGAME_COMMAND_ANSWER, step)),
                             m.Int32(offsetof(sGAME_COMMAND_ANSWER, reward)),
                             m.Int32(offsetof(sGAME_COMMAND_ANSWER, check)),
                             m.Int32(offsetof(sGAME_COMMAND_ANSWER, quest)));
        break;
    case MSG_RANKING_BOARD:
    case MSG_RANKING_REFRESH:
        // Both codes share one reader; the last argument tells a newly opened board (1) from a
        // refresh (0).
        HelpBoxWindow::OpenFromMessage(message, size, code == MSG_RANKING_BOARD ? 1 : 0);
        break;
    case MSG_CASTLE_OWNER_NOTICE:
        if (m.Fits(0, EVENT_MESSAGE_READ_SIZE)) OnSiegeSkill(m);
        break;
    case MSG_TEXT_BOX:
        if (m.Fits(0, SURVEY_REQUEST_SIZE))
            HelpBoxWindow::OpenResearch(m.Int32(offsetof(sSURVEY_REQUEST, kind)),
                                        m.Int32(offsetof(sSURVEY_REQUEST, answered)));
        break;
    case MSG_GUIDE_PAGE:
        if (m.Fits(0, EVENT_MESSAGE_READ_SIZE))
            LevelUpHint::OnFirstItem(m.UInt32(offsetof(sGUIDE_PAGE, page)));
        break;
    case MSG_HELD_NOTICE:
        if (m.Fits(0, HELD_NOTICE_SIZE) && !HeldNotice.kept) {
            std::memcpy(HeldNotice.bytes, m.data(), HELD_NOTICE_SIZE);
            HeldNotice.kept = 1;
        }
        break;
    case MSG_CLAN_EVENT:
        OnClanEvent(m);
        break;
    case MSG_CLAN_REFRESH:
        RefreshClanData();
        break;
    case MSG_QUEST_EVENT:
        if (m.Fits(0, EVENT_MESSAGE_READ_SIZE)) OnQuestEvent(m);
        break;
    case MSG_ARENA_EVENT:
        OnArenaEvent(m);
        break;
    case MSG_CASTLE_SETTINGS:
        // The kind must be present before it is compared. A kind that is neither the menu nor the
        // scores does nothing.
        if (!m.Fits(0, offsetof(sCASTLE_SETTINGS_MESSAGE, query))) break;
        if (m.Int32(offsetof(sCASTLE_SETTINGS_MESSAGE, kind)) == CASTLE_SETTINGS_MENU)
            SiegeWindow::OpenCastleMenu(message, size);
        else if (m.Int32(offsetof(sCASTLE_SETTINGS_MESSAGE, kind)) == CASTLE_SETTINGS_SCORES)
            SiegeWindow::SetSiegeScores(message, size);
        break;
    case MSG_CASTLE_TAX:
        if (m.Fits(0, CASTLE_TAX_READ_SIZE)) CastleTax::SetPercent(m.Int32(offsetof(sCASTLE_TAX, percent)));
        break;
    case MSG_SIEGE_DATA:
        // Copies the message from its first byte, header included, so offsets into SiegeDataBlock
        // are message offsets. A short message leaves the previous block untouched.
        if (m.Fits(0, SIEGE_DATA_SIZE)) std::memcpy(SiegeDataBlock, m.data(), SIEGE_DATA_SIZE);
        break;
    case MSG_OPEN_WINDOW_10:
        OpenCarryWindow(10, 0);
        break;
    case MSG_OPEN_WINDOW_17:
        // Opens without the weight check of the carry windows, but is ignored while the guide map
        // state is set.
        if (m.Fits(0, WINDOW_SIGNAL_READ_SIZE) && !GuideMapState)
            InterfaceMainBar::OpenWindow(17, m.Int32(offsetof(sWINDOW_SIGNAL, value)), 0);
        break;
    case MSG_OPEN_WINDOW_11:
        OpenCarryWindow(11, 0);
        break;
    case MSG_MANUFACTURE_LIST:
        OnManufactureList(m);
        break;
    default:
        break;
    }
    return 1;
}
