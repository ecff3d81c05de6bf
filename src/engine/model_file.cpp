// The binary model file: "smd" models and "smb" skeletons, one format. A header, an index of the
// meshes, the model's material set, then each mesh as its 2236-byte record followed by its arrays.
//
// The records were laid out by a 32-bit process and hold pointer fields; here every record is
// packed and unpacked field by field, little-endian, and pointer fields are opaque 32-bit values.
// The only pointers that carry meaning are the UV links, stored relative to the stored UV list
// base: this writer stores base + index * 32 with a non-zero base, and the reader turns each link
// back into an index, refusing any that lands outside the list.
//
// Everything read is checked against the Part-wide limits, the rest of the file and the lists it
// indexes; a bad file is refused with a log line and the caller falls back to the text source.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/logger.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "base/text_helpers.h"
#include "win32.h"

// Saves a model to one binary file and loads it back. SaveFile lays out the header and index from
// the sizes StoredSize predicts, then each mesh packs itself in WriteRecord; LoadFile checks the
// header, reads the materials, has ReadRecord rebuild the meshes and links their parents. Both
// directions share the offset constants and field helpers below, so a layout change must reach the
// packing, the unpacking and StoredSize together. Skinned meshes store bone names instead of
// pointers, so their skeleton must be the current one before the model is loaded.
int UseSmdFiles = 1;
int ForceStageSmdWrite = 0;

void SetModelCacheOptions(int useSmdFiles, int forceStageSmdWrite) {
    UseSmdFiles = useSmdFiles;
    ForceStageSmdWrite = forceStageSmdWrite;
}

