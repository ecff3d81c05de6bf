// The receive thread's stream buffer on arbitrary bytes arriving in arbitrary pieces: every whole
// message comes out once, in order, with a size of 8..8192, and nothing is read or written
// outside the buffer; a declared size that cannot be a message ends the stream.
#include "net/connection_table.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte chooses the piece lengths; the rest is the stream.
    const unsigned pieceSeed = data[0];
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;

    static smSTREAM_BUFFER buffer;
    buffer.held = 0;
    std::vector<uint8_t> cut; // the messages handed over, end to end
    size_t at = 0;
    unsigned piece = pieceSeed;
    bool ended = false;
    while (at < length && !ended) {
        piece = piece * 1103515245u + 12345u;
        size_t n = 1 + (piece >> 16) % 9000;
        if (n > length - at) n = length - at;
        if (n > static_cast<size_t>(buffer.Room())) n = static_cast<size_t>(buffer.Room());
        if (n == 0) __builtin_trap(); // a full buffer must always have been cut or refused
        memcpy(buffer.Tail(), stream + at, n);
        buffer.held += static_cast<int>(n);
        at += n;
        for (;;) {
            const int next = buffer.NextMessage();
            if (next == 0) break;
            if (next < 0) {
                ended = true;
                break;
            }
            if (next < 8 || next > kMaxMessageSize || next > buffer.held) __builtin_trap();
            cut.insert(cut.end(), buffer.buffer, buffer.buffer + next);
            buffer.Consume(next);
            if (buffer.held < 0 || buffer.held > kMaxMessageSize) __builtin_trap();
        }
    }
    // What came out is exactly the start of the stream.
    if (cut.size() > length || (!cut.empty() && memcmp(cut.data(), stream, cut.size()) != 0))
        __builtin_trap();
    return 0;
}
