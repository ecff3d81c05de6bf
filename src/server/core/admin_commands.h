// The command records of an administration tool or a billing service, served only on the
// administrator listener (admin_listener.h): premium state, billing, the trusted address ranges and
// the shutdown countdown. A command record that arrives on a game connection closes it.
#pragma once

#include <cstdint>

class MessageReader;

constexpr uint32_t MSG_COMMAND_RECORD = 0x48400010;
constexpr int COMMAND_RECORD_SIZE = 200;
constexpr int COMMAND_REPLY_SIZE = 40;

// Command numbers.
constexpr int32_t COMMAND_SET_PREMIUM = 1;
constexpr int32_t COMMAND_BILLING = 2;
constexpr int32_t COMMAND_ADD_TRUSTED_RANGE = 100418;
constexpr int32_t COMMAND_RESET_TRUSTED_RANGES = 100428;
constexpr int32_t COMMAND_SHUTDOWN = 100438;

// The trusted ranges the commands keep: 16, the 17th overwriting the first.
constexpr int COMMAND_TRUSTED_RANGES = 16;

// Serves one command record from a peer whose address text is peerText. Fills reply with the
// reply record and gives its size (COMMAND_REPLY_SIZE), or 0 when the command has no reply. The
// three guarded commands act only when their guard text equals the setting "adminGuard" (a secret:
// unset, they do nothing). Runs inside the server update lock.
int HandleCommandRecord(const char* peerText, const MessageReader& record, uint8_t* reply);

// 1 when the two buffers of n bytes are equal, in a time that does not depend on where they differ.
int ConstantTimeEquals(const void* a, const void* b, int n);
