// The command-line word reader, fed arbitrary text and capacities: the word stays inside its
// buffer, is always ended, holds no separator, and the position stays inside the text.
#include "server/players/server_messages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int capacity = data[0] % 64 + 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<char> out(static_cast<size_t>(capacity));
    const int at = ReadWord(out.data(), capacity, text.c_str());
    if (at < 0 || static_cast<size_t>(at) > std::strlen(text.c_str())) std::abort();
    const size_t length = strnlen(out.data(), out.size());
    if (length >= out.size()) std::abort();
    if (std::strpbrk(out.data(), " \t\r\n:")) std::abort();
    // It stops at the end or at a separator.
    const char stop = text.c_str()[at];
    if (stop && !std::strchr(" \t\r\n:", stop)) std::abort();
    return 0;
}
