// The binary stage file ("SMD Stage data Ver 0.72"): the cache form of an imported stage.
//
// The file is the 32-bit stage record followed by its arrays and cell lists. References in it
// are 32-bit values of the writer's choosing; the reader rebuilds its own from indices and
// checks every count, index and read against the file before it touches the stage.
#include <cstring>
#include <vector>

#include "base/logger.h"
#include "engine/materials.h"
#include "engine/stage.h"
#include "engine/texture_link.h"
#include "win32.h"

namespace {

// Saves a stage to one binary file and loads it back. SaveFile packs the header, the fixed-size
// record and the arrays into byte buffers field by field, turns pointers into numbers, and writes
// the material set between the record and the arrays. LoadFile checks the header, lets ReadContent
// fill a temporary StageFileContent through a FileReader, and hands the arrays to the stage once
// the whole read has succeeded. Both directions rely on the same block order and the same walk
// over the cells, so a change to one needs the matching change in the other.
constexpr char kHeaderText[24] = "SMD Stage data Ver 0.72";
// The text fills the first 24 bytes and the material count sits at byte 28; LoadFile takes nothing
// else from the header. The stage record follows at byte 556.
constexpr uint32_t kHeaderSize = 556;
constexpr uint32_t kRecordSize = 262260;
// A vertex keeps its stamp at 0, x, y and z at 8, 12 and 16, and four 16-bit colour values from
// 20. Bytes 4 to 7 are written as zero and skipped on reading.
constexpr uint32_t kVertexSize = 28;
// A face keeps two stamps at 0 and 4, three vertex indices from 8, the material at 14, its link
// reference at 16 and the normal from 20. That uses 26 bytes; the last two stay zero.
constexpr uint32_t kFaceSize = 28;
constexpr uint32_t kTexLinkSize = 32;
constexpr uint32_t kLightSize = 28;

// Offsets in the stage record.
enum : uint32_t {
    // Offsets count from the start of the record, not of the file: kVertexCount at 262196 is byte
    // 556 + 262196 = 262752 of the file.
    kReady = 0,
    kCells = 4,
    kDrawCounter = 262160,
    kQueryStamp = 262164,
    kVerticesRef = 262168,
    kFacesRef = 262172,
    kTexLinksRef = 262176,
    kLightsRef = 262180,
    kMaterialSetRef = 262184,
    kPropsRef = 262188,
    kMaterialsRef = 262192,
    kVertexCount = 262196,
    kFaceCount = 262200,
    kTexLinkCount = 262204,
    kLightCount = 262208,
    kShadeDivisor = 262216,
    kShadeOffset = 262220,
    kLightDirX = 262224,
    kLightDirY = 262228,
    kLightDirZ = 262232,
    kCellBufferRef = 262236,
    kCellBufferWords = 262240,
    kMinX = 262244,
    kMinZ = 262248,
    kMaxX = 262252,
    kMaxZ = 262256,
};
static_assert(kMaxZ + 4 == kRecordSize);
// Pins the cell table to 65,536 entries of 4 bytes after the first word: 4 + 262,144 = 262,148.
// Changing the grid size breaks the build here instead of shifting the fields behind the table.
static_assert(kCells + 4 * STAGE_CELL_COUNT == 262148);

// The writer's stand-ins for references; any non-zero value would do.
constexpr uint32_t kCellMarkBase = 0x01000000;
constexpr uint32_t kVerticesBase = 0x02000000;
constexpr uint32_t kFacesBase = 0x03000000;
// The reader subtracts the base stored in the record, so the number itself is free. It must not be
// zero, because link 0 would then get the reference 0, which means no link.
constexpr uint32_t kTexLinkBase = 0x04000000;
constexpr uint32_t kLightsBase = 0x05000000;
constexpr uint32_t kMaterialSetBase = 0x06000000;
constexpr uint32_t kPropsBase = 0x07000000;
constexpr uint32_t kMaterialsBase = 0x08000000;
constexpr uint32_t kCellBufferBase = 0x09000000;

// Faces a file may hold (as smSTAGE::Init allows).
constexpr int32_t kFaceMax = 4 * 1024 * 1024;

// Builds the value from bytes, lowest first, so neither the alignment of p nor the byte order of
// the machine matters. Bytes 78 56 34 12 (hex) give 0x12345678. The casts come before the shifts
// so that a high top byte is not shifted into the sign of an int.
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t GetI32(const uint8_t* p) {
    return int32_t(Get32(p));
}
uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
// Copies the bit pattern instead of converting the number, so a float comes back exactly as PutF32
// stored it.
float GetF32(const uint8_t* p) {
    const uint32_t u = Get32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
// Keeps the low 16 bits. Signed callers cast to uint16_t first: -2 is stored as 0xFFFE, and the
// cast to int16_t on reading makes it -2 again.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutF32(uint8_t* p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Put32(p, u);
}

// Exact reads with the bytes left in the file known, so that no count from the file sizes an
// allocation beyond what the file can fill.
struct FileReader {
    // Borrowed from LoadFile, which opens and closes it.
    HANDLE h;
    uint64_t left;

