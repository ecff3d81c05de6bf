// What both ends of a game link compute alike: the message header, the wrapped form with its
// sum, serial word and running-key scramble, the protocol key byte, the serial window and the
// check words over message fields. The client and the server build share this one module.
#pragma once

#include "protocol/message_layout.h"
#include "protocol/relay_messages.h"
#include "win32_types.h"

// The wrapped form of a message of L bytes: L + 8 bytes on the wire; the inner code and body
// follow the three words, scrambled.
struct smPACKET_WRAPPED {
    int32_t size;        // L + 8
    uint32_t codeWord;   // tag 0x8001 << 16 | 16-bit sum of the inner bytes 4..L-1
    uint32_t serialWord; // key byte << 24 | random 0..254 << 16 | serial counter low 16 bits
};
static_assert(sizeof(smPACKET_WRAPPED) == 12);

constexpr int kMaxMessageSize = 8192;      // the stream buffer and one pending-ring entry
constexpr int kSendAreaSize = 8448;        // a connection's send area and receive message area
constexpr int kMaxWrappedInner = 8175;     // longer messages go plain
constexpr int kWrapGrowth = 8;             // a wrapped message is 8 bytes longer
constexpr DWORD kWrapTag = 0x80010000u;    // code-word tag of the wrapped form
constexpr DWORD kAltWrapTag = 0x90010000u; // reserved for a replacement encoder; always refused
constexpr int kSerialWindow = 16;          // serials remembered, and the oldest age accepted
constexpr int kFirstSendSerial = 16;

// The protocol key byte K: one value for every link, equal on both ends. It belongs to the
// protocol configuration of the servers; this is the shipped default.
constexpr BYTE kDefaultProtocolKeyByte = 0x5A;
extern BYTE ProtocolKeyByte;

// Builds the wrapped form of message (its size field gives L, 8..8175) into output (L + 8 bytes).
// tagAndW: the code-word tag in the high 16 bits, w = key byte << 8 | random byte in the low 16.
// Gives the wrapped size, or 0 when L is out of range.
int WrapMessage(DWORD tagAndW, int counter, const void* message, void* output, BYTE key);
int WrapMessageFixed(DWORD tagAndW, int counter, const void* message, void* output); // K = ProtocolKeyByte

// Restores the inner message of a wrapped one (size S, 12..8192) into output (S - 8 bytes; the
// size field is restored as S - 8). Gives the serial word, or 0 when the sum disagrees or the
// size is out of range.
DWORD UnwrapMessageKeyed(const void* wrapped, void* output, BYTE key);
DWORD UnwrapMessage(const void* wrapped, void* output); // K = ProtocolKeyByte

// The serial window of a receiving connection: the last 16 serials, their count and the highest.
// Serials are 16-bit and compared modulo 2^16, so a long-lived link keeps working after its
// counter wraps.
int IsSerialInHistory(const int32_t* history, int32_t count, int serial);
// 1 when serial lies more than 16 behind highest (modulo 2^16); never for the first serial.
int IsSerialTooOld(int32_t highest, int32_t count, int serial);
void RecordSerialInHistory(int32_t* history, int32_t* count, int32_t* highest, int serial);

// Check words over the fields a message names: the sender stores them, the receiver recomputes
// them and ignores the message when they differ.
DWORD MakeCheckWord(const void* bytes, int length);
uint64_t MakeCheckWord64(const void* bytes, int length);
// The check value a quest answer carries: the server computes it from the quest step and the
// experience it grants, and the client grants the experience only when it agrees.
int32_t MakeQuestAnswerCheck(int step, int32_t experience);
// The check word of an item throw notice over the item's count word and checksum.
int32_t MakeItemThrowCheck(int32_t count, int32_t checksum);
// The check word of a delivery's acknowledgement over the delivered gold word, the item's
// checksum and its code.
int32_t MakeItemReceiptCheck(int32_t gold, int32_t checksum, uint32_t code);

// The word a trade check carries for a potion stack in place of its checksum: the high half is
// the low half of the checksum (all the receiving client compares), the low half a 16-bit check
// over the checksum and the stack's count that the server recomputes. An integrity check, not a
// secret: the key is the protocol's fixed value on both ends.
constexpr uint32_t TRADE_POTION_CHECK_KEY = 0x6B2D;
int32_t MakeTradePotionCheck(int32_t checksum, int32_t count);

// A relay (protocol/relay_messages.h) is forwarded only when its carried message is one that the
// send path can wrap (8..8175 bytes) and lies wholly inside the relay.
// The carried message of a relay of relaySize bytes: its size, with *carried set, or 0 when the
// relay carries none that may be forwarded.
int GetRelayedMessage(const void* relay, int relaySize, const BYTE** carried);
