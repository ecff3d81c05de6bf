/*
 * Builds small models in memory, saves them with SaveFile and checks either the bytes on disk or
 * the model that LoadSmdModel makes of them. The refusal tests start from a good save, change one
 * field or cut the file short, and expect no model back. Bone names are bound at load time to a
 * process-wide current skeleton, so a test sets it just before a load and clears it right after.
 * The fixture resets that skeleton and the texture list around each test and works in a scoped
 * game folder. File offsets are written out as numbers here, so a change of the stored layout has
 * to be repeated in these tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/materials.h"
#include "engine/model.h"
#include "engine/texture_list.h"
#include "support/temp_dir.h"
#include "win32.h"

namespace {

// The header is 24 bytes of text, five 32-bit numbers and 32 animation ranges of 16 bytes: 24 + 20
// + 512 = 556. An index entry is a 32-byte name, a size and an offset, 40 bytes. The fixed part of
// a mesh record ends with the key range count at 2232, so it is 2236 bytes long, and the vertices
// follow it.
constexpr uint32_t kHeaderSize = 556;
constexpr uint32_t kIndexEntry = 40;
constexpr uint32_t kRecord = 2236;

// Puts a little-endian number together from its highest byte down, so the bytes 01 02 00 00 give
// 0x201 = 513. The cast to uint8_t keeps a char above 127 from being sign-extended over the other
// bytes. An offset past the end throws from at() instead of reading stray memory.
uint32_t U32At(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(b.at(at + i));
    return v;
}
// Overwrites four bytes in place, lowest first, and leaves the length alone, so every other offset
// in the file stays valid.
void SetU32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = static_cast<char>(v >> (8 * i));
}
void SetU16(std::string& b, size_t at, uint16_t v) {
    b.at(at) = static_cast<char>(v);
    b.at(at + 1) = static_cast<char>(v >> 8);
}

// Fills all 32 bytes: a shorter name is padded with zeros, while a name of 32 characters is stored
// without a closing zero. The header test needs that second case.
void SetName(char (&out)[32], const char* name) {
    std::memset(out, 0, sizeof(out));
    std::strncpy(out, name, sizeof(out));
}

// A mesh of four vertices and two faces with `layers` UV layers (face 0 chains records 0 and 2,
// face 1 records 1 and 3), filled matrices, three rotation, two position and one scale key, and
// two key ranges. `seed` makes the meshes of one model differ.
smMESH* BuildMesh(const char* name, const char* parentName, int seed, int layers) {
    smMESH* m = new smMESH(4, 2);
    SetName(m->name, name);
    SetName(m->parentName, parentName);
    // The seed spreads the coordinates: with seed 1, s is 1000 and the first vertex has x = 1256;
    // with seed 2 it has x = 2256.
    const int s = seed * 1000;
    m->AddVertex(s + 256, -512, 768);
    m->AddVertex(-s - 1024, 2048, -256);
    m->AddVertex(300, s + 77, 9000);
    m->AddVertex(-5, -6, -s - 7);
    for (int i = 0; i < 4; ++i)
        m->vertices[i].nx = m->vertices[i].ny = m->vertices[i].nz = s + i * 32767;
    m->AddFace(0, 1, 2);
    m->AddFace(0, 2, 3);
    // Material 1 is valid only beside a set of at least two materials. BuildModel supplies two,
    // and the corruption test raises this index to 2 to have it refused.
    m->SetFaceMaterial(1, 1);
    m->faces[0].reserved[5] = static_cast<uint8_t>(seed + 1);
    // The layer loop is the outer one, so records 0 and 1 are layer 0 of faces 0 and 1, and
    // records 2 and 3 are layer 1. Swapping the loops would give face 0 the records 0 and 1 and
    // break the tests that name record indices.
    for (int layer = 0; layer < layers; ++layer)
        for (int f = 0; f < 2; ++f)
            m->AddFaceUV(f, 10 + layer, 0.25f * f, 0.5f + layer, 1.0f, 0.125f * seed, -2.0f, 3.5f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The six matrices get different formulas, so two of them exchanged in the file do not
            // compare equal after reading back.
            m->nodeMatrix.m[i][j] = s + i * 4 + j;
            m->inverseNodeMatrix.m[i][j] = -(s + i * 4 + j);
            m->animatedMatrix.m[i][j] = 0.5f * (i - j) + seed;
            m->baseRotation.m[i][j] = 256 * (i == j) + seed;
            m->worldMatrix.m[i][j] = i * j + seed;
            m->angleRotation.m[i][j] = i - j;
        }
    m->rotationQuat[0] = 0.1f * seed;
    m->rotationQuat[3] = 0.9f;
    m->nodeScale[0] = 256 + seed;
    m->nodeTranslation[2] = -1280 * seed;
    m->SetPosition({1, 2, 3 + seed}, {4, 5, 6});
    m->shadeMode = 3;
    m->clipMask = 31;

    // Each rotation key needs a matrix of its own: both arrays are stored with rotationKeyCount
    // entries, 20 + 64 = 84 bytes for each key.
    m->rotationKeyCount = 3;
    m->rotationKeys = new smROT_KEY[3];
    m->rotationKeyMatrices = new smMATF[3];
    for (int k = 0; k < 3; ++k) {
        m->rotationKeys[k] = {160 * k, 0.1f * k, 0.2f, 0.3f, 0.9f - seed};
        for (int i = 0; i < 16; ++i)
            m->rotationKeyMatrices[k].m[i / 4][i % 4] = k + 0.0625f * i;
    }
    m->positionKeyCount = 2;
    m->positionKeys = new smPOS_KEY[2]{{0, 1.5f, 2.5f, 3.5f}, {320 + seed, -1.0f, 0.0f, 7.25f}};
    m->scaleKeyCount = 1;
    m->scaleKeys = new smSCALE_KEY[1]{{160, 256, 512, 128 + seed}};
    m->keyRangeCount = 2;
    // A range is start frame, end frame, first key and key count. Of the three rotation keys the
    // first range takes 0 and 1 and the second takes key 2, so the last range ends exactly at the
    // key count.
    m->rotationRanges[0] = {0, 480, 0, 2};
    m->rotationRanges[1] = {480, 960, 2, 1};
    m->positionRanges[0] = {0, 480, 0, 2};
    // An empty range may have a first key of -1, and the load accepts it. With a key count above
    // zero the same -1 is refused, as the corruption test checks on the first position range.
    m->positionRanges[1] = {-1, -1, -1, 0};
    m->scaleRanges[1] = {480, 960, 0, 1};
    return m;
}

// Three meshes (a root and two children) with a two-material set and two animation ranges.
smMODEL* BuildModel(bool withMaterials = true) {
    smMODEL* model = new smMODEL();
    model->AddMesh(BuildMesh("Body", "", 1, 2));
    model->AddMesh(BuildMesh("Arm", "Body", 2, 1));
    // The parent is written in lower case on purpose: linking must find "Body" whatever the case,
    // and the read-back test expects both children to have the same parent.
    model->AddMesh(BuildMesh("Head", "body", 3, 0));
    // Linking comes after the last AddMesh, when the parents can be found by name.
    model->LinkParents();
    if (withMaterials) {
        // Without a set the faces of BuildMesh still name material 1, and such a file loads all
        // the same: with no materials stored, that index is not a reason to refuse it.
        model->materials = new smMTRL_SET(2);
        model->materials->AddTextureMtrl("image\\skin.bmp", nullptr, 0, 1, 0, 1);
        model->materials->AddTextureMtrl("image\\cloth.bmp", "image\\cloth_a.bmp", 1, 1, 0, 4);
    }
    model->animRangeCount = 2;
    model->animRanges[0] = {0, 4800, {0, 0}};
    model->animRanges[1] = {4800, 9600, {0, 0}};
    return model;
}

// Index of a UV link in its mesh's list, -1 for none.
long UvIndex(const smMESH& m, const smPIPE_TEXLINK* link) {
    // Two meshes keep their lists at different addresses, so links can be compared only as
    // positions in their own list. The link must point into m.uvs or be null, since subtracting
    // pointers into different arrays has no defined result.
    return link ? static_cast<long>(link - m.uvs) : -1;
}

// Compares two meshes field by field, floats included as raw bytes, so a value must come back bit
// for bit. Links are compared by index, not address. The view offset, view sines and capacities
// are left to the record-offset test.
void ExpectSameMesh(const smMESH& a, const smMESH& b) {
    SCOPED_TRACE(a.name);
    // These agree only because saving also sets the flags word of the mesh in memory. Comparing a
    // loaded mesh with one that was not saved could fail here.
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_STREQ(a.name, b.name);
    EXPECT_STREQ(a.parentName, b.parentName);
    EXPECT_EQ(a.vertexCount, b.vertexCount);
    EXPECT_EQ(a.faceCount, b.faceCount);
    EXPECT_EQ(a.uvCount, b.uvCount);
    EXPECT_EQ(a.extentX, b.extentX);
    EXPECT_EQ(a.extentY, b.extentY);
    EXPECT_EQ(a.extentZ, b.extentZ);
    EXPECT_EQ(a.radius, b.radius);
    EXPECT_EQ(a.maxDistance2, b.maxDistance2);
    EXPECT_EQ(a.shadeMode, b.shadeMode);
    EXPECT_EQ(a.clipMask, b.clipMask);
    EXPECT_EQ(0, std::memcmp(&a.position, &b.position, sizeof a.position));
    EXPECT_EQ(0, std::memcmp(&a.angles, &b.angles, sizeof a.angles));
    EXPECT_EQ(0, std::memcmp(&a.nodeMatrix, &b.nodeMatrix, sizeof a.nodeMatrix));
    EXPECT_EQ(0, std::memcmp(&a.inverseNodeMatrix, &b.inverseNodeMatrix, sizeof a.nodeMatrix));
    EXPECT_EQ(0, std::memcmp(&a.animatedMatrix, &b.animatedMatrix, sizeof a.animatedMatrix));
    EXPECT_EQ(0, std::memcmp(&a.baseRotation, &b.baseRotation, sizeof a.baseRotation));
    EXPECT_EQ(0, std::memcmp(&a.worldMatrix, &b.worldMatrix, sizeof a.worldMatrix));
    EXPECT_EQ(0, std::memcmp(&a.angleRotation, &b.angleRotation, sizeof a.angleRotation));
    EXPECT_EQ(0, std::memcmp(a.rotationQuat, b.rotationQuat, sizeof a.rotationQuat));
    EXPECT_EQ(0, std::memcmp(a.nodeScale, b.nodeScale, sizeof a.nodeScale));
    EXPECT_EQ(0, std::memcmp(a.nodeTranslation, b.nodeTranslation, sizeof a.nodeTranslation));
    EXPECT_EQ(0, std::memcmp(a.vertices, b.vertices, sizeof(smMESH_VERTEX) * a.vertexCount));
    for (int f = 0; f < a.faceCount; ++f) {
        EXPECT_EQ(0, std::memcmp(a.faces[f].v, b.faces[f].v, sizeof a.faces[f].v)) << f;
        EXPECT_EQ(a.faces[f].material, b.faces[f].material) << f;
        EXPECT_EQ(0, std::memcmp(a.faces[f].reserved, b.faces[f].reserved, sizeof a.faces[f].reserved)) << f;
        EXPECT_EQ(UvIndex(a, a.faces[f].uv), UvIndex(b, b.faces[f].uv)) << f;
    }
    for (int i = 0; i < a.uvCount; ++i) {
        EXPECT_EQ(0, std::memcmp(a.uvs[i].u, b.uvs[i].u, sizeof a.uvs[i].u)) << i;
        EXPECT_EQ(0, std::memcmp(a.uvs[i].v, b.uvs[i].v, sizeof a.uvs[i].v)) << i;
        EXPECT_EQ(a.uvs[i].slot, b.uvs[i].slot) << i;
        EXPECT_EQ(UvIndex(a, a.uvs[i].next), UvIndex(b, b.uvs[i].next)) << i;
    }
    // The key counts are asserted, not just expected: a mismatch leaves this function before the
    // comparisons below read past the shorter array. It does not end the calling test.
    ASSERT_EQ(a.rotationKeyCount, b.rotationKeyCount);
    ASSERT_EQ(a.positionKeyCount, b.positionKeyCount);
    ASSERT_EQ(a.scaleKeyCount, b.scaleKeyCount);
    EXPECT_EQ(0, std::memcmp(a.rotationKeys, b.rotationKeys, sizeof(smROT_KEY) * a.rotationKeyCount));
    EXPECT_EQ(0,
              std::memcmp(a.rotationKeyMatrices, b.rotationKeyMatrices, sizeof(smMATF) * a.rotationKeyCount));
    EXPECT_EQ(0, std::memcmp(a.positionKeys, b.positionKeys, sizeof(smPOS_KEY) * a.positionKeyCount));
    EXPECT_EQ(0, std::memcmp(a.scaleKeys, b.scaleKeys, sizeof(smSCALE_KEY) * a.scaleKeyCount));
    EXPECT_EQ(a.keyRangeCount, b.keyRangeCount);
    EXPECT_EQ(0, std::memcmp(a.rotationRanges, b.rotationRanges, sizeof a.rotationRanges));
    EXPECT_EQ(0, std::memcmp(a.positionRanges, b.positionRanges, sizeof a.positionRanges));
    EXPECT_EQ(0, std::memcmp(a.scaleRanges, b.scaleRanges, sizeof a.scaleRanges));
}

// A skeleton of two bones, as an animation merge leaves it: meshes without vertices.
smMODEL* BuildSkeleton() {
    // The order matters: BuildSkinnedMesh takes mesh 0 as Hip and mesh 1 as Spine.
    smMODEL* s = new smMODEL();
    for (const char* bone : {"Hip", "Spine"}) {
        smMESH* m = new smMESH();
        SetName(m->name, bone);
        s->AddMesh(m);
    }
    return s;
}

// A mesh whose three vertices follow Hip, Spine and no bone.
smMESH* BuildSkinnedMesh(smMODEL* skeleton) {
    // Two of the three vertices get a bone, and the third link is left as Init set it, which the
    // tests expect to be null. The links are borrowed pointers, so the skeleton has to be alive
    // while this mesh is saved, when the bone names are written.
    smMESH* m = new smMESH();
    m->Init(3, 1, 1);
    SetName(m->name, "Skin");
    m->AddVertex(1, 2, 3);
    m->AddVertex(4, 5, 6);
    m->AddVertex(7, 8, 9);
    m->AddFace(0, 1, 2);
    m->boneLinks[0] = skeleton->meshes[0];
    m->boneLinks[1] = skeleton->meshes[1];
    return m;
}

class ModelFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Closing before opening again drops the textures an earlier test registered. The list and
        // the current skeleton belong to the process, not to the test, so both are reset here and
        // again in TearDown, for whichever test runs next.
        CloseTextureList();
        InitTextureList();
        SetCurrentSkeleton(nullptr);
    }
    void TearDown() override {
        SetCurrentSkeleton(nullptr);
        CloseTextureList();
        InitTextureList();
    }
    std::string Bytes(const char* name) { return game.dir().read(name); }
    // Writes a file without going through the engine, then drops the cached path lookups, so that
    // a name looked up before this file existed, or in an earlier state, is looked up anew.
    void Put(const char* name, const std::string& bytes) {
        game.dir().write(name, bytes);
        plat::ForgetPathCache();
    }
    // The saved bytes of the three-mesh model.
    std::string SavedModel(bool withMaterials = true) {
        // The model is gone before the bytes are returned, so the tests that use this work from
        // the file alone. The file stays in the folder as model.smd, and some tests load it from
        // there.
        smMODEL* model = BuildModel(withMaterials);
        EXPECT_EQ(model->SaveFile("model.smd"), 1);
        delete model;
        return Bytes("model.smd");
    }
    // How many lines the error log holds.
    int ErrorLines() {
        // Only growth is of interest: the corruption test takes this count before and after a load
        // to see that a refusal was logged.
        std::string log = Bytes("error.log");
        int n = 0;
        for (char c : log)
            n += c == '\n';
        return n;
    }

    testing_support::ScopedGameDir game;
};

// A full round trip: what is stored must come back equal, and what is not stored as such
// (addresses, parent pointers, the last frame) must be worked out again on loading.
TEST_F(ModelFileTest, AModelReadsBackWithItsCountsNamesMatricesKeysRangesAndUvChains) {
    smMODEL* model = BuildModel();
    ASSERT_EQ(model->SaveFile("model.smd"), 1);
    smMODEL* back = LoadSmdModel("model.smd", nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->meshCount, 3);
    for (int i = 0; i < 3; ++i)
        ExpectSameMesh(*model->meshes[i], *back->meshes[i]);
    EXPECT_EQ(back->animRangeCount, 2);
    EXPECT_EQ(0, std::memcmp(back->animRanges, model->animRanges, sizeof model->animRanges));
    // Chains point into the new list at the same record indices.
    EXPECT_EQ(back->meshes[0]->faces[0].uv, &back->meshes[0]->uvs[0]);
    // Face 0 has two layers in records 0 and 2. A link still holding the address from the writer
    // would point outside the new list.
    EXPECT_EQ(back->meshes[0]->uvs[0].next, &back->meshes[0]->uvs[2]);
    // Parents are linked again, the draw order rebuilt, the frame found from the keys.
    EXPECT_EQ(back->meshes[1]->parent, back->meshes[0]);
    EXPECT_EQ(back->meshes[2]->parent, back->meshes[0]);
    EXPECT_EQ(0, std::memcmp(back->drawOrder, model->drawOrder, 3));
    EXPECT_EQ(back->lastFrame, model->lastFrame);
    EXPECT_EQ(back->radius, model->radius);
    ASSERT_NE(back->materials, nullptr);
    EXPECT_EQ(back->materials->count, 2);
    EXPECT_STREQ(back->materials->materials[1].Texture(0)->alphaName, "image\\cloth_a.bmp");
    // No skeleton was current during the load, so none is attached.
    EXPECT_EQ(back->skeleton, nullptr);
    delete back;
    delete model;
}

TEST_F(ModelFileTest, WritesTheHeaderIndexAndRecordAtTheirOffsets) {
    smMODEL* model = BuildModel();
    SetName(model->meshes[2]->name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"); // 32 characters, no zero
    // ClearNormals takes a bit out of the flags, so the check after the save shows that the whole
    // word was set again and not merely kept.
    model->meshes[2]->ClearNormals();
    ASSERT_EQ(model->SaveFile("model.smd"), 1);
    EXPECT_EQ(model->meshes[2]->flags, 0xC1424344u) << "saving sets the flags word in memory too";
    const std::string b = Bytes("model.smd");

    // The text has 23 characters. The length of 24 takes in its closing zero, so that byte is
    // compared too.
    EXPECT_EQ(std::string(b.data(), 24), std::string("SMD Model data Ver 0.62", 24));
    EXPECT_EQ(U32At(b, 24), 3u);
    EXPECT_EQ(U32At(b, 28), 2u);
    // 556 + 3 * 40 = 676: the material set starts right behind the index, and the first mesh right
    // behind the set.
    const uint32_t setAt = kHeaderSize + 3 * kIndexEntry;
    EXPECT_EQ(U32At(b, 32), setAt);
    EXPECT_EQ(U32At(b, 36), setAt + static_cast<uint32_t>(model->materials->GetFileSize()));
    EXPECT_EQ(U32At(b, 40), 2u);
    // Ranges start at 44 and take 16 bytes each, so 44 + 16 + 4 = 64 is the end frame of the
    // second one.
    EXPECT_EQ(U32At(b, 44 + 16 + 4), 9600u);

    // Walks the index and adds up the sizes: each mesh must start where the one before ends, and
    // the last must end at the end of the file, which leaves no gap and no extra bytes.
    uint32_t at = U32At(b, 36);
    for (int i = 0; i < 3; ++i) {
        const size_t e = kHeaderSize + kIndexEntry * i;
        EXPECT_EQ(U32At(b, e + 32), static_cast<uint32_t>(model->meshes[i]->StoredSize())) << i;
        EXPECT_EQ(U32At(b, e + 36), at) << i;
        at += U32At(b, e + 32);
    }
    EXPECT_EQ(at, b.size());
    // The index entry cuts the name to 31 characters and a zero, while the mesh record keeps all
    // 32, as checked at the end of this test. Code that reads the index as text can rely on the
    // zero; code that reads the record cannot.
    EXPECT_EQ(std::string(b.data() + kHeaderSize + 2 * kIndexEntry), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    // Stored size = record + 24 v + 36 f + 32 uv + 84 rot + 16 pos + 16 scale.
    EXPECT_EQ(model->meshes[0]->StoredSize(), 2236 + 24 * 4 + 36 * 2 + 32 * 4 + 84 * 3 + 16 * 2 + 16);

    const size_t r = U32At(b, 36); // the first mesh's record
    EXPECT_EQ(U32At(b, r), 0xC1424344u);
    // Links are stored as this base plus 32 for each record. The base itself has no fixed value,
    // so it is read from the file and the links are checked relative to it.
    const uint32_t base = U32At(b, r + 12);
    EXPECT_NE(base, 0u);
    // Zero here means that no bone names follow the arrays; a skinned mesh stores 1.
    EXPECT_EQ(U32At(b, r + 16), 0u);
    EXPECT_EQ(static_cast<int32_t>(U32At(b, r + 60)), model->meshes[0]->extentX);
    EXPECT_EQ(U32At(b, r + 84), 4u);
    EXPECT_EQ(U32At(b, r + 88), 2u);
    EXPECT_EQ(U32At(b, r + 92), 4u);
    EXPECT_EQ(std::string(b.data() + r + 172), "Body");
    EXPECT_EQ(static_cast<int32_t>(U32At(b, r + 240 + 4)), model->meshes[0]->nodeMatrix.m[0][1]);
    EXPECT_EQ(U32At(b, r + 684), 3u);
    // 696 is the start of the rotation ranges, 16 skips the first range and 8 skips the two frames
    // of the second.
    EXPECT_EQ(U32At(b, r + 696 + 16 + 8), 2u); // second rotation range's first key
    EXPECT_EQ(U32At(b, r + 2232), 2u);
    const size_t faces = r + kRecord + 24 * 4, uvs = faces + 36 * 2;
    // A face is 36 bytes with its link in the last four, hence 36 + 32 for face 1. Record 1 is its
    // first layer.
    EXPECT_EQ(U32At(b, faces + 36 + 32), base + 1 * 32); // face 1 starts at record 1
    EXPECT_EQ(U32At(b, uvs + 28), base + 2 * 32);        // record 0 continues at record 2
    // Record 2 is the second and last layer of face 0, and a chain ends with zero, not with the
    // base.
    EXPECT_EQ(U32At(b, uvs + 2 * 32 + 28), 0u);
    EXPECT_EQ(U32At(b, uvs + 24), 10u); // texture slot of the first layer

    const size_t third = kHeaderSize + 2 * kIndexEntry;
    // The length of 32 is given because the stored name has no closing zero; without it the text
    // would run on into the parent name.
    EXPECT_EQ(std::string(b.data() + U32At(b, third + 36) + 172, 32), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    delete model;
}

// Every field of the stored mesh record at its offset: each field holds a value no other field
// holds, so a field written at another's place is caught even where reading it back would agree.
TEST_F(ModelFileTest, EveryMeshRecordFieldIsStoredAtItsOffset) {
    smMODEL model;
    // Room for three vertices but only two added, so the capacity and the count differ and cannot
    // be taken for each other in the file.
    auto* m = new smMESH(3, 1);
    m->AddVertex(256, 512, 768);
    m->AddVertex(-256, 0, 0);
    m->AddFace(0, 1, 1);
    SetName(m->name, "Record");
    SetName(m->parentName, "Parent");
    // Counts upward from 1000, well above the small counts used below, and each value is given out
    // once. Writing extentY = 1000 and extentZ = 1001 at exchanged places would therefore fail.
    int32_t next = 1000;
    auto fill = [&](int32_t* v, int n) {
        for (int i = 0; i < n; ++i)
            v[i] = next++;
    };
    m->extentY = next++;
    m->extentZ = next++;
    m->extentX = next++;
    m->maxDistance2 = next++;
    m->radius = next++;
    m->shadeMode = next++;
    m->clipMask = next++;
    // The nine values are taken from next without changing it, then next moves past them, so the
    // following fill starts with an unused number.
    m->position = {next, next + 1, next + 2};
    m->viewOffset = {next + 3, next + 4, next + 5};
    m->angles = {next + 6, next + 7, next + 8};
    next += 9;
    fill(m->viewSines, 6);
    fill(&m->nodeMatrix.m[0][0], 16);
    fill(&m->inverseNodeMatrix.m[0][0], 16);
    for (int i = 0; i < 16; ++i)
        (&m->animatedMatrix.m[0][0])[i] = 0.5f + float(i);
    fill(&m->baseRotation.m[0][0], 16);
    fill(&m->worldMatrix.m[0][0], 16);
    fill(&m->angleRotation.m[0][0], 16);
    for (int i = 0; i < 4; ++i)
        m->rotationQuat[i] = 0.25f + float(i);
    fill(m->nodeScale, 3);
    fill(m->nodeTranslation, 3);
    // One, two and three keys, so that the three counts, which lie side by side in the record,
    // cannot be exchanged unnoticed.
    m->rotationKeyCount = 1;
    m->rotationKeys = new smROT_KEY[1]{};
    m->rotationKeyMatrices = new smMATF[1]{};
    m->positionKeyCount = 2;
    m->positionKeys = new smPOS_KEY[2]{};
    m->scaleKeyCount = 3;
    m->scaleKeys = new smSCALE_KEY[3]{};
    for (smKEY_RANGE* table : {m->rotationRanges, m->positionRanges, m->scaleRanges})
        for (int k = 0; k < MESH_KEY_RANGE_MAX; ++k)
            table[k] = {next++, next++, 0, 0}; // empty ranges: their frames are free values
    m->keyRangeCount = 3;
    model.AddMesh(m);
    ASSERT_EQ(model.SaveFile("model.smd"), 1);
    const std::string b = Bytes("model.smd");
    const size_t r = U32At(b, 36);
    ASSERT_GE(b.size(), r + kRecord);
    auto at = [&](size_t offset) { return static_cast<int32_t>(U32At(b, r + offset)); };
    // The file holds floats as their four raw bytes, so the expected values are turned into the
    // same bits and every field can be compared as an integer.
    auto floatBits = [](float f) {
        int32_t v;
        std::memcpy(&v, &f, 4);
        return v;
    };

    struct Field {
        size_t offset;
        int count;
        const int32_t* expected; // count values
        const char* what;
    };
    int32_t animated[16], quat[4], counts[9] = {3, 1, 0, 2, 1, 1, 2, 3, 3};
    for (int i = 0; i < 16; ++i)
        animated[i] = floatBits((&m->animatedMatrix.m[0][0])[i]);
    for (int i = 0; i < 4; ++i)
        quat[i] = floatBits(m->rotationQuat[i]);
    // Read from the mesh after the save, so the file is compared with the mesh as it stands then.
    // The order follows the file, where the y extent comes first, then z, then x.
    int32_t scalars[7] = {m->extentY, m->extentZ,   m->extentX, m->maxDistance2,
                          m->radius,  m->shadeMode, m->clipMask};
    int32_t vectors[9] = {m->position.x,   m->position.y, m->position.z, m->viewOffset.x, m->viewOffset.y,
                          m->viewOffset.z, m->angles.x,   m->angles.y,   m->angles.z};
    int32_t ranges[3][MESH_KEY_RANGE_MAX * 4];
    const smKEY_RANGE* tables[3] = {m->rotationRanges, m->positionRanges, m->scaleRanges};
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < MESH_KEY_RANGE_MAX; ++k) {
            // Lays the ranges out as plain integers, four for each range, in the order the file
            // has them. 32 ranges make 512 bytes, which is why the tables start at 696, 1208 and
            // 1720 and end at 2232.
            ranges[t][4 * k] = tables[t][k].startFrame;
            ranges[t][4 * k + 1] = tables[t][k].endFrame;
            ranges[t][4 * k + 2] = tables[t][k].firstKey;
            ranges[t][4 * k + 3] = tables[t][k].keyCount;
        }
    const Field fields[] = {
        {44, 1, &scalars[0], "extent y"},
        {52, 1, &scalars[1], "extent z"},
        {60, 1, &scalars[2], "extent x"},
        {68, 1, &scalars[3], "largest squared distance"},
        {72, 1, &scalars[4], "radius"},
        {76, 1, &counts[0], "vertex capacity"},
        {80, 1, &counts[1], "face capacity"},
        {84, 1, &counts[3], "vertex count"},
        {88, 1, &counts[4], "face count"},
        {96, 1, &scalars[5], "shade mode"},
        {100, 1, &scalars[6], "clip mask"},
        {104, 3, &vectors[0], "position"},
        {116, 3, &vectors[3], "view offset"},
        {128, 3, &vectors[6], "angles"},
        {140, 6, m->viewSines, "view sines"},
        {240, 16, &m->nodeMatrix.m[0][0], "node matrix"},
        {304, 16, &m->inverseNodeMatrix.m[0][0], "inverse node matrix"},
        {368, 16, animated, "animated matrix"},
        {432, 16, &m->baseRotation.m[0][0], "base rotation"},
        {496, 16, &m->worldMatrix.m[0][0], "world matrix"},
        {560, 16, &m->angleRotation.m[0][0], "angle rotation"},
        {628, 4, quat, "rotation quaternion"},
        {644, 3, m->nodeScale, "node scale"},
        {656, 3, m->nodeTranslation, "node translation"},
        {684, 3, &counts[5], "rotation, position, scale key counts"},
        {696, MESH_KEY_RANGE_MAX * 4, ranges[0], "rotation key ranges"},
        {1208, MESH_KEY_RANGE_MAX * 4, ranges[1], "position key ranges"},
        {1720, MESH_KEY_RANGE_MAX * 4, ranges[2], "scale key ranges"},
        {2232, 1, &counts[8], "key range count"},
    };
    // Elements lie four bytes apart: entry 5 of the node matrix, row 1 and column 1, is read at
    // 240 + 4 * 5 = 260 from the start of the record.
    for (const Field& f : fields)
        for (int i = 0; i < f.count; ++i)
            EXPECT_EQ(at(f.offset + 4 * size_t(i)), f.expected[i]) << f.what << " [" << i << "]";
    EXPECT_EQ(U32At(b, r + 0), 0xC1424344u);
    EXPECT_EQ(U32At(b, r + 92), 0u) << "UV record count";
    EXPECT_EQ(std::string(b.data() + r + 172), "Record");
    EXPECT_EQ(std::string(b.data() + r + 204), "Parent");
}

// With no set there is nothing between the index and the meshes, so both offsets are 676. The set
// offset is still filled in, so only the material count tells that there is no set.
TEST_F(ModelFileTest, AModelWithoutMaterialsWritesZeroAndEqualOffsets) {
    const std::string b = SavedModel(false);
    EXPECT_EQ(U32At(b, 28), 0u);
    EXPECT_EQ(U32At(b, 32), kHeaderSize + 3 * kIndexEntry);
    EXPECT_EQ(U32At(b, 36), U32At(b, 32));
    smMODEL* back = LoadSmdModel("model.smd", nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->materials, nullptr);
    EXPECT_EQ(back->meshCount, 3);
    delete back;
}

// A set with room for four materials but none in use takes 88 bytes in the file. The reader leaves
// materials null for a count of zero, but the meshes must still be found behind those 88 bytes.
TEST_F(ModelFileTest, AnEmptyMaterialSetIsStoredButNotReadAndTheMeshesStillFollow) {
    smMODEL* model = BuildModel(false);
    model->materials = new smMTRL_SET(4);
    ASSERT_EQ(model->SaveFile("model.smd"), 1);
    const std::string b = Bytes("model.smd");
    EXPECT_EQ(U32At(b, 28), 0u);
    EXPECT_EQ(U32At(b, 36), U32At(b, 32) + 88);
    smMODEL* back = LoadSmdModel("model.smd", nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->materials, nullptr);
    ASSERT_EQ(back->meshCount, 3);
    ExpectSameMesh(*model->meshes[2], *back->meshes[2]);
    delete back;
    delete model;
}

TEST_F(ModelFileTest, RefusesAHeaderTextThatDiffersOnlyInCase) {
    std::string b = SavedModel();
    // The letters otherwise match, so a comparison that ignores case would let this file through.
    b[0] = 's';
    Put("model.smd", b);
    EXPECT_EQ(LoadSmdModel("model.smd", nullptr), nullptr);
    EXPECT_FALSE(IsSmbCurrent("model.ase", "smd"));
    EXPECT_EQ(LoadSmdModel("missing.smd", nullptr), nullptr);
}

// A short file saved over a long one must not keep the old tail. The size is checked exactly: 556
// + 40 + the size of its one mesh. The temporary name must be gone after a successful save too.
TEST_F(ModelFileTest, AFileWrittenOverALongerOneIsCutToItsOwnLength) {
    smMODEL* big = BuildModel();
    ASSERT_EQ(big->SaveFile("model.smd"), 1);
    const size_t bigSize = Bytes("model.smd").size();
    smMODEL small;
    small.AddMesh(BuildMesh("Only", "", 5, 1));
    ASSERT_EQ(small.SaveFile("model.smd"), 1);
    const std::string b = Bytes("model.smd");
    EXPECT_LT(b.size(), bigSize);
    EXPECT_EQ(b.size(), kHeaderSize + kIndexEntry + small.meshes[0]->StoredSize());
    EXPECT_FALSE(game.dir().exists("model.smd.tmp"));
    smMODEL* back = LoadSmdModel("model.smd", nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->meshCount, 1);
    ExpectSameMesh(*small.meshes[0], *back->meshes[0]);
    delete back;
    delete big;
}

TEST_F(ModelFileTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string old = SavedModel();
    smMODEL bad;
    smMESH* m = BuildMesh("Bad", "", 1, 1);
    smMESH_UV stray{};
    // Only links that can be turned into an index of the mesh's own list have a stored form, so
    // the save has to fail instead of writing an address that no reader could use.
    m->faces[1].uv = &stray; // a link outside the mesh's own list cannot be stored
    bad.AddMesh(m);
    EXPECT_EQ(bad.SaveFile("model.smd"), 0);
    // The model is saved once more below, and with this link cleared the missing folder is the one
    // reason left for that save to fail. The stray record also goes out of scope before the model
    // does.
    m->faces[1].uv = nullptr;
    EXPECT_EQ(Bytes("model.smd"), old);
    EXPECT_FALSE(game.dir().exists("model.smd.tmp"));
    EXPECT_EQ(bad.SaveFile("no_such_folder\\model.smd"), 0);
}

TEST_F(ModelFileTest, BindsBoneNamesToTheCurrentSkeleton) {
    smMODEL* writerSkeleton = BuildSkeleton();
    smMODEL skinned;
    skinned.AddMesh(BuildSkinnedMesh(writerSkeleton));
    skinned.AddMesh(BuildMesh("After", "", 2, 1));
    ASSERT_EQ(skinned.SaveFile("skin.smd"), 1);
    // Reads through the header to the first mesh: 36 gives its record, and 16 bytes into it is the
    // mark that bone names follow.
    EXPECT_EQ(U32At(Bytes("skin.smd"), U32At(Bytes("skin.smd"), 36) + 16), 1u);
    // One name of 32 bytes for each vertex, also for the vertex without a bone: 2236 + 72 + 36 +
    // 96 = 2440.
    EXPECT_EQ(skinned.meshes[0]->StoredSize(), 2236 + 24 * 3 + 36 + 32 * 3); // names follow the arrays

    // The reader binds to whatever skeleton is current, by name.
    smMODEL* readerSkeleton = BuildSkeleton();
    // The load looks at the current skeleton while it reads, so it has to be set before the call.
    // It is cleared at once so that later loads do not bind to it by accident.
    SetCurrentSkeleton(readerSkeleton);
    smMODEL* back = LoadSmdModel("skin.smd", nullptr);
    SetCurrentSkeleton(nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->skeleton, readerSkeleton);
    ASSERT_NE(back->meshes[0]->boneLinks, nullptr);
    EXPECT_EQ(back->meshes[0]->boneLinks[0], readerSkeleton->meshes[0]);
    EXPECT_EQ(back->meshes[0]->boneLinks[1], readerSkeleton->meshes[1]);
    EXPECT_EQ(back->meshes[0]->boneLinks[2], nullptr);
    // A whole mesh follows the skinned one, so bone names read with a wrong length would show up
    // here.
    ExpectSameMesh(*skinned.meshes[1], *back->meshes[1]);
    delete back;

    // A skeleton without one of the bones leaves that vertex unlinked.
    smMODEL partial;
    // This skeleton has only "spine" in lower case. The stored "Spine" must bind to it regardless
    // of case, while "Hip" finds nothing and leaves a null link without failing the load.
    partial.AddMesh(new smMESH());
    SetName(partial.meshes[0]->name, "spine");
    SetCurrentSkeleton(&partial);
    back = LoadSmdModel("skin.smd", nullptr);
    SetCurrentSkeleton(nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->meshes[0]->boneLinks[0], nullptr);
    EXPECT_EQ(back->meshes[0]->boneLinks[1], partial.meshes[0]);
    delete back;
    // The loaded models only point at their skeleton, so the skeletons are deleted here by the
    // test, after the models that refer to them.
    delete readerSkeleton;
    delete writerSkeleton;
}

// Bone names in the file are no error when there is nothing to bind them to. They are passed over,
// the mesh comes back without a link array, and the mesh behind it must read as before.
TEST_F(ModelFileTest, SkipsBoneNamesWhenNoSkeletonIsCurrent) {
    smMODEL* skeleton = BuildSkeleton();
    smMODEL skinned;
    skinned.AddMesh(BuildSkinnedMesh(skeleton));
    skinned.AddMesh(BuildMesh("After", "", 2, 1));
    ASSERT_EQ(skinned.SaveFile("skin.smd"), 1);
    smMODEL* back = LoadSmdModel("skin.smd", nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->meshes[0]->boneLinks, nullptr);
    EXPECT_EQ(back->skeleton, nullptr);
    ASSERT_EQ(back->meshCount, 2);
    ExpectSameMesh(*skinned.meshes[1], *back->meshes[1]);
    delete back;
    delete skeleton;
}

// The object name picks one mesh regardless of case. Its parent name is kept, but the parent
// pointer is null because the parent was not loaded, and the materials are read as usual.
TEST_F(ModelFileTest, LoadsOneMeshByObjectName) {
    SavedModel();
    smMODEL* arm = LoadSmdModel("model.smd", "aRM");
    ASSERT_NE(arm, nullptr);
    ASSERT_EQ(arm->meshCount, 1);
    EXPECT_STREQ(arm->meshes[0]->name, "Arm");
    EXPECT_STREQ(arm->meshes[0]->parentName, "Body");
    EXPECT_EQ(arm->meshes[0]->parent, nullptr);
    EXPECT_NE(arm->materials, nullptr);
    delete arm;
    smMODEL* none = LoadSmdModel("model.smd", "Tail");
    // A name that matches nothing gives an empty model, not null, so a caller has to look at
    // meshCount as well.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->meshCount, 0);
    delete none;
}

// Each case changes one field of a good file and expects null and at least one new line in the
// error log. Some values are meant to upset the size arithmetic: 0x10000000 rotation keys with
// 64-byte matrices make 2 to the power of 34 bytes, which is zero when worked out in 32 bits.
TEST_F(ModelFileTest, RefusesCorruptedCountsIndicesAndLinks) {
    const std::string good = SavedModel();
    // Positions are taken from the file's own offsets. In a face the three vertex numbers and the
    // material are 16-bit fields at 0, 2, 4 and 6, so face + 2 is the second corner and face + 36
    // + 6 the material of the second face.
    const uint32_t r = U32At(good, 36);         // record of the first mesh (4 vertices, 2 faces, 4 UVs)
    const uint32_t base = U32At(good, r + 12);  // its stored UV list base
    const uint32_t face = r + kRecord + 24 * 4; // its first face
    // In the chain case record 2 is pointed back at record 0, giving 0, 2, 0 and so on; in the
    // next one record 3 names itself. Both links lie inside the list, so checking the range alone
    // would accept them and a walk along the chain would not end.
    const uint32_t uv = face + 36 * 2;          // its first UV record
    const uint32_t second = U32At(good, kHeaderSize + kIndexEntry + 36); // record of the second mesh
    const struct {
        const char* what;
        uint32_t at;
        uint32_t value;
        bool half; // a 16-bit field
    } cases[] = {
        {"129 meshes", 24, 129, false},
        {"a negative mesh count", 24, 0xFFFFFFFFu, false},
        {"33 animation ranges", 40, 33, false},
        {"the first mesh past the end", 36, static_cast<uint32_t>(good.size()) + 1, false},
        {"a material count the set does not hold", 28, 3, false},
        {"30,001 vertices", r + 84, 30001, false},
        {"a negative vertex count", r + 84, 0xFFFFFFFFu, false},
        {"more faces than the file holds", r + 88, 0x7FFFFFFF, false},
        {"more UV records than the file holds", r + 92, 100000, false},
        {"more rotation keys than the file holds", r + 684, 0x10000000, false},
        {"a negative scale key count", r + 692, 0xFFFFFFFEu, false},
        {"33 key ranges", r + 2232, 33, false},
        {"a rotation range past its keys", r + 696 + 16 + 8, 3, false},
        {"a position range with a negative first key", r + 1208 + 8, 0xFFFFFFFFu, false},
        {"a negative range key count", r + 1720 + 16 + 12, 0xFFFFFFFFu, false},
        {"a face naming vertex 4 of 4", face + 2, 4, true},
        {"a face using material 2 of 2", face + 36 + 6, 2, true},
        {"a face link past the list", face + 32, base + 4 * 32, false},
        {"a UV link below the list", uv + 28, base - 32, false},
        {"a UV chain that runs into itself", uv + 2 * 32 + 28, base, false},
        {"a UV record linking to itself", uv + 3 * 32 + 28, base + 3 * 32, false},
        {"a second mesh with too many vertices", second + 84, 40000, false},
    };
    for (const auto& c : cases) {
        std::string b = good;
        if (c.half)
            SetU16(b, c.at, static_cast<uint16_t>(c.value));
        else
            SetU32(b, c.at, c.value);
        Put("bad.smd", b);
        // Taken anew for each case, because the log grows through the whole loop.
        const int logged = ErrorLines();
        smMODEL* model = LoadSmdModel("bad.smd", nullptr);
        EXPECT_EQ(model, nullptr) << c.what;
        delete model;
        EXPECT_GT(ErrorLines(), logged) << c.what;
    }
    // The untouched bytes still read.
    Put("bad.smd", good);
    // Shows that the refusals above come from the changed fields and not from writing the bytes
    // back under another name.
    smMODEL* model = LoadSmdModel("bad.smd", nullptr);
    EXPECT_NE(model, nullptr);
    delete model;
}

// A stored link that points inside a record (not at its start) counts as that record.
TEST_F(ModelFileTest, LinksInsideARecordRoundDownToThatRecord) {
    const std::string good = SavedModel();
    const uint32_t r = U32At(good, 36);
    const uint32_t base = U32At(good, r + 12);
    const uint32_t face = r + kRecord + 24 * 4;
    const uint32_t uv = face + 36 * 2;
    // The distance from the base is divided by 32 and the rest dropped: 36 gives record 1, 127
    // gives record 3 and 112 gives record 3. None of the three links makes a loop, so the load
    // succeeds.
    const struct {
        const char* what;
        uint32_t at;
        uint32_t value;
        int face;   // the face whose chain starts at `first`, or -1
        int record; // the UV record whose next is `first`, or -1
        int first;
    } cases[] = {
        {"a face link four bytes into record 1", face + 32, base + 32 + 4, 0, -1, 1},
        {"a face link on the last byte of record 3", face + 36 + 32, base + 3 * 32 + 31, 1, -1, 3},
        {"a UV link into the middle of record 3", uv + 28, base + 3 * 32 + 16, -1, 0, 3},
    };
    for (const auto& c : cases) {
        std::string b = good;
        SetU32(b, c.at, c.value);
        Put("odd.smd", b);
        smMODEL* model = LoadSmdModel("odd.smd", nullptr);
        ASSERT_NE(model, nullptr) << c.what;
        smMESH& m = *model->meshes[0];
        // Each case changes either a face link or a record link; the one marked -1 is not checked.
        if (c.face >= 0) EXPECT_EQ(m.faces[c.face].uv, &m.uvs[c.first]) << c.what;
        if (c.record >= 0) EXPECT_EQ(m.uvs[c.record].next, &m.uvs[c.first]) << c.what;
        delete model;
    }
}

// The first two meshes are good and the third has too many vertices, so the failure comes with
// part of the file already valid. Neither those meshes nor the one the model held before the load
// may remain.
TEST_F(ModelFileTest, ALoadThatFailsLeavesTheModelEmpty) {
    std::string b = SavedModel();
    // Index entry 2 holds the record offset at 36, and the vertex count is 84 bytes into that
    // record.
    SetU32(b, U32At(b, kHeaderSize + 2 * kIndexEntry + 36) + 84, 40000); // the third mesh is bad
    Put("bad.smd", b);
    smMODEL model;
    model.AddMesh(BuildMesh("Old", "", 1, 1));
    EXPECT_EQ(model.LoadFile("bad.smd", nullptr), 0);
    EXPECT_EQ(model.meshCount, 0);
    EXPECT_EQ(model.materials, nullptr);
}

TEST_F(ModelFileTest, RefusesFilesCutShortAnywhere) {
    smMODEL* skeleton = BuildSkeleton();
    smMODEL* model = BuildModel();
    // The skinned mesh has to be added last so that its three names, 96 bytes, are the end of the
    // file. Cutting 40 bytes then leaves 56 of them, which ends inside the second name.
    model->AddMesh(BuildSkinnedMesh(skeleton)); // bone names close the file
    ASSERT_EQ(model->SaveFile("model.smd"), 1);
    const std::string good = Bytes("model.smd");
    const uint32_t set = U32At(good, 32), first = U32At(good, 36);
    const uint32_t last = U32At(good, kHeaderSize + 3 * kIndexEntry + 36);
    const struct {
        const char* what;
        size_t length;
    } cuts[] = {
        {"nothing", 0},
        {"inside the header text", 10},
        {"one byte short of the header", kHeaderSize - 1},
        {"inside the index", kHeaderSize + 50},
        {"inside the material set", set + 100},
        {"at the first mesh", first},
        {"inside the first record", first + 1000},
        {"inside the vertices", first + kRecord + 30},
        {"inside the faces", first + kRecord + 96 + 40},
        {"inside the UV records", first + kRecord + 96 + 72 + 5},
        {"inside the key matrices", first + model->meshes[0]->StoredSize() - 10},
        {"before the last mesh", last},
        {"inside the bone names", good.size() - 40},
        {"one byte short", good.size() - 1},
    };
    // With a skeleton current the names are bound and not just passed over, so the cuts near the
    // end also test the reading of names.
    SetCurrentSkeleton(skeleton);
    for (const auto& c : cuts) {
        Put("cut.smd", good.substr(0, c.length));
        smMODEL* back = LoadSmdModel("cut.smd", nullptr);
        EXPECT_EQ(back, nullptr) << c.what;
        delete back;
    }
    // The whole file loads with all four meshes, so the length alone decides the refusals above.
    Put("cut.smd", good);
    smMODEL* back = LoadSmdModel("cut.smd", nullptr);
    SetCurrentSkeleton(nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->meshCount, 4);
    delete back;
    delete model;
    delete skeleton;
}

// The check takes the name of the source file and the extension of the built one. It wants the
// built file to exist, to be no older than the source, and to hold a full header with the exact
// text; each part is broken in turn.
TEST_F(ModelFileTest, IsSmbCurrentWantsAFreshFileWithTheHeaderText) {
    namespace fs = std::filesystem;
    smMODEL* skeleton = BuildSkeleton();
    ASSERT_EQ(skeleton->SaveFile("hero.smb"), 1);
    delete skeleton;
    game.dir().write("hero.ase", "*3DSMAX_ASCIIEXPORT\n");
    // The times are set by hand, a minute apart, because two files written one after the other
    // could get the same time on a coarse clock.
    const auto now = fs::last_write_time(game.dir().file("hero.smb"));
    fs::last_write_time(game.dir().file("hero.ase"), now - std::chrono::seconds(60));
    plat::ForgetPathCache();
    EXPECT_TRUE(IsSmbCurrent("hero.ase", "smb"));
    EXPECT_TRUE(IsSmbCurrent("HERO.ASE", "smb"));
    EXPECT_FALSE(IsSmbCurrent("hero.ase", "smd")) << "no such file";

    fs::last_write_time(game.dir().file("hero.ase"), now + std::chrono::seconds(60));
    EXPECT_FALSE(IsSmbCurrent("hero.ase", "smb")) << "older than its source";
    fs::last_write_time(game.dir().file("hero.ase"), now - std::chrono::seconds(60));

    std::string b = Bytes("hero.smb");
    // Writing gives the file a new time, so it is set back to the earlier one. With the source
    // again a minute older, the short header is the only thing left to refuse.
    Put("hero.smb", b.substr(0, kHeaderSize - 1));
    fs::last_write_time(game.dir().file("hero.smb"), now);
    EXPECT_FALSE(IsSmbCurrent("hero.ase", "smb")) << "shorter than a header";
    // Position 22 is the last character of the text, which turns 0.62 into 0.63. b still holds the
    // full bytes, so the length is right again and the version alone differs.
    b[22] = '3';
    Put("hero.smb", b);
    fs::last_write_time(game.dir().file("hero.smb"), now);
    EXPECT_FALSE(IsSmbCurrent("hero.ase", "smb")) << "another version";
}

// Seeds of the model-file fuzz target, made by the writer: with MODEL_FILE_SEED_DIR set they are
// written there (fuzz/corpus/model_file/), otherwise into the test's folder. Each must read back.
TEST_F(ModelFileTest, WritesFuzzSeedsThatReadBack) {
    const char* folder = std::getenv("MODEL_FILE_SEED_DIR");
    // With no folder given the prefix is empty and the names are relative, which puts the files
    // into the test's own folder.
    const std::string prefix = folder ? std::string(folder) + "/" : std::string();

    smMODEL* skeleton = BuildSkeleton();
    smMODEL one;
    smMESH* quad = new smMESH(4, 2);
    SetName(quad->name, "mesh1");
    // The low bit of i gives x and the next bit y: 0 is (0, 0), 1 is (256, 0), 2 is (0, 256) and 3
    // is (256, 256).
    for (int i = 0; i < 4; ++i)
        quad->AddVertex((i & 1) * 256, (i >> 1) * 256, 0);
    quad->AddTexturedFace(0, 1, 2, 0, 0, 256, 0, 0, 256);
    quad->AddTexturedFace(1, 3, 2, 256, 0, 256, 256, 0, 256);
    one.AddMesh(quad);
    one.materials = new smMTRL_SET(1);
    one.materials->AddTextureMtrl("image\\seed.bmp", nullptr, 0, 1, 0, 1);

    smMODEL skin;
    skin.AddMesh(BuildSkinnedMesh(skeleton));
    smMODEL* layered = BuildModel(false);
    smMODEL* animated = BuildModel(true);
    // The five seeds cover different parts of the format: a textured quad with one material,
    // meshes without vertices, bone names, layered UVs without materials, and the same model with
    // a material set.
    const struct {
        const char* name;
        smMODEL* model;
    } seeds[] = {{"quad.smd", &one},
                 {"skeleton.smb", skeleton},
                 {"skinned.smd", &skin},
                 {"layered.smd", layered},
                 {"animated.smd", animated}};
    for (const auto& s : seeds) {
        const std::string path = prefix + s.name;
        ASSERT_EQ(s.model->SaveFile(path.c_str()), 1) << path;
        // Needed for skinned.smd, whose bone names are then bound; the other seeds have no names
        // and load the same way. It is cleared again before the next save.
        SetCurrentSkeleton(skeleton);
        smMODEL* back = LoadSmdModel(path.c_str(), nullptr);
        SetCurrentSkeleton(nullptr);
        ASSERT_NE(back, nullptr) << path;
        EXPECT_EQ(back->meshCount, s.model->meshCount) << path;
        delete back;
    }
    delete animated;
    delete layered;
    delete skeleton;
}

} // namespace