    // Succeeds only when all n bytes arrive. A request beyond the bytes left is refused before the
    // file is touched, and n = 0 succeeds without using out, which an empty vector may pass as
    // null. After a failure part of out may be filled, so callers give up at once.
    bool Read(void* out, uint64_t n) {
        if (n > left) return false;
        uint8_t* p = static_cast<uint8_t*>(out);
        while (n) {
            // ReadFile takes a 32-bit length, so a 64-bit request is cut into parts of at most 1
            // GiB.
            const DWORD part = n > 0x40000000u ? 0x40000000u : DWORD(n);
            DWORD done = 0;
            if (!ReadFile(h, p, part, &done, nullptr) || done != part) return false;
            p += part;
            n -= part;
            left -= part;
        }
        return true;
    }
    // Re-reads the bytes left after a read by another reader (the material set).
    void Sync() {
        // If either call fails or the position lies past the end, left becomes 0 and every later
        // read of one byte or more fails.
        const DWORD size = GetFileSize(h, nullptr);
        const DWORD at = SetFilePointer(h, 0, nullptr, FILE_CURRENT);
        left = (size == INVALID_FILE_SIZE || at == INVALID_SET_FILE_POINTER || at > size) ? 0 : size - at;
    }
};

// Empty input counts as written without a call, so a body with no arrays passes. A short write
// counts as a failure even when WriteFile itself reports success.
bool WriteAll(HANDLE h, const std::vector<uint8_t>& bytes) {
    DWORD done = 0;
    return bytes.empty() ||
           (WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr) && done == bytes.size());
}

// Texture-link address a names record ((a - B) & ~31) / 32; -1 when that is no record.
int64_t LinkIndex(uint32_t a, uint32_t base, int32_t count) {
    // The subtraction is unsigned, so an address below the base wraps to a huge number and fails
    // the test against a small count. An address inside a record is rounded down to its start:
    // base + 69 becomes 64, then index 2.
    const uint32_t index = ((a - base) & ~31u) / kTexLinkSize;
    return index < uint32_t(count) ? int64_t(index) : -1;
}

} // namespace

