// The dispatcher's handlers of the keep-alive echoes, the server time, the relays, the premium
// timers and the start-screen messages. Each takes a message at least as long as its code's
// minimum size; 0 when it found the message malformed and changed nothing.
#pragma once

class MessageReader;

// Game minutes run one per 800 ms of the server's clock; the game time follows the server's when
// the two differ by this much.
constexpr int GAME_MINUTE_MS = 800;
constexpr int GAME_TIME_RESYNC_MINUTES = 11;

int OnStartScreenMessage(const MessageReader& message);
int OnServerList(const MessageReader& message);
int OnDataState(const MessageReader& message);
int OnAliveMain(const MessageReader& message);
int OnAliveData(const MessageReader& message);
int OnAliveUser(const MessageReader& message);
int OnAliveExtend(const MessageReader& message);
int OnRelay(const MessageReader& message);
int OnTimerClear(const MessageReader& message);
int OnTimerStop(const MessageReader& message);
int OnClanNoticeUrl(const MessageReader& message);

// The start-screen reply that RecvStartScreenMessage was last given for a code: the copy that its
// kept pointers point into (null before one came).
const void* GetKeptStartScreenReply(unsigned code);
