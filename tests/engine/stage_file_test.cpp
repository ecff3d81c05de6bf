// The binary stage file: written and read back, refused when cut short or damaged.
#include "stage_fixture.h"

#include "engine/render_pipeline.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace stage_test {
namespace {

// Saves one sample stage to a temporary game folder, checks the bytes at fixed offsets, loads them
// back, and loads copies that were cut, patched or lengthened. The layout is a header, a fixed
// record, the material set if there is one, arrays of vertices, faces, texture links and lights,
// and last the cell lists. Section offsets are worked out from the sizes before them, so a patch
// lands on the intended field. A refused load must return 0 and leave its target as it was. A
// successful save or load leaves ready at 0, so tests set it before querying a stage.
constexpr size_t kHeader = 556;
constexpr size_t kRecord = 262260;

// Copies the bytes instead of casting the pointer, because an offset need not be aligned. There is
// no range check: the caller must keep at + 4 within the string. The file's little-endian values
// come out right on a little-endian host.
uint32_t Read32(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
// Overwrites four bytes in place and never lengthens the string, so the sections after a patch
// keep their offsets.
void Write32(std::string& b, size_t at, uint32_t v) {
    std::memcpy(&b[at], &v, 4);
}
void Write16(std::string& b, size_t at, uint16_t v) {
    std::memcpy(&b[at], &v, 2);
}

// Hills on 12 x 12 quads of 16 map units, a wall, two texture layers on some faces, coloured
// vertices, a baked light and a kept light.
void BuildSample(smSTAGE& s) {
    GiveMaterials(s, {STAGE_MTRL_SOLID, 0, STAGE_MTRL_UPPER, STAGE_MTRL_SOLID | STAGE_MTRL_TILT});
    const int step = 16 * kMap;
    int v[13][13];
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j <= 12; ++j) {
            const int y = int(1500.0 * std::sin(i * 0.7) * std::cos(j * 0.5));
            v[i][j] = s.AddVertex(i * step, y, j * step);
            s.SetVertexColour(v[i][j], 100 + i * 10, 200 - j * 10, 128, 255);
        }
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            // Quads whose i + j is 0, 7, 14 or 21 get the solid, tilted material 3; the others get
            // the plain solid material 0.
            const int material = (i + j) % 7 == 0 ? 3 : 0;
            const int f0 = s.AddFace(v[i][j], v[i + 1][j], v[i][j + 1], material);
            const int f1 = s.AddFace(v[i + 1][j], v[i + 1][j + 1], v[i][j + 1], material);
            for (int f : {f0, f1}) {
                s.AddTexLink(f, 0, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f);
                // Quads such as i = 2, j = 3 (6 % 5 is 1) get a second layer, so the file holds
                // chains of two links as well as single ones.
                if ((i * j) % 5 == 1) s.AddTexLink(f, 0, 0.5f, 0.25f, 0.75f, 0.125f, 0.0f, 2.0f);
            }
        }
    WallAcrossZ(s, 2 * step, 6 * step, 5 * step + 100, -3000, 9000);
    Flat(s, 4 * step, 4 * step, 8 * step, 8 * step, 1200, 2);
    s.BuildGrid();
    s.BuildNormalsAndShade(1);
    // This light is baked in and takes no place in the light array: the saved light count is 2,
    // from the two lights added after AllocLights.
    s.AddStaticLight(3 * step, 2000, 3 * step, 255, 128, 0, 64 * kMap);
    s.AllocLights(2);
    s.AddLight(STAGE_LIGHT_DYNAMIC, 100, 200, 300, 10, 20, 30, 4000);
    s.AddLight(STAGE_LIGHT_DYNAMIC | 1, -100, -200, -300, 40, 50, 60, 8000);
    s.drawCounter = 17;
    s.queryStamp = 99;
}

// A stage without a set contributes no bytes, so its vertices follow the record directly.
size_t SetSize(smSTAGE& s) {
    return s.materialSet ? size_t(s.materialSet->GetFileSize()) : 0;
}

