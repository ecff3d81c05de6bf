// The layouts of the game's messages: one definition of each, which the client, the server and the
// scripted peer all pack and read through, so the two ends of a link cannot drift apart.
//
// How a definition is written:
// - One header per family of messages (keep_alive.h, ...) holds the family's codes and one struct
//   per layout. A family's codes live in its header; net/message_codes.h keeps the codes of the
//   families not moved here yet.
// - A struct starts with smPACKET_HEADER and uses fixed-width fields only (int32_t, uint32_t,
//   int16_t, BYTE arrays, the fixed records of gamedata/). Its size and the offset of every field
//   are pinned with static_assert next to it: the asserts are the layout.
// - The comment at a field says which word it carries, in which unit, and whether it counts from 0
//   or from 1. Where two descriptions of a message disagreed, it says which one the layout keeps
//   and why (e.g. "the client's reader takes the amount at +12; the server reads the same").
// - A sender fills the struct, best through the family's Make<Name> function, which the scripted
//   peer calls too; it never puts a word at a bare offset.
// - A receiver of a whole layout copies it with ReadMessage; one that accepts a message shorter
//   than the struct reads single fields at offsetof(struct, field) through its bounded reader.
//   Where a message carries more than its size to check (a count, a text), the family adds a
//   Read<Name> function that gives false for a malformed one.
// - This folder depends only on base/, gamedata/ and the platform's public headers, so that both
//   programs can link it. Every message has a golden-bytes test in tests/protocol/.
#pragma once

#include "win32_types.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// The start of every game message, plain or unwrapped.
struct smPACKET_HEADER {
    int32_t size; // bytes of the whole message, header included
    uint32_t code;
};
static_assert(sizeof(smPACKET_HEADER) == 8);

// A message of layout T with its header filled and every other byte zero.
template <class T> T MakeMessage(uint32_t code) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>);
    T message{};
    message.head.size = static_cast<int32_t>(sizeof(T));
    message.head.code = code;
    return message;
}

// Copies the first sizeof(T) bytes of a received message of size bytes into *out: false (out
// untouched) when the message is shorter.
template <class T> bool ReadMessage(const void* message, int size, T* out) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>);
    if (!message || !out || size < static_cast<int>(sizeof(T))) return false;
    std::memcpy(out, message, sizeof(T));
    return true;
}