// Builds everything in memory first, then writes head, material set and body in that order.
// Returns 1 when every part was written in full, otherwise 0.
int smSTAGE::SaveFile(const char* fileName) {
    // Mend: a set holding no materials writes no block either; its block after a count of 0 would
    // be read back as the vertices.
    const int32_t materialCount = materialSet ? materialSet->count : 0;
    // Measured before writing because the header needs it, and compared later with what the
    // material set reports as written.
    const int32_t setSize = materialCount ? materialSet->GetFileSize() : 0;
    // Clears the flag on the live stage too, not just in the file. Drawing and the height queries
    // return early while it is 0, so whoever saves a stage must set it again before using it.
    ready = 0;

    std::vector<uint8_t> head(kHeaderSize + kRecordSize, 0);
    std::memcpy(head.data(), kHeaderText, sizeof(kHeaderText));
    Put32(&head[28], uint32_t(materialCount));
    Put32(&head[32], kHeaderSize);
    Put32(&head[36], kHeaderSize + uint32_t(setSize));

    uint8_t* r = &head[kHeaderSize];
    // words counts each list with its count word; lists counts the cells that have one. Lists of 3
    // and 5 faces give words = 4 + 6 = 10 and lists = 2.
    uint32_t words = 0, lists = 0;
    for (int z = 0; z < STAGE_GRID_SIZE; ++z) {
        for (int x = 0; x < STAGE_GRID_SIZE; ++x) {
            const int32_t* list = cells[(x << 8) | z];
            if (!list) continue;
            // The mark encodes where the list would start in a joined buffer, but the reader tests
            // it just for being non-zero.
            Put32(r + kCells + 4 * uint32_t((x << 8) | z), kCellMarkBase + 4 * words);
            words += uint32_t(list[0]) + 1;
            ++lists;
        }
    }
    Put32(r + kReady, 0);
    // The counters are saved together with the stamps in the faces. Dropping one and keeping the
    // other could make a face look already drawn or already visited, and it would be skipped.
    Put32(r + kDrawCounter, drawCounter);
    Put32(r + kQueryStamp, queryStamp);
    Put32(r + kVerticesRef, kVerticesBase);
    Put32(r + kFacesRef, kFacesBase);
    Put32(r + kTexLinksRef, kTexLinkBase);
    Put32(r + kLightsRef, lightCount > 0 ? kLightsBase : 0);
    Put32(r + kMaterialSetRef, materialCount ? kMaterialSetBase : 0);
    // Written whether or not the stage has props. The loader ignores it and creates a new props
    // object.
    Put32(r + kPropsRef, kPropsBase);
    Put32(r + kMaterialsRef, materialCount ? kMaterialsBase : 0);
    Put32(r + kVertexCount, uint32_t(vertexCount));
    Put32(r + kFaceCount, uint32_t(faceCount));
    Put32(r + kTexLinkCount, uint32_t(texLinkCount));
    Put32(r + kLightCount, uint32_t(lightCount > 0 ? lightCount : 0));
    Put32(r + kShadeDivisor, uint32_t(shadeDivisor));
    Put32(r + kShadeOffset, uint32_t(shadeOffset));
    Put32(r + kLightDirX, uint32_t(lightDirX));
    Put32(r + kLightDirY, uint32_t(lightDirY));
    Put32(r + kLightDirZ, uint32_t(lightDirZ));
    Put32(r + kCellBufferRef, kCellBufferBase);
    Put32(r + kCellBufferWords, words);
    Put32(r + kMinX, uint32_t(minX));
    Put32(r + kMinZ, uint32_t(minZ));
    Put32(r + kMaxX, uint32_t(maxX));
    Put32(r + kMaxZ, uint32_t(maxZ));

    const int lights_ = lightCount > 0 ? lightCount : 0;
    // Sized exactly for what the loops below write through p, with no bounds check there, so a
    // field added to a loop must be added here. A list of 3 faces takes 5 words, 20 bytes: the
    // length 4, the count 3 and three indices.
    std::vector<uint8_t> body(size_t(vertexCount) * kVertexSize + size_t(faceCount) * kFaceSize +
                                  size_t(texLinkCount) * kTexLinkSize + size_t(lights_) * kLightSize +
                                  (size_t(words) + lists) * 4, // each list after its length word
                              0);
    uint8_t* p = body.data();
    // Turns a link pointer into base + 32 * index, so link 5 becomes 0x040000A0. Null, or a
    // pointer outside the stage's own array, becomes 0, the mark for no link.
    auto linkAddress = [&](const smPIPE_TEXLINK* link) -> uint32_t {
        if (!link || link < texLinks || link >= texLinks + texLinkCount) return 0;
        return kTexLinkBase + kTexLinkSize * uint32_t(link - texLinks);
    };
    for (int i = 0; i < vertexCount; ++i, p += kVertexSize) {
        const smSTAGE_VERTEX& v = vertices[i];
        Put32(p, v.drawStamp);
        Put32(p + 8, uint32_t(v.x));
        Put32(p + 12, uint32_t(v.y));
        Put32(p + 16, uint32_t(v.z));
        for (int k = 0; k < 4; ++k)
            Put16(p + 20 + 2 * k, uint16_t(v.colour[k]));
    }
    for (int i = 0; i < faceCount; ++i, p += kFaceSize) {
        const smSTAGE_FACE& f = faces[i];
        Put32(p, f.drawStamp);
        Put32(p + 4, f.queryStamp);
        for (int k = 0; k < 3; ++k)
            Put16(p + 8 + 2 * k, f.v[k]);
        Put16(p + 14, f.material);
        Put32(p + 16, linkAddress(f.texLinks));
        Put16(p + 20, uint16_t(f.nx));
        Put16(p + 22, uint16_t(f.ny));
        Put16(p + 24, uint16_t(f.nz));
    }
    for (int i = 0; i < texLinkCount; ++i, p += kTexLinkSize) {
        const smPIPE_TEXLINK& t = texLinks[i];
        for (int k = 0; k < 3; ++k) {
            PutF32(p + 4 * k, t.u[k]);
            PutF32(p + 12 + 4 * k, t.v[k]);
        }
        // Stored for completeness of the record; the loader does not take it over and starts each
        // slot at 0.
        Put32(p + 24, t.slot);
        Put32(p + 28, linkAddress(t.next));
    }
    for (int i = 0; i < lights_; ++i, p += kLightSize) {
        const smSTAGE_LIGHT& l = lights[i];
        Put32(p, l.flags);
        Put32(p + 4, uint32_t(l.x));
        Put32(p + 8, uint32_t(l.y));
        Put32(p + 12, uint32_t(l.z));
        Put32(p + 16, uint32_t(l.range));
        Put16(p + 20, uint16_t(l.r));
        Put16(p + 22, uint16_t(l.g));
        Put16(p + 24, uint16_t(l.b));
    }
    // The lists carry no cell number. They are matched to cells by this order, z outside and x
    // inside, together with the non-zero marks in the record.
    for (int z = 0; z < STAGE_GRID_SIZE; ++z) {
        for (int x = 0; x < STAGE_GRID_SIZE; ++x) {
            const int32_t* list = cells[(x << 8) | z];
            if (!list) continue;
            Put32(p, uint32_t(list[0]) + 1);
            p += 4;
            // Runs from 0 through list[0] inclusive, so the count word is written along with the
            // indices.
            for (int k = 0; k <= list[0]; ++k, p += 4)
                Put32(p, uint32_t(list[k]));
        }
    }

    // Written over an existing file from its start without cutting it: a longer old file keeps its
    // tail, which the reader never reaches.
    HANDLE h = CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    // Mend: a write that fails part way (a full disk) would be reported as a saved cache; it gives
    // 0 instead, and the reader refuses what was left half written.
    bool ok = WriteAll(h, head);
    // Must come between head and body, since the reader expects the material block right after the
    // record. A size other than the one measured means the block is incomplete.
    if (ok && materialCount) ok = materialSet->WriteFile(h) == setSize;
    ok = ok && WriteAll(h, body);
    CloseHandle(h);
    if (!ok) {
        Logger::Instance()->Log(LOG_ERROR, "Cannot write StageFile(%s)", fileName);
        return 0;
    }
    return 1;
}

