/*
 * Turns the server's chat, party, notice and skill-state messages into changes of the chat log,
 * speech balloons, the party and skill windows and the delayed events. RecvPartyMessage is the way
 * in: it wraps the bytes in a MessageReader, holds the length against NeededSize and passes the
 * message to one handler, so a handler reads its fixed fields without checking the size again.
 * Notice lines that no unit speaks go through FilterIncomingWhisper first, which may drop them and
 * answer the sender through the chat input. Some party messages are also sent on to the Main and
 * Extend links.
 */
#include "messages/party_messages.h"

#include "base/process_globals.h"
#include "effects/master/sky_particles.h"
#include "interface/interface_states.h"
#include "interface/party_window.h"
#include "items/item_services.h"
#include "messages/chat_filters.h"
#include "messages/chat_input.h"
#include "net/message_codes.h"
#include "net/message_families.h"
#include "net/message_reader.h"
#include "net/send_path.h"
#include "messages/unit_finders.h"
#include "screens/start_screen_glue.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "widgets/damage_info.h"
#include "widgets/game_core.h"
#include "win32.h"
#include "world/play_rules.h"
#include "world/world_events.h"
#include "world/world_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int TEXT_SIZE = CHAT_LINE_TEXT;

// A text field that runs to the end of the message, bounded and terminated.
void ReadText(const MessageReader& m, int offset, char (&out)[TEXT_SIZE]) {
    // A failed read leaves an empty string, so callers can use the text without a check.
    // NeededSize has already made sure that the offset is not past the end, which keeps the length
    // from going negative.
    if (!m.Text(offset, m.size() - offset, out, TEXT_SIZE)) out[0] = '\0';
}

// A text field of a row, ended within its field and the member record's.
template <size_t N, size_t M> void CopyField(const char (&field)[N], char (&out)[M]) {
    // strnlen stops at the field's end, since a row's field may come without a terminator; M - 1
    // leaves room for the one added below.
    const size_t n = std::min(strnlen(field, N), M - 1);
    std::memcpy(out, field, n);
    out[n] = '\0';
}

// What a list row and a position row both give a member: the id, the life in percent and the
// values at +4, +12 and +16.
void TakeState(const sPARTY_MEMBER_STATE& state, PartyMember* member) {
    member->id = state.id;
    member->values[PARTY_VALUE_LEVEL] = state.level;
    member->lifePercent = PartyLifePercent(state.life, state.lifeMax);
    member->values[PARTY_VALUE_X] = state.x;
    member->values[PARTY_VALUE_Z] = state.z;
}

// A party message the servers behind Main and Extend also need.
void ForwardPartyMessage(const MessageReader& m) {
    // When Main and Extend are one link the message goes out once, and when Main is also the User
    // link it gets no copy.
    if (lpConnMain && lpConnMain != lpConnUser) LinkTransmit(lpConnMain, m.data(), m.size(), 1);
    if (lpConnExtend && lpConnExtend != lpConnMain) LinkTransmit(lpConnExtend, m.data(), m.size(), 1);
}

bool SameName(const char* a, const char* b) {
    return _stricmp(a, b) == 0;
}

// A character name fit to go into a chat line: printable, no blanks, not empty.
bool IsPlainName(const char* name) {
    if (!name[0]) return false;
    // Read as unsigned, bytes above 0x7F pass; as signed chars they would be negative and count as
    // blanks.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        if (*p <= ' ' || *p == 0x7F) return false;
    return true;
}

// Tells the sender of a refused whisper so, as a line the player says: it goes through the chat
// filters and the cut. Its "/**" start matches no client command, whatever the name.
void RefuseWhisper(const char* deniedName) {
    if (!IsPlainName(deniedName)) return;
    char line[CHAT_BUFFER_SIZE];
    std::snprintf(line, sizeof line, "/** %.31s %s", deniedName, WHISPER_REFUSED_TEXT);
    ProcessChatInput(line);
}

void OnChat(const MessageReader& m) {
    char text[TEXT_SIZE];
    ReadText(m, CHAT_LOG_TEXT_OFFSET, text);
    AddChatLineEx(text, m.Int32(offsetof(sCHAT_LOG_HEAD, kind)));
}

