#include "messages/chat_filters.h"

#include "base/process_globals.h"
#include "base/string_utils.h"
#include "gamedata/model_info.h"
#include "messages/chat_input.h"
#include "net/chat_log.h"
#include "units/unit.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

sCHAT_FILTER_STATE ChatFilterState;

namespace {

constexpr char FLOOD_SPEECH[] = "%.32s : Tôi nói nhiều đến mức cứng cả lưỡi lại rồi! WOW q^_^p";
constexpr char FORBIDDEN_NOTICE[] =
    "> Câu của bạn có sử dụng từ không cho phép.Vì vậy chúng tôi thay thế từ khác";
constexpr char FORBIDDEN_REPLACEMENT[] = "%.32s: Tôi yêu các bạn và Marvik";

const char* OwnName() {
    return PlayerUnit ? PlayerUnit->smCharInfo.szName : "";
}

bool HoldsListedWord(const char* line, const char* const* words, int count) {
    for (int i = 0; i < count; ++i)
        if (std::strstr(line, words[i])) return true;
    return false;
}

} // namespace

bool IsWhisperLine(const char* line) {
    return line && line[0] == '/' && (line[1] == ';' || line[1] == ':');
}

int CheckChatFlood(const char* line) {
    sCHAT_FILTER_STATE& s = ChatFilterState;
    const uint32_t now = GameClock;
    if (s.lastLineTime == 0) {
        s.rapidCount = 0;
        return 1;
    }
    // Mend: T lies ahead of the clock only during a mute, by at most 7 s. Taken as "T later than
    // now" on the bare tick count, a line said just before the count wraps (49.7 days of the
    // machine's uptime) stayed later than every new time and the player could not chat for weeks;
    // a signed difference instead refused every line after 24.8 days without one. Only a time
    // within the mute's length ahead refuses.
    const uint32_t ahead = s.lastLineTime - now;
    if (ahead != 0 && ahead <= CHAT_MUTE_TIME) return 0;
    if (now - s.lastLineTime < CHAT_FLOOD_GAP && !IsWhisperLine(line)) {
        if (++s.rapidCount > CHAT_FLOOD_LIMIT) {
            if (PlayerUnit) {
                std::snprintf(PlayerUnit->speechText, sizeof PlayerUnit->speechText, FLOOD_SPEECH, OwnName());
                PlayerUnit->speechEndTime = now + CHAT_SPEECH_TIME;
            }
            s.lastLineTime = now + CHAT_MUTE_TIME;
            return 0;
        }
        return 1;
    }
    s.rapidCount = 0;
    return 1;
}

int FilterChatWords(char* line, size_t size) {
    if (!line || size == 0) return 0;
    if (!HoldsListedWord(line, ForbiddenChatWords, FORBIDDEN_WORDS_COUNT) &&
        !HoldsListedWord(line, ForbiddenChatWordsB, FORBIDDEN_WORDS_B_COUNT))
        return 0;
    AddChatLine(FORBIDDEN_NOTICE);
    std::snprintf(line, size, FORBIDDEN_REPLACEMENT, OwnName());
    return 1;
}

int CheckCheerLine(const char* line) {
    if (!line) return 0;
    for (int i = 0; i < CHAT_CHEER_SCAN && line[i]; ++i) {
        if (line[i] != ':' || line[i + 1] != ' ') continue;
        const char* said = line + i + 2;
        if (_stricmp(said, "Yes!") != 0 && _stricmp(said, "yahoo") != 0) return 0;
        CheerMotionDeadline = GameClock + CHAT_CHEER_TIME;
        smUNIT* own = PlayerUnit;
        if (own && own->motion && own->motion->stateCode < CHAT_CHEER_MOTION_LIMIT)
            own->SetMotion(CHAT_CHEER_MOTION);
        return 1;
    }
    return 0;
}

int IsRepeatedChatLine(const char* line) {
    const sCHAT_FILTER_STATE& s = ChatFilterState;
    return line && GameClock - s.lastLineTime < CHAT_REPEAT_GAP && _stricmp(line, s.lastLine) == 0;
}

void RememberRoutedLine(char* line) {
    sCHAT_FILTER_STATE& s = ChatFilterState;
    std::snprintf(s.lastLine, sizeof s.lastLine, "%s", line);
    s.lastLineTime = GameClock;
    // Cut at a whole character: the routed part must stay valid text.
    line[Utf8CutLength(line, std::strlen(line), CHAT_ROUTED_MAX)] = '\0';
}