namespace {

// What a file holds, read in full before the stage takes it.
struct StageFileContent {
    // Kept as raw bytes so that LoadFile can pick out the scalar fields after the arrays have
    // passed their checks.
    std::vector<uint8_t> record;
    smMTRL_SET* materialSet = nullptr;
    smSTAGE_VERTEX* vertices = nullptr;
    smSTAGE_FACE* faces = nullptr;
    smPIPE_TEXLINK* texLinks = nullptr;
    smSTAGE_LIGHT* lights = nullptr;
    int32_t* cellBuffer = nullptr;
    int32_t cellOffset[STAGE_CELL_COUNT]; // -1 for a cell without a list

    // Frees whatever a failed read had allocated up to that point. After a successful load the
    // pointers are null, because the stage owns the arrays by then.
    ~StageFileContent() {
        if (materialSet) {
            materialSet->Release();
            delete materialSet;
        }
        delete[] vertices;
        delete[] faces;
        delete[] texLinks;
        delete[] lights;
        delete[] cellBuffer;
    }
};

// Reads everything after the header; a message names what was wrong, null when all is well.
const char* ReadContent(FileReader& in, int32_t materialCount, StageFileContent& c) {
    c.record.resize(kRecordSize);
    if (!in.Read(c.record.data(), kRecordSize)) return "the stage record is cut short";
    const uint8_t* r = c.record.data();
    const int32_t vertexCount = GetI32(r + kVertexCount), faceCount = GetI32(r + kFaceCount),
                  texLinkCount = GetI32(r + kTexLinkCount), lightCount = GetI32(r + kLightCount),
                  cellWords = GetI32(r + kCellBufferWords);
    // Link references are resolved against the base in the file, not kTexLinkBase, so files whose
    // writer used other addresses load as well.
    const uint32_t base = Get32(r + kTexLinksRef);
    if (vertexCount < 0 || vertexCount > STAGE_VERTEX_MAX) return "the vertex count is out of range";
    if (faceCount < 0 || faceCount > kFaceMax) return "the face count is out of range";
    if (texLinkCount < 0 || texLinkCount > kFaceMax * STAGE_FACE_TEXLINK_MAX)
        return "the link count is out of range";
    // There is no upper limit at this point; the length is compared with the bytes left just
    // before the buffer is allocated.
    if (cellWords < 0) return "the cell-list length is negative";
    if (materialCount < 0) return "the material count is negative";

    // With no materials there is no block to read and the set stays null. The terrain queries then
    // treat the faces as solid.
    if (materialCount) {
        c.materialSet = new smMTRL_SET();
        c.materialSet->ReadFile(in.h);
        // The material set reads through the handle directly, so the count of bytes left is out of
        // date until this call.
        in.Sync();
        if (c.materialSet->count != materialCount) return "the material set is damaged";
    }

    // Tested in 64 bits before anything is allocated: 1,000 vertices need 28,000 bytes in the
    // file. The other arrays are guarded the same way.
    if (uint64_t(vertexCount) * kVertexSize > in.left) return "the vertices run past the end";
    std::vector<uint8_t> bytes(size_t(vertexCount) * kVertexSize);
    if (!in.Read(bytes.data(), bytes.size())) return "the vertices are cut short";
    // The trailing parentheses value-initialise the array, so members the file does not supply do
    // not start as random memory.
    c.vertices = new smSTAGE_VERTEX[size_t(vertexCount)]();
    for (int i = 0; i < vertexCount; ++i) {
        const uint8_t* p = &bytes[size_t(i) * kVertexSize];
        smSTAGE_VERTEX& v = c.vertices[i];
        v.drawStamp = Get32(p);
        v.x = GetI32(p + 8);
        v.y = GetI32(p + 12);
        v.z = GetI32(p + 16);
        for (int k = 0; k < 4; ++k)
            v.colour[k] = int16_t(Get16(p + 20 + 2 * k));
    }

    if (uint64_t(faceCount) * kFaceSize > in.left) return "the faces run past the end";
    bytes.resize(size_t(faceCount) * kFaceSize);
    if (!in.Read(bytes.data(), bytes.size())) return "the faces are cut short";
    // Faces come before links in the file, so their references wait here until the link array
    // exists.
    std::vector<uint32_t> firstLinks(static_cast<size_t>(faceCount));
    // Without a set the limit is 65,536, which a 16-bit material number cannot reach, so each one
    // passes.
    const int32_t materialLimit = c.materialSet ? c.materialSet->capacity : 0x10000;
    c.faces = new smSTAGE_FACE[size_t(faceCount)]();
    for (int i = 0; i < faceCount; ++i) {
        const uint8_t* p = &bytes[size_t(i) * kFaceSize];
        smSTAGE_FACE& f = c.faces[i];
        f.drawStamp = Get32(p);
        f.queryStamp = Get32(p + 4);
        for (int k = 0; k < 3; ++k) {
            f.v[k] = Get16(p + 8 + 2 * k);
            // Drawing and queries index the vertex array with these numbers unchecked, so a bad
            // one has to be caught here. With no vertices, any face at all is refused.
            if (f.v[k] >= vertexCount) return "a face names a vertex past the vertices";
        }
        f.material = Get16(p + 14);
        if (f.material >= materialLimit) return "a face names a material past the material set";
        firstLinks[size_t(i)] = Get32(p + 16);
        f.nx = int16_t(Get16(p + 20));
        f.ny = int16_t(Get16(p + 22));
        f.nz = int16_t(Get16(p + 24));
    }

    if (uint64_t(texLinkCount) * kTexLinkSize > in.left) return "the texture links run past the end";
    bytes.resize(size_t(texLinkCount) * kTexLinkSize);
    if (!in.Read(bytes.data(), bytes.size())) return "the texture links are cut short";
    c.texLinks = new smPIPE_TEXLINK[size_t(texLinkCount)]();
    for (int i = 0; i < texLinkCount; ++i) {
        const uint8_t* p = &bytes[size_t(i) * kTexLinkSize];
        smPIPE_TEXLINK& t = c.texLinks[i];
        for (int k = 0; k < 3; ++k) {
            t.u[k] = GetF32(p + 4 * k);
            t.v[k] = GetF32(p + 12 + 4 * k);
        }
        t.slot = 0;
        if (const uint32_t a = Get32(p + 28)) {
            // Layers are appended in order, so a link only ever points forward; a backward one
            // could close a loop that a chain walk would never leave.
            const int64_t n = LinkIndex(a, base, texLinkCount);
            // Covers three cases in one test: -1 for outside, an earlier link, and the link
            // itself. Link 4 may name 5 or later, so a chain ends after at most texLinkCount
            // steps.
            if (n <= i) return "a texture link points outside or backward";
            t.next = &c.texLinks[n];
        }
    }
    for (int i = 0; i < faceCount; ++i) {
        if (!firstLinks[size_t(i)]) continue;
        const int64_t n = LinkIndex(firstLinks[size_t(i)], base, texLinkCount);
        // A face may start its chain at any link, so only the range is checked, not the direction.
        if (n < 0) return "a face names a texture link past the links";
        c.faces[i].texLinks = &c.texLinks[n];
    }

    if (lightCount > 0) {
        if (uint64_t(lightCount) * kLightSize > in.left) return "the lights run past the end";
        bytes.resize(size_t(lightCount) * kLightSize);
        if (!in.Read(bytes.data(), bytes.size())) return "the lights are cut short";
        c.lights = new smSTAGE_LIGHT[size_t(lightCount)]();
        for (int i = 0; i < lightCount; ++i) {
            const uint8_t* p = &bytes[size_t(i) * kLightSize];
            smSTAGE_LIGHT& l = c.lights[i];
            l.flags = Get32(p);
            l.x = GetI32(p + 4);
            l.y = GetI32(p + 8);
            l.z = GetI32(p + 12);
            l.range = GetI32(p + 16);
            l.r = int16_t(Get16(p + 20));
            l.g = int16_t(Get16(p + 22));
            l.b = int16_t(Get16(p + 24));
        }
    }

    // Every word of the cell lists lies in the file, so a longer buffer than the file holds is damage.
    if (uint64_t(cellWords) * 4 > in.left) return "the cell lists run past the end";
    // Allocates at least one word, so the buffer points to real memory even when no cell has a
    // list.
    c.cellBuffer = new int32_t[size_t(cellWords ? cellWords : 1)]();
    int32_t used = 0;
    for (int z = 0; z < STAGE_GRID_SIZE; ++z) {
        for (int x = 0; x < STAGE_GRID_SIZE; ++x) {
            const int cell = (x << 8) | z;
            c.cellOffset[cell] = -1;
            if (!Get32(r + kCells + 4 * uint32_t(cell))) continue;
            uint8_t w[4];
            if (!in.Read(w, 4)) return "the cell lists are cut short";
            const int32_t W = GetI32(w);
            // Subtracting used cannot overflow, as used + W might. With 10 words in all and 4
            // used, a W of 7 exceeds the remaining 6 and is refused. W must be at least 1 because
            // the count word is read below.
            if (W < 1 || W > cellWords - used) return "a cell list overruns the cell buffer";
            bytes.resize(size_t(W) * 4);
            if (!in.Read(bytes.data(), bytes.size())) return "the cell lists are cut short";
            int32_t* list = &c.cellBuffer[used];
            for (int k = 0; k < W; ++k)
                list[k] = GetI32(&bytes[size_t(k) * 4]);
            if (list[0] != W - 1) return "a cell list's count disagrees with its length";
            // The cell walks elsewhere use these numbers as indices into faces without a test of
            // their own.
            for (int k = 1; k < W; ++k)
                if (list[k] < 0 || list[k] >= faceCount) return "a cell list names a face past the faces";
            c.cellOffset[cell] = used;
            used += W;
        }
    }
    return nullptr;
}

} // namespace