void OnNoticeText(const MessageReader& m) {
    const int type = m.Int32(offsetof(sNOTICE_TEXT_HEAD, kind));
    char text[TEXT_SIZE];
    ReadText(m, NOTICE_TEXT_OFFSET, text);
    smUNIT* unit = FindCharacterById(m.Int32(offsetof(sNOTICE_TEXT_HEAD, unit)));
    // A unit that is found says the notice itself and the whisper filter is passed over. A shout
    // goes on to the log even when its unit is known.
    if (unit && type != CHAT_LINE_SHOUT) {
        std::snprintf(unit->speechText, sizeof unit->speechText, "%s", text);
        unit->speechEndTime = GameClock + NOTICE_SPEECH_TIME;
        // The portrait draws its unit live: the speech text set above is the one it shows.
        if (unit->smCharInfo.kind == UNIT_KIND_PLAYER) {
            AddChatLineEx(text, CHAT_LINE_OTHERS);
        } else if (unit->smCharInfo.kind == UNIT_KIND_NPC) {
            // PlayTalkSound is tried only after the preparation succeeded; if either fails, the
            // NPC voice is stopped.
            if (!PrepareTalkSound(text) || !PlayTalkSound()) StopNpcVoice();
        }
        return;
    }
    // Filtered before anything is shown, so a refused whisper leaves neither a line nor a sound.
    if (!FilterIncomingWhisper(text, type)) return;
    AddChatLineEx(text, type);
    if ((type == CHAT_LINE_SERVER_1 || type == CHAT_LINE_SERVER_3) && !FirstWhisperNoticed) {
        PlayCommonSound(WHISPER_SOUND, WHISPER_SOUND_VOLUME);
        FirstWhisperNoticed = 1;
    }
}

void OnPartyList(const MessageReader& m) {
    // Only a list that arrives while the party is empty opens the party tab; later lists leave the
    // player's choice of tab alone. This has to be tested before the new count is set below.
    if (PartyWindow::memberCount == 0) {
        SelectPartyWindowTab(1);
        if (PartyWindow::slideState == PARTY_SLIDE_HIDDEN) TogglePartyTab();
    }
    PartyPanel.selected = -1; // no member of the new list is selected
    sPARTY_LIST list;
    // A negative result counts as no rows, so a list that cannot be read sets the member count to
    // 0.
    const int rows = std::max(ReadPartyList(m.data(), m.size(), &list), 0);
    for (int k = 0; k < rows; ++k) {
        const sPARTY_LIST_ROW& row = list.rows[k];
        PartyMember member{};
        CopyField(row.name, member.name);
        CopyField(row.bodyModel, member.bodyModel);
        CopyField(row.headModel, member.headModel);
        TakeState(row.state, &member);
        // The first row is the leader; the list carries no other mark that is read here.
        member.leader = k == 0;
        SetPartyMember(&member, k);
    }
    SetPartyMemberCount(rows);
    UpdatePartyFlags(nullptr);
}

void OnPartyUpdate(const MessageReader& m) {
    sPARTY_POSITIONS positions;
    const int rows = std::max(ReadPartyPositions(m.data(), m.size(), &positions), 0);
    for (int k = 0; k < rows; ++k) {
        // A position row has no name or models, so those fields go to UpdatePartyMember empty.
        PartyMember member{};
        TakeState(positions.rows[k], &member);
        UpdatePartyMember(&member, k);
    }
    // Only the client whose own player stands in the first row forwards the positions, so the
    // other members do not send the same message again.
    if (rows > 0 && PlayerUnit && static_cast<uint32_t>(positions.rows[0].id) == PlayerUnit->serverId)
        ForwardPartyMessage(m);
}

void OnPartyClear(const MessageReader& m) {
    LeaveParty();
    UpdatePartyFlags(nullptr);
    // Unlike a position update, this is forwarded by whichever client receives it.
    ForwardPartyMessage(m);
}

void OnPrompt(const MessageReader& m) {
    // An invitation that arrives while the warehouse is open is dropped, and no answer is sent
    // from here.
    if (WarehouseWindow::isOpen) return;
    char text[PARTY_INVITE_TEXT_MAX + 1];
    constexpr int TEXT_AT = offsetof(sPARTY_INVITE, name);
    if (!m.Text(TEXT_AT, std::min(m.size() - TEXT_AT, PARTY_INVITE_TEXT_MAX), text, sizeof text))
        text[0] = '\0';
    ShowPartyNotice(text, m.Int32(offsetof(sPARTY_INVITE, inviterId)));
}

