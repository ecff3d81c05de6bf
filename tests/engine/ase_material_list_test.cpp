/*
 * Checks how ReadAseMaterialList turns the material text of an ASE scene into records in
 * AseMaterialTable, entries in AseLightmapTable and an smMTRL_SET. The tests build the text, and
 * Read writes it to list.ase, consumes its opening line and hands the open file to the importer.
 * They then compare records, flags and counts with what the text asked for, or expect a refusal
 * that leaves no set and no records. The tables are global, so the checks concern the latest Read,
 * while the set belongs to the fixture and is deleted in TearDown.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ase_fixture.h"
#include "engine/ase_import.h"
#include "engine/materials.h"
#include "base/text_helpers.h"
#include "win32.h"

namespace {

using namespace ase_test;

class AseMaterialListTest : public AseTest {
  protected:
    // Reads a list written as a whole "*MATERIAL_LIST" block; the set is kept in set_.
    bool Read(const std::string& list) {
        // The object after the list gives the importer a line to stop in front of, which Read then
        // keeps in next_.
        Write("list.ase", list + "*GEOMOBJECT {\n}\n");
        FILE* f = win_fopen("list.ase", "rb");
        if (!f) return false;
        char line[ASE_LINE_MAX];
        AseReadLine(f, line); // the "*MATERIAL_LIST {" line, as the loaders consume it
        // Emptied before the read so that AseLightmapCount and the entries belong to this list
        // alone.
        ClearAseLightmapTable();
        // A null result means the list was refused. Otherwise reading goes on from the returned
        // pointer, and that is the one to close.
        FILE* after = ReadAseMaterialList(f, &set_);
        if (!after) return false;
        AseReadLine(after, line);
        next_ = line;
        std::fclose(after);
        return true;
    }
    void SetUp() override {
        AseTest::SetUp();
        GetFileDirectory(""); // texture names come without the folder of an earlier read
    }
    void TearDown() override {
        delete set_;
        AseTest::TearDown();
    }

    // Owned by the fixture. Read lets the importer overwrite the pointer, so a test that reads
    // more than once has to delete the old set first.
    smMTRL_SET* set_ = nullptr;
    std::string next_;
};

TEST_F(AseMaterialListTest, LeavesTheFileAfterTheList) {
    ASSERT_TRUE(Read(MaterialList(1, Material(0, "plain", "a.bmp"))));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // line begins with the text.
    EXPECT_EQ(next_.rfind("*GEOMOBJECT", 0), 0u);
    ASSERT_NE(set_, nullptr);
    EXPECT_EQ(set_->count, 1);
    EXPECT_EQ(AseMaterialCount, 1);
    EXPECT_EQ(AseMaterialTable[0].mapCount, 1);
    EXPECT_EQ(AseMaterialTable[0].uTiling[0], 1.0f);
}

TEST_F(AseMaterialListTest, PlacesTexturesInTheFolderOfTheFileRead) {
    // Only the folder part of this path is kept; the list itself is still read from list.ase. The
    // bitmap is written as c:\art\wood.bmp, loses that folder and gets this one.
    GetFileDirectory("char\\sample\\list.ase");
    ASSERT_TRUE(Read(MaterialList(1, Material(0, "plain", "wood.bmp"))));
    EXPECT_STREQ(AseMaterialTable[0].mapFileNames[0], "char\\sample\\wood.bmp");
    GetFileDirectory("");
}

TEST_F(AseMaterialListTest, MergesIdenticalSubMaterialsButNeverIntoRecordZero) {
    std::string subs = "\t\t*NUMSUBMTLS 2\n\t\t*SUBMATERIAL 0 {\n\t\t\t*MATERIAL_NAME \"s\"\n"
                       "\t\t\t*MAP_DIFFUSE {\n\t\t\t\t*BITMAP \"b.bmp\"\n\t\t\t}\n\t\t}\n"
                       "\t\t*SUBMATERIAL 1 {\n\t\t\t*MATERIAL_NAME \"s\"\n"
                       "\t\t\t*MAP_DIFFUSE {\n\t\t\t\t*BITMAP \"b.bmp\"\n\t\t\t}\n\t\t}\n";
    // Materials 0 and 1 are alike in name and bitmap, and so are the two sub-materials of material
    // 2, which gives one pair that must stay apart and one that must merge.
    ASSERT_TRUE(Read(MaterialList(3, Material(0, "same", "a.bmp") + Material(1, "same", "a.bmp") +
                                         Material(2, "multi", "", subs))));
    // Records: 0, 1 (a twin of 0, which is never merged into), 2, and the sub-materials 3 and 4.
    EXPECT_EQ(AseMaterialTable[2].firstSubMaterial, 3);
    EXPECT_EQ(AseMaterialCount, 5);
    EXPECT_NE(AseMaterialTable[1].materialIndex, AseMaterialTable[0].materialIndex);
    EXPECT_EQ(AseMaterialTable[4].materialIndex, AseMaterialTable[3].materialIndex);
    EXPECT_EQ(AseMaterialTable[4].useCounter, 1);
    // Five records give four materials, because records 3 and 4 share one.
    EXPECT_EQ(set_->count, 4);
    // A plain multi-material's lightmap-table entry records both its first sub-material and count.
    ASSERT_EQ(AseLightmapCount, 3);
    // There is one entry for each top-level material, so the multi-material has entry 2, and its
    // sub-materials add none.
    EXPECT_EQ(AseLightmapTable[2].lightmap, 0);
    EXPECT_EQ(AseLightmapTable[2].firstSubMaterial, 3);
    EXPECT_EQ(AseLightmapTable[2].nestedCount, 2);
}

TEST_F(AseMaterialListTest, LightmapEntryFollowsTheLatestListOfAPlainMaterial) {
    // A plain multi-material whose second sub-material has a list of its own: the top-level
    // entry takes that nested list's first index and size.
    std::string subs = "\t\t*NUMSUBMTLS 2\n\t\t*SUBMATERIAL 0 {\n\t\t}\n"
                       "\t\t*SUBMATERIAL 1 {\n\t\t\t*MATERIAL_NAME \"inner\"\n"
                       "\t\t\t*NUMSUBMTLS 3\n\t\t}\n";
    ASSERT_TRUE(Read(MaterialList(1, Material(0, "outer", "", subs))));
    ASSERT_EQ(AseLightmapCount, 1);
    // Record 0 is the outer material, 1 and 2 are its sub-materials, and the three nested ones
    // start at 3.
    EXPECT_EQ(AseMaterialTable[0].firstSubMaterial, 1);
    EXPECT_EQ(AseMaterialTable[2].firstSubMaterial, 3);
    EXPECT_EQ(AseLightmapTable[0].lightmap, 0);
    // The record of the outer material keeps 1 as its first sub-material, but its lightmap entry
    // has moved on from 1 and 2 to the nested list's 3 and 3.
    EXPECT_EQ(AseLightmapTable[0].firstSubMaterial, 3);
    EXPECT_EQ(AseLightmapTable[0].nestedCount, 3);
}

TEST_F(AseMaterialListTest, FillsEachFieldFromItsKeyword) {
    std::string extra = "\t\t*UVW_U_TILING 7.0\n" // before the first layer: ignored
                        "\t\t*MATERIAL_DIFFUSE 0.5 0.25 1.0\n"
                        "\t\t*MATERIAL_TRANSPARENCY 0.0\n"
                        "\t\t*MATERIAL_TRANSPARENCY 0.3\n"
                        "\t\t*MATERIAL_TRANSPARENCY 0.6\n"
                        "\t\t*MATERIAL_SELFILLUM 0.2\n"
                        "\t\t*MATERIAL_SELFILLUM 0.9\n"
                        "\t\t*MATERIAL_TWOSIDED\n"
                        "\t\t*MAP_DIFFUSE {\n\t\t\t*MAP_NAME \"BS_ADD: FS_SCROLL: x\"\n"
                        "\t\t\t*BITMAP \"d:\\art\\one.bmp\"\n"
                        "\t\t\t*UVW_U_OFFSET 0.5\n\t\t\t*UVW_ANGLE 1.5\n\t\t}\n"
                        // No map name of its own: the pending operation and form carry over.
                        "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"e:two.bmp\"\n"
                        "\t\t\t*UVW_V_TILING 3.0\n\t\t}\n";
    ASSERT_TRUE(Read(MaterialList(1, Material(0, "m", "", extra))));
    const AseMaterial& m = AseMaterialTable[0];
    ASSERT_EQ(m.mapCount, 2);
    EXPECT_STREQ(m.mapFileNames[0], "one.bmp");
    // A drive colon ends the folder part just as a backslash does.
    EXPECT_STREQ(m.mapFileNames[1], "two.bmp");
    // This layer has no U tiling line of its own, so it stays at 0; the 7.0 given before any layer
    // is not saved up for it.
    EXPECT_EQ(m.uTiling[0], 0.0f);
    EXPECT_EQ(m.uOffset[0], 0.5f);
    EXPECT_EQ(m.angle[0], 1.5f);
    EXPECT_EQ(m.vTiling[0], 0.0f);
    EXPECT_EQ(m.vTiling[1], 3.0f);
    EXPECT_EQ(m.stageOp[0], 7);
    EXPECT_EQ(m.form[0], 4);
    EXPECT_EQ(m.stageOp[1], 7);
    EXPECT_EQ(m.form[1], 4);
    EXPECT_EQ(m.diffuse[0], 0.5f);
    EXPECT_EQ(m.diffuse[1], 0.25f);
    EXPECT_EQ(m.diffuse[2], 1.0f);
    // The first value other than zero is kept: 0.0 is replaced by 0.3, and 0.6 comes too late.
    // Self-illumination likewise keeps 0.2 over 0.9.
    EXPECT_EQ(m.transparency, 0.3f);
    EXPECT_EQ(m.selfIllum, 0.2f);
    EXPECT_EQ(m.twoSided, 1);
}

TEST_F(AseMaterialListTest, KeepsOpacityMapsApartAndIgnoresAmbientMaps) {
    std::string maps = "\t\t*MAP_OPACITY {\n\t\t\t*BITMAP \"alpha.bmp\"\n\t\t}\n"
                       "\t\t*MAP_AMBIENT {\n\t\t\t*BITMAP \"ambient.bmp\"\n\t\t}\n";
    ASSERT_TRUE(Read(MaterialList(1, Material(0, "m", "a.bmp", maps))));
    // Only a.bmp counts as a layer; the opacity map has its own name field and the ambient map
    // leaves no layer.
    EXPECT_EQ(AseMaterialTable[0].mapCount, 1);
    EXPECT_STREQ(AseMaterialTable[0].opacityMapName, "alpha.bmp");
    EXPECT_EQ(set_->materials[0].hasOpacityMap, 1);
}

TEST_F(AseMaterialListTest, NamedMaterialsCarryTheirKeywords) {
    ASSERT_TRUE(Read(MaterialList(2, Material(0, "render_latter: glass", "g.bmp") +
                                         Material(1, "BLEND_ADDCOLOR: glow", "h.bmp"))));
    EXPECT_EQ(AseMaterialTable[0].nameFlags & sMATS_RENDER_LATTER, (uint32_t)sMATS_RENDER_LATTER);
    // The set is indexed through materialIndex, since merging can make its positions differ from
    // the record numbers.
    EXPECT_EQ(set_->materials[AseMaterialTable[0].materialIndex].useFlags & 0x2000, 0x2000);
    EXPECT_EQ(AseMaterialTable[1].blendType, 5);
}

TEST_F(AseMaterialListTest, FlattensALightmapMaterialIntoItsSurfaces) {
    std::string surfaces;
    for (int k = 0; k < 3; ++k)
        surfaces += "\t\t\t*SUBMATERIAL " + std::to_string(k) + " {\n\t\t\t\t*MATERIAL_NAME \"surface" +
                    std::to_string(k) + "\"\n\t\t\t\t*MAP_DIFFUSE {\n\t\t\t\t\t*BITMAP \"s" +
                    std::to_string(k) + ".bmp\"\n\t\t\t\t}\n\t\t\t}\n";
    // Sub-material 0 holds the list of surfaces and sub-material 1 the lightmap texture that each
    // of them is to receive.
    std::string subs =
        "\t\t*NUMSUBMTLS 2\n\t\t*SUBMATERIAL 0 {\n\t\t\t*MATERIAL_NAME \"surfaces\"\n"
        "\t\t\t*NUMSUBMTLS 3\n" +
        surfaces +
        "\t\t}\n"
        "\t\t*SUBMATERIAL 1 {\n\t\t\t*MATERIAL_NAME \"wind: light\"\n"
        "\t\t\t*MAP_DIFFUSE {\n\t\t\t\t*MAP_NAME \"BS_MODULATE2X: lm\"\n\t\t\t\t*BITMAP \"lm.bmp\"\n"
        "\t\t\t\t*UVW_U_TILING 2.0\n\t\t\t}\n\t\t}\n";
    ASSERT_TRUE(Read(MaterialList(2, Material(0, "*LM_ wall", "", subs) + Material(1, "plain", "p.bmp"))));
    EXPECT_EQ(AseLightmapFlag, 1);
    // Read: 0, 1, the two lightmap parts, the three surfaces; the two parts are gone.
    EXPECT_EQ(AseMaterialCount, 5);
    // Seven records are read: 0 and 1, the parts at 2 and 3, and the surfaces at 4 to 6. With the
    // parts removed the surfaces move down to 2 to 4, so the first sub-material is 2.
    EXPECT_EQ(AseMaterialTable[0].firstSubMaterial, 2);
    for (int k = 0; k < 3; ++k) {
        const AseMaterial& m = AseMaterialTable[2 + k];
        ASSERT_EQ(m.mapCount, 2) << k;
        EXPECT_EQ(std::string(m.mapFileNames[0]), "s" + std::to_string(k) + ".bmp");
        // The surface's own texture stays in layer 0, and the lightmap part's texture, operation
        // and tiling are copied into layer 1.
        EXPECT_STREQ(m.mapFileNames[1], "lm.bmp");
        EXPECT_EQ(m.stageOp[1], 5);
        EXPECT_EQ(m.uTiling[1], 2.0f);
    }
    EXPECT_EQ(set_->count, 5);
    // The lightmap material's entry: its own first sub-material (as read) and the size of the list
    // nested in its surface sub-material; the plain material's entry stays empty.
    ASSERT_EQ(AseLightmapCount, 2);
    EXPECT_EQ(AseLightmapTable[0].lightmap, 1);
    EXPECT_EQ(AseLightmapTable[0].firstSubMaterial, 2);
    EXPECT_EQ(AseLightmapTable[0].nestedCount, 3);
    EXPECT_EQ(AseLightmapTable[1].lightmap, 0);
    EXPECT_EQ(AseLightmapTable[1].firstSubMaterial, 0);
    // The named lightmap part is gone with its record.
    EXPECT_NE(ErrorLog().find("ASESCRIPT MATNUM Error (ReadAse)"), std::string::npos);
}

TEST_F(AseMaterialListTest, ReusesTheLastLightmapEntryPastItsTable) {
    std::string materials;
    // The loop includes the limit itself, which makes one material more than the lightmap table
    // can hold. The read still succeeds, and only the log tells of the overflow.
    for (int i = 0; i <= ASE_LIGHTMAP_MAX; ++i)
        materials += "\t*MATERIAL " + std::to_string(i) + " {\n\t\t*MATERIAL_NAME \"m\"\n\t}\n";
    ASSERT_TRUE(Read(MaterialList(ASE_LIGHTMAP_MAX + 1, materials)));
    EXPECT_EQ(AseLightmapCount, ASE_LIGHTMAP_MAX);
    EXPECT_EQ(AseMaterialCount, ASE_LIGHTMAP_MAX + 1);
    EXPECT_NE(ErrorLog().find("MATERIAL Counter Error (ReadAse)"), std::string::npos);
}

TEST_F(AseMaterialListTest, RefusesALightmapMaterialWithoutSubMaterials) {
    EXPECT_FALSE(Read(MaterialList(1, Material(0, "*LM_ bare", "a.bmp"))));
    EXPECT_EQ(set_, nullptr);
}

TEST_F(AseMaterialListTest, RefusesNumbersOutsideTheTables) {
    std::string nineLayers;
    for (int k = 0; k < 9; ++k)
        nineLayers += "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"l" + std::to_string(k) + ".bmp\"\n\t\t}\n";
    // Each list breaks one rule. A count of 1 allows only index 0, for materials and sub-materials
    // alike. In the row with 9999 sub-materials the two top-level records bring the total to
    // 10001, the same number that is refused as a plain count.
    const struct {
        const char* what;
        std::string list;
    } cases[] = {
        {"material past the count", MaterialList(1, Material(1, "m", "a.bmp"))},
        {"negative material", MaterialList(1, Material(-1, "m", "a.bmp"))},
        {"material without a count", "*MATERIAL_LIST {\n" + Material(0, "m", "a.bmp") + "}\n"},
        {"count past the table", MaterialList(10001, Material(0, "m", "a.bmp"))},
        {"sub-material past its list",
         MaterialList(1, Material(0, "m", "", "\t\t*NUMSUBMTLS 1\n\t\t*SUBMATERIAL 1 {\n\t\t}\n"))},
        {"sub-material without a list",
         MaterialList(1, Material(0, "m", "", "\t\t*SUBMATERIAL 0 {\n\t\t}\n"))},
        {"negative sub-material count", MaterialList(1, Material(0, "m", "", "\t\t*NUMSUBMTLS -1\n"))},
        {"sub-materials past the table", MaterialList(2, Material(0, "m", "", "\t\t*NUMSUBMTLS 9999\n"))},
        {"nine diffuse layers", MaterialList(1, Material(0, "m", "", nineLayers))},
        {"texture tiling that is no number",
         MaterialList(1, Material(0, "m", "a.bmp", "\t\t*UVW_U_TILING inf\n"))},
        {"text ending inside the list",
         "*MATERIAL_LIST {\n\t*MATERIAL_COUNT 1\n" + Material(0, "m", "a.bmp")},
    };
    for (const auto& c : cases) {
        // Start each case without a set, so that the null check below speaks of this read and not
        // of an earlier one.
        delete set_;
        set_ = nullptr;
        EXPECT_FALSE(Read(c.list)) << c.what;
        EXPECT_EQ(set_, nullptr) << c.what;
        // The count must be 0 even where the fault comes after a material that was read in full.
        EXPECT_EQ(AseMaterialCount, 0) << c.what;
    }
    EXPECT_NE(ErrorLog().find("ASE material list refused"), std::string::npos);
}

TEST_F(AseMaterialListTest, FaceRecordsStayInsideTheList) {
    std::string subs = "\t\t*NUMSUBMTLS 3\n\t\t*SUBMATERIAL 0 {\n\t\t}\n\t\t*SUBMATERIAL 1 {\n\t\t}\n"
                       "\t\t*SUBMATERIAL 2 {\n\t\t}\n";
    ASSERT_TRUE(Read(MaterialList(2, Material(0, "multi", "", subs) + Material(1, "plain", "p.bmp"))));
    // The three sub-materials follow the two top-level records, at 2 to 4, so id 2 of material 0
    // is record 2 + 2 = 4.
    EXPECT_EQ(AseFaceMaterialRecord(0, 2), 4);
    EXPECT_EQ(AseFaceMaterialRecord(1, 7), 1); // no sub-materials: the id does not matter
    // The list has ids 0 to 2, so 3 would lead past its end and -3 in front of the table; both
    // give -1 instead of a record.
    EXPECT_EQ(AseFaceMaterialRecord(0, 3), -1);
    EXPECT_EQ(AseFaceMaterialRecord(0, -3), -1);
    EXPECT_EQ(AseFaceMaterialRecord(5, 0), -1);
    EXPECT_EQ(AseFaceMaterialRecord(-1, 0), -1);
}

} // namespace