namespace {

// The text is 23 characters and its terminating zero fills byte 24. The zero is written and
// compared too, and the first header field starts right behind it.
const char kSmdHeaderText[24] = "SMD Model data Ver 0.62";
static_assert(sizeof(kSmdHeaderText) == 24);

// Header.
constexpr uint32_t kHeaderSize = 556;
constexpr uint32_t kHeadMeshCount = 24;
constexpr uint32_t kHeadMaterialCount = 28;
constexpr uint32_t kHeadMaterialOffset = 32;
constexpr uint32_t kHeadFirstMeshOffset = 36;
constexpr uint32_t kHeadAnimRangeCount = 40;
constexpr uint32_t kHeadAnimRanges = 44;
// The ranges fill the 512 bytes from 44 to 556, which is 32 ranges of 16 bytes. Raising the limit
// would change the file format, and this assertion stops the build first.
static_assert(kHeadAnimRanges + MODEL_ANIM_RANGE_MAX * 16 == kHeaderSize);

// Index entry.
constexpr uint32_t kIndexEntrySize = 40;
// An entry is a 32-byte name, a 4-byte size and a 4-byte file offset, 40 bytes in all.
constexpr uint32_t kIndexName = 0;
constexpr uint32_t kIndexStoredSize = 32;
constexpr uint32_t kIndexOffset = 36;

// Mesh record.
constexpr uint32_t kRecordSize = 2236;
// Byte offsets from the start of a mesh record. Some bytes have no name here, such as 20 to 43:
// the writer leaves them zero and the reader passes over them.
constexpr uint32_t kRecFlags = 0;
// +4 and +8: the vertex and face lists' addresses, which this file does not use.
constexpr uint32_t kRecUvList = 12;
constexpr uint32_t kRecBoneLinks = 16;
// The extents are stored in the order y, z, x, each followed by 4 unused bytes, so they cannot be
// moved as one array of three.
constexpr uint32_t kRecExtentY = 44;
constexpr uint32_t kRecExtentZ = 52;
constexpr uint32_t kRecExtentX = 60;
constexpr uint32_t kRecMaxDistance2 = 68;
constexpr uint32_t kRecRadius = 72;
constexpr uint32_t kRecVertexCapacity = 76;
constexpr uint32_t kRecFaceCapacity = 80;
constexpr uint32_t kRecVertexCount = 84;
constexpr uint32_t kRecFaceCount = 88;
constexpr uint32_t kRecUvCount = 92;
constexpr uint32_t kRecShadeMode = 96;
constexpr uint32_t kRecClipMask = 100;
constexpr uint32_t kRecPosition = 104;
constexpr uint32_t kRecViewOffset = 116;
constexpr uint32_t kRecAngles = 128;
constexpr uint32_t kRecViewSines = 140;
constexpr uint32_t kRecName = 172;
constexpr uint32_t kRecParentName = 204;
constexpr uint32_t kRecParentLink = 236;
constexpr uint32_t kRecNodeMatrix = 240;
constexpr uint32_t kRecInverseNodeMatrix = 304;
constexpr uint32_t kRecAnimatedMatrix = 368;
constexpr uint32_t kRecBaseRotation = 432;
constexpr uint32_t kRecWorldMatrix = 496;
constexpr uint32_t kRecAngleRotation = 560;
constexpr uint32_t kRecRotationQuat = 628;
constexpr uint32_t kRecNodeScale = 644;
constexpr uint32_t kRecNodeTranslation = 656;
constexpr uint32_t kRecRotationKeyCount = 684;
constexpr uint32_t kRecPositionKeyCount = 688;
constexpr uint32_t kRecScaleKeyCount = 692;
constexpr uint32_t kRecRotationRanges = 696;
constexpr uint32_t kRecPositionRanges = 1208;
constexpr uint32_t kRecScaleRanges = 1720;
constexpr uint32_t kRecKeyRangeCount = 2232;
// These assertions tie neighbouring fields together, so a mistyped offset fails to compile. Here
// 140 + 24 bytes of sines + 8 unused bytes must give 172, where the name starts.
static_assert(kRecViewSines + 24 + 8 == kRecName && kRecName + 32 == kRecParentName);
static_assert(kRecParentName + 32 == kRecParentLink && kRecParentLink + 4 == kRecNodeMatrix);
static_assert(kRecNodeMatrix + 6 * 64 == kRecAngleRotation + 64 &&
              kRecAngleRotation + 64 + 4 == kRecRotationQuat);
static_assert(kRecRotationQuat + 16 == kRecNodeScale && kRecNodeScale + 12 == kRecNodeTranslation);
static_assert(kRecNodeTranslation + 12 + 16 == kRecRotationKeyCount);
// Each range table takes 512 bytes, 32 ranges of 16, so MESH_KEY_RANGE_MAX is part of the format
// just as the animation range limit is.
static_assert(kRecRotationRanges + MESH_KEY_RANGE_MAX * 16 == kRecPositionRanges);
static_assert(kRecPositionRanges + MESH_KEY_RANGE_MAX * 16 == kRecScaleRanges);
static_assert(kRecScaleRanges + MESH_KEY_RANGE_MAX * 16 == kRecKeyRangeCount);
static_assert(kRecKeyRangeCount + 4 == kRecordSize);

// Stored array elements.
constexpr uint32_t kVertexSize = 24;
// A face holds three 2-byte vertex indices, the material at 6, reserved bytes from 8 and the UV
// link at 32.
constexpr uint32_t kFaceSize = 36;
constexpr uint32_t kFaceMaterial = 6;
constexpr uint32_t kFaceUvLink = 32;
// A UV record holds three u floats, three v floats from byte 12, the slot at 24 and the next link
// at 28.
constexpr uint32_t kUvSize = 32;
constexpr uint32_t kUvSlot = 24;
constexpr uint32_t kUvNext = 28;
constexpr uint32_t kRotationKeySize = 20;
constexpr uint32_t kPositionKeySize = 16;
constexpr uint32_t kScaleKeySize = 16;
constexpr uint32_t kKeyMatrixSize = 64;
constexpr uint32_t kBoneNameSize = 32;

// The UV list base this writer stores; any non-zero value would do, so that no link of a stored
// chain can equal 0 ("no link").
constexpr uint32_t kStoredUvBase = 0x00100000u;
// The value written in the bone-link field of a skinned mesh: only "not zero" has a meaning.
constexpr uint32_t kStoredBoneLinks = 1;

// ---------------------------------------------------------------------------------------------
// Little-endian fields

void PutU32(uint8_t* p, uint32_t v) {
    // Writing single bytes fixes the order in the file whatever the host uses, and p needs no
    // alignment.
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void PutI32(uint8_t* p, int32_t v) {
    PutU32(p, static_cast<uint32_t>(v));
}
int32_t GetI32(const uint8_t* p) {
    return static_cast<int32_t>(GetU32(p));
}
void PutF32(uint8_t* p, float v) {
    uint32_t u;
    // Copies the bit pattern. A cast would convert the number instead: 1.0f must be stored as
    // 0x3F800000, not as 1.
    std::memcpy(&u, &v, 4);
    PutU32(p, u);
}
float GetF32(const uint8_t* p) {
    uint32_t u = GetU32(p);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void PutInts(uint8_t* p, const int32_t* v, int n) {
    for (int i = 0; i < n; ++i)
        PutI32(p + 4 * i, v[i]);
}
void GetInts(const uint8_t* p, int32_t* v, int n) {
    for (int i = 0; i < n; ++i)
        v[i] = GetI32(p + 4 * i);
}
void PutFloats(uint8_t* p, const float* v, int n) {
    for (int i = 0; i < n; ++i)
        PutF32(p + 4 * i, v[i]);
}
void GetFloats(const uint8_t* p, float* v, int n) {
    for (int i = 0; i < n; ++i)
        v[i] = GetF32(p + 4 * i);
}
// Passes the 4 by 4 matrix as 16 values in a row, so the file holds it row by row.
void PutMat256(uint8_t* p, const smMAT256& m) {
    PutInts(p, &m.m[0][0], 16);
}
void GetMat256(const uint8_t* p, smMAT256& m) {
    GetInts(p, &m.m[0][0], 16);
}
void PutMatF(uint8_t* p, const smMATF& m) {
    PutFloats(p, &m.m[0][0], 16);
}
void GetMatF(const uint8_t* p, smMATF& m) {
    GetFloats(p, &m.m[0][0], 16);
}
void PutVec(uint8_t* p, int32_t x, int32_t y, int32_t z) {
    PutI32(p, x);
    PutI32(p + 4, y);
    PutI32(p + 8, z);
}
// Writes every slot of the table, not just those in use, because the table has a fixed size in the
// record. The count in use is stored separately.
void PutRanges(uint8_t* p, const smKEY_RANGE* r) {
    for (int i = 0; i < MESH_KEY_RANGE_MAX; ++i) {
        uint8_t* e = p + 16 * i;
        PutI32(e, r[i].startFrame);
        PutI32(e + 4, r[i].endFrame);
        PutI32(e + 8, r[i].firstKey);
        PutI32(e + 12, r[i].keyCount);
    }
}
void GetRanges(const uint8_t* p, smKEY_RANGE* r) {
    for (int i = 0; i < MESH_KEY_RANGE_MAX; ++i) {
        const uint8_t* e = p + 16 * i;
        r[i] = {GetI32(e), GetI32(e + 4), GetI32(e + 8), GetI32(e + 12)};
    }
}

// ---------------------------------------------------------------------------------------------
// File access

bool WriteAll(HANDLE file, const void* data, uint32_t size, int* total) {
    // The bytes that did go out are added to the total even on failure, so a caller comparing
    // totals sees the shortfall. A short write counts as a failure even when the call reports
    // success.
    DWORD done = 0;
    BOOL ok = ::WriteFile(file, data, size, &done, nullptr);
    *total += static_cast<int>(done);
    return ok && done == size;
}

// Reading nothing succeeds without touching the file, which lets empty arrays pass. At the end of
// a file ReadFile can succeed with fewer bytes than asked, so the count is compared as well.
bool ReadAll(HANDLE file, void* data, uint32_t size) {
    if (size == 0) return true;
    DWORD got = 0;
    return ::ReadFile(file, data, size, &got, nullptr) && got == size;
}

// A move by 0 from the current position changes nothing and returns where the file stands.
uint32_t Position(HANDLE file) {
    return SetFilePointer(file, 0, nullptr, FILE_CURRENT);
}

// Bytes left between the current position and the end of the file; 0 when either is unknown.
uint64_t Remaining(HANDLE file) {
    DWORD size = GetFileSize(file, nullptr);
    DWORD at = Position(file);
    // The last test protects the unsigned subtraction below: a position past the end would
    // otherwise wrap to a huge remainder.
    if (size == INVALID_FILE_SIZE || at == INVALID_SET_FILE_POINTER || at > size) return 0;
    return size - at;
}

bool Seek(HANDLE file, uint32_t offset) {
    // Windows lets the file pointer move past the end, so the offset is compared with the size
    // first. An offset equal to the size is accepted, and the next read then fails as short.
    DWORD size = GetFileSize(file, nullptr);
    if (size == INVALID_FILE_SIZE || offset > size) return false;
    return SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == offset;
}

// Copies a stored name of `size` bytes and terminates it, whatever the file held.
void TakeName(char* out, const uint8_t* stored, size_t size) {
    std::memcpy(out, stored, size);
    out[size - 1] = 0;
}

// The stored link of the UV record `target` of `mesh`, or 0 for none. A link that is not a
// record of the mesh's list cannot be stored: *ok turns false.
uint32_t StoredUvLink(const smMESH& mesh, const smPIPE_TEXLINK* target, bool* ok) {
    // Record 3 is stored as 0x00100000 + 3 * 32 = 0x00100060. The flag is only ever turned false,
    // so one flag can gather the outcome of many calls.
    if (!target) return 0;
    if (!mesh.uvs || target < mesh.uvs || target >= mesh.uvs + mesh.uvCount) {
        *ok = false;
        return 0;
    }
    return kStoredUvBase + static_cast<uint32_t>(target - mesh.uvs) * kUvSize;
}

// Turns a stored link into a record index: -1 for none, -2 when it lands outside the list. A link
// inside a record counts as that record (the offset is rounded down to a whole record).
int64_t UvIndexOfLink(uint32_t link, uint32_t base, int32_t uvCount) {
    if (link == 0) return -1;
    // With base 0x00100000, link 0x00100060 gives 96 and so record 3, while link 0x000FFFE0 wraps
    // to 0xFFFFFFE0 and gives 134217727, far past the list. The count must not be negative, since
    // it is compared as unsigned.
    uint32_t delta = link - base; // 32-bit wrap: a link below the base lands far out of the list
    if (delta / kUvSize >= static_cast<uint32_t>(uvCount)) return -2;
    return delta / kUvSize;
}

// Chains of UV records are walked until their end; a chain that runs into itself never ends.
// Each record has one successor, so one walk per record with three marks finds every loop.
bool UvChainsEnd(const smMESH& mesh) {
    // The next pointers are turned into indices of this array, so they must already be known to
    // lie inside the list. ReadRecord refuses any other link before it calls this.
    std::vector<uint8_t> mark(static_cast<size_t>(mesh.uvCount), 0); // 0 new, 1 on this walk, 2 ends
    for (int32_t start = 0; start < mesh.uvCount; ++start) {
        int64_t i = start;
        while (i >= 0 && mark[i] == 0) {
            mark[i] = 1;
            i = mesh.uvs[i].next ? mesh.uvs[i].next - mesh.uvs : -1;
        }
        // Stopping at a 1 means the walk met a record of its own, which is a loop. Stopping at a 2
        // means it joined a chain already known to end.
        if (i >= 0 && mark[i] == 1) return false;
        // Walks the same records again and marks them as ending. Later walks stop there, so the
        // work grows only with the number of records, however many chains share a tail.
        for (int64_t j = start; j >= 0 && mark[j] == 1;
             j = mesh.uvs[j].next ? mesh.uvs[j].next - mesh.uvs : -1)
            mark[j] = 2;
    }
    return true;
}

// A key range in use must lie inside the key array it indexes; an empty one may hold anything.
bool RangesFit(const smKEY_RANGE* ranges, int32_t rangeCount, int32_t keyCount) {
    for (int32_t i = 0; i < rangeCount; ++i) {
        const smKEY_RANGE& r = ranges[i];
        if (r.keyCount < 0) return false;
        if (r.keyCount == 0) continue;
        // With 10 keys, first key 8 and count 2 reach 10 and fit, while count 3 reaches 11 and
        // does not. The sum is taken in 64 bits because a stored first key near INT32_MAX would
        // overflow.
        if (r.firstKey < 0 || static_cast<int64_t>(r.firstKey) + r.keyCount > keyCount) return false;
    }
    return true;
}

bool HeaderTextMatches(const uint8_t* header) {
    return std::memcmp(header, kSmdHeaderText, sizeof(kSmdHeaderText)) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// smMESH

int smMESH::StoredSize() const {
    // Must match what WriteRecord packs, since its block is allocated to this size. A mesh of 3
    // vertices, 1 face and 1 UV record without keys takes 2236 + 72 + 36 + 32 = 2376 bytes. Each
    // rotation key counts 84 bytes, 20 for the key and 64 for its matrix.
    int64_t size = kRecordSize + int64_t{kVertexSize} * vertexCount + int64_t{kFaceSize} * faceCount +
                   int64_t{kUvSize} * uvCount +
                   int64_t{kRotationKeySize + kKeyMatrixSize} * rotationKeyCount +
                   int64_t{kPositionKeySize} * positionKeyCount + int64_t{kScaleKeySize} * scaleKeyCount;
    // Every vertex gets a name slot once the mesh has bone links, even a vertex whose own link is
    // null.
    if (boneLinks) size += int64_t{kBoneNameSize} * vertexCount;
    // INT32_MAX doubles as the mark for "too large", which WriteRecord refuses.
    return size > INT32_MAX ? INT32_MAX : static_cast<int>(size);
}

// Returns the bytes written, or 0 when the mesh is refused. SaveFile compares the result with
// StoredSize, so a partial write also counts as a failure there.
int smMESH::WriteRecord(HANDLE file) {
    // A count without its list would be packed through a null pointer. The vertex and key range
    // limits are the ones ReadRecord applies, so counts that pass here are not turned away on
    // loading.
    if (vertexCount < 0 || vertexCount > MESH_VERTEX_MAX || faceCount < 0 || uvCount < 0 ||
        rotationKeyCount < 0 || positionKeyCount < 0 || scaleKeyCount < 0 || keyRangeCount < 0 ||
        keyRangeCount > MESH_KEY_RANGE_MAX || (vertexCount && !vertices) || (faceCount && !faces) ||
        (uvCount && !uvs) || (rotationKeyCount && (!rotationKeys || !rotationKeyMatrices)) ||
        (positionKeyCount && !positionKeys) || (scaleKeyCount && !scaleKeys)) {
        Logger::Instance()->Log(LOG_ERROR, "Mesh \"%.32s\" not saved: its counts do not fit its lists", name);
        return 0;
    }
    const int size = StoredSize();
    if (size == INT32_MAX) {
        Logger::Instance()->Log(LOG_ERROR, "Mesh \"%.32s\" not saved: too large", name);
        return 0;
    }
    // This changes the mesh in memory as well as the stored copy, so the flags it had before the
    // save are gone afterwards.
    flags = MESH_FLAGS_SAVED;

    // The whole block is packed first, so a link that cannot be stored writes nothing at all.
    std::vector<uint8_t> block(static_cast<size_t>(size), 0);
    uint8_t* r = block.data();
    PutU32(r + kRecFlags, flags);
    PutU32(r + kRecUvList, kStoredUvBase);
    PutU32(r + kRecBoneLinks, boneLinks ? kStoredBoneLinks : 0);
    PutI32(r + kRecExtentY, extentY);
    PutI32(r + kRecExtentZ, extentZ);
    PutI32(r + kRecExtentX, extentX);
    PutI32(r + kRecMaxDistance2, maxDistance2);
    PutI32(r + kRecRadius, radius);
    // The capacities are stored for the format only. ReadRecord ignores them and sizes its lists
    // by the counts.
    PutI32(r + kRecVertexCapacity, vertexCapacity);
    PutI32(r + kRecFaceCapacity, faceCapacity);
    PutI32(r + kRecVertexCount, vertexCount);
    PutI32(r + kRecFaceCount, faceCount);
    PutI32(r + kRecUvCount, uvCount);
    PutI32(r + kRecShadeMode, shadeMode);
    PutI32(r + kRecClipMask, clipMask);
    PutVec(r + kRecPosition, position.x, position.y, position.z);
    PutVec(r + kRecViewOffset, viewOffset.x, viewOffset.y, viewOffset.z);
    PutVec(r + kRecAngles, angles.x, angles.y, angles.z);
    PutInts(r + kRecViewSines, viewSines, 6);
    std::memcpy(r + kRecName, name, sizeof(name));
    std::memcpy(r + kRecParentName, parentName, sizeof(parentName));
    PutMat256(r + kRecNodeMatrix, nodeMatrix);
    PutMat256(r + kRecInverseNodeMatrix, inverseNodeMatrix);
    PutMatF(r + kRecAnimatedMatrix, animatedMatrix);
    PutMat256(r + kRecBaseRotation, baseRotation);
    PutMat256(r + kRecWorldMatrix, worldMatrix);
    PutMat256(r + kRecAngleRotation, angleRotation);
    PutFloats(r + kRecRotationQuat, rotationQuat, 4);
    PutInts(r + kRecNodeScale, nodeScale, 3);
    PutInts(r + kRecNodeTranslation, nodeTranslation, 3);
    PutI32(r + kRecRotationKeyCount, rotationKeyCount);
    PutI32(r + kRecPositionKeyCount, positionKeyCount);
    PutI32(r + kRecScaleKeyCount, scaleKeyCount);
    PutRanges(r + kRecRotationRanges, rotationRanges);
    PutRanges(r + kRecPositionRanges, positionRanges);
    PutRanges(r + kRecScaleRanges, scaleRanges);
    PutI32(r + kRecKeyRangeCount, keyRangeCount);

    // From here p moves through the block array by array. The order is the format: vertices,
    // faces, UV records, rotation keys, position keys, scale keys, rotation matrices, bone names.
    // ReadRecord must take them in the same order.
    bool linksOk = true;
    uint8_t* p = r + kRecordSize;
    for (int i = 0; i < vertexCount; ++i, p += kVertexSize) {
        const smMESH_VERTEX& v = vertices[i];
        const int32_t e[6] = {v.x, v.y, v.z, v.nx, v.ny, v.nz};
        PutInts(p, e, 6);
    }
    for (int i = 0; i < faceCount; ++i, p += kFaceSize) {
        const smMESH_FACE& f = faces[i];
        for (int k = 0; k < 3; ++k)
            PutU16(p + 2 * k, f.v[k]);
        PutU16(p + kFaceMaterial, f.material);
        std::memcpy(p + 8, f.reserved, sizeof(f.reserved));
        // A link that cannot be stored only clears the flag; packing runs on and the block is
        // dropped after the last array.
        PutU32(p + kFaceUvLink, StoredUvLink(*this, f.uv, &linksOk));
    }
    for (int i = 0; i < uvCount; ++i, p += kUvSize) {
        const smMESH_UV& t = uvs[i];
        PutFloats(p, t.u, 3);
        PutFloats(p + 12, t.v, 3);
        PutU32(p + kUvSlot, t.slot);
        PutU32(p + kUvNext, StoredUvLink(*this, t.next, &linksOk));
    }
    for (int i = 0; i < rotationKeyCount; ++i, p += kRotationKeySize) {
        const smROT_KEY& k = rotationKeys[i];
        PutI32(p, k.frame);
        const float q[4] = {k.x, k.y, k.z, k.w};
        PutFloats(p + 4, q, 4);
    }
    for (int i = 0; i < positionKeyCount; ++i, p += kPositionKeySize) {
        const smPOS_KEY& k = positionKeys[i];
        PutI32(p, k.frame);
        const float xyz[3] = {k.x, k.y, k.z};
        PutFloats(p + 4, xyz, 3);
    }
    for (int i = 0; i < scaleKeyCount; ++i, p += kScaleKeySize) {
        const smSCALE_KEY& k = scaleKeys[i];
        const int32_t e[4] = {k.frame, k.x, k.y, k.z};
        PutInts(p, e, 4);
    }
    // The matrices are not stored beside their rotation keys but in an array of their own after
    // the scale keys, one for each rotation key.
    for (int i = 0; i < rotationKeyCount; ++i, p += kKeyMatrixSize)
        PutMatF(p, rotationKeyMatrices[i]);
    // A vertex without a bone keeps the zeros the block was created with, so the names stay in
    // step with the vertices.
    if (boneLinks)
        for (int i = 0; i < vertexCount; ++i, p += kBoneNameSize)
            if (boneLinks[i]) std::memcpy(p, boneLinks[i]->name, kBoneNameSize);
    if (!linksOk) {
        Logger::Instance()->Log(LOG_ERROR, "Mesh \"%.32s\" not saved: a UV link leaves its UV list", name);
        return 0;
    }

    int total = 0;
    WriteAll(file, block.data(), static_cast<uint32_t>(block.size()), &total);
    return total;
}

// Reads one mesh from the current file position and, on success, leaves the file right behind it.
// After a 0 the mesh may be half filled and should be deleted, as LoadFile does. The skeleton may
// be null; otherwise it must outlive the mesh, because the bone links point into it.
int smMESH::ReadRecord(HANDLE file, smMODEL* skeletonModel) {
    // Emptying the lists first means a refusal before the allocation below leaves no old geometry
    // behind. The parent is cleared too, since it is found again by name in LinkParents.
    FreeLists();
    parent = nullptr;

    uint8_t r[kRecordSize];
    if (!ReadAll(file, r, kRecordSize)) {
        Logger::Instance()->Log(LOG_ERROR, "Model file refused: a mesh record is cut short");
        return 0;
    }
    flags = GetU32(r + kRecFlags);
    // The base is used only to turn stored links into indices, never as an address. For the
    // bone-link field, any value but zero says that bone names follow the other arrays.
    const uint32_t oldUvBase = GetU32(r + kRecUvList);
    const bool hasBoneNames = GetU32(r + kRecBoneLinks) != 0;
    extentY = GetI32(r + kRecExtentY);
    extentZ = GetI32(r + kRecExtentZ);
    extentX = GetI32(r + kRecExtentX);
    maxDistance2 = GetI32(r + kRecMaxDistance2);
    radius = GetI32(r + kRecRadius);
    // The counts stay in locals until they have been checked, so a refusal cannot leave the mesh
    // claiming elements its lists do not have.
    const int32_t storedVertices = GetI32(r + kRecVertexCount);
    const int32_t storedFaces = GetI32(r + kRecFaceCount);
    const int32_t storedUvs = GetI32(r + kRecUvCount);
    shadeMode = GetI32(r + kRecShadeMode);
    clipMask = GetI32(r + kRecClipMask);
    position = {GetI32(r + kRecPosition), GetI32(r + kRecPosition + 4), GetI32(r + kRecPosition + 8)};
    viewOffset = {GetI32(r + kRecViewOffset), GetI32(r + kRecViewOffset + 4), GetI32(r + kRecViewOffset + 8)};
    angles = {GetI32(r + kRecAngles), GetI32(r + kRecAngles + 4), GetI32(r + kRecAngles + 8)};
    GetInts(r + kRecViewSines, viewSines, 6);
    TakeName(name, r + kRecName, sizeof(name));
    TakeName(parentName, r + kRecParentName, sizeof(parentName));
    GetMat256(r + kRecNodeMatrix, nodeMatrix);
    GetMat256(r + kRecInverseNodeMatrix, inverseNodeMatrix);
    GetMatF(r + kRecAnimatedMatrix, animatedMatrix);
    GetMat256(r + kRecBaseRotation, baseRotation);
    GetMat256(r + kRecWorldMatrix, worldMatrix);
    GetMat256(r + kRecAngleRotation, angleRotation);
    GetFloats(r + kRecRotationQuat, rotationQuat, 4);
    GetInts(r + kRecNodeScale, nodeScale, 3);
    GetInts(r + kRecNodeTranslation, nodeTranslation, 3);
    const int32_t storedRotationKeys = GetI32(r + kRecRotationKeyCount);
    const int32_t storedPositionKeys = GetI32(r + kRecPositionKeyCount);
    const int32_t storedScaleKeys = GetI32(r + kRecScaleKeyCount);
    GetRanges(r + kRecRotationRanges, rotationRanges);
    GetRanges(r + kRecPositionRanges, positionRanges);
    GetRanges(r + kRecScaleRanges, scaleRanges);
    const int32_t storedRangeCount = GetI32(r + kRecKeyRangeCount);

    // Counts: within the engine's limits, and together no more than the rest of the file holds.
    if (storedVertices < 0 || storedVertices > MESH_VERTEX_MAX || storedFaces < 0 || storedUvs < 0 ||
        storedRotationKeys < 0 || storedPositionKeys < 0 || storedScaleKeys < 0 || storedRangeCount < 0 ||
        storedRangeCount > MESH_KEY_RANGE_MAX) {
        Logger::Instance()->Log(
            LOG_ERROR,
            "Model file refused: mesh \"%s\" counts %d vertices, %d faces, %d UV records, "
            "%d/%d/%d keys, %d key ranges",
            name, storedVertices, storedFaces, storedUvs, storedRotationKeys, storedPositionKeys,
            storedScaleKeys, storedRangeCount);
        return 0;
    }
    // Compared with the rest of the file before anything is allocated, so a damaged count cannot
    // ask for more memory than the file could fill. The sum is in 64 bits because 36 * 2147483647
    // alone would overflow 32.
    const uint64_t arrays =
        uint64_t{kVertexSize} * storedVertices + uint64_t{kFaceSize} * storedFaces +
        uint64_t{kUvSize} * storedUvs + uint64_t{kRotationKeySize + kKeyMatrixSize} * storedRotationKeys +
        uint64_t{kPositionKeySize} * storedPositionKeys + uint64_t{kScaleKeySize} * storedScaleKeys +
        (hasBoneNames ? uint64_t{kBoneNameSize} * storedVertices : 0);
    if (arrays > Remaining(file)) {
        Logger::Instance()->Log(LOG_ERROR, "Model file refused: mesh \"%s\" needs %llu bytes, %llu are left",
                                name, static_cast<unsigned long long>(arrays),
                                static_cast<unsigned long long>(Remaining(file)));
        return 0;
    }
    // Each table is tested against the count of its own kind of key, and only the ranges in use
    // are looked at.
    if (!RangesFit(rotationRanges, storedRangeCount, storedRotationKeys) ||
        !RangesFit(positionRanges, storedRangeCount, storedPositionKeys) ||
        !RangesFit(scaleRanges, storedRangeCount, storedScaleKeys)) {
        Logger::Instance()->Log(LOG_ERROR, "Model file refused: mesh \"%s\" has a key range outside its keys",
                                name);
        return 0;
    }

    // The lists are sized by the stored counts, so the capacities become those counts.
    vertexCapacity = vertexCount = storedVertices;
    faceCapacity = faceCount = storedFaces;
    uvCapacity = uvCount = storedUvs;
    rotationKeyCount = storedRotationKeys;
    positionKeyCount = storedPositionKeys;
    scaleKeyCount = storedScaleKeys;
    keyRangeCount = storedRangeCount;
    // As in Init, an empty list still gets one element, so the pointer is not null. The key arrays
    // below stay null when their count is 0.
    vertices = new smMESH_VERTEX[vertexCount > 0 ? vertexCount : 1]();
    faces = new smMESH_FACE[faceCount > 0 ? faceCount : 1]();
    uvs = new smMESH_UV[uvCount > 0 ? uvCount : 1]();
    // Keys and matrices are allocated as a pair because WriteRecord refuses rotation keys that
    // lack their matrices.
    if (rotationKeyCount) {
        rotationKeys = new smROT_KEY[rotationKeyCount]();
        rotationKeyMatrices = new smMATF[rotationKeyCount]();
    }
    if (positionKeyCount) positionKeys = new smPOS_KEY[positionKeyCount]();
    if (scaleKeyCount) scaleKeys = new smSCALE_KEY[scaleKeyCount]();

    std::vector<uint8_t> buffer;
    // One buffer serves all arrays, so a returned pointer is good only until the next call. The
    // spare byte keeps the buffer from being empty at count 0, so null can only mean a failed
    // read. The 32-bit product cannot overflow, since all arrays together were found to fit in the
    // file.
    auto readArray = [&](uint32_t elementSize, int32_t count) -> const uint8_t* {
        buffer.resize(static_cast<size_t>(elementSize) * static_cast<size_t>(count) + 1);
        return ReadAll(file, buffer.data(), elementSize * static_cast<uint32_t>(count)) ? buffer.data()
                                                                                        : nullptr;
    };
    // Logs and returns 0, so a failed read can be reported and ReadRecord left in one statement.
    auto cutShort = [&](const char* what) {
        Logger::Instance()->Log(LOG_ERROR, "Model file refused: the %s of mesh \"%s\" are cut short", what,
                                name);
        return 0;
    };

    const uint8_t* p = readArray(kVertexSize, vertexCount);
    if (!p) return cutShort("vertices");
    for (int i = 0; i < vertexCount; ++i, p += kVertexSize) {
        smMESH_VERTEX& v = vertices[i];
        v = {GetI32(p), GetI32(p + 4), GetI32(p + 8), GetI32(p + 12), GetI32(p + 16), GetI32(p + 20)};
    }

    p = readArray(kFaceSize, faceCount);
    if (!p) return cutShort("faces");
    for (int i = 0; i < faceCount; ++i, p += kFaceSize) {
        smMESH_FACE& f = faces[i];
        for (int k = 0; k < 3; ++k) {
            f.v[k] = GetU16(p + 2 * k);
            // Stops a face from naming a vertex the mesh does not have, as ReadRecord is where
            // indices from a file enter the engine. In a mesh without vertices, any face is
            // refused.
            if (f.v[k] >= vertexCount) {
                Logger::Instance()->Log(LOG_ERROR,
                                        "Model file refused: face %d of mesh \"%s\" names vertex %d of %d", i,
                                        name, f.v[k], vertexCount);
                return 0;
            }
        }
        f.material = GetU16(p + kFaceMaterial);
        std::memcpy(f.reserved, p + 8, sizeof(f.reserved));
        int64_t link = UvIndexOfLink(GetU32(p + kFaceUvLink), oldUvBase, uvCount);
        if (link == -2) {
            Logger::Instance()->Log(
                LOG_ERROR, "Model file refused: face %d of mesh \"%s\" links outside its UV list", i, name);
            return 0;
        }
        // The address can be taken before the UV records are read, because the list is already
        // allocated and does not move.
        f.uv = link >= 0 ? &uvs[link] : nullptr;
    }

    p = readArray(kUvSize, uvCount);
    if (!p) return cutShort("UV records");
    for (int i = 0; i < uvCount; ++i, p += kUvSize) {
        smMESH_UV& t = uvs[i];
        GetFloats(p, t.u, 3);
        GetFloats(p + 12, t.v, 3);
        t.slot = GetU32(p + kUvSlot);
        int64_t link = UvIndexOfLink(GetU32(p + kUvNext), oldUvBase, uvCount);
        if (link == -2) {
            Logger::Instance()->Log(
                LOG_ERROR, "Model file refused: UV record %d of mesh \"%s\" links outside its list", i, name);
            return 0;
        }
        t.next = link >= 0 ? &uvs[link] : nullptr;
    }
    // Has to wait until all next links are set. Without it, code that follows a chain to its end
    // could loop forever on a damaged file.
    if (!UvChainsEnd(*this)) {
        Logger::Instance()->Log(LOG_ERROR, "Model file refused: a UV chain of mesh \"%s\" runs into itself",
                                name);
        return 0;
    }

    p = readArray(kRotationKeySize, rotationKeyCount);
    if (!p) return cutShort("rotation keys");
    for (int i = 0; i < rotationKeyCount; ++i, p += kRotationKeySize)
        rotationKeys[i] = {GetI32(p), GetF32(p + 4), GetF32(p + 8), GetF32(p + 12), GetF32(p + 16)};

    p = readArray(kPositionKeySize, positionKeyCount);
    if (!p) return cutShort("position keys");
    for (int i = 0; i < positionKeyCount; ++i, p += kPositionKeySize)
        positionKeys[i] = {GetI32(p), GetF32(p + 4), GetF32(p + 8), GetF32(p + 12)};

    p = readArray(kScaleKeySize, scaleKeyCount);
    if (!p) return cutShort("scale keys");
    for (int i = 0; i < scaleKeyCount; ++i, p += kScaleKeySize)
        scaleKeys[i] = {GetI32(p), GetI32(p + 4), GetI32(p + 8), GetI32(p + 12)};

    p = readArray(kKeyMatrixSize, rotationKeyCount);
    if (!p) return cutShort("rotation key matrices");
    for (int i = 0; i < rotationKeyCount; ++i, p += kKeyMatrixSize)
        GetMatF(p, rotationKeyMatrices[i]);

    if (hasBoneNames) {
        // Without a skeleton the names are still passed over, so the next mesh starts in place.
        p = readArray(kBoneNameSize, vertexCount);
        if (!p) return cutShort("bone names");
        if (skeletonModel) {
            // The links exist only when a skeleton is given. A name the skeleton lacks leaves a
            // null link, and TransformVertices then uses the mesh's own matrices for that vertex.
            boneLinks = new smMESH*[vertexCount > 0 ? vertexCount : 1]();
            char bone[kBoneNameSize];
            for (int i = 0; i < vertexCount; ++i, p += kBoneNameSize) {
                TakeName(bone, p, sizeof(bone));
                boneLinks[i] = skeletonModel->FindMesh(bone);
            }
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// smMODEL

int smMODEL::SaveFile(const char* fileName) {
    if (!fileName || !fileName[0]) return 0;
    if (meshCount < 0 || meshCount > MODEL_MESH_MAX || animRangeCount < 0 ||
        animRangeCount > MODEL_ANIM_RANGE_MAX) {
        Logger::Instance()->Log(LOG_ERROR, "Model file %s not saved: %d meshes, %d animation ranges",
                                fileName, meshCount, animRangeCount);
        return 0;
    }
    const int n = meshCount;
    // This size decides where the first mesh starts, so the set must later write exactly this many
    // bytes. The save fails if it does not.
    const int setSize = materials ? materials->GetFileSize() : 0;
    // The material set follows the index directly: with 2 meshes it starts at 556 + 2 * 40 = 636.
    const uint32_t materialOffset = kHeaderSize + kIndexEntrySize * static_cast<uint32_t>(n);

    // Header and index, with every offset checked to fit the format's 32-bit fields.
    std::vector<uint8_t> head(materialOffset, 0);
    std::memcpy(head.data(), kSmdHeaderText, sizeof(kSmdHeaderText));
    PutI32(&head[kHeadMeshCount], n);
    PutI32(&head[kHeadMaterialCount], materials ? materials->count : 0);
    PutU32(&head[kHeadMaterialOffset], materialOffset);
    // Running file offset of the next block. It is kept in 64 bits so that a model that is too big
    // shows up in the check after the loop; offsets cut to 32 bits until then never reach a file.
    int64_t at = int64_t{materialOffset} + setSize;
    PutU32(&head[kHeadFirstMeshOffset], static_cast<uint32_t>(at));
    PutI32(&head[kHeadAnimRangeCount], animRangeCount);
    for (int i = 0; i < MODEL_ANIM_RANGE_MAX; ++i) {
        const int32_t e[4] = {animRanges[i].startFrame, animRanges[i].endFrame, animRanges[i].reserved[0],
                              animRanges[i].reserved[1]};
        PutInts(&head[kHeadAnimRanges + 16 * i], e, 4);
    }
    std::vector<int> sizes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        uint8_t* e = &head[kHeaderSize + kIndexEntrySize * i];
        std::memcpy(e + kIndexName, meshes[i]->name, 31); // the index keeps 31 characters and a zero
        // The sizes are kept for the writing loop, where each mesh must return exactly the size
        // its index entry promises.
        sizes[i] = meshes[i]->StoredSize();
        PutI32(e + kIndexStoredSize, sizes[i]);
        PutU32(e + kIndexOffset, static_cast<uint32_t>(at));
        at += sizes[i];
    }
    if (at > INT32_MAX) {
        Logger::Instance()->Log(LOG_ERROR, "Model file %s not saved: %lld bytes", fileName,
                                static_cast<long long>(at));
        return 0;
    }

    // Mend: a failed write left the file as written so far over the older file's tail, newer than
    // its text source, so later loads took that mix as the model. The file is written under a
    // temporary name and renamed over the target only when every write went through; a mesh or
    // material set written short fails the save rather than reporting it written.
    const std::string temp = std::string(fileName) + ".tmp";
    HANDLE file =
        CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Logger::Instance()->Log(LOG_ERROR, "Model file %s not saved: cannot create %s", fileName,
                                temp.c_str());
        return 0;
    }
    int total = 0;
    // Once ok is false the later steps are skipped, so nothing more is written after the first
    // failure.
    bool ok = WriteAll(file, head.data(), static_cast<uint32_t>(head.size()), &total);
    if (ok && materials) ok = materials->WriteFile(file) == setSize;
    for (int i = 0; ok && i < n; ++i)
        ok = meshes[i]->WriteRecord(file) == sizes[i];
    // The file was opened without sharing, so it must be closed before it can be renamed. A
    // failing close counts as a failed write, and the rename is then skipped.
    if (!CloseHandle(file)) ok = false;
    if (ok && win_rename(temp.c_str(), fileName) != 0) ok = false;
    if (!ok) {
        Logger::Instance()->Log(LOG_ERROR, "Model file %s not saved: a write failed", fileName);
        // Only the temporary file is removed; an older file under the target name has not been
        // touched by the writes.
        DeleteFileA(temp.c_str());
        return 0;
    }
    return 1;
}

// Replaces everything the model held. Without an object name all meshes are read and linked; with
// one, only the first index entry of that name is read and no parents are linked. If no entry
// matches, the result is still 1 and the model has no meshes. After a refusal the model is empty,
// as after Init.
int smMODEL::LoadFile(const char* fileName, const char* objectName) {
    Release();
    Init();
    // Read once, so the bone links of all meshes and the model's skeleton pointer refer to the
    // same skeleton.
    smMODEL* const boundSkeleton = CurrentSkeleton;
    if (!fileName) return 0;
    HANDLE file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened returns 0 without a log line; the refusals below are logged.
    if (file == INVALID_HANDLE_VALUE) return 0;

    int result = 0;
    // Doubles as the state of the load: while it is null every check so far has passed, and each
    // later stage runs only then. The first reason found is the one logged.
    const char* refusal = nullptr;
    uint8_t head[kHeaderSize];
    std::vector<uint8_t> index;
    int32_t n = 0, materialCount = 0, rangeCount = 0;
    uint32_t firstMesh = 0;
    if (!ReadAll(file, head, kHeaderSize)) {
        refusal = "the header is cut short";
    } else if (!HeaderTextMatches(head)) {
        refusal = "the header text is not \"SMD Model data Ver 0.62\"";
    } else {
        n = GetI32(head + kHeadMeshCount);
        materialCount = GetI32(head + kHeadMaterialCount);
        firstMesh = GetU32(head + kHeadFirstMeshOffset);
        rangeCount = GetI32(head + kHeadAnimRangeCount);
        if (n < 0 || n > MODEL_MESH_MAX) {
            refusal = "the mesh count is out of range";
        } else if (materialCount < 0) {
            refusal = "the material count is negative";
        } else if (rangeCount < 0 || rangeCount > MODEL_ANIM_RANGE_MAX) {
            refusal = "the animation range count is out of range";
        } else {
            // The spare byte keeps the buffer from being empty for a model without meshes. The
            // test after the read makes sure the first mesh does not start inside the header or
            // index.
            index.resize(kIndexEntrySize * static_cast<size_t>(n) + 1);
            if (!ReadAll(file, index.data(), kIndexEntrySize * static_cast<uint32_t>(n)))
                refusal = "the mesh index is cut short";
            else if (firstMesh < kHeaderSize + kIndexEntrySize * static_cast<uint32_t>(n) ||
                     firstMesh > GetFileSize(file, nullptr))
                refusal = "the first mesh offset lies outside the file";
        }
    }

    if (!refusal) {
        animRangeCount = rangeCount;
        for (int i = 0; i < MODEL_ANIM_RANGE_MAX; ++i) {
            const uint8_t* e = head + kHeadAnimRanges + 16 * i;
            animRanges[i] = {GetI32(e), GetI32(e + 4), {GetI32(e + 8), GetI32(e + 12)}};
        }
        if (materialCount) {
            // The set belongs to the model from here on, so Release frees it if the load is
            // refused. It is read from the current position, right behind the index; the material
            // offset in the header is not consulted.
            materials = new smMTRL_SET();
            materials->ReadFile(file);
            if (materials->count != materialCount) refusal = "the material set does not read back whole";
        }
    }

    // The meshes start where the header says: a set without materials is stored but not read.
    auto readMesh = [&](uint32_t offset) {
        if (!Seek(file, offset)) return false;
        smMESH* mesh = new smMESH();
        if (!mesh->ReadRecord(file, boundSkeleton)) {
            // The model does not own the mesh until AddMesh, so every failure before that has to
            // delete it here.
            delete mesh;
            return false;
        }
        // Face materials index the set, so each number must be below its count. With a set of 4,
        // material 3 passes and 4 is refused. Without a set there is nothing to compare with.
        if (materials)
            for (int f = 0; f < mesh->faceCount; ++f)
                if (mesh->faces[f].material >= materials->count) {
                    Logger::Instance()->Log(
                        LOG_ERROR, "Model file refused: face %d of mesh \"%s\" uses material %d of %d", f,
                        mesh->name, mesh->faces[f].material, materials->count);
                    delete mesh;
                    return false;
                }
        AddMesh(mesh); // n is at most the model's capacity
        return true;
    };
    if (!refusal) {
        if (!objectName) {
            // A full load does not use the offsets in the index: each mesh starts where the one
            // before it ended. That is why ReadRecord must read past every array, even one it has
            // no use for.
            uint32_t offset = firstMesh;
            for (int i = 0; i < n && !refusal; ++i) {
                if (!readMesh(offset)) refusal = "a mesh does not read back";
                offset = Position(file);
            }
            // Parents may be stored after their children, so linking waits until all meshes are
            // in.
            if (!refusal) LinkParents();
        } else {
            for (int i = 0; i < n; ++i) {
                const uint8_t* e = index.data() + kIndexEntrySize * i;
                char entryName[32];
                TakeName(entryName, e + kIndexName, sizeof(entryName));
                // The index keeps 31 characters of a name, so a longer object name finds nothing.
                // Case is ignored, and the first match ends the search.
                if (strcasecmp(entryName, objectName) != 0) continue;
                if (!readMesh(GetU32(e + kIndexOffset))) refusal = "the named mesh does not read back";
                break;
            }
        }
    }

    if (!refusal) {
        skeleton = boundSkeleton;
        result = 1;
    } else {
        Logger::Instance()->Log(LOG_ERROR, "Model file %s refused: %s", fileName, refusal);
        // Release deletes the meshes and materials taken so far, and Init then clears the bounds
        // and range count they left behind.
        Release();
        Init();
    }
    CloseHandle(file);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Loaders

smMODEL* LoadSmdModel(const char* fileName, const char* objectName) {
    // The caller owns the returned model and must delete it. Null means the file was missing or
    // refused, and the half-built model is already gone.
    smMODEL* model = new smMODEL();
    if (!model->LoadFile(fileName, objectName)) {
        delete model;
        return nullptr;
    }
    return model;
}

// A skeleton loads like any other model, with all its meshes linked. Loading does not make it
// current: the caller passes it to SetCurrentSkeleton before loading the models that use its
// bones.
smMODEL* LoadSmdSkeleton(const char* fileName) {
    return LoadSmdModel(fileName, nullptr);
}

bool IsSmbCurrent(const char* sourceName, const char* extension) {
    const char* found = FindCurrentCacheFile(sourceName, extension, nullptr);
    if (!found) return false;
    HANDLE file = CreateFileA(found, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    uint8_t head[kHeaderSize];
    // Only the header's length and text are tested, so true does not promise that the rest of the
    // file loads; LoadFile can still refuse it.
    bool current = ReadAll(file, head, kHeaderSize) && HeaderTextMatches(head);
    CloseHandle(file);
    return current;
}
