/*
 * Connects the game with a separate voice companion through a named block of shared memory and a
 * window message. CheckIPandPort chooses the voice server and looks for the companion's window;
 * CreateVoiceChatMemory then maps the block and queues the server record. Later requests only mark
 * what is due, and SendVoiceChatRequest writes the one pending record and notifies the companion.
 * In the other direction OnVoiceChatMessage copies the block out and turns it into a status text
 * or chat lines. Both directions use the same block, so a new record replaces the one before.
 */
#include "clan/voice/voice_chat_bridge.h"

#include "base/process_globals.h"
#include "base/string_utils.h"
#include "clan/clan_module.h"
#include "net/chat_log.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "win32.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

VoiceChatBridge VoiceBridge = {{}, {}, nullptr, VOICE_REQUEST_NONE, 0, 0, {}};
char voiceServerIp[16] = {};
int voiceServerPort = 0;
int voiceConnected = 0;
int pushToTalk = 0;
int clanInfoSent = 0;
sVOICE_SPEAKER recentSpeakers[VOICE_SPEAKER_SLOTS] = {};
char voiceStatusText[VOICE_STATUS_TEXT_SIZE] = {};
UINT voiceSendTimeoutMs = VOICE_SEND_TIMEOUT_MS;

namespace {

constexpr char VOICE_LAUNCHER_FILE[] = ".\\luncher.ini";
constexpr char VOICE_LAUNCHER_SECTION[] = "INITGAME";
constexpr char VOICE_SETTINGS_FILE[] = ".\\game.ini";
constexpr char VOICE_SETTINGS_SECTION[] = "VoiceChat";
constexpr char DEFAULT_VOICE_SERVER[] = "127.0.0.1";
constexpr int VOICE_CLAN_TEXT_CHARS = 67;
constexpr size_t VOICE_SERVER_NAME_CHARS = 14;
constexpr int VOICE_SPEAKER_LINE_TYPE = 5;
constexpr DWORD VOICE_QUIT_WAIT_MS = 2000;
constexpr char VOICE_SPEAKER_LINE[] = "%s 님이 말하였습니다.";
// The companion's status number, 0 to 3, is the index into this table, so the order is part of the
// protocol.
constexpr const char* VoiceStatusTexts[] = {
    "보이스서버가 없다.",
    "보이스서버에 접속할수 없다.",
    "보이스서버와 connect",
    "보이스서버와 disconnect",
};

// Text into a field of `size` bytes, at most `chars` bytes of it, never inside a UTF-8 character.
void CopyVoiceField(char* out, size_t size, const char* text, size_t chars) {
    std::memset(out, 0, size);
    if (!text) return;
    const size_t limit = chars < size - 1 ? chars : size - 1;
    const size_t length = Utf8CutLength(text, std::strlen(text), limit);
    std::memcpy(out, text, length);
}

// Mend: a name of the block fills its 32 bytes without a terminator, and read as a text it ran on
// into the next name and past the record. It is read within its width, as whole characters.
void ReadVoiceField(char* out, size_t outSize, const char* field, size_t width) {
    size_t length = strnlen(field, width < outSize - 1 ? width : outSize - 1);
    length = Utf8CompleteLength(field, length);
    std::memcpy(out, field, length);
    out[length] = 0;
}

// Copied byte by byte because a position in a byte block need not be aligned for an int.
int32_t ReadVoiceInt(const unsigned char* bytes) {
    int32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Message 1027 to the companion, given up after the send timeout.
bool NotifyVoiceCompanion(LPARAM lParam) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(VoiceBridge.companionWindow, VOICE_CHAT_MESSAGE, 0, lParam,
                               SMTO_NORMAL | SMTO_ABORTIFHUNG, voiceSendTimeoutMs, &result) != 0;
}

// Tested by opening it for reading, so a file that exists but cannot be opened counts as absent.
bool VoiceLauncherFileExists() {
    HANDLE file =
        CreateFileA(VOICE_LAUNCHER_FILE, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// voiceConnected tells that the companion's window was found, not that the voice server was
// reached. Without the window both flags keep their values.
int LinkVoiceCompanion() {
    if (!InitRemoteProcess()) return 0;
    voiceConnected = 1;
    VoiceBridge.enabled = 1;
    return 1;
}

} // namespace

void MemoryMap::SetName(const char* text) {
    std::snprintf(name, sizeof name, "%s", text ? text : "");
}

void MemoryMap::SetSize(int bytes) {
    size = bytes;
}

// Copies the whole block, whatever the length of the record in it, so out must have room for size
// bytes.
int MemoryMap::Read(void* out) const {
    if (!mapped || !view || size <= 0) return 0;
    std::memcpy(out, view, static_cast<size_t>(size));
    return 1;
}

int MemoryMap::Write(const void* data, int length) {
    if (!mapped || !view || size <= 0 || length < 0) return 0;
    // The rest of the block is cleared, so that a short record, such as the 4 bytes of the quit,
    // is not followed by remains of a longer one. Data beyond the block's size is cut.
    std::memset(view, 0, static_cast<size_t>(size));
    std::memcpy(view, data, static_cast<size_t>(length < size ? length : size));
    return 1;
}

// The pointers are reset, so a second call does nothing. Name and size stay.
void MemoryMap::Close() {
    if (mapped && view) UnmapViewOfFile(view);
    if (mapping) CloseHandle(mapping);
    view = nullptr;
    mapping = nullptr;
    mapped = 0;
}

void ReadVoiceServerAddress(char* out, int outSize) {
    if (!out || outSize <= 0) return;
    GetPrivateProfileStringA(VOICE_SETTINGS_SECTION, "ServerAddress", DEFAULT_VOICE_SERVER, out,
                             static_cast<DWORD>(outSize), VOICE_SETTINGS_FILE);
    // The default above stands in for a missing entry; one that is there but empty comes back as
    // an empty text and is replaced here.
    if (!out[0]) std::snprintf(out, static_cast<size_t>(outSize), "%s", DEFAULT_VOICE_SERVER);
}

// The sources are tried in a fixed order: the launcher file, then the arguments, then the settings
// file with the default port. The result is 1 only when the companion's window was found as well.
int CheckIPandPort(const char* address, int port) {
    if (clanHostMissing == 1) {
        VoiceBridge.enabled = 0;
        return 0;
    }
    if (VoiceLauncherFileExists()) {
        // The buffer holds 15 characters: a longer address is cut.
        GetPrivateProfileStringA(VOICE_LAUNCHER_SECTION, "gameServerIP", "", voiceServerIp,
                                 sizeof voiceServerIp, VOICE_LAUNCHER_FILE);
        voiceServerPort = static_cast<int>(
            GetPrivateProfileIntA(VOICE_LAUNCHER_SECTION, "gameServerPORT", 0, VOICE_LAUNCHER_FILE));
        // An incomplete launcher file switches voice chat off; it does not fall back to the
        // arguments or the settings.
        if (voiceServerPort == 0 || !voiceServerIp[0]) {
            VoiceBridge.enabled = 0;
            return 0;
        }
        return LinkVoiceCompanion();
    }
    // Address and port count only as a pair: with one of them missing, both are taken from the
    // settings and the default.
    if (address && address[0] && port) {
        CopyVoiceField(voiceServerIp, sizeof voiceServerIp, address, sizeof voiceServerIp - 1);
        voiceServerPort = port;
    } else {
        ReadVoiceServerAddress(voiceServerIp, sizeof voiceServerIp);
        voiceServerPort = VOICE_DEFAULT_PORT;
    }
    return LinkVoiceCompanion();
}

int InitRemoteProcess() {
    VoiceBridge.companionWindow = FindWindowA(VOICE_WINDOW_CLASS, nullptr);
    if (!VoiceBridge.companionWindow) return 0;
    // Gives the companion the game's window. The result stays 1 even if this message times out.
    NotifyVoiceCompanion(reinterpret_cast<LPARAM>(MainWindow));
    return 1;
}

int InitMemoryMap(MemoryMap& map) {
    if (map.size <= 0 || !map.name[0]) return 0;
    // The block is backed by the paging file. If a block of this name already exists, the call
    // opens that one, which is how two processes come to share it. An earlier mapping must be
    // closed before, since its handle is overwritten here.
    map.mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     static_cast<DWORD>(map.size), map.name);
    if (!map.mapping) return 0;
    map.view = MapViewOfFile(map.mapping, FILE_MAP_ALL_ACCESS, 0, 0, static_cast<SIZE_T>(map.size));
    if (!map.view) {
        // Without a view the mapping is given up too, so the map is either fully usable or has no
        // handle.
        CloseHandle(map.mapping);
        map.mapping = nullptr;
        return 0;
    }
    map.mapped = 1;
    return 1;
}

int CreateVoiceChatMemory() {
    if (!VoiceBridge.enabled) return 1;
    // A second game of the process reuses nothing of the first block.
    VoiceBridge.memory.Close();
    VoiceBridge.memory.SetSize(VOICE_BLOCK_SIZE);
    VoiceBridge.memory.SetName(VOICE_BLOCK_NAME);
    // A failure is not reported here: mapped then stays 0, and reading, writing and sending all
    // test it.
    InitMemoryMap(VoiceBridge.memory);
    VoiceBridge.memoryCreated = 1;
    // Queued here, so that the companion learns the server first, at the next
    // SendVoiceChatRequest.
    VoiceBridge.pendingRequest = VOICE_REQUEST_SERVER;
    return 1;
}

// There is a single place for a pending request, and a newer one replaces one not yet sent. The
// result 1 means the record was handed over, not that the companion answered.
int SendVoiceChatRequest() {
    if (!VoiceBridge.enabled) return 0;
    const int request = VoiceBridge.pendingRequest;
    if (request != VOICE_REQUEST_SERVER && request != VOICE_RECORD_CLAN_FIRST &&
        request != VOICE_RECORD_CLAN_CHANGED && request != VOICE_RECORD_TALK)
        return 0;
    // Cleared before the sending, so a request goes out once and is not repeated after a timeout.
    VoiceBridge.pendingRequest = VOICE_REQUEST_NONE;
    // Without a block the request is dropped: nothing to write, nothing to tell.
    if (!VoiceBridge.memory.mapped) return 0;
    switch (request) {
    case VOICE_REQUEST_SERVER: {
        sVOICE_SERVER_RECORD record = {};
        record.code = VOICE_RECORD_SERVER;
        CopyVoiceField(record.ip, sizeof record.ip, voiceServerIp, sizeof record.ip - 1);
        record.port = voiceServerPort;
        VoiceBridge.memory.Write(&record, sizeof record);
        break;
    }
    case VOICE_RECORD_TALK: {
        // The key state is read now and not when the request was made, so the companion gets the
        // latest one.
        const int32_t record[2] = {VOICE_RECORD_TALK, pushToTalk};
        VoiceBridge.memory.Write(record, sizeof record);
        break;
    }
    default:
        VoiceBridge.clanRecord.code = request;
        VoiceBridge.memory.Write(&VoiceBridge.clanRecord, sizeof VoiceBridge.clanRecord);
        break;
    }
    NotifyVoiceCompanion(0);
    return 1;
}

// The first call fills the whole record; later ones send only a change of clan number. The account
// name is taken from LoginAccount, not from the first argument.
int SetVoiceChatClanInfo(const char*, const char* chaName, const char* clanName, int clanNumber, int role) {
    if (!VoiceBridge.enabled) return 0;
    sVOICE_CLAN_RECORD& record = VoiceBridge.clanRecord;
    if (!clanInfoSent) {
        clanInfoSent = 1;
        record = {};
        record.code = VOICE_RECORD_CLAN_FIRST;
        CopyVoiceField(record.accountName, sizeof record.accountName, LoginAccount, VOICE_CLAN_TEXT_CHARS);
        CopyVoiceField(record.chaName, sizeof record.chaName, chaName, VOICE_CLAN_TEXT_CHARS);
        CopyVoiceField(record.clanName, sizeof record.clanName, clanName, VOICE_CLAN_TEXT_CHARS);
        record.clanNumber = clanNumber;
        record.role = role;
        // A longer server name is not sent at all: the companion would take a cut one for another.
        if (strnlen(ServerGroupName, sizeof ServerGroupName) <= VOICE_SERVER_NAME_CHARS)
            CopyVoiceField(record.serverName, sizeof record.serverName, ServerGroupName,
                           VOICE_SERVER_NAME_CHARS);
        VoiceBridge.pendingRequest = VOICE_RECORD_CLAN_FIRST;
        return 1;
    }
    // The number alone decides: a new role or clan name under the same number is not sent.
    if (clanNumber == record.clanNumber) return 0;
    // Account, character and server name stay from the first call and go out again with the new
    // clan.
    record.code = VOICE_RECORD_CLAN_CHANGED;
    CopyVoiceField(record.clanName, sizeof record.clanName, clanName, VOICE_CLAN_TEXT_CHARS);
    record.clanNumber = clanNumber;
    record.role = role;
    VoiceBridge.pendingRequest = VOICE_RECORD_CLAN_CHANGED;
    return 1;
}

// Only marks the request; pushToTalk must hold the new state by the time SendVoiceChatRequest
// runs.
int RequestPushToTalk() {
    if (!VoiceBridge.enabled) return 0;
    VoiceBridge.pendingRequest = VOICE_RECORD_TALK;
    return 1;
}

int OnVoiceChatMessage() {
    if (!VoiceBridge.memory.mapped) return 0;
    // The block is parsed from a copy, so that a write by the companion after this point cannot
    // change it halfway through.
    VoiceBridge.memory.Read(VoiceBridge.inbox);
    return HandleVoiceChatBlock(VoiceBridge.inbox);
}

// The first four bytes tell the kind of record. A speaker list returns the number of names
// announced, a known status 1, anything else 0.
int HandleVoiceChatBlock(const unsigned char (&block)[VOICE_BLOCK_SIZE]) {
    const int32_t code = ReadVoiceInt(block);
    if (code == VOICE_RECORD_SPEAKERS) {
        char names[VOICE_SPEAKER_NAMES][VOICE_NAME_SIZE];
        const unsigned char* field = block + offsetof(sVOICE_SPEAKERS_RECORD, names);
        for (int i = 0; i < VOICE_SPEAKER_NAMES; ++i)
            ReadVoiceField(names[i], sizeof names[i],
                           reinterpret_cast<const char*>(field) + i * VOICE_NAME_SIZE, VOICE_NAME_SIZE);
        return AnnounceSpeakers(names);
    }
    if (code == VOICE_RECORD_STATUS) {
        const int32_t status = ReadVoiceInt(block + sizeof(int32_t));
        // The number comes from another process and is used as an index, so values outside the
        // table are refused.
        if (status < 0 ||
            status >= static_cast<int32_t>(sizeof VoiceStatusTexts / sizeof VoiceStatusTexts[0]))
            return 0;
        std::snprintf(voiceStatusText, sizeof voiceStatusText, "%s", VoiceStatusTexts[status]);
        return 1;
    }
    return 0;
}

// Announces a speaker once and then keeps him quiet until his entry in recentSpeakers is
// VOICE_SPEAKER_MS old. Hearing him again meanwhile does not renew the entry, so a steady speaker
// is announced anew after each such span.
int AnnounceSpeakers(const char (&names)[VOICE_SPEAKER_NAMES][VOICE_NAME_SIZE]) {
    const DWORD now = GetTickCount();
    // Old entries go first, so that their speakers count as new below and their places are free.
    for (sVOICE_SPEAKER& slot : recentSpeakers)
        if (slot.time != 0 && now - slot.time >= VOICE_SPEAKER_MS) slot = {};
    int announced = 0;
    for (const char* name : names) {
        const size_t length = strnlen(name, VOICE_NAME_SIZE);
        if (length == 0) continue;
        bool recent = false;
        // The lengths are compared as well, so that a name which merely begins like another is not
        // taken for it. A name listed twice in one block is found here the second time if the
        // first was stored.
        for (const sVOICE_SPEAKER& slot : recentSpeakers)
            if (slot.time != 0 && strnlen(slot.name, VOICE_NAME_SIZE) == length &&
                std::memcmp(slot.name, name, length) == 0)
                recent = true;
        if (recent) continue;
        char line[VOICE_NAME_SIZE + sizeof VOICE_SPEAKER_LINE];
        std::snprintf(line, sizeof line, VOICE_SPEAKER_LINE, name);
        AddChatLineEx(line, VOICE_SPEAKER_LINE_TYPE);
        ++announced;
        for (sVOICE_SPEAKER& slot : recentSpeakers) {
            // The first free entry takes the name. When none is free, the chat line has still gone
            // out.
            if (slot.time != 0) continue;
            std::memset(slot.name, 0, sizeof slot.name);
            std::memcpy(slot.name, name, length < VOICE_NAME_SIZE ? length : VOICE_NAME_SIZE - 1);
            // Mend: 0 marks a free entry, so a speaker stored at clock 0 was taken for none and
            // announced again at once; he is kept at 1.
            slot.time = now ? now : 1;
            break;
        }
    }
    return announced;
}

int SendVoiceChatQuit() {
    if (!VoiceBridge.enabled) return 0;
    const int32_t record = VOICE_RECORD_QUIT;
    // Written straight to the block, past the pending request, as no later step may come to send
    // it.
    VoiceBridge.memory.Write(&record, sizeof record);
    NotifyVoiceCompanion(0);
    // The companion is given two seconds to act on the quit before the game goes on closing.
    Sleep(VOICE_QUIT_WAIT_MS);
    return 1;
}

int CloseVoiceChat() {
    if (!VoiceBridge.enabled) return 0;
    // The quit has to go out while the block is still mapped; after Close there would be nothing
    // to write it to.
    SendVoiceChatQuit();
    VoiceBridge.memory.Close();
    VoiceBridge.memoryCreated = 0;
    return 1;
}
