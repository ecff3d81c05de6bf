// The engine's own JPEG codec: a baseline sequential encoder with the example tables of the
// standard (screen captures), and a baseline decoder for the same kind of file.
#pragma once

#include "win32_types.h"

#include <vector>

struct JpegHuffSlot; // code tables of one Huffman slot

class CJpeg {
  public:
    CJpeg();
    virtual ~CJpeg();
    CJpeg(const CJpeg&) = delete;
    CJpeg& operator=(const CJpeg&) = delete;

    // Writes pixels (height rows, top first, each width blue-green-red triples padded to
    // RowPitch(width)) as a baseline JPEG file. 0 on success, -1 when the file cannot be written
    // or the picture is empty or larger than 65535 pixels a side.
    int EncodeFile(const char* fileName, int width, int height, const BYTE* pixels);
    // The same into memory: 1 with the whole file in out, 0 for a picture that cannot be coded.
    int Encode(int width, int height, const BYTE* pixels, std::vector<BYTE>& out);

    // Reads a baseline JPEG file into Width, Height and Pixels (rows as EncodeFile takes them).
    // 1 on success, -1 when the file does not open, 0 when it is not a file this decoder reads.
    int DecodeFile(const char* fileName);
    int Decode(const BYTE* data, size_t size);

    static int RowPitch(int width) { return (3 * width + 3) & ~3; }
    // Largest picture (width x height) the decoder accepts.
    static int64_t MaxDecodePixels;

    int Width = 0;
    int Height = 0;
    BYTE* Pixels = nullptr; // blue-green-red rows of RowPitch(Width) bytes

  private:
    struct Component {
        int id;
        int h, v;       // sampling factors
        int quantTable; // 0..3
        int dcTable, acTable;
        int blocksX, blocksY;         // whole MCUs' worth of blocks
        int realBlocksX, realBlocksY; // blocks that hold the picture (non-interleaved scans)
        int dcPredictor;
        std::vector<BYTE> plane; // samples, blocksX * 8 wide
    };

    void FreePicture();
    JpegHuffSlot* Slot(int index);
    int ReadQuantTables(const BYTE* p, int length);
    int ReadHuffTables(const BYTE* p, int length);
    int ReadFrame(const BYTE* p, int length);
    int ReadScan(const BYTE* p, int length, const BYTE* data, const BYTE* end, const BYTE** next);
    void ConvertToPixels();

    JpegHuffSlot* HuffSlots[32] = {}; // table class * 16 + table id
    uint16_t QuantTables[4][64] = {}; // zig-zag order
    bool QuantDefined[4] = {};
    Component Components[4];
    int ComponentCount = 0;
    int RestartInterval = 0;
    int MaxH = 1, MaxV = 1;
    int McusX = 0, McusY = 0;
    bool FrameRead = false;
    int ScansRead = 0;
};
