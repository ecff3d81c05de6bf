/*
 * Builds small ASE scenes as text, writes them to a game directory and loads them through the
 * engine's loaders, as drawn models or as bone skeletons. A test alters one detail of the scene
 * and compares the resulting meshes, texture links, keys or bone links with numbers worked out by
 * hand; refused text shows up as a null model. The loads share global state: a skinned model needs
 * the current skeleton set before it loads, and AseMaterialTable is read after a load. Vertex
 * positions come out as integers scaled by 256, and a scene frame counts 160 key ticks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "ase_fixture.h"
#include "engine/ase_import.h"
#include "engine/materials.h"

namespace {

using namespace ase_test;

class AseModelTest : public AseTest {
  protected:
    // The caller owns the result, which is null when the loader refuses the text, so tests assert
    // on it before looking inside. Skin is bound during this call, so a skeleton has to be current
    // beforehand.
    std::unique_ptr<smMODEL> Model(const std::string& text) {
        Write("m.ase", text);
        return std::unique_ptr<smMODEL>(LoadAseModel("m.ase", nullptr));
    }
    // Leaves no skeleton current, so a model loaded afterwards is not bound to this one by
    // accident, and the global does not point at it once the returned owner frees it. A test that
    // wants skinning calls SetCurrentSkeleton itself.
    std::unique_ptr<smMODEL> Skeleton(const std::string& text, bool head = false) {
        Write("s.ase", text);
        smMODEL* m = head ? LoadAseHeadSkeleton("s.ase") : LoadAseSkeleton("s.ase");
        SetCurrentSkeleton(nullptr);
        return std::unique_ptr<smMODEL>(m);
    }
};

const std::string kOneMaterial = MaterialList(1, Material(0, "m", "a.bmp"));
const std::string kRef = "\t*MATERIAL_REF 0\n";

// Returns the Object rather than its text so that a test can still change a field, as the skinning
// test does with pos, before calling Text().
Object Bone(const std::string& name, const std::string& parent = "", const std::string& animation = "") {
    Object o;
    o.name = name;
    o.parent = parent;
    o.animation = animation;
    return o;
}

// One text goes through both loaders, and the two results split its objects between them: the box
// goes to the model and Bip01 to the skeleton.
TEST_F(AseModelTest, ModelsDropBonesAndSkeletonsKeepOnlyBones) {
    Object box;
    box.extra = kRef;
    std::string text = Scene(0) + kOneMaterial + Bone("Bip01").Text() + box.Text();
    auto model = Model(text);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->meshCount, 1);
    EXPECT_STREQ(model->meshes[0]->name, "box");
    ASSERT_NE(model->materials, nullptr);

    auto skeleton = Skeleton(text);
    ASSERT_TRUE(skeleton);
    ASSERT_EQ(skeleton->meshCount, 1);
    EXPECT_STREQ(skeleton->meshes[0]->name, "Bip01");
    // "bip" in another letter case is no bone.
    auto lower = Model(Scene(0) + kOneMaterial + Bone("bip01 spine").Text());
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->meshCount, 1);
}

TEST_F(AseModelTest, FacesOfAMultiMaterialUseTheSubMaterialOfTheirId) {
    std::string subs;
    for (int k = 0; k < 3; ++k)
        subs += "\t\t*SUBMATERIAL " + std::to_string(k) + " {\n\t\t\t*MAP_DIFFUSE {\n\t\t\t\t*BITMAP \"t" +
                std::to_string(k) +
                ".bmp\"\n\t\t\t\t*UVW_U_TILING 1.0\n\t\t\t\t*UVW_V_TILING 1.0\n\t\t\t}\n\t\t}\n";
    Object o;
    // The replaced length must match the searched text, 13 characters here. If the fixture's
    // wording changes, find gives npos and replace throws instead of testing the wrong face.
    o.mesh.replace(o.mesh.find("*MESH_MTLID 0"), 13, "*MESH_MTLID 2");
    o.extra = kRef;
    auto model =
        Model(Scene(0) + MaterialList(1, Material(0, "multi", "", "\t\t*NUMSUBMTLS 3\n" + subs)) + o.Text());
    ASSERT_TRUE(model);
    // The face's id is relative to its own material: id 2 means the third entry from material 0's
    // firstSubMaterial. That entry's materialIndex is the slot in the model's material list, which
    // is the number a face stores. The table has to be read after the load that fills it.
    int expected = AseMaterialTable[AseMaterialTable[0].firstSubMaterial + 2].materialIndex;
    const smMESH& mesh = *model->meshes[0];
    EXPECT_EQ(mesh.faces[0].material, expected);
    EXPECT_EQ(model->materials->materials[expected].inUse, 2);
    EXPECT_NE(mesh.faces[0].uv, nullptr);
}

// With no offset, turn or scaling, u passes through and v becomes 1 - v: the texture vertex (0.25,
// 0.75) gives (0.25, 0.25), and (1, 0) gives (1, 1). A material with one layer gives a face one
// link, so next is null.
TEST_F(AseModelTest, AnUntransformedLayerFlipsV) {
    Object o;
    o.extra = kRef;
    auto model = Model(Scene(0) + kOneMaterial + o.Text());
    ASSERT_TRUE(model);
    const smPIPE_TEXLINK* uv = model->meshes[0]->faces[0].uv;
    ASSERT_NE(uv, nullptr);
    EXPECT_FLOAT_EQ(uv->u[0], 0.25f);
    EXPECT_FLOAT_EQ(uv->v[0], 0.25f);
    EXPECT_FLOAT_EQ(uv->u[1], 1.0f);
    EXPECT_FLOAT_EQ(uv->v[1], 1.0f);
    EXPECT_FLOAT_EQ(uv->v[2], 0.0f);
    EXPECT_EQ(uv->next, nullptr);
}

// A layer's offsets, tilings and angle move its texture coordinates: turned about the middle
// (the angle read through the sine tables), shifted by the offsets, scaled by the tilings, v
// flipped. The triangle's texture vertices are (0.25, 0.75), (1, 0) and (0, 1).
TEST_F(AseModelTest, ALayersOffsetsTilingsAndAngleMoveItsCoordinates) {
    // The numbers are kept as strings because they are pasted into the material text; u and v hold
    // the expected result for the three corners. Worked for the first case, corner 0: u = (0.25 -
    // 0.5 - 0.1) * 2 + 0.5 = -0.2, and v = 1 - ((0.75 - 0.5 - 0.2) * 3 + 0.5) = 0.35. The last
    // case fixes the order of steps: turning first gives u = (0.25 - 0.1) * 2 + 0.5 = 0.8, while
    // shifting before the turn would give 0.9.
    struct Case {
        const char* what;
        const char* uOffset;
        const char* vOffset;
        const char* uTiling;
        const char* vTiling;
        const char* angle;
        float u[3], v[3];
    } cases[] = {
        {"offsets and tilings",
         "0.1",
         "0.2",
         "2.0",
         "3.0",
         "0.0",
         {-0.2f, 1.3f, -0.7f},
         {0.35f, 2.6f, -0.4f}},
        {"a quarter turn", "0.0", "0.0", "1.0", "1.0", "1.5707963", {0.75f, 0.0f, 1.0f}, {0.25f, 1.0f, 0.0f}},
        {"a quarter turn back",
         "0.0",
         "0.0",
         "1.0",
         "1.0",
         "-1.5707963",
         {0.25f, 1.0f, 0.0f},
         {0.75f, 0.0f, 1.0f}},
        {"a quarter turn, shifted and scaled",
         "0.1",
         "0.05",
         "2.0",
         "0.5",
         "1.5707963",
         {0.8f, -0.7f, 1.3f},
         {0.4f, 0.775f, 0.275f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string material =
            std::string(
                "\t*MATERIAL 0 {\n\t\t*MATERIAL_NAME \"m\"\n\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"a.bmp\"\n") +
            "\t\t\t*UVW_U_OFFSET " + c.uOffset + "\n\t\t\t*UVW_V_OFFSET " + c.vOffset +
            "\n\t\t\t*UVW_U_TILING " + c.uTiling + "\n\t\t\t*UVW_V_TILING " + c.vTiling +
            "\n\t\t\t*UVW_ANGLE " + c.angle + "\n\t\t}\n\t}\n";
        Object o;
        o.extra = kRef;
        auto model = Model(Scene(0) + MaterialList(1, material) + o.Text());
        ASSERT_TRUE(model);
        const smPIPE_TEXLINK* uv = model->meshes[0]->faces[0].uv;
        ASSERT_NE(uv, nullptr);
        for (int k = 0; k < 3; ++k) {
            // The tolerance leaves room for the rounding of the table lookup and of the chained
            // float steps, which an exact float comparison would not.
            EXPECT_NEAR(uv->u[k], c.u[k], 1e-4) << "corner " << k;
            EXPECT_NEAR(uv->v[k], c.v[k], 1e-4) << "corner " << k;
        }
    }
}

// The material has two texture layers and the mesh two sets of texture vertices. The first layer
// keeps the mesh's own coordinates, while the second takes those of channel 2.
TEST_F(AseModelTest, ASecondMappingChannelFeedsTheLastLayer) {
    std::string twoLayers = "\t\t*MAP_DIFFUSE {\n\t\t\t*BITMAP \"light.bmp\"\n\t\t\t*UVW_U_TILING 1.0\n"
                            "\t\t\t*UVW_V_TILING 1.0\n\t\t}\n";
    Object o;
    // Appended to the fixture's mesh text, so the default texture vertices stay in place for the
    // first layer. Channel 2 has a single texture vertex, (0.5, 0.125), used by all three corners,
    // so the second link must read (0.5, 0.875) at every corner after the v flip.
    o.mesh +=
        "\t\t*MESH_MAPPINGCHANNEL 2 {\n"
        "\t\t\t*MESH_NUMTVERTEX 1\n\t\t\t*MESH_TVERTLIST {\n\t\t\t\t*MESH_TVERT 0\t0.5\t0.125\t0.0\n\t\t\t}\n"
        "\t\t\t*MESH_NUMTVFACES 1\n\t\t\t*MESH_TFACELIST {\n\t\t\t\t*MESH_TFACE 0\t0\t0\t0\n\t\t\t}\n"
        "\t\t}\n";
    o.extra = kRef;
    auto model = Model(Scene(0) + MaterialList(1, Material(0, "m", "a.bmp", twoLayers)) + o.Text());
    ASSERT_TRUE(model);
    ASSERT_EQ(model->materials->materials[0].textureCount, 2);
    const smPIPE_TEXLINK* first = model->meshes[0]->faces[0].uv;
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->u[0], 0.25f);
    const smPIPE_TEXLINK* second = first->next;
    ASSERT_NE(second, nullptr);
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(second->u[c], 0.5f);
        EXPECT_FLOAT_EQ(second->v[c], 0.875f);
    }
    // One face with two layers makes two links, chained through next.
    EXPECT_EQ(model->meshes[0]->uvCount, 2);
}

// Vertices 0 and 4 share a position and no face names vertex 1, so five vertices shrink to three.
// Text vertices 0, 2 and 3 become 0, 1 and 2, and both faces end up with the same corners.
TEST_F(AseModelTest, WeldsEqualVerticesAndDropsUnusedOnes) {
    Object o;
    o.mesh = "\t\t*MESH_NUMVERTEX 5\n\t\t*MESH_NUMFACES 2\n"
             "\t\t*MESH_VERTEX 0\t0.0\t0.0\t0.0\n"
             "\t\t*MESH_VERTEX 1\t9.0\t9.0\t9.0\n"
             "\t\t*MESH_VERTEX 2\t1.0\t0.0\t0.0\n"
             "\t\t*MESH_VERTEX 3\t0.0\t1.0\t0.0\n"
             "\t\t*MESH_VERTEX 4\t0.0\t0.0\t0.0\n"
             "\t\t*MESH_FACE 0: A: 0 B: 2 C: 3\n"
             "\t\t*MESH_FACE 1: A: 4 B: 2 C: 3\n";
    auto model = Model(Scene(0) + o.Text());
    ASSERT_TRUE(model);
    const smMESH& mesh = *model->meshes[0];
    ASSERT_EQ(mesh.vertexCount, 3);
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(mesh.faces[f].v[0], 0) << f;
        EXPECT_EQ(mesh.faces[f].v[1], 1) << f;
        EXPECT_EQ(mesh.faces[f].v[2], 2) << f;
    }
    // One text unit is 256 in the model. Checking x of vertex 1 and y of vertex 2 also shows that
    // the remaining vertices kept their order after the drop.
    EXPECT_EQ(mesh.vertices[1].x, 256);
    EXPECT_EQ(mesh.vertices[2].y, 256);
    // Normal points: each vertex plus its unit normal (+z) x 32767.
    EXPECT_EQ(mesh.vertices[0].nz, 32767);
}

// Ten frames end at tick 1600, but the position and rotation tracks stop at 800. Both must gain a
// third key at 1600 that repeats the values of the last one, so that a track covers the whole
// scene.
TEST_F(AseModelTest, KeyTracksAreClosedAtTheScenesLastFrame) {
    std::string keys = "\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0\t1.0\t2.0\t3.0\n"
                       "\t\t\t*CONTROL_POS_SAMPLE 800\t4.0\t5.0\t6.0\n\t\t}\n"
                       "\t\t*CONTROL_ROT_TRACK {\n\t\t\t*CONTROL_ROT_SAMPLE 0\t1.0\t0.0\t0.0\t0.0\n"
                       "\t\t\t*CONTROL_ROT_SAMPLE 800\t0.0\t0.0\t1.0\t0.5\n\t\t}\n"
                       "\t\t*CONTROL_SCALE_TRACK {\n\t\t\t*CONTROL_SCALE_SAMPLE 1600\t1.0\t1.0\t1.0\n\t\t}\n";
    auto skeleton = Skeleton(Scene(10) + Bone("Bip01", "", keys).Text());
    ASSERT_TRUE(skeleton);
    const smMESH& bone = *skeleton->meshes[0];
    ASSERT_EQ(bone.positionKeyCount, 3);
    EXPECT_EQ(bone.positionKeys[2].frame, 1600);
    EXPECT_FLOAT_EQ(bone.positionKeys[2].x, 4.0f);
    ASSERT_EQ(bone.rotationKeyCount, 3);
    EXPECT_EQ(bone.rotationKeys[2].frame, 1600);
    // Compared with the key before it, not with the axis and angle in the text, because what
    // matters is that the closing key is a copy.
    EXPECT_FLOAT_EQ(bone.rotationKeys[2].z, bone.rotationKeys[1].z);
    EXPECT_FLOAT_EQ(bone.rotationKeys[2].w, bone.rotationKeys[1].w);
    EXPECT_EQ(bone.scaleKeyCount, 1); // already at the last frame
    EXPECT_EQ(skeleton->lastFrame, 1600);
    // The key matrices accumulate the steps: the third is the second step applied twice.
    EXPECT_NEAR(bone.rotationKeyMatrices[2].m[0][0], std::cos(1.0), 1e-5);
}

// Of five objects two survive: Bip01, because it has a rotation track, and the head, although it
// has no keys. The spine, the nub and the hat have neither claim and are dropped.
TEST_F(AseModelTest, TheHeadSkeletonKeepsAnimatedBonesAndTheHead) {
    std::string keys = "\t\t*CONTROL_ROT_TRACK {\n\t\t\t*CONTROL_ROT_SAMPLE 0\t1.0\t0.0\t0.0\t0.0\n\t\t}\n";
    std::string text = Scene(0) + Bone("Bip01", "", keys).Text() + Bone("Bip01 Spine", "Bip01").Text() +
                       Bone("Bip01 Head", "Bip01 Neck").Text() + Bone("Bip01 HeadNub", "Bip01 Head").Text() +
                       Bone("hat").Text();
    auto head = Skeleton(text, true);
    ASSERT_TRUE(head);
    ASSERT_EQ(head->meshCount, 2);
    EXPECT_STREQ(head->meshes[0]->name, "Bip01");
    // The head is stored under the short name and cut loose from its parent, so code that looks it
    // up must ask for "Head" and not "Bip01 Head".
    EXPECT_STREQ(head->meshes[1]->name, "Head");
    EXPECT_STREQ(head->meshes[1]->parentName, "");
    EXPECT_EQ(head->meshes[1]->parent, nullptr);
}

TEST_F(AseModelTest, SkinnedVerticesFollowTheirBones) {
    Object bone = Bone("Bip01 Hand");
    bone.pos = "10.0 0.0 0.0";
    auto skeleton = Skeleton(Scene(0) + bone.Text());
    ASSERT_TRUE(skeleton);
    // Bone names are resolved to mesh pointers while the model loads, so the skeleton has to be
    // current by now. The model then points into that skeleton, which must outlive it; declaring
    // skeleton first makes it the last to be destroyed.
    SetCurrentSkeleton(skeleton.get());
    Object skin;
    skin.name = "glove";
    // Covers three kinds of assignment: vertex 0 is tied to the hand alone, vertex 1 is shared 0.6
    // to 0.4 between the hand and an absent elbow, and vertex 2 names only the absent elbow. A
    // vertex holds one link, so the blend comes down to the hand.
    skin.extra = "\t*PHYSIQUE {\n\t\t*PHYSIQUE_NUMVERTEXASSIGNMENT 3\n"
                 "\t\t*PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE 0\t\"Bip01 Hand\"\n"
                 "\t\t*PHYSIQUE_VERTEXASSIGNMENT_BLENDED_RIGIDTYPE 1 {\n"
                 "\t\t\t*PHYSIQUE_VERTEXASSIGNMENT_NODE 0\t0.6\t\"Bip01 Hand\"\n"
                 "\t\t\t*PHYSIQUE_VERTEXASSIGNMENT_NODE 1\t0.4\t\"Bip01 Elbow\"\n\t\t}\n"
                 "\t\t*PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE 2\t\"Bip01 Elbow\"\n\t}\n";
    auto model = Model(Scene(0) + skin.Text());
    ASSERT_TRUE(model);
    const smMESH& mesh = *model->meshes[0];
    ASSERT_NE(mesh.boneLinks, nullptr);
    EXPECT_EQ(mesh.boneLinks[0], skeleton->meshes[0]);
    EXPECT_EQ(mesh.boneLinks[1], skeleton->meshes[0]);
    EXPECT_EQ(mesh.boneLinks[2], nullptr); // no such bone
    EXPECT_EQ(model->skeleton, skeleton.get());
    // In the hand's space: the text's (0, 0, 0) lies 10 units before the hand.
    EXPECT_EQ(mesh.vertices[0].x, -10 * 256);
    // Without a link the vertex is not moved into any bone's space, so its x stays 0 rather than
    // becoming -2560 like that of vertex 0.
    EXPECT_EQ(mesh.vertices[2].x, 0);
    // Cleared before the owner goes out of scope, as the global would otherwise keep pointing at a
    // freed skeleton in the next test.
    SetCurrentSkeleton(nullptr);
}

TEST_F(AseModelTest, LogsCounterMismatchesAndReadsOn) {
    Object o;
    // The second vertex line claims number 7 where 1 is due. The load goes on and still ends with
    // three vertices, so a wrong counter costs a log entry, not the model. The log text is matched
    // letter for letter, spelling included.
    o.mesh.replace(o.mesh.find("*MESH_VERTEX 1"), 14, "*MESH_VERTEX 7");
    auto model = Model(Scene(0) + kOneMaterial + o.Text());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->meshes[0]->vertexCount, 3);
    EXPECT_NE(ErrorLog().find("Vetex Counter Error (ReadAse)"), std::string::npos);
}

TEST_F(AseModelTest, RefusesNumbersOutsideItsLists) {
    // Gives the fixture's object with one piece of text swapped. The search is checked first,
    // since a phrase that no longer occurs would leave the case without its intended error.
    auto with = [](const std::string& from, const std::string& to) {
        Object o;
        size_t at = o.mesh.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        o.mesh.replace(at, from.size(), to);
        o.extra = kRef;
        return o.Text();
    };
    std::string manyKeys = "\t\t*CONTROL_ROT_TRACK {\n";
    // The bound is inclusive, which makes 4097 samples.
    for (int k = 0; k <= 4096; ++k)
        manyKeys += "\t\t\t*CONTROL_ROT_SAMPLE " + std::to_string(k) + "\t1.0\t0.0\t0.0\t0.0\n";
    manyKeys += "\t\t}\n";
    std::string manyObjects;
    for (int k = 0; k < 129; ++k)
        manyObjects += Bone("part" + std::to_string(k)).Text();
    Object badRef;
    badRef.extra = "\t*MATERIAL_REF 3\n";
    Object tooFew;
    // The header promises three vertices but the text lists one, so corners 1 and 2 are within the
    // declared count and yet were never read. Checking faces against the count alone would let
    // this through.
    tooFew.mesh = "\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES 1\n\t\t*MESH_VERTEX 0 0 0 0\n"
                  "\t\t*MESH_FACE 0: A: 0 B: 1 C: 2\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"face corner past the vertices", with("B:    1", "B:    3")},
        {"negative face corner", with("C:    2", "C:   -1")},
        {"vertex past the count", with("*MESH_NUMVERTEX 3", "*MESH_NUMVERTEX 2")},
        {"face past the count", with("*MESH_NUMFACES 1", "*MESH_NUMFACES 0")},
        {"vertex count past 16-bit indices", with("*MESH_NUMVERTEX 3", "*MESH_NUMVERTEX 70000")},
        {"material id past the sub-materials", with("*MESH_MTLID 0", "*MESH_MTLID 5")},
        {"texture face corner past the texture vertices",
         with("*MESH_TFACE 0\t0\t1\t2", "*MESH_TFACE 0\t0\t1\t3")},
        {"texture vertex past the count", with("*MESH_NUMTVERTEX 3", "*MESH_NUMTVERTEX 2")},
        {"texture vertices before the mesh", "*GEOMOBJECT {\n\t*MESH {\n\t\t*MESH_NUMTVERTEX 3\n\t}\n}\n"},
        {"a vertex too far out", with("1.0\t0.0\t0.0", "1e30\t0.0\t0.0")},
        {"a texture vertex too far out", with("*MESH_TVERT 1\t1.0", "*MESH_TVERT 1\t1e30")},
        {"a rotation axis that is no number",
         Bone("spin", "",
              "\t\t*CONTROL_ROT_TRACK {\n\t\t\t*CONTROL_ROT_SAMPLE 0\tnan\t0.0\t1.0\t0.5\n\t\t}\n")
             .Text()},
        {"a position key too far out",
         Bone("slide", "", "\t\t*CONTROL_POS_TRACK {\n\t\t\t*CONTROL_POS_SAMPLE 0\t1e9\t0.0\t0.0\n\t\t}\n")
             .Text()},
        {"material reference past the list", badRef.Text()},
        {"faces naming vertices never read", tooFew.Text()},
        {"more keys than the buffers hold", Bone("anim", "", manyKeys).Text()},
        {"more objects than a model holds", manyObjects},
        {"text ending inside an object", "*GEOMOBJECT {\n\t*NODE_NAME \"cut\"\n"},
    };
    for (const auto& c : cases) {
        // The material is picked by the wording of the case: only the one whose name contains
        // "sub-materials" gets a material with two sub-materials, against which id 5 is out of
        // range. Renaming that case would silently change what it tests.
        std::string list = std::string(c.what).find("sub-materials") != std::string::npos
                               ? MaterialList(1, Material(0, "multi", "",
                                                          "\t\t*NUMSUBMTLS 2\n\t\t*SUBMATERIAL 0 {\n\t\t}\n"
                                                          "\t\t*SUBMATERIAL 1 {\n\t\t}\n"))
                               : kOneMaterial;
        EXPECT_FALSE(Model(Scene(0) + list + c.text)) << c.what;
    }
    // Looks for one entry after all cases have run, so it does not show which of them wrote it.
    EXPECT_NE(ErrorLog().find("refused"), std::string::npos);
}

TEST_F(AseModelTest, RefusesPhysiqueVerticesOutsideTheMesh) {
    // The bone named in the bad lines exists and is current, which leaves the vertex assignment as
    // the fault in the text.
    auto skeleton = Skeleton(Scene(0) + Bone("Bip01").Text());
    ASSERT_TRUE(skeleton);
    SetCurrentSkeleton(skeleton.get());
    // The mesh has vertices 0 to 2, so 3 is one past the end and -1 lies before the start. The
    // last line gives a blend node with no vertex block around it, so there is no vertex it could
    // belong to.
    for (const char* line : {"*PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE 3\t\"Bip01\"",
                             "*PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE -1\t\"Bip01\"",
                             "*PHYSIQUE_VERTEXASSIGNMENT_NODE 0\t1.0\t\"Bip01\""}) {
        Object skin;
        skin.name = "skin";
        skin.extra = std::string("\t*PHYSIQUE {\n\t\t") + line + "\n\t}\n";
        EXPECT_FALSE(Model(Scene(0) + skin.Text())) << line;
    }
    SetCurrentSkeleton(nullptr);
}

// Loading the text leaves m.smd beside it, and the model handed back must still have its face and
// that face's texture link.
TEST_F(AseModelTest, ReadsBackTheBinaryFileItWrote) {
    Object o;
    o.extra = kRef;
    auto model = Model(Scene(0) + kOneMaterial + o.Text());
    ASSERT_TRUE(model);
    EXPECT_TRUE(game_.dir().exists("m.smd"));
    EXPECT_EQ(model->meshes[0]->faceCount, 1);
    EXPECT_NE(model->meshes[0]->faces[0].uv, nullptr);
}

TEST_F(AseModelTest, HandsOutTheTextModelWhenItsBinaryFileCannotBeWritten) {
    // A directory that is not empty occupies the name m.smd, so the file can be neither opened for
    // writing nor put there after a plain remove.
    std::filesystem::create_directories(game_.dir().file("m.smd/in_the_way"));
    Object o;
    o.extra = kRef;
    auto model = Model(Scene(0) + kOneMaterial + o.Text());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->meshCount, 1);
    EXPECT_NE(ErrorLog().find("Could not write the model file"), std::string::npos);
}

TEST_F(AseModelTest, AMissingFileLoadsNothing) {
    EXPECT_EQ(LoadAseModel("absent.ase", nullptr), nullptr);
    EXPECT_EQ(LoadAseSkeleton("absent.ase"), nullptr);
}

} // namespace