void OnEffectEvent(const MessageReader& m) {
    // Mend: the count is the server's word; unbounded, one message would start effects without end.
    const int starts = std::clamp(m.Int32(40), 0, EFFECT_EVENT_MAX_STARTS);
    const smVEC3 from{m.Int32(8), m.Int32(12), m.Int32(16)}, to{m.Int32(20), m.Int32(24), m.Int32(28)};
    for (int i = 0; i < starts; ++i)
        StartSkyMeteo(from, to, m.Int32(32), m.Int32(36));
}

void OnSkillState(const MessageReader& m) {
    const int index = m.Int32(offsetof(sSKILL_STATE, index));
    switch (m.Int32(offsetof(sSKILL_STATE, action))) {
    case SKILL_STATE_START:
        if (index >= 0) SkillWindow::StartTimedState(index);
        break;
    case SKILL_STATE_END:
        // The end notice does not use the index: it takes off this one skill whatever the message
        // names.
        SkillWindow::RemoveRunningSkill(TALARIA_SKILL);
        break;
    default:
        break;
    }
}

// The running skill a class loses when the server says its item effect ended.
void OnItemEffect(const MessageReader& m) {
    if (!PlayerUnit) return;
    struct Ending {
        int classCode, skill;
        uint32_t running;
    };
    // Class and skill must both match, because a skill number is shared between classes: 74 ends
    // 0x04080001 for class 3 but 0x08080001 for class 7.
    static const Ending Endings[] = {
        {2, 77, 0x01080004}, {3, 74, 0x04080001},  {5, 92, 0x06100003},
        {7, 74, 0x08080001}, {10, 74, 0x50080001},
    };
    const int skill = m.Int32(12);
    for (const Ending& e : Endings)
        if (PlayerUnit->smCharInfo.classCode == e.classCode && skill == e.skill)
            SkillWindow::RemoveRunningSkill(e.running);
}

void OnDelayedEvent(const MessageReader& m) {
    AddDelayedEvent(
        MSG_DELAYED_EVENT, GameClock + DELAYED_EVENT_DUE, m.Int32(offsetof(sDELAYED_EVENT_MESSAGE, value)),
        m.Int32(offsetof(sDELAYED_EVENT_MESSAGE, kind)), m.Int32(offsetof(sDELAYED_EVENT_MESSAGE, sourceId)));
}

// The least bytes each handler reads.
int NeededSize(uint32_t code) {
    // A handler that comes to read further needs its size raised here. For lists only the header
    // is asked for, as the row readers get the message size themselves.
    switch (code) {
    case MSG_CHAT:
        return CHAT_LOG_TEXT_OFFSET;
    case MSG_NOTICE_TEXT:
    case MSG_MESSAGE_TEXT:
        return NOTICE_TEXT_OFFSET;
    case MSG_COMBAT_INFO:
        return static_cast<int>(sizeof(smCOMBAT_INFO));
    case MSG_EFFECT_EVENT:
        return EFFECT_EVENT_SIZE;
    case MSG_PARTY_LIST:
        return PARTY_LIST_HEADER;
    case MSG_PROMPT:
        return offsetof(sPARTY_INVITE, name);
    case MSG_PARTY_UPDATE:
        return PARTY_POSITIONS_HEADER;
    case MSG_SKILL_STATE:
    case MSG_ITEM_EFFECT:
        return 16;
    case MSG_DELAYED_EVENT:
        return offsetof(sDELAYED_EVENT_MESSAGE, unused);
    case MSG_AREA_PLAYERS:
        return AREA_PLAYERS_HEADER;
    case MSG_SKILL_CAST:
    case MSG_SKILL_CAST_B:
        return SKILL_USE_SIZE;
    default:
        // Size word and code. Unknown codes also end here, so they reach the switch in
        // RecvPartyMessage and are not logged as too short.
        return 8;
    }
}

} // namespace

int PartyLifePercent(int life, int maximum) {
    if (maximum <= 0) return 0;
    // Multiplied in 64 bits: a life of 30000000 times 100 would overflow an int. The result is
    // cut, not rounded (1 of 3 gives 33), and exceeds 100 when life is above the maximum.
    return static_cast<int>(static_cast<int64_t>(life) * 100 / maximum);
}

