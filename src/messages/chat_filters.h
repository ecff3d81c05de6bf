// The filters a chat line passes before it leaves the client: the flood limit that mutes a player
// who types too fast, the forbidden-word filter, the cheer words that make the character cheer,
// the repeat filter and the cut of a routed line. The chat input runs them in its own order.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t CHAT_FLOOD_GAP = 2000;    // ms: a line sooner than this after the last is rapid
constexpr int CHAT_FLOOD_LIMIT = 10;         // rapid lines that pass before the mute
constexpr uint32_t CHAT_MUTE_TIME = 7000;    // ms the flood mute lasts
constexpr uint32_t CHAT_REPEAT_GAP = 5000;   // ms within which a repeated line is dropped
constexpr uint32_t CHAT_SPEECH_TIME = 7000;  // ms the own speech stays above the character
constexpr uint32_t CHAT_CHEER_TIME = 60000;  // ms the Space key repeats the cheer after one
constexpr int CHAT_CHEER_SCAN = 64;          // bytes searched for the speaker's colon
constexpr int CHAT_CHEER_MOTION = 544;       // the cheer gesture's motion state
constexpr int CHAT_CHEER_MOTION_LIMIT = 256; // a motion at or above this is not interrupted
constexpr size_t CHAT_ROUTED_MAX = 78;       // bytes of a line that leave the client
constexpr int CHAT_BUFFER_SIZE = 256;

struct sCHAT_FILTER_STATE {
    // Game-clock time of the last routed line; after a flood the end of the mute; 0 at start.
    uint32_t lastLineTime;
    int32_t rapidCount;
    char lastLine[CHAT_BUFFER_SIZE];
};
extern sCHAT_FILTER_STATE ChatFilterState;

constexpr int FORBIDDEN_WORDS_COUNT = 20;
constexpr int FORBIDDEN_WORDS_B_COUNT = 37;
// Words with diacritics, each in its letter-case variants; then unaccented and substituted
// spellings and a few English abbreviations and phrases.
extern const char* const ForbiddenChatWords[FORBIDDEN_WORDS_COUNT];
extern const char* const ForbiddenChatWordsB[FORBIDDEN_WORDS_B_COUNT];

// A whisper line: "/;" or "/:" then a name.
bool IsWhisperLine(const char* line);
// The flood limit: 1 when the line may go on, 0 when it is refused (during a mute, or the line
// that starts one).
int CheckChatFlood(const char* line);
// Replaces a line that holds a forbidden word (anywhere, byte-exact) by the friendly sentence in
// the own name and tells the player why: 1 when it was replaced. line holds size bytes.
int FilterChatWords(char* line, size_t size);
// A speaker's line whose words after its first ": " are only a cheer word: the cheer starts and
// the line is absorbed (1); else 0.
int CheckCheerLine(const char* line);
// 1 when the line repeats the last routed line (ignoring case) within 5 s.
int IsRepeatedChatLine(const char* line);
// Makes the line the last routed line, stamps its time and cuts it to the routed length.
void RememberRoutedLine(char* line);
