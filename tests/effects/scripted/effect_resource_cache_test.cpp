// The resource cache's loading rules: the loaders' name limit, the skeleton path of a first load,
// what a loaded mesh is prepared with, and the exact keys.
#include "../../engine/ase_fixture.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "scripted_fixture.h"

#include <string>

namespace scripted_test {
namespace {

// Loads small meshes and textures through the shared resource cache and checks what it keeps, what
// it refuses and how it prepares a mesh. WriteMesh puts a file into the test's game folder and
// hands back the game path, which the tests then pass to GetMesh as the key. Refusals counts log
// lines, so a test compares it with an earlier reading and not with a fixed number.
class EffectResourceCacheRulesTest : public ScriptedFixture {
  protected:
    // A triangle mesh with two materials under effect/neweffect/, by its game path.
    std::string WriteMesh(const std::string& stem) {
        ase_test::Object tri;
        tri.extra = "\t*MATERIAL_REF 0\n";
        game.dir().write(
            "effect/neweffect/" + stem + ".ase",
            ase_test::Scene(10) +
                ase_test::MaterialList(2, ase_test::Material(0, "a", "") + ase_test::Material(1, "b", "")) +
                tri.Text());
        return "Effect\\NewEffect\\" + stem + ".ase";
    }
    // The cache's own log lines about names it would not load.
    int Refusals() {
        int n = 0;
        for (const auto& line : ErrorLines())
            n += line.find("Effect resource name too long") != std::string::npos;
        return n;
    }
};

// The loader's global skeleton, given back when the test ends.
class ScopedCurrentSkeleton {
  public:
    // The skeleton is read when the guard is made, so the guard has to come before the first
    // SetCurrentSkeleton of a test.
    ScopedCurrentSkeleton() : saved_(GetCurrentSkeleton()) {}
    // Runs on an early return from a failed ASSERT as well, so the pointer to this test's mesh
    // does not stay behind for later tests.
    ~ScopedCurrentSkeleton() { SetCurrentSkeleton(saved_); }
    ScopedCurrentSkeleton(const ScopedCurrentSkeleton&) = delete;
    ScopedCurrentSkeleton& operator=(const ScopedCurrentSkeleton&) = delete;

  private:
    smMODEL* saved_;
};

// A path of 127 characters and its closing zero fill 128 bytes; one of 128 characters no longer
// fits. A refused name is remembered, so the second request fails again without another log line.
TEST_F(EffectResourceCacheRulesTest, MeshNamesPastTheLoadersBufferAreRefused) {
    const std::string prefix = "Effect\\NewEffect\\";
    const struct {
        size_t length; // of the whole game path
        bool loads;
    } cases[] = {{127, true}, {128, false}};
    for (const auto& c : cases) {
        // The prefix takes 17 characters and the extension 4, which leaves 106 for a path of 127.
        const std::string name = WriteMesh(std::string(c.length - prefix.size() - 4, 'm'));
        ASSERT_EQ(name.size(), c.length);
        const int before = Refusals();
        EXPECT_EQ(GetEffectResourceCache()->GetMesh(name.c_str(), "") != nullptr, c.loads) << c.length;
        EXPECT_EQ(Refusals(), before + (c.loads ? 0 : 1)) << c.length;
        EXPECT_EQ(GetEffectResourceCache()->GetMesh(name.c_str(), "") != nullptr, c.loads) << c.length;
        EXPECT_EQ(Refusals(), before + (c.loads ? 0 : 1)) << c.length << ": refused once";
    }
}

// Loading with a skeleton name changes the loader's global skeleton for a while, and the cache has
// to put the caller's back.
TEST_F(EffectResourceCacheRulesTest, AFirstLoadWithASkeletonKeepsItAndGivesTheLoaderItsOwnBack) {
    ScopedCurrentSkeleton guard;
    EffectResourceCache& c = *GetEffectResourceCache();
    smMODEL* callers = c.GetMesh(WriteMesh("other").c_str(), "");
    ASSERT_NE(callers, nullptr);
    // A real model and not null, so a skeleton that was given back can be told from one that was
    // merely cleared.
    SetCurrentSkeleton(callers);

    const std::string name = WriteMesh("boned");
    smMODEL* first = c.GetMesh(name.c_str(), "Effect\\NewEffect\\any.ase");
    ASSERT_NE(first, nullptr);
    const EffectMeshEntry* entry = c.FindMesh(name.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->skeleton, nullptr) << "read from the mesh file itself";
    EXPECT_EQ(GetCurrentSkeleton(), callers);
    EXPECT_EQ(c.GetMesh(name.c_str(), ""), first) << "the skeleton name is not part of the key";
    EXPECT_EQ(c.FindMesh(name.c_str())->skeleton, entry->skeleton);
    // The two meshes written here; the skeleton name given with the load has no entry of its own.
    EXPECT_EQ(c.MeshCount(), 2);
}

// The triangle refers to the first material alone, so the second shows that the whole list is
// changed and not just the materials in use.
TEST_F(EffectResourceCacheRulesTest, LoadedMeshesDrawEveryMaterialAsALampWithoutNormals) {
    smMODEL* model = GetEffectResourceCache()->GetMesh(WriteMesh("lamp").c_str(), "");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->materials, nullptr);
    ASSERT_EQ(model->materials->count, 2);
    for (int i = 0; i < model->materials->count; ++i)
        EXPECT_EQ(model->materials->materials[i].blendType, 4) << i;
    ASSERT_GT(model->meshCount, 0);
    const smMESH& mesh = *model->meshes[0];
    EXPECT_EQ(mesh.flags & MESH_FLAG_NORMAL_POINTS, 0);
    // The three normal parts are joined with a bitwise or, which is zero just when each of them is
    // zero.
    for (int i = 0; i < mesh.vertexCount; ++i)
        EXPECT_EQ(mesh.vertices[i].nx | mesh.vertices[i].ny | mesh.vertices[i].nz, 0) << i;
}

TEST_F(EffectResourceCacheRulesTest, TexturesAreKeyedByExactNameAndRegisteredAsLamps) {
    Texture("w.bmp");
    EffectResourceCache& c = *GetEffectResourceCache();
    const int lower = c.GetTexture("Effect\\NewEffect\\w.bmp");
    const int upper = c.GetTexture("Effect\\NewEffect\\W.bmp");
    // The answers serve as indices into ImageMaterials below, so a negative one has to stop the
    // test here.
    ASSERT_GE(lower, 0);
    ASSERT_GE(upper, 0);
    EXPECT_EQ(c.TextureCount(), 2) << "names differing in case are two entries";
    EXPECT_EQ(ImageMaterials->materials[lower].blendType, 4);
}

} // namespace
} // namespace scripted_test