int WhisperNameOf(const char* text, const char* prefix, char* name, int nameSize) {
    if (!text || !name || nameSize <= 0) return 0;
    name[0] = '\0';
    const size_t prefixLength = std::strlen(prefix);
    if (std::strncmp(text, prefix, prefixLength) != 0) return 0;
    const char* p = text + prefixLength;
    if (*p != '>') return 0;
    const char* colon = std::strchr(p, ':');
    if (!colon) return 0;
    // The smaller of the caller's buffer and a party name, less the terminator.
    const int limit = std::min(nameSize, PARTY_NAME_SIZE) - 1;
    int n = 0;
    // "From> Ann: hi" gives "Ann". "From>: hi" gives an empty name and still returns 1, so callers
    // test the first character.
    for (const char* q = p + 1; q < colon && n < limit; ++q)
        if (*q != ' ') name[n++] = *q;
    name[n] = '\0';
    return 1;
}

int FilterIncomingWhisper(const char* text, int type) {
    // Line types from CHAT_LINE_OWN up are shown unchecked, and their names are not remembered.
    if (type >= CHAT_LINE_OWN) return 1;
    char name[PARTY_NAME_SIZE];
    if (WhisperNameOf(text, "From", name, sizeof name)) {
        if (!name[0]) return 1;
        for (int i = 0; i < DENY_LIST_CHECKED; ++i) {
            char denied[PARTY_NAME_SIZE];
            // Names are compared without regard to case. The return below comes before
            // AddWhisperName, so a refused sender does not join the whisper names.
            if (GetPartyListName(PARTY_LIST_DENY, i, denied) && SameName(denied, name)) {
                RefuseWhisper(denied);
                return 0;
            }
        }
        PartyWindow::AddWhisperName(name);
    } else if (WhisperNameOf(text, "To", name, sizeof name) && name[0]) {
        // The player's own whispers are not held against the deny list; their target is only
        // remembered.
        PartyWindow::AddWhisperName(name);
    }
    return 1;
}

int RecvPartyMessage(smCONNECTION* link, const void* message, int size) {
    const MessageReader m(message, size, link);
    // Too short to hold a size and a code, so it is left to the caller as not handled.
    if (m.size() < 8) return 0;
    const uint32_t code = m.code();
    if (m.size() < NeededSize(code)) {
        LogDroppedMessage(m, "too short for its code");
        // The code is one of these, so the message counts as handled even though it is dropped.
        return 1;
    }
    switch (code) {
    case MSG_CHAT:
        OnChat(m);
        return 1;
    case MSG_NOTICE_TEXT:
        OnNoticeText(m);
        return 1;
    case MSG_MESSAGE_TEXT: {
        char text[TEXT_SIZE];
        ReadText(m, NOTICE_TEXT_OFFSET, text);
        MessageBoxWindow::ShowText(text);
        return 1;
    }
    case MSG_COMBAT_INFO: {
        smCOMBAT_INFO info;
        m.Copy(0, sizeof info, &info);
        if (lpGameCore && lpGameCore->damageInfo) lpGameCore->damageInfo->AddInfo(&info);
        return 1;
    }
    case MSG_EFFECT_EVENT:
        OnEffectEvent(m);
        return 1;
    case MSG_PARTY_LIST:
        OnPartyList(m);
        return 1;
    case MSG_PROMPT:
        OnPrompt(m);
        return 1;
    case MSG_PARTY_UPDATE:
        OnPartyUpdate(m);
        return 1;
    case MSG_PARTY_CLEAR:
        OnPartyClear(m);
        return 1;
    case MSG_SKILL_STATE:
        OnSkillState(m);
        return 1;
    case MSG_ITEM_EFFECT:
        OnItemEffect(m);
        return 1;
    case MSG_DELAYED_EVENT:
        OnDelayedEvent(m);
        return 1;
    case MSG_AREA_PLAYERS:
        // This and OnRelayedSkill do nothing while there is no PlayerUnit, yet the message still
        // counts as handled.
        OnPartySkill(m);
        return 1;
    case MSG_SKILL_CAST:
    case MSG_SKILL_CAST_B:
        OnRelayedSkill(m);
        return 1;
    default:
        return 0;
    }
}