int smSTAGE::LoadFile(const char* fileName) {
    HANDLE h = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        Logger::Instance()->Log(LOG_ERROR, "Cannot open StageFile(%s)", fileName);
        return 0;
    }
    FileReader in{h, 0};
    in.Sync();
    uint8_t header[kHeaderSize];
    // Compares 24 bytes including the closing zero, so a longer text with the same beginning does
    // not match. A file shorter than the header ends here too.
    if (!in.Read(header, kHeaderSize) || std::memcmp(header, kHeaderText, sizeof(kHeaderText)) != 0) {
        Logger::Instance()->Log(LOG_ERROR, "Wrong StageFile Header (%s)", fileName);
        CloseHandle(h);
        return 0;
    }
    // Allocated on the heap because cellOffset alone takes 256 KiB.
    auto* c = new StageFileContent();
    const char* fault = ReadContent(in, GetI32(header + 28), *c);
    CloseHandle(h);
    if (fault) {
        Logger::Instance()->Log(LOG_ERROR, "Damaged StageFile(%s): %s", fileName, fault);
        delete c;
        return 0;
    }

    // Runs after the read has passed, so a missing or damaged file leaves the current stage as it
    // was.
    Release();
    const uint8_t* r = c->record.data();
    ready = GetI32(r + kReady);
    drawCounter = Get32(r + kDrawCounter);
    queryStamp = Get32(r + kQueryStamp);
    // The arrays were allocated to the exact counts, so the capacities leave no spare room.
    vertexCount = vertexCapacity = GetI32(r + kVertexCount);
    faceCount = faceCapacity = GetI32(r + kFaceCount);
    texLinkCount = texLinkCapacity = GetI32(r + kTexLinkCount);
    const int32_t storedLights = GetI32(r + kLightCount);
    lightCount = lightCapacity = storedLights > 0 ? storedLights : 0;
    shadeDivisor = GetI32(r + kShadeDivisor);
    shadeOffset = GetI32(r + kShadeOffset);
    lightDirX = GetI32(r + kLightDirX);
    lightDirY = GetI32(r + kLightDirY);
    lightDirZ = GetI32(r + kLightDirZ);
    cellBufferWords = GetI32(r + kCellBufferWords);
    minX = GetI32(r + kMinX);
    minZ = GetI32(r + kMinZ);
    maxX = GetI32(r + kMaxX);
    maxZ = GetI32(r + kMaxZ);
    materialSet = c->materialSet;
    // Points into the set taken over just above and is valid only as long as that set is.
    materials = materialSet ? materialSet->materials : nullptr;
    vertices = c->vertices;
    faces = c->faces;
    texLinks = c->texLinks;
    lights = c->lights;
    cellBuffer = c->cellBuffer;
    // Offsets become pointers here, once the stage holds the buffer they refer to.
    for (int i = 0; i < STAGE_CELL_COUNT; ++i)
        cells[i] = c->cellOffset[i] >= 0 ? &cellBuffer[c->cellOffset[i]] : nullptr;
    // Ownership has moved to the stage. Without these resets the delete below would free the
    // arrays the stage now uses.
    c->materialSet = nullptr;
    c->vertices = nullptr;
    c->faces = nullptr;
    c->texLinks = nullptr;
    c->lights = nullptr;
    c->cellBuffer = nullptr;
    delete c;
    props = NewStageProps();
    // Steps past the stored stamp, which faces from the file may carry.
    ++queryStamp;
    return 1;
}
