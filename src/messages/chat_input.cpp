/*
 * Takes a line of text from the player to a server link or to an answer inside the client.
 * ProcessChatInput checks the raw text for flooding, copies it into a local buffer the filters may
 * rewrite, then lets the cheer words, the client commands or the global-chat limit absorb it. A
 * line that passes the repeat check is recorded in ChatFilterState, which the flood and repeat
 * checks read for the next line, so the recording has to follow both. RouteChatLine then picks the
 * link by prefix and sends; called directly, it skips the filters.
 */
#include "messages/chat_input.h"

#include "base/process_globals.h"
#include "base/string_utils.h"
#include "effects/master/keep_effects.h"
#include "engine/camera_state.h"
#include "effects/master/live_effects.h"
#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "items/item_services.h"
#include "net/area_links.h"
#include "messages/chat_filters.h"
#include "net/connection_table.h"
#include "messages/game_save.h"
#include "net/net_atomic.h"
#include "messages/receive_dispatcher.h"
#include "net/send_path.h"
#include "skills/running_skills.h"
#include "skills/skill_tables.h"
#include "units/unit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int ChatSubWindowOpen = 0;
DWORD CheerMotionDeadline = 0;
int32_t ChatWidth = 0;
int32_t TopRankerEffectOn = 0;

namespace {

const char* SpeakerName() {
    return PlayerUnit ? PlayerUnit->smCharInfo.szName : "";
}

// Copies at most 255 bytes of text, cut at a whole character, into a line buffer.
void CopyChatText(char (&out)[CHAT_BUFFER_SIZE], const char* text) {
    // The scan stops at 256 bytes, so a text of 300 bytes counts as 256 and is cut to at most 255,
    // which leaves room for the terminator.
    const size_t length = Utf8CutLength(text, strnlen(text, CHAT_BUFFER_SIZE), CHAT_BUFFER_SIZE - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

void SetLatency(const char* arguments) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(arguments, &end, 10);
    int interval;
    // No digits at all leave end at arguments and give the default. So "/latency" and "/latency
    // 600" both set 30, "/latency 5" sets 0 and "/latency 100" sets 100.
    if (end == arguments || value > LATENCY_MAX) // strtoul turns "-5" into a huge value, as meant
        interval = LATENCY_DEFAULT;
    else if (value < LATENCY_MIN)
        interval = 0;
    else
        interval = static_cast<int>(value);
    AtomicSet(RecvPollInterval, interval); // the receive threads read it
    char answer[64];
    std::snprintf(answer, sizeof answer, ">latency ( %d ms )", interval);
    AddChatLine(answer);
}

void ToggleTopRankerEffect() {
    TopRankerEffectOn = TopRankerEffectOn ? 0 : 1;
    if (!PlayerUnit) return;
    if (TopRankerEffectOn)
        StartKeepSkillEffect("TopRanker", PlayerUnit, 0, TOP_RANKER_EFFECT);
    else
        ShortenCharEffect(PlayerUnit, TOP_RANKER_EFFECT, 0);
}

// The commands the client answers itself: 1 when the line was one (it goes to no server).
int RunClientCommand(const char* line) {
    int n;
    if ((n = MatchCommandPrefix("/latency", line)) || (n = MatchCommandPrefix("/LATENCY", line))) {
        SetLatency(line + n);
        return 1;
    }
    if (MatchCommandPrefix("/camera_wave_off", line)) {
        CameraShakeEnabled = 0;
        return 1;
    }
    if (MatchCommandPrefix("/camera_wave_on", line)) {
        CameraShakeEnabled = 1;
        return 1;
    }
    if (MatchCommandPrefix("/reset_quest_30", line)) {
        RepeatQuestData.kind = 0;
        RepeatQuestData.record = {};
        SaveGame();
        AddChatLine("Quest>Reset Quest Done");
        return 1;
    }
    if (MatchCommandPrefix("/TopRankerEffect", line)) {
        ToggleTopRankerEffect();
        return 1;
    }
    return 0;
}

// A global-chat line while the global-chat skill runs is dropped (0); otherwise it may go (1) and
// starts the skill, so the next global line waits until the skill's time is over.
int AllowGlobalChat() {
    if (CheckRunningSkill(GLOBAL_CHAT_SKILL)) return 0;
    SkillRecord limit = {};
    if (const SkillRecord* row = FindSkillTemplate(GLOBAL_CHAT_SKILL)) limit = *row;
    limit.dwCode = GLOBAL_CHAT_SKILL;
    limit.nDurationSec = GLOBAL_CHAT_SECONDS;
    AddRunningSkill(&limit);
    StopConflictingSkills(&limit);
    return 1;
}

void ShowOwnSpeech(const char* line) {
    AddChatLineEx(line, CHAT_LINE_OWN);
    if (!PlayerUnit) return;
    std::snprintf(PlayerUnit->speechText, sizeof PlayerUnit->speechText, "%s", line);
    PlayerUnit->speechEndTime = GameClock + CHAT_SPEECH_TIME;
}

smCONNECTION* SpeechLink() {
    if (!AreaConnTable.areaMode) return lpConnUser;
    // A negative slot has to be caught here: -1 & 1 is 1 and would pick the second area link.
    if (!PlayerUnit || PlayerUnit->stageSlot < 0) return nullptr;
    return AreaConnTable.current[PlayerUnit->stageSlot & 1];
}

void SendChatText(smCONNECTION* link, uint32_t code, const char* text) {
    if (!link) return;
    static_assert(sizeof ReceiveDispatcher.scratch >= CHAT_LINE_MAX_SIZE);
    BYTE* m = ReceiveDispatcher.scratch;
    // MakeChatLine fills the shared scratch buffer while the arguments are evaluated, so the
    // message is complete before LinkTransmit starts.
    LinkTransmit(link, m, MakeChatLine(m, code, text), 1);
}

} // namespace

int MatchCommandPrefix(const char* command, const char* line) {
    if (!command || !line || !command[0] || !line[0]) return 0;
    const size_t length = std::strlen(command);
    // strncmp stops at the end of a shorter line, so "/lat" does not match "/latency". "/latency
    // 50" gives 8, the offset where its arguments begin.
    return std::strncmp(command, line, length) == 0 ? static_cast<int>(length) : 0;
}

int ProcessChatInput(const char* text) {
    if (!text) return 0;
    if (!CheckChatFlood(text)) return 0;
    char line[CHAT_BUFFER_SIZE];
    CopyChatText(line, text);
    FilterChatWords(line, sizeof line);
    if (CheckCheerLine(line)) return 1;
    if (line[0] == '/' || line[0] == '`' || line[0] == '@') {
        // Runs before the commands are tried, so a line the client answers itself is remembered as
        // well.
        if (line[1] != '*' && line[0] != '@') RememberChatInput(line);
        if (line[0] == '/') {
            if (RunClientCommand(line)) return 1;
            if (MatchCommandPrefix("/GLOBAL>", line) && !AllowGlobalChat()) return 1;
        }
    } else {
        ShowOwnSpeech(line);
    }
    // A plain line has already been shown by ShowOwnSpeech, so a repeat still appears locally but
    // is not sent. Lines starting with '/' are exempt and may be repeated at once.
    if (line[0] != '/' && IsRepeatedChatLine(line)) return 1;
    // Stores the whole line for the next comparison before cutting it for sending. A dropped
    // repeat never gets here and does not renew the 5 s: after a line sent at 0 ms, its repeat at
    // 3000 is dropped and one at 5000 goes out.
    RememberRoutedLine(line);
    return RouteChatLine(line);
}

int RouteChatLine(const char* text) {
    if (!text || !text[0]) return 0;
    char line[CHAT_BUFFER_SIZE];
    CopyChatText(line, text);
    if (IsWhisperLine(line)) {
        size_t length = std::strlen(line);
        while (length > 0 && line[length - 1] == ' ')
            line[--length] = '\0';
    }
    // Only the backquote is removed, so the data server receives the line from its '/' on. A
    // backquote before anything else falls through and goes out whole as speech.
    if (line[0] == '`' && line[1] == '/') {
        SendChatText(lpConnData, MSG_CHAT, line + 1);
        return 1;
    }
    if (line[0] == '@') {
        char shout[CHAT_BUFFER_SIZE];
        std::snprintf(shout, sizeof shout, "%.32s: %s", SpeakerName(), line + 1);
        SendChatText(lpConnMain, MSG_CHAT_WHISPER_ALL, shout);
        AddChatLineEx(shout, CHAT_LINE_SHOUT);
        return 1;
    }
    smCONNECTION* link;
    if (line[0] == '/') {
        // Without the link or the item the link stays null: SendChatText drops the line, and the
        // caller still gets 1.
        if (MatchCommandPrefix("/couple", line))
            link = lpConnUser && InventoryWindow::CountItems(COUPLE_ITEM_CODE, 0) > 0 ? lpConnUser : nullptr;
        else
            link = line[1] == '/' ? lpConnUser : lpConnMain;
    } else {
        link = SpeechLink();
    }
    SendChatText(link, MSG_CHAT, line);
    return 1;
}
