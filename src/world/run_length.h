// The run-length code of item lists, the character record and the warehouse: runs of zero bytes
// shrink to one control byte, everything else is copied. A packed stream starts with its own
// total length (int32, these 4 bytes included); then each run is a control byte c: with bit 7
// set, c & 0x7F zero bytes; else the next c bytes as they stand.
#pragma once

constexpr int RLE_DEFAULT_LIMIT = 0x7FFFF;
constexpr int RLE_HEADER_SIZE = 4;

// The most bytes n input bytes can pack into (header included): all literal runs of 127.
constexpr int GetRLEPackedBound(int length) {
    return RLE_HEADER_SIZE + (length > 0 ? length + (length + 126) / 127 : 0);
}

// Packs length bytes of source into destination, writing at most limit bytes (header included;
// the stream stays well-formed and holds the front of the input when the limit is reached).
// Gives the packed length, which is also stored at the head of destination.
int EncodeRLELimit(const void* source, void* destination, int length, int limit);
int EncodeRLE(const void* source, void* destination, int length); // limit RLE_DEFAULT_LIMIT

// Unpacks the stream at packed into destination, writing at most limit bytes. The stream's stored
// total must lie between 4 and packedSize (the bytes available at packed), else nothing is
// written and the result is -1. Gives the packed bytes consumed: the stored total when the whole
// stream was read, less when the limit stopped it; the bytes written go to *produced when given.
int DecodeRLELimit(const void* packed, int packedSize, void* destination, int limit, int* produced = nullptr);
// The same with the default limit of RLE_DEFAULT_LIMIT bytes.
int DecodeRLE(const void* packed, int packedSize, void* destination, int* produced = nullptr);
// The total length stored at the head of a packed stream (0 when fewer than 4 bytes are given).
int GetRLEStreamLength(const void* packed, int packedSize);