// Saves the sample anew for each test and keeps both the live stage and its bytes. Tests alter a
// copy of the bytes, write it under another name and load that, while the live stage supplies the
// expected values and the counts behind the offsets.
class StageFileTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { InitSinCosTables(); }
    void SetUp() override {
        saved = NewStage(512, 512);
        BuildSample(*saved);
        setSize = SetSize(*saved);
        ASSERT_EQ(saved->SaveFile("stage.smd"), 1);
        bytes = game.dir().read("stage.smd");
        // SaveFile cleared the flag. The height and move queries, and the checks that a refused
        // load changes nothing, start from 1.
        saved->ready = 1;
    }
    std::string Log() { return game.dir().read("error.log"); }
    // The offsets of the sections after the record.
    size_t Vertices() const { return kHeader + kRecord + setSize; }
    size_t Faces() const { return Vertices() + 28 * size_t(saved->vertexCount); }
    size_t Links() const { return Faces() + 28 * size_t(saved->faceCount); }
    size_t Lights() const { return Links() + 32 * size_t(saved->texLinkCount); }
    size_t Cells() const { return Lights() + 28 * size_t(saved->lightCount); }

    // Declared before the stage, so the folder is set up before SetUp saves into it and is
    // destroyed after the stage.
    testing_support::ScopedGameDir game;
    std::unique_ptr<smSTAGE> saved;
    size_t setSize = 0;
    std::string bytes;
};

TEST_F(StageFileTest, WritesTheHeaderAndLittleEndianRecord) {
    ASSERT_GE(bytes.size(), kHeader + kRecord);
    // Building the string from data() stops at the first zero byte, so this also checks that a
    // zero follows the text.
    EXPECT_EQ(std::string(bytes.data()), "SMD Stage data Ver 0.72");
    EXPECT_EQ(Read32(bytes, 28), 4u);
    EXPECT_EQ(Read32(bytes, 32), 556u);
    // This word counts the header and the material set but not the record, so it differs from
    // Vertices(), which adds the record's 262260 bytes as well.
    EXPECT_EQ(Read32(bytes, 36), 556u + setSize);
    EXPECT_EQ(Read32(bytes, kHeader + 0), 0u) << "the writer stores ready 0";
    EXPECT_EQ(Read32(bytes, kHeader + 262160), 17u);
    EXPECT_EQ(Read32(bytes, kHeader + 262196), uint32_t(saved->vertexCount));
    EXPECT_EQ(Read32(bytes, kHeader + 262200), uint32_t(saved->faceCount));
    EXPECT_EQ(Read32(bytes, kHeader + 262204), uint32_t(saved->texLinkCount));
    EXPECT_EQ(Read32(bytes, kHeader + 262208), 2u);
    EXPECT_EQ(Read32(bytes, kHeader + 262216), 300u);
    EXPECT_EQ(Read32(bytes, kHeader + 262240), uint32_t(saved->cellBufferWords));
    EXPECT_EQ(int32_t(Read32(bytes, kHeader + 262244)), saved->minX);
    EXPECT_EQ(int32_t(Read32(bytes, kHeader + 262256)), saved->maxZ);
    EXPECT_NE(Read32(bytes, kHeader + 4), 0u) << "cell (0, 0) holds a list";
    // The cell table follows the ready word with four bytes per cell and z running fastest, so
    // cell (0, 255) is entry 255.
    EXPECT_EQ(Read32(bytes, kHeader + 4 + 4 * 255), 0u) << "cell (0, 255) does not";
    // In the file a list is a length word followed by that many words. cellBufferWords leaves the
    // length words out, so the expected size adds one word for each cell that has a list.
    size_t lists = 0;
    for (int c = 0; c < STAGE_CELL_COUNT; ++c)
        lists += saved->cells[c] != nullptr;
    EXPECT_EQ(bytes.size(), Cells() + 4 * (size_t(saved->cellBufferWords) + lists));
    EXPECT_EQ(saved->ready, 1) << "set again by the fixture";
}

