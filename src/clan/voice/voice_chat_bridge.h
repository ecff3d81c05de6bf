// The bridge to the companion voice-chat program: a window of the class "VoiceChat" that shares a
// named 4,096-byte block with the client. Each side writes a record at the block's start and then
// sends the other the window message 1027; the client tells the voice server, the player's clan
// and the push-to-talk state, the companion who speaks and how its voice connection stands.
#pragma once

#include "win32_types.h"

#include <cstdint>

constexpr int VOICE_BLOCK_SIZE = 4096;
constexpr char VOICE_BLOCK_NAME[] = "VQE_CALL_VOICECHAT";
constexpr char VOICE_WINDOW_CLASS[] = "VoiceChat";
constexpr UINT VOICE_CHAT_MESSAGE = 0x0400 + 3; // WM_USER + 3
// Mend: a send to the companion gives up after this. A companion that stops serving its window
// would otherwise hold the game's main thread, and with it the whole game, for good.
constexpr UINT VOICE_SEND_TIMEOUT_MS = 1000;
// The wait of each send: VOICE_SEND_TIMEOUT_MS. Tests whose stand-in companion answers on a loaded
// machine wait longer, so that a slow answer is not taken for one that never comes.
extern UINT voiceSendTimeoutMs;
constexpr int VOICE_DEFAULT_PORT = 7000;
constexpr int VOICE_SPEAKER_SLOTS = 15;
constexpr DWORD VOICE_SPEAKER_MS = 15000;
constexpr int VOICE_SPEAKER_NAMES = 8;
constexpr int VOICE_NAME_SIZE = 32;
constexpr int VOICE_STATUS_TEXT_SIZE = 256;

// Records of the block (32-bit little-endian numbers, texts NUL-padded). The requests are what
// the client has pending; the record codes what it writes and reads.
constexpr int VOICE_REQUEST_NONE = -1;
constexpr int VOICE_REQUEST_SERVER = 20000;
constexpr int VOICE_RECORD_SERVER = 20010;
constexpr int VOICE_RECORD_CLAN_FIRST = 20001;
constexpr int VOICE_RECORD_CLAN_CHANGED = 20030;
constexpr int VOICE_RECORD_TALK = 200050;
constexpr int VOICE_RECORD_QUIT = 20003;
constexpr int VOICE_RECORD_SPEAKERS = 200030;
constexpr int VOICE_RECORD_STATUS = 200031;

struct sVOICE_SERVER_RECORD {
    int32_t code;
    char ip[16];
    int32_t port;
};
static_assert(sizeof(sVOICE_SERVER_RECORD) == 24);

struct sVOICE_CLAN_RECORD {
    int32_t code;
    int32_t clanNumber;
    char clanName[68];
    int32_t role;
    char chaName[68];
    char accountName[68];
    char serverName[16];
};
static_assert(sizeof(sVOICE_CLAN_RECORD) == 232);

struct sVOICE_SPEAKERS_RECORD {
    int32_t code;
    int32_t unused;
    char names[VOICE_SPEAKER_NAMES][VOICE_NAME_SIZE];
};
static_assert(sizeof(sVOICE_SPEAKERS_RECORD) == 264);

// The shared block's bookkeeping.
struct MemoryMap {
    char name[64];
    HANDLE mapping;
    void* view;
    int size;
    int mapped;

    void SetName(const char* text);
    void SetSize(int bytes);
    // The whole block copied out (size bytes): 1, or 0 while nothing is mapped.
    int Read(void* out) const;
    // The block cleared, then length bytes (at most size) copied to its start: 1, or 0 while
    // nothing is mapped.
    int Write(const void* data, int length);
    // The view unmapped and the mapping closed.
    void Close();
};

struct VoiceChatBridge {
    MemoryMap memory;
    unsigned char inbox[VOICE_BLOCK_SIZE];
    HWND companionWindow;
    int pendingRequest;
    int memoryCreated;
    // 1 when the companion window was found: every operation does nothing while it is 0.
    int enabled;
    sVOICE_CLAN_RECORD clanRecord;
};
extern VoiceChatBridge VoiceBridge;

struct sVOICE_SPEAKER {
    char name[VOICE_NAME_SIZE];
    DWORD time; // GetTickCount when announced, 0 = free
};

// The voice server the companion is to use (at most 15 characters).
extern char voiceServerIp[16];
extern int voiceServerPort;
// 1 once the companion was found; the push-to-talk key and the clan chat window act only then.
extern int voiceConnected;
// 1 while the push-to-talk key or the chat window's talk button is held.
extern int pushToTalk;
// 1 after the first clan information of the process was prepared.
extern int clanInfoSent;
extern sVOICE_SPEAKER recentSpeakers[VOICE_SPEAKER_SLOTS];
// The companion's last status line, shown by the clan chat window.
extern char voiceStatusText[VOICE_STATUS_TEXT_SIZE];

// The built-in voice server: [VoiceChat] ServerAddress of "game.ini", "127.0.0.1" when none is set.
void ReadVoiceServerAddress(char* out, int outSize);

// Looks for the companion and sets the voice server's address (none and 0: the launcher file's or
// the built-in one): 1 when the companion was found.
int CheckIPandPort(const char* address, int port);
// Finds the companion window and tells it the game window: 1 when found.
int InitRemoteProcess();
// The shared block, made when the companion was found; the voice server then goes out. Always 1.
int CreateVoiceChatMemory();
// Creates or opens the named block and maps it: 1 when mapped.
int InitMemoryMap(MemoryMap& map);
// Hands the pending request to the companion; once per clan module step. 1 when one went out.
int SendVoiceChatRequest();
// Tells the companion the player's clan: the character, the clan's name (none for no clan), its
// mark number and his position in it. The first argument is not used: the account is the login's.
int SetVoiceChatClanInfo(const char* userId, const char* chaName, const char* clanName, int clanNumber,
                         int role);
// The push-to-talk state (set by the caller in pushToTalk) goes out at the next step.
int RequestPushToTalk();
// Message 1027 from the companion: the block is read and its record handled.
int OnVoiceChatMessage();
// The record of a block copy: the speakers announced or the status taken; others are ignored.
int HandleVoiceChatBlock(const unsigned char (&block)[VOICE_BLOCK_SIZE]);
// One chat line for each speaker not announced within the last 15 seconds.
int AnnounceSpeakers(const char (&names)[VOICE_SPEAKER_NAMES][VOICE_NAME_SIZE]);
// The quit record written (when a block is mapped), message 1027 sent (given up after the send
// timeout), then two seconds' wait.
int SendVoiceChatQuit();
// The quit, then the shared block let go.
int CloseVoiceChat();