TEST_F(StageFileTest, EachArrayRecordHoldsItsFieldsAtTheirOffsets) {
    // Another writer's file is read by these offsets, so a field moved in both the writer and the
    // reader must not pass as a round trip does.
    auto at16 = [&](size_t at) { return uint32_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    auto f32 = [&](size_t at) {
        float f;
        std::memcpy(&f, bytes.data() + at, 4);
        return f;
    };
    // Vertex 14 is the grid point i = 1, j = 1 (13 + 1), where x, y and z are all non-zero, so a
    // coordinate left at zero is noticed.
    const smSTAGE_VERTEX& v = saved->vertices[14];
    const smSTAGE_FACE& f = saved->faces[5];
    int link = -1; // a second layer, whose pairs all differ
    for (int i = 0; i < saved->faceCount && link < 0; ++i)
        if (saved->faces[i].texLinks && saved->faces[i].texLinks->next)
            link = int(saved->faces[i].texLinks->next - saved->texLinks);
    ASSERT_GE(link, 0);
    // L skips one light record to reach the second light, whose negative coordinates also test the
    // sign.
    const size_t V = Vertices() + 28 * 14, F = Faces() + 28 * 5, T = Links() + 32 * size_t(link),
                 L = Lights() + 28;
    const struct {
        const char* name;
        size_t at;
        int size;
        uint32_t value;
    } fields[] = {
        {"vertex x", V + 8, 4, uint32_t(v.x)},
        {"vertex y", V + 12, 4, uint32_t(v.y)},
        {"vertex z", V + 16, 4, uint32_t(v.z)},
        {"vertex b", V + 20, 2, uint32_t(v.colour[0])},
        {"vertex g", V + 22, 2, uint32_t(v.colour[1])},
        {"vertex r", V + 24, 2, uint32_t(v.colour[2])},
        {"vertex a", V + 26, 2, uint32_t(v.colour[3])},
        {"face A", F + 8, 2, f.v[0]},
        {"face B", F + 10, 2, f.v[1]},
        {"face C", F + 12, 2, f.v[2]},
        {"face material", F + 14, 2, f.material},
        {"face nx", F + 20, 2, uint16_t(f.nx)},
        {"face ny", F + 22, 2, uint16_t(f.ny)},
        {"face nz", F + 24, 2, uint16_t(f.nz)},
        {"light flags", L + 0, 4, STAGE_LIGHT_DYNAMIC | 1},
        {"light x", L + 4, 4, uint32_t(-100)},
        {"light y", L + 8, 4, uint32_t(-200)},
        {"light z", L + 12, 4, uint32_t(-300)},
        {"light range", L + 16, 4, 8000},
        {"light r", L + 20, 2, 40},
        {"light g", L + 22, 2, 50},
        {"light b", L + 24, 2, 60},
    };
    for (const auto& c : fields) {
        const uint32_t stored = c.size == 4 ? Read32(bytes, c.at) : at16(c.at);
        // Sixteen-bit fields are compared by their low 16 bits, so a negative normal matches its
        // stored bit pattern.
        EXPECT_EQ(stored, c.size == 4 ? c.value : c.value & 0xFFFF) << c.name;
    }
    const float uv[6] = {0.5f, 0.75f, 0.0f, 0.25f, 0.125f, 2.0f}; // u of A, B, C, then v
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(f32(T + 4 * size_t(k)), uv[k]) << k;
}

TEST_F(StageFileTest, ARoundTripGivesTheSameArraysAndTheSameAnswers) {
    auto loaded = NewStage(0, 0);
    ASSERT_EQ(loaded->LoadFile("stage.smd"), 1);
    EXPECT_EQ(loaded->ready, 0);
    loaded->ready = 1;
    const smSTAGE& a = *saved;
    const smSTAGE& b = *loaded;
    ASSERT_EQ(b.vertexCount, a.vertexCount);
    ASSERT_EQ(b.faceCount, a.faceCount);
    ASSERT_EQ(b.texLinkCount, a.texLinkCount);
    ASSERT_EQ(b.lightCount, 2);
    EXPECT_EQ(b.drawCounter, 17u);
    // The load gives back the stored query stamp raised by one, whereas drawCounter returns
    // exactly as stored.
    EXPECT_EQ(b.queryStamp, a.queryStamp + 1);
    EXPECT_EQ(b.cellBufferWords, a.cellBufferWords);
    EXPECT_EQ(b.minX, a.minX);
    EXPECT_EQ(b.maxZ, a.maxZ);
    EXPECT_EQ(b.lightDirY, -256);
    ASSERT_NE(b.materialSet, nullptr);
    EXPECT_EQ(b.materialSet->count, 4);
    EXPECT_EQ(b.materials[3].useFlags, STAGE_MTRL_SOLID | STAGE_MTRL_TILT);
    EXPECT_NE(b.props, nullptr);
    for (int i = 0; i < a.vertexCount; ++i) {
        EXPECT_EQ(b.vertices[i].x, a.vertices[i].x);
        EXPECT_EQ(b.vertices[i].y, a.vertices[i].y);
        EXPECT_EQ(b.vertices[i].z, a.vertices[i].z);
        EXPECT_EQ(std::memcmp(b.vertices[i].colour, a.vertices[i].colour, 8), 0) << i;
    }
    for (int i = 0; i < a.faceCount; ++i) {
        const smSTAGE_FACE &fa = a.faces[i], &fb = b.faces[i];
        EXPECT_EQ(std::memcmp(fb.v, fa.v, 6), 0);
        EXPECT_EQ(fb.material, fa.material);
        EXPECT_EQ(fb.ny, fa.ny);
        const smPIPE_TEXLINK *la = fa.texLinks, *lb = fb.texLinks;
        // Walks both chains in step and compares link indices, not addresses, because the two
        // arrays lie in different memory. The loop stops at the end of the shorter chain, so the
        // two null checks after it prove that the lengths are equal.
        for (; la && lb; la = la->next, lb = lb->next) {
            EXPECT_EQ(la - a.texLinks, lb - b.texLinks);
            EXPECT_EQ(std::memcmp(la->u, lb->u, 12), 0);
            EXPECT_EQ(std::memcmp(la->v, lb->v, 12), 0);
        }
        EXPECT_EQ(la, nullptr);
        EXPECT_EQ(lb, nullptr);
    }
    EXPECT_EQ(b.lights[1].flags, STAGE_LIGHT_DYNAMIC | 1);
    EXPECT_EQ(b.lights[1].z, -300);
    EXPECT_EQ(b.lights[1].range, 8000);
    EXPECT_EQ(b.lights[1].b, 60);
    for (int x = 0; x < 256; ++x)
        for (int z = 0; z < 256; ++z) {
            const int32_t *la = a.CellList(x, z), *lb = b.CellList(x, z);
            ASSERT_EQ(la == nullptr, lb == nullptr);
            if (la) {
                // la[0] is the number of faces in the list, so the compared block is that word and
                // the face indices after it.
                ASSERT_EQ(std::memcmp(la, lb, 4 * size_t(la[0] + 1)), 0);
            }
        }

    const int step = 16 * kMap;
    // Probes about three points per quad in each direction and goes one quad beyond the grid on
    // every side, so positions off the hills are compared too.
    for (int x = -step; x <= 13 * step; x += step / 3)
        for (int z = -step; z <= 13 * step; z += step / 3) {
            EXPECT_EQ(loaded->TopHeight(x, z), saved->TopHeight(x, z)) << x << "," << z;
            EXPECT_EQ(loaded->TopHeightAny(x, z), saved->TopHeightAny(x, z));
            EXPECT_EQ(loaded->FindFloor(x, 0, z, 512), saved->FindFloor(x, 0, z, 512));
            for (int yaw : {0, 1024, 2500}) {
                // Each move starts at the height FindFloor gives for this point. Of the yaws, 1024
                // is a quarter turn and 2500 is about 220 degrees, which lies along neither axis.
                const smVEC3 p{x, saved->FindFloor(x, 0, z, 512), z};
                const smROT3 r{0, yaw, 0};
                smVEC3 da{}, db{};
                const int ra = saved->CheckMove(&p, &r, 2048, 4096, 8192, 0, &da);
                const int rb = loaded->CheckMove(&p, &r, 2048, 4096, 8192, 0, &db);
                ASSERT_EQ(ra, rb) << x << "," << z << " yaw " << yaw;
                // The end positions are compared only when the move returns non-zero; otherwise
                // just the equal results count.
                if (ra) {
                    EXPECT_TRUE(da.x == db.x && da.y == db.y && da.z == db.z);
                }
            }
        }
}

TEST_F(StageFileTest, AStageWithoutLightsOrMaterialsWritesNeitherAndReadsBackWithout) {
    // A set that holds no materials is written as no set: a block after a count of 0 would be
    // read back as the vertices.
    for (bool emptySet : {false, true}) {
        SCOPED_TRACE(emptySet);
        auto s = NewStage(3, 1);
        if (emptySet) GiveMaterials(*s, {});
        s->AddVertex(10, 0, 10);
        s->AddVertex(200, 0, 10);
        s->AddVertex(10, 0, 200);
        s->AddFace(0, 1, 2, 0);
        s->BuildGrid();
        ASSERT_EQ(s->SaveFile("one.smd"), 1);
        const std::string one = game.dir().read("one.smd");
        // Both passes expect the same header: an empty set must leave neither a count nor a size
        // behind.
        EXPECT_EQ(Read32(one, 28), 0u);
        EXPECT_EQ(Read32(one, 36), 556u);
        // No set, no links, no lights; the one cell list is W = 2, n = 1, the face index.
        EXPECT_EQ(one.size(), kHeader + kRecord + 3 * 28 + 28 + 12);
        EXPECT_EQ(Read32(one, one.size() - 12), 2u);
        EXPECT_EQ(Read32(one, one.size() - 8), 1u);
        EXPECT_EQ(Read32(one, one.size() - 4), 0u);

        auto back = NewStage(0, 0);
        ASSERT_EQ(back->LoadFile("one.smd"), 1);
        EXPECT_EQ(back->materialSet, nullptr);
        EXPECT_EQ(back->lights, nullptr);
        EXPECT_EQ(back->lightCount, 0);
        back->ready = 1;
        EXPECT_EQ(back->TopHeight(50, 50), 0) << "a face without a material set is solid ground";
        EXPECT_EQ(back->vertices[1].x, 200);
    }
}

TEST_F(StageFileTest, SavingOverALongerFileKeepsItsTailWhichTheReaderIgnores) {
    // 5000 bytes longer than the stage about to be saved, so cutting the file on opening would
    // show as a change in its size.
    const std::string old(bytes.size() + 5000, 'x');
    game.dir().write("old.smd", old);
    ASSERT_EQ(saved->SaveFile("old.smd"), 1);
    const std::string written = game.dir().read("old.smd");
    ASSERT_EQ(written.size(), old.size()) << "the file is written from its start, not cut";
    EXPECT_EQ(written.substr(0, bytes.size()), bytes);
    EXPECT_EQ(written.substr(bytes.size()), std::string(5000, 'x'));
    EXPECT_EQ(saved->ready, 0) << "a save leaves the stage unready";
    auto back = NewStage(0, 0);
    ASSERT_EQ(back->LoadFile("old.smd"), 1);
    EXPECT_EQ(back->faceCount, saved->faceCount);
    EXPECT_EQ(back->cellBufferWords, saved->cellBufferWords);
}

TEST_F(StageFileTest, AWriteThatCannotOpenItsFileGivesZeroWithoutAMessage) {
    // The log is compared with its earlier content instead of with an empty string, so messages
    // already in it do not matter.
    const std::string before = Log();
    EXPECT_EQ(saved->SaveFile("missing\\folder\\stage.smd"), 0);
    EXPECT_EQ(Log(), before);
}

TEST_F(StageFileTest, AMissingFileOrAWrongHeaderIsRefusedWithItsMessage) {
    auto s = NewStage(0, 0);
    EXPECT_EQ(s->LoadFile("nothing.smd"), 0);
    EXPECT_NE(Log().find("Cannot open StageFile(nothing.smd)"), std::string::npos);
    for (const char* text :
         {"SMD stage data Ver 0.72", "SMD Stage data Ver 0.71", "SMD Stage data Ver 0.7"}) {
        std::string b = bytes;
        // The header text is 23 characters and a closing zero, 24 bytes together. Clearing them
        // first leaves no old character behind the shorter text, and the rest of the file stays
        // valid, so only the text can cause the refusal.
        std::memset(&b[0], 0, 24);
        std::memcpy(&b[0], text, std::strlen(text));
        game.dir().write("bad.smd", b);
        EXPECT_EQ(s->LoadFile("bad.smd"), 0) << text;
    }
    EXPECT_NE(Log().find("Wrong StageFile Header (bad.smd)"), std::string::npos);
}

TEST_F(StageFileTest, AFileCutShortAnywhereIsRefusedAndTheStageKept) {
    // The cuts fall in the header, the record and the sections after it, mostly in the middle of a
    // field or one byte short of an end. Vertices() + 30, for example, stops two bytes into the
    // second vertex.
    const size_t cuts[] = {0,
                           100,
                           kHeader - 1,
                           kHeader + 1000,
                           kHeader + kRecord - 1,
                           Vertices() - 1,
                           Vertices() + 30,
                           Faces() + 13,
                           Links() + 31,
                           Lights() + 27,
                           Cells() + 3,
                           bytes.size() - 1};
    for (size_t cut : cuts) {
        game.dir().write("cut.smd", bytes.substr(0, cut));
        // Loads over a filled stage instead of a fresh one, so a reader that replaced data before
        // it had checked the whole file would fail the checks below.
        EXPECT_EQ(saved->LoadFile("cut.smd"), 0) << cut;
        EXPECT_EQ(saved->ready, 1) << cut;
        // The grid has 13 x 13 = 169 vertices, and the wall and the flat quad add 8, giving 177.
        EXPECT_EQ(saved->vertexCount, 13 * 13 + 8) << cut;
        EXPECT_NE(saved->materialSet, nullptr) << cut;
    }
    EXPECT_NE(Log().find("Damaged StageFile(cut.smd)"), std::string::npos);
    EXPECT_NE(saved->TopHeight(100, 100), STAGE_EMPTY_CELL) << "the stage still answers";
}

TEST_F(StageFileTest, DamagedCountsAndIndicesAreRefused) {
    // The record stores a base address for the texture links; link addresses in faces and links
    // count from it, 32 bytes to a link.
    const uint32_t base = Read32(bytes, kHeader + 262176);
    const uint32_t firstCellW = Read32(bytes, Cells());
    // A next link has to name a later record: link 0 pointing at itself and link 1 pointing back
    // at link 0 are both refused, which rules out endless chains. In a cell list the count is one
    // less than the length word (length 2, count 1), so writing the length into the count breaks
    // the rule.
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
        bool wide;
    } cases[] = {
        {"vertex count past 16 bits", kHeader + 262196, 70000, true},
        {"negative vertex count", kHeader + 262196, 0xFFFFFFFF, true},
        {"huge face count", kHeader + 262200, 0x7FFFFFFF, true},
        {"face count past the file", kHeader + 262200, 100000, true},
        {"huge link count", kHeader + 262204, 0x10000000, true},
        {"huge light count", kHeader + 262208, 0x7FFFFFFF, true},
        {"cell buffer too short", kHeader + 262240, 5, true},
        {"cell buffer past the file", kHeader + 262240, 0x7FFFFFFF, true},
        {"negative cell buffer", kHeader + 262240, 0x80000000, true},
        {"material count differs from the set", 28, 3, true},
        {"face vertex past the vertices", Faces() + 8, uint32_t(13 * 13 + 8), false},
        {"face material past the set", Faces() + 14, 200, false},
        {"face link past the links", Faces() + 16, 0, true},
        {"link pointing backward", Links() + 32 + 28, base, true},
        {"link pointing at itself", Links() + 28, base, true},
        {"cell list length zero", Cells(), 0, true},
        {"cell list count disagrees", Cells() + 4, firstCellW, true},
        {"cell list face past the faces", Cells() + 8, 0x7FFFFFFF, true},
        {"cell list negative face", Cells() + 8, 0xFFFFFFFF, true},
    };
    for (const auto& k : cases) {
        std::string b = bytes;
        uint32_t value = k.value;
        // Base plus 32 times the link count is the start of the record just past the last link,
        // the first one out of range.
        if (std::string(k.what) == "face link past the links")
            value = base + 32 * uint32_t(saved->texLinkCount);
        if (k.wide)
            Write32(b, k.at, value);
        else
            Write16(b, k.at, uint16_t(value));
        game.dir().write("damaged.smd", b);
        // A fresh stage for each case, so a face count of 0 afterwards shows that nothing was
        // taken from the damaged file.
        auto s = NewStage(0, 0);
        EXPECT_EQ(s->LoadFile("damaged.smd"), 0) << k.what;
        EXPECT_EQ(s->faceCount, 0) << k.what;
    }
}

TEST_F(StageFileTest, LinkAddressesAreReadRelativeToTheStoredBase) {
    // Another writer's base and addresses inside their 32-byte records name the same links.
    std::string b = bytes;
    const uint32_t base = Read32(b, kHeader + 262176), other = 0x7FFF0000;
    Write32(b, kHeader + 262176, other);
    for (int i = 0; i < saved->faceCount; ++i) {
        const size_t at = Faces() + 28 * size_t(i) + 16;
        // Zero means no link and must stay zero. Other addresses keep their distance from the base
        // plus 7 bytes: link 3 moves from base + 96 to other + 103, and 103 / 32 is still 3. The
        // arithmetic is unsigned, so wrapping on the way does no harm.
        if (const uint32_t a = Read32(b, at)) Write32(b, at, a - base + other + 7);
    }
    for (int i = 0; i < saved->texLinkCount; ++i) {
        const size_t at = Links() + 32 * size_t(i) + 28;
        // 31 is the largest offset inside a 32-byte record, so the reader has to round down: link
        // 3 gives 96 + 31 = 127, and 127 / 32 is 3.
        if (const uint32_t a = Read32(b, at)) Write32(b, at, a - base + other + 31);
    }
    game.dir().write("rebased.smd", b);
    auto s = NewStage(0, 0);
    ASSERT_EQ(s->LoadFile("rebased.smd"), 1);
    for (int i = 0; i < saved->faceCount; ++i) {
        // Checked before the indices, because a face without layers has no link to subtract and
        // must also load without one.
        ASSERT_EQ(s->faces[i].texLinks != nullptr, saved->faces[i].texLinks != nullptr);
        if (s->faces[i].texLinks) {
            EXPECT_EQ(s->faces[i].texLinks - s->texLinks, saved->faces[i].texLinks - saved->texLinks);
        }
    }
}

TEST_F(StageFileTest, ATailAfterTheCellListsIsIgnored) {
    // The file is complete and 777 bytes follow it, so the reader may not demand that the file
    // size match its sections exactly.
    game.dir().write("tail.smd", bytes + std::string(777, '\x5A'));
    auto s = NewStage(0, 0);
    EXPECT_EQ(s->LoadFile("tail.smd"), 1);
    EXPECT_EQ(s->faceCount, saved->faceCount);
}

} // namespace
} // namespace stage_test
