// ASE model import: the object reader and the three loaders (models, skeletons, head skeletons).
// A model read from text is written as its binary file and handed out as read back from it.
#include <strings.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/logger.h"
#include "engine/ase_import.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "base/text_helpers.h"
#include "win32.h"

// Turns the text of an ASE scene into an smMODEL and saves it as a binary file beside the text. A
// loader tries that binary first when UseSmdFiles is set; otherwise ReadAseFile walks the text,
// and ObjectReader fills one mesh per object, line by line, completing it at the closing brace.
// The globals, key buffers and CurrentSkeleton are shared state, so two loads must not overlap. In
// the text, the last frame and the material list must precede the objects that use them, and a
// skeleton must be loaded before the models skinned to it.
int AseLastFrame = 0;
// Borrowed from the model being read: ReadAseFile points it at the set held in model->materials
// and clears it before returning. Null makes TextureFaces leave the faces without materials, as
// happens for skeletons.
smMTRL_SET* AseFaceMaterials = nullptr;

namespace {

// The line reader stops at this many keys, while the buffers below hold one more, so CloseKeys can
// append its closing key to a full track without a further check.
constexpr int kKeyMax = 4096;        // keys of one kind in one object
// With at most 65535 vertices the highest index is 65534, which fits the uint16_t corners of a
// face.
constexpr int kMeshCountMax = 65535; // vertices are indexed by 16-bit numbers
// Enough for three separate texture vertices on each face of the largest mesh: 3 * 65535 = 196605.
constexpr int kTexVertexMax = 3 * kMeshCountMax;
constexpr int kMtlIdScan = 16; // tokens after a face's corners searched for its material id

// sin and cos of the layer angle come from the tables: 4096 steps per 2 pi.
constexpr double kRadiansToSteps = 652.3986206054688;

struct RotSample {
    int frame;
    float x, y, z, angle;
};

// Scratch space for the object being read. Nothing clears it between objects: the counts in
// ObjectReader start at 0 and say how much is valid, and StoreKeys copies that part into the mesh.
RotSample RotKeys[kKeyMax + 1];
smPOS_KEY PosKeys[kKeyMax + 1];
smSCALE_KEY ScaleKeys[kKeyMax + 1];

// One channel of texture coordinates. Set 0 is the ordinary channel and set 1 the one after
// *MESH_MAPPINGCHANNEL. Entries are stored in reading order at vertexRead and faceRead; the
// numbers written in the text are only compared with these positions and a difference is logged.
struct TexSet {
    std::vector<float> uv;  // u, v per texture vertex
    std::vector<int> faces; // three texture-vertex indices per face
    int vertexCount = 0;    // declared
    int vertexRead = 0;     // running position
    int faceRead = 0;
    bool present = false;
};

// Returns false in every case, so a parsing step can log and fail in one statement. The failure
// passes through Line to ReadAseGeomObject, and ReadAseFile then drops the whole model.
bool Refuse(const char* what, int value) {
    Logger::Instance()->Log(LOG_ERROR, "ASE object refused: %s (%d)", what, value);
    return false;
}

bool StartsWithBip(const char* name) {
    return std::strncmp(name, "Bip", 3) == 0;
}

// Keeps at most 31 characters and fills the rest with zeros. Node names and parent names are both
// cut here, so a long name is shortened the same way in both places.
void CopyName(char (&out)[32], const char* name) {
    std::memset(out, 0, sizeof(out));
    std::strncpy(out, name, sizeof(out) - 1);
}

// The state of one object while its lines are read.
struct ObjectReader {
    smMESH* mesh;
    // Here -1 means that the count has not been seen, which keeps a declared count of 0 distinct
    // from a missing one.
    int declaredVertices = -1;
    int declaredFaces = -1;
    bool initialised = false;
    std::vector<int> materialIds;
    int materialIdCount = 0;
    int materialRef = -1;
    TexSet sets[2];
    int texSet = 0;
    double rotAxis[3] = {0, 0, 0};
    int rotCount = 0, posCount = 0, scaleCount = 0;
    // Still -1 when a node line comes before its vertex line, and BoneLink refuses that as out of
    // range.
    int blendedVertex = -1; // the vertex whose physique node lines follow

    explicit ObjectReader(smMESH* m) : mesh(m) {}
    bool Line(const char* line);
    bool Finish();
    bool SetUp();
    bool BoneLink(int vertex, const char* boneName);
    void CloseKeys();
    void StoreKeys();
    bool TextureFaces();
};

// Called after either count line and does its work only once both are known, so their order in the
// text does not matter. Resetting the counts to -1 means that another mesh block needs both counts
// again before it reinitialises the mesh and drops the texture sets.
bool ObjectReader::SetUp() {
    if (declaredVertices < 0 || declaredFaces < 0) return true;
    // The last argument asks for bone links when a skeleton is loaded; BoneLink refuses a mesh
    // that has none.
    mesh->Init(declaredVertices, declaredFaces, CurrentSkeleton != nullptr);
    materialIds.assign((size_t)declaredFaces, 0);
    materialIdCount = 0;
    for (TexSet& s : sets)
        s = TexSet{};
    texSet = 0;
    initialised = true;
    declaredVertices = declaredFaces = -1;
    return true;
}

// The limit is the declared capacity, not the vertices read so far. A link that ends up null is
// accepted, and ToBoneSpace later leaves that vertex where it is.
bool ObjectReader::BoneLink(int vertex, const char* boneName) {
    if (!initialised || !mesh->boneLinks || vertex < 0 || vertex >= mesh->vertexCapacity)
        return Refuse("physique vertex", vertex);
    mesh->boneLinks[vertex] = CurrentSkeleton->FindMesh(boneName);
    return true;
}

bool ObjectReader::Line(const char* line) {
    char word[256];
    const char* p = ReadToken(word, line);
    // Closing braces and other lines without a leading star carry no data here; the caller counts
    // the braces itself.
    if (word[0] != '*') return true;
    const char* k = word + 1;

    if (!std::strcmp(k, "NODE_NAME")) {
        char name[256];
        ReadQuotedText(name, p);
        CopyName(mesh->name, name);
    } else if (!std::strcmp(k, "NODE_PARENT")) {
        char name[256];
        ReadQuotedText(name, p);
        CopyName(mesh->parentName, name);
    } else if (!std::strcmp(k, "MESH_NUMVERTEX") || !std::strcmp(k, "MESH_NUMFACES")) {
        int n;
        AseNextInt(p, &n);
        // Checked before SetUp, because these numbers size the mesh arrays and the material id
        // list.
        if (n < 0 || n > kMeshCountMax) return Refuse(word, n);
        (k[8] == 'V' ? declaredVertices : declaredFaces) = n;
        return SetUp();
    } else if (!std::strcmp(k, "MESH_NUMTVERTEX")) {
        int n;
        AseNextInt(p, &n);
        // The face table of a texture set is sized from the mesh's face capacity, so the mesh
        // counts have to come first.
        if (!initialised) return Refuse("texture vertices before the mesh", n);
        if (n < 0 || n > kTexVertexMax) return Refuse(word, n);
        TexSet& s = sets[texSet];
        s.uv.assign((size_t)n * 2, 0.0f);
        // Faces start at texture vertex 0, so a face that gets no *MESH_TFACE line still holds a
        // valid index as long as the set has any vertices.
        s.faces.assign((size_t)mesh->faceCapacity * 3, 0);
        s.vertexCount = n;
        s.vertexRead = s.faceRead = 0;
        s.present = true;
    } else if (!std::strcmp(k, "MESH_MAPPINGCHANNEL")) {
        // From here on texture vertices and texture faces go to the second set, until SetUp
        // returns to the first. The channel number on the line is not read.
        texSet = 1;
    } else if (!std::strncmp(k, "TM_ROW", 6) && k[6] >= '0' && k[6] <= '3' && !k[7]) {
        int row = k[6] - '0';
        for (int c = 0; c < 3; ++c) {
            double v;
            p = AseNextFloat(p, &v);
            // Fixed point with 256 as 1, cut toward zero: 1.5 becomes 384. AseToFixed fails for
            // values that are not finite or too large, so nothing out of range reaches the matrix.
            if (!AseToFixed(v, 256, &mesh->nodeMatrix.m[row][c])) return Refuse(word, row);
        }
    } else if (!std::strcmp(k, "TM_POS") || !std::strcmp(k, "TM_SCALE")) {
        int32_t* out = k[3] == 'P' ? mesh->nodeTranslation : mesh->nodeScale;
        for (int c = 0; c < 3; ++c) {
            double v;
            p = AseNextFloat(p, &v);
            if (!AseToFixed(v, 256, &out[c])) return Refuse(word, c);
        }
    } else if (!std::strcmp(k, "TM_ROTAXIS")) {
        for (double& a : rotAxis) {
            p = AseNextFloat(p, &a);
            if (!AseBounded(a, ASE_AXIS_LIMIT)) return Refuse(word, 0);
        }
    } else if (!std::strcmp(k, "TM_ROTANGLE")) {
        // Uses the axis stored by *TM_ROTAXIS, so that line has to come first; without it the axis
        // is zero and only the w part is set.
        double a;
        AseNextFloat(p, &a);
        if (!AseBounded(a, ASE_ANGLE_LIMIT)) return Refuse(word, 0);
        // An axis-angle pair becomes a quaternion through the half angle. A quarter turn about z,
        // axis (0, 0, 1) and angle 1.5708, gives about (0, 0, 0.7071, 0.7071).
        double s = std::sin(a / 2);
        mesh->rotationQuat[0] = (float)(rotAxis[0] * s);
        mesh->rotationQuat[1] = (float)(rotAxis[1] * s);
        mesh->rotationQuat[2] = (float)(rotAxis[2] * s);
        mesh->rotationQuat[3] = (float)std::cos(a / 2);
        Mat256FromQuat(mesh->baseRotation, mesh->rotationQuat);
    } else if (!std::strcmp(k, "CONTROL_ROT_SAMPLE") || !std::strcmp(k, "CONTROL_TCB_ROT_KEY")) {
        if (rotCount >= kKeyMax) return Refuse("rotation keys", rotCount + 1);
        RotSample& r = RotKeys[rotCount++];
        double v[4];
        p = AseNextInt(p, &r.frame);
        for (int c = 0; c < 4; ++c) {
            p = AseNextFloat(p, &v[c]);
            // The first three numbers are the axis and the fourth is the angle, each held to its
            // own limit. As rotCount has already been raised, the logged number counts keys from
            // 1.
            if (!AseBounded(v[c], c < 3 ? ASE_AXIS_LIMIT : ASE_ANGLE_LIMIT)) return Refuse(word, rotCount);
        }
        r.x = (float)v[0];
        r.y = (float)v[1];
        r.z = (float)v[2];
        r.angle = (float)v[3];
    } else if (!std::strcmp(k, "CONTROL_POS_SAMPLE") || !std::strcmp(k, "CONTROL_TCB_POS_KEY") ||
               !std::strcmp(k, "CONTROL_BEZIER_POS_KEY")) {
        if (posCount >= kKeyMax) return Refuse("position keys", posCount + 1);
        smPOS_KEY& key = PosKeys[posCount++];
        double v[3];
        p = AseNextInt(p, &key.frame);
        for (double& x : v) {
            p = AseNextFloat(p, &x);
            if (!AseBounded(x, ASE_POSITION_LIMIT)) return Refuse(word, posCount);
        }
        key.x = (float)v[0];
        key.y = (float)v[1];
        key.z = (float)v[2];
    } else if (!std::strcmp(k, "CONTROL_SCALE_SAMPLE") || !std::strcmp(k, "CONTROL_TCB_SCALE_KEY") ||
               !std::strcmp(k, "CONTROL_BEZIER_SCALE_KEY")) {
        if (scaleCount >= kKeyMax) return Refuse("scale keys", scaleCount + 1);
        smSCALE_KEY& key = ScaleKeys[scaleCount++];
        p = AseNextInt(p, &key.frame);
        int32_t* out[3] = {&key.x, &key.y, &key.z};
        for (int32_t* o : out) {
            double v;
            p = AseNextFloat(p, &v);
            if (!AseToFixed(v, 256, o)) return Refuse(word, scaleCount);
        }
    } else if (!std::strcmp(k, "MESH_VERTEX")) {
        int index;
        p = AseNextInt(p, &index);
        if (!initialised || mesh->vertexCount >= mesh->vertexCapacity)
            return Refuse("vertex past the count", index);
        // The position comes from the reading order, not from the written number; a mismatch is
        // logged and reading goes on.
        if (index != mesh->vertexCount) Logger::Instance()->Log(LOG_ERROR, "Vetex Counter Error (ReadAse)");
        int32_t c[3];
        for (int32_t& x : c) {
            double v;
            p = AseNextFloat(p, &v);
            if (!AseToFixed(v, 256, &x)) return Refuse("vertex position", index);
        }
        mesh->AddVertex(c[0], c[1], c[2]);
    } else if (!std::strcmp(k, "MESH_FACE")) {
        char token[64];
        p = ReadToken(token, p); // the face number
        if (!initialised || mesh->faceCount >= mesh->faceCapacity)
            return Refuse("face past the count", AseParseInt(token));
        int corner[3];
        for (int& c : corner) {
            p = ReadToken(token, p); // the corner letter
            p = AseNextInt(p, &c);
            // Checked against the declared capacity, since faces are not required to follow the
            // vertices. Finish repeats the check against the vertices really read.
            if (c < 0 || c >= mesh->vertexCapacity) return Refuse("face corner", c);
        }
        mesh->AddFace(corner[0], corner[1], corner[2]);
        // The corners are followed by other fields, so the id is searched for by its keyword. The
        // search also ends with the text, so a face line without an id is accepted.
        for (int t = 0; t < kMtlIdScan && *p; ++t) {
            p = ReadToken(token, p);
            if (!std::strcmp(token, "*MESH_MTLID")) {
                int id;
                AseNextInt(p, &id);
                if (materialIdCount >= (int)materialIds.size())
                    return Refuse("material ids past the faces", id);
                materialIds[(size_t)materialIdCount++] = id;
                break;
            }
        }
    } else if (!std::strcmp(k, "MESH_TVERT")) {
        int index;
        p = AseNextInt(p, &index);
        TexSet& s = sets[texSet];
        if (!s.present || s.vertexRead >= s.vertexCount)
            return Refuse("texture vertex past the count", index);
        if (index != s.vertexRead) Logger::Instance()->Log(LOG_ERROR, "TVetex Counter Error (ReadAse)");
        double u, v;
        p = AseNextFloat(p, &u);
        AseNextFloat(p, &v);
        if (!AseBounded(u, ASE_VALUE_LIMIT) || !AseBounded(v, ASE_VALUE_LIMIT)) return Refuse(word, index);
        s.uv[(size_t)s.vertexRead * 2] = (float)u;
        s.uv[(size_t)s.vertexRead * 2 + 1] = (float)v;
        s.vertexRead++;
    } else if (!std::strcmp(k, "MESH_TFACE")) {
        int index;
        p = AseNextInt(p, &index);
        TexSet& s = sets[texSet];
        if (!s.present || s.faceRead >= mesh->faceCapacity)
            return Refuse("texture face past the faces", index);
        if (index != s.faceRead) Logger::Instance()->Log(LOG_ERROR, "TFace Counter Error (ReadAse)");
        for (int c = 0; c < 3; ++c) {
            int t;
            p = AseNextInt(p, &t);
            if (t < 0 || t >= s.vertexCount) return Refuse("texture face corner", t);
            s.faces[(size_t)s.faceRead * 3 + c] = t;
        }
        s.faceRead++;
    } else if (!std::strcmp(k, "MATERIAL_REF")) {
        AseNextInt(p, &materialRef);
    } else if (CurrentSkeleton && !std::strcmp(k, "PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE")) {
        int vertex;
        p = AseNextInt(p, &vertex);
        char bone[256];
        ReadQuotedText(bone, p);
        return BoneLink(vertex, bone);
    } else if (CurrentSkeleton && !std::strcmp(k, "PHYSIQUE_VERTEXASSIGNMENT_BLENDED_RIGIDTYPE")) {
        // Only remembers the vertex; the bone name arrives on the node lines that follow.
        AseNextInt(p, &blendedVertex);
    } else if (CurrentSkeleton && !std::strcmp(k, "PHYSIQUE_VERTEXASSIGNMENT_NODE")) {
        int node;
        double weight;
        p = AseNextInt(p, &node);
        p = AseNextFloat(p, &weight);
        if (node != 0) return true; // a vertex follows one bone: its first
        char bone[256];
        ReadQuotedText(bone, p);
        return BoneLink(blendedVertex, bone);
    }
    return true;
}

// A key track ending before the scene's last frame is held there by a copy of its last key.
void ObjectReader::CloseKeys() {
    // A track without keys stays empty. The comparison needs AseLastFrame in the same unit as the
    // key frames, which is why ReadAseFile scales it. With a last frame of 16000, a position track
    // ending at 12800 gets one more key at 16000.
    if (rotCount > 0 && RotKeys[rotCount - 1].frame < AseLastFrame) {
        RotKeys[rotCount] = RotKeys[rotCount - 1];
        RotKeys[rotCount++].frame = AseLastFrame;
    }
    if (posCount > 0 && PosKeys[posCount - 1].frame < AseLastFrame) {
        PosKeys[posCount] = PosKeys[posCount - 1];
        PosKeys[posCount++].frame = AseLastFrame;
    }
    if (scaleCount > 0 && ScaleKeys[scaleCount - 1].frame < AseLastFrame) {
        ScaleKeys[scaleCount] = ScaleKeys[scaleCount - 1];
        ScaleKeys[scaleCount++].frame = AseLastFrame;
    }
}

// Rotation keys are steps from the previous key; each key's matrix is the product of the steps
// up to it.
void ObjectReader::StoreKeys() {
    // The mesh owns these arrays, so earlier ones are released before the pointers are replaced. A
    // kind without keys is left with a null pointer and a count of 0.
    delete[] mesh->rotationKeys;
    delete[] mesh->rotationKeyMatrices;
    delete[] mesh->positionKeys;
    delete[] mesh->scaleKeys;
    mesh->rotationKeys = nullptr;
    mesh->rotationKeyMatrices = nullptr;
    mesh->positionKeys = nullptr;
    mesh->scaleKeys = nullptr;
    mesh->rotationKeyCount = rotCount;
    mesh->positionKeyCount = posCount;
    mesh->scaleKeyCount = scaleCount;
    if (rotCount > 0) {
        mesh->rotationKeys = new smROT_KEY[rotCount];
        mesh->rotationKeyMatrices = new smMATF[rotCount];
        // Accumulated in double and narrowed to float only for storing, so float rounding does not
        // build up along a long track. The key itself keeps the quaternion of its own step, while
        // the matrix beside it holds the accumulated rotation.
        smMATD running;
        MatDIdentity(running);
        for (int i = 0; i < rotCount; ++i) {
            const RotSample& r = RotKeys[i];
            double s = std::sin((double)r.angle / 2);
            double q[4] = {r.x * s, r.y * s, r.z * s, std::cos((double)r.angle / 2)};
            smMATD step;
            MatDFromQuat(step, q);
            MatDMultiply(running, step, running);
            smROT_KEY& key = mesh->rotationKeys[i];
            key.frame = r.frame;
            key.x = (float)q[0];
            key.y = (float)q[1];
            key.z = (float)q[2];
            key.w = (float)q[3];
            MatFFromMatD(mesh->rotationKeyMatrices[i], running);
        }
    }
    if (posCount > 0) {
        mesh->positionKeys = new smPOS_KEY[posCount];
        std::memcpy(mesh->positionKeys, PosKeys, sizeof(smPOS_KEY) * (size_t)posCount);
    }
    if (scaleCount > 0) {
        mesh->scaleKeys = new smSCALE_KEY[scaleCount];
        std::memcpy(mesh->scaleKeys, ScaleKeys, sizeof(smSCALE_KEY) * (size_t)scaleCount);
    }
}

// The layer's texture transform applied to one corner.
void TransformUV(const AseMaterial& m, int layer, float u, float v, float* outU, float* outV) {
    // The step number is reduced with fmod before the cast, because a large angle could exceed the
    // range of int. An angle of 1.0 gives step 652. The mask then turns the result, which can be
    // negative, into a table index, and a value that is not finite uses step 0.
    double steps = std::trunc((double)m.angle[layer] * kRadiansToSteps);
    int k = std::isfinite(steps) ? (int)std::fmod(steps, 4096.0) & ANGLE_MASK : 0;
    // The tables hold fixed-point values with 65536 as 1.
    float c = CosTable[k] / 65536.0f;
    float s = SinTable[k] / 65536.0f;
    // Rotation and tiling work around the texture's centre, and v is flipped at the end. Without
    // rotation or offset and with tiling 2, u = 0.75 gives 0.25 * 2 + 0.5 = 1.0, and v = 0.75
    // gives 1 - 1.0 = 0.
    float du = u - 0.5f, dv = v - 0.5f;
    *outU = ((du * c + dv * s) - m.uOffset[layer]) * m.uTiling[layer] + 0.5f;
    *outV = 1.0f - (((dv * c - du * s) - m.vOffset[layer]) * m.vTiling[layer] + 0.5f);
}

bool ObjectReader::TextureFaces() {
    // The faces of an object take the materials of the file's list; without a list (skeletons,
    // a model without materials) they keep material 0 and no texture layers.
    smMTRL_SET* set = AseFaceMaterials;
    if (!set || AseMaterialCount == 0 || mesh->faceCount == 0) return true;
    // The object names no material, so its faces stay as they were read.
    if (materialRef < 0) return true;

    // Every layer of every face gets its record: size the list for them.
    const bool second = sets[1].present;
    // This first pass checks every face and adds up the layers before anything is changed, so a
    // refused face leaves no use counts or coordinates behind.
    std::vector<int> record((size_t)mesh->faceCount);
    long long needed = 0;
    for (int i = 0; i < mesh->faceCount; ++i) {
        // A plain material is its own record; a multi-material adds the face's id to its first
        // sub-material. If that starts at record 10, id 3 gives record 13. A result outside the
        // table comes back as -1.
        int r = AseFaceMaterialRecord(materialRef, materialIds[(size_t)i]);
        if (r < 0) return Refuse("face material", materialIds[(size_t)i]);
        // Merged records share one engine material, so several records can lead to the same index.
        // The record is kept as well, because the texture transform is read from it.
        int e = AseMaterialTable[r].materialIndex;
        if (e < 0 || e >= set->count) return Refuse("engine material", e);
        record[(size_t)i] = r;
        needed += set->materials[e].textureCount;
    }
    // The list is replaced, not extended, which is possible because no coordinates have been added
    // yet at this point.
    if (needed > mesh->uvCapacity) {
        delete[] mesh->uvs;
        mesh->uvs = new smMESH_UV[(size_t)needed]();
        mesh->uvCapacity = (int32_t)needed;
        mesh->uvCount = 0;
    }

    for (int i = 0; i < mesh->faceCount; ++i) {
        const AseMaterial& m = AseMaterialTable[record[(size_t)i]];
        int e = m.materialIndex;
        smMTRL& engine = set->materials[e];
        // Counts faces, not objects: a material used by ten faces here rises by ten.
        engine.inUse++;
        int n = engine.textureCount < 0
                    ? 0
                    : (engine.textureCount > MTRL_MAX_LAYERS ? MTRL_MAX_LAYERS : engine.textureCount);
        // With a second channel the last layer takes its coordinates from it, matching Flatten,
        // which appends the lightmap as the last layer. Three layers use sets 0, 0 and 1; a single
        // layer uses set 1.
        int fromFirst = (second && n > 0) ? n - 1 : n;
        for (int j = 0; j < n; ++j) {
            const TexSet& s = sets[j < fromFirst ? 0 : 1];
            float uv[6] = {};
            // An empty set has no vertex 0 to read, so its corners keep the coordinate 0.
            if (s.present && s.vertexCount > 0)
                for (int c = 0; c < 3; ++c) {
                    int t = s.faces[(size_t)i * 3 + c];
                    TransformUV(m, j, s.uv[(size_t)t * 2], s.uv[(size_t)t * 2 + 1], &uv[c * 2],
                                &uv[c * 2 + 1]);
                }
            mesh->AddFaceUV(i, engine.textures[j], uv[0], uv[1], uv[2], uv[3], uv[4], uv[5]);
        }
        mesh->SetFaceMaterial(i, e);
    }
    return true;
}

bool ObjectReader::Finish() {
    // Later steps index vertices through the faces, so a corner that was declared but never read
    // is refused here. CloseKeys has to run before StoreKeys, which copies the counts and keys as
    // they then stand.
    for (int i = 0; i < mesh->faceCount; ++i)
        for (uint16_t v : mesh->faces[i].v)
            if (v >= mesh->vertexCount) return Refuse("face corner past the vertices read", v);
    CloseKeys();
    StoreKeys();
    return TextureFaces();
}

} // namespace

// Starts after the line that opened the object, so its brace is not counted: an inner block goes
// to 1 and back to 0, and the object's own closing brace gives -1 and ends the reading. On failure
// the file stays open and the mesh stays with the caller, unlike the material list reader, which
// closes the file.
FILE* ReadAseGeomObject(FILE* file, smMESH* mesh) {
    if (!file || !mesh) return nullptr;
    ObjectReader reader(mesh);
    char line[ASE_LINE_MAX];
    int level = 0;
    while (AseReadLine(file, line)) {
        if (!reader.Line(line)) return nullptr;
        level += AseBraceDelta(line);
        if (level < 0) return reader.Finish() ? file : nullptr;
    }
    Logger::Instance()->Log(LOG_ERROR, "ASE object refused: the text ends inside the object");
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The loaders.

namespace {

// The kind decides which objects ReadAseFile keeps. Models take those whose names do not start
// with "Bip", skeletons those that do, and head skeletons also drop "Bip" objects without rotation
// and position keys, except a head bone.
enum AseFileKind { ASE_MODEL, ASE_SKELETON, ASE_HEAD_SKELETON };

// The binary name beside a text file, when the name with the new extension fits the name
// buffers (a cut name would be some other file).
bool BinaryName(const char* fileName, const char* extension, char (&out)[64]) {
    size_t length = std::strlen(fileName);
    const char* dot = std::strrchr(fileName, '.');
    // Counts the name up to and including its dot, or one extra for a missing dot. For "body.ase"
    // and "smd" this is 5 + 3 = 8. The sum must stay below 64 to leave room for the closing zero.
    size_t kept = dot ? (size_t)(dot - fileName) + 1 : length + 1;
    if (kept + std::strlen(extension) >= sizeof(out)) {
        Logger::Instance()->Log(LOG_ERROR, "ASE binary name too long: %s", fileName);
        return false;
    }
    std::memset(out, 0, sizeof(out));
    std::strncpy(out, ReplaceFileExt(fileName, extension), sizeof(out) - 1);
    return true;
}

// A keyless "Bip" object is the head bone when its name holds " Head" ending at a blank or at
// the end of the name.
bool IsHeadBoneName(const char* name) {
    // "Bip01 Head" matches, while "Bip01 HeadNub" does not, because an N follows. The search goes
    // on after a failed match, so a later " Head" in the same name still counts.
    for (const char* p = std::strstr(name, " Head"); p; p = std::strstr(p + 1, " Head"))
        if (p[5] == ' ' || p[5] == 0) return true;
    return false;
}

// Reads every object of the text into a new model; the file is closed in every case.
smMODEL* ReadAseFile(FILE* file, AseFileKind kind, smMESH** headBone) {
    smMODEL* model = new smMODEL();
    char line[ASE_LINE_MAX];
    bool ok = true;
    // Mend: a file without "*SCENE_LASTFRAME" closed its key tracks at an earlier file's last
    // frame; it closes them at 0.
    AseLastFrame = 0;
    AseFaceMaterials = nullptr;
    AseMaterialCount = 0;
    if (headBone) *headBone = nullptr;
    while (ok && AseReadLine(file, line)) {
        char word[256];
        const char* p = ReadToken(word, line);
        if (kind == ASE_MODEL && !std::strcmp(word, "*MATERIAL_LIST")) {
            if (model->materials) {
                Logger::Instance()->Log(LOG_ERROR, "ASE file refused: a second material list");
                ok = false;
                break;
            }
            smMTRL_SET* set = nullptr;
            // On failure the list reader has already closed the file, and clearing the pointer
            // keeps the common exit below from closing it again.
            if (!ReadAseMaterialList(file, &set)) {
                file = nullptr; // closed by the list reader
                ok = false;
                break;
            }
            model->materials = set;
            AseFaceMaterials = set;
        } else if (!std::strcmp(word, "*SCENE_LASTFRAME")) {
            char value[64];
            ReadToken(value, p);
            int last = AseParseInt(value);
            // Keeps the product below within int: the largest accepted value is 13421772.
            if (last < 0 || last > INT32_MAX / 160) {
                Logger::Instance()->Log(LOG_ERROR, "ASE file refused: last frame %d", last);
                ok = false;
                break;
            }
            AseLastFrame = last * 160;
        } else if (!std::strcmp(word, "*GEOMOBJECT")) {
            smMESH* mesh = new smMESH();
            if (!ReadAseGeomObject(file, mesh)) {
                delete mesh;
                ok = false;
                break;
            }
            // For a model, "Bip01" gives true == false and is dropped; for a skeleton it gives
            // true == true and is kept.
            bool keep = StartsWithBip(mesh->name) == (kind != ASE_MODEL);
            if (keep && kind == ASE_HEAD_SKELETON && mesh->rotationKeyCount == 0 &&
                mesh->positionKeyCount == 0) {
                keep = IsHeadBoneName(mesh->name);
                if (keep) {
                    // The head bone becomes a root: its parent name is cleared before LinkParents
                    // runs. If several objects qualify, the last one is reported to the caller.
                    mesh->parentName[0] = 0;
                    *headBone = mesh;
                }
            }
            if (!keep) {
                delete mesh;
                continue;
            }
            // Welding comes before the normals are computed in the prepare step, so faces meeting
            // at one position share a vertex and their normals are averaged there.
            if (kind == ASE_MODEL) mesh->WeldVertices();
            if (!model->AddMesh(mesh)) {
                Logger::Instance()->Log(LOG_ERROR, "ASE file refused: more than %d objects", MODEL_MESH_MAX);
                // A mesh that was not added still belongs to this function and is deleted here;
                // the meshes already added go with the model.
                delete mesh;
                ok = false;
            }
        }
    }
    if (file) std::fclose(file);
    AseFaceMaterials = nullptr;
    if (!ok) {
        delete model;
        return nullptr;
    }
    return model;
}

smMODEL* LoadSkeletonText(const char* fileName, AseFileKind kind) {
    char smb[64];
    bool named = BinaryName(fileName, "smb", smb);
    if (UseSmdFiles && named && FindCurrentCacheFile(fileName, "smb", nullptr))
        if (smMODEL* model = LoadSmdSkeleton(smb)) return model;
    FILE* file = win_fopen(fileName, "rb");
    if (!file) {
        // Without the text, an existing binary skeleton is used even if UseSmdFiles is off.
        if (named && FindCurrentCacheFile(smb, nullptr, nullptr)) return LoadSmdSkeleton(smb);
        return nullptr;
    }
    smMESH* head = nullptr;
    smMODEL* model = ReadAseFile(file, kind, kind == ASE_HEAD_SKELETON ? &head : nullptr);
    if (!model) return nullptr;
    // Parents have to be linked first, because ToNodeSpace takes a child's scale from its parent.
    model->LinkParents();
    model->PrepareRigid();
    // Models read from now on look up their bones in this skeleton and are prepared as skinned
    // meshes.
    CurrentSkeleton = model;
    // Renamed after linking, so LinkParents sees the names as the text gave them, and before
    // saving, so the binary file carries the new name.
    if (head) CopyName(head->name, "Head");
    // A failed write is only logged; the skeleton read from the text is complete and is returned
    // all the same.
    if (named && !model->SaveFile(smb))
        Logger::Instance()->Log(LOG_ERROR, "Could not write the skeleton file %s", smb);
    return model;
}

} // namespace

smMODEL* LoadAseModel(const char* fileName, const char* objectName) {
    if (!fileName) return nullptr;
    GetFileDirectory(fileName);
    char smd[64];
    bool named = BinaryName(fileName, "smd", smd);
    if (UseSmdFiles && named && FindCurrentCacheFile(fileName, "smd", nullptr))
        if (smMODEL* model = LoadSmdModel(smd, objectName)) return model;

    FILE* file = win_fopen(fileName, "rb");
    if (!file) return nullptr;
    // The list reader does not reset this table itself. A lightmap flag left from an earlier file
    // would send the next material list through Flatten.
    ClearAseLightmapTable();
    smMODEL* model = ReadAseFile(file, ASE_MODEL, nullptr);
    if (!model) return nullptr;
    // Set before preparing, since PrepareSkinned takes the last frame from the skeleton. Skinned
    // vertices move into the space of their bones, so parents are linked only for a model without
    // a skeleton.
    model->skeleton = CurrentSkeleton;
    if (model->skeleton) {
        model->PrepareSkinned();
    } else {
        model->LinkParents();
        model->PrepareRigid();
    }
    // The model is handed out as read back from its binary file.
    // Mend: when that file cannot be written (a read-only folder) reading it back gave none or an
    // older binary file; the model read from the text serves instead.
    if (!named || !model->SaveFile(smd)) {
        Logger::Instance()->Log(LOG_ERROR, "Could not write the model file for %s", fileName);
        return model;
    }
    delete model;
    return LoadSmdModel(smd, objectName);
}

smMODEL* LoadAseSkeleton(const char* fileName) {
    if (!fileName) return nullptr;
    return LoadSkeletonText(fileName, ASE_SKELETON);
}

smMODEL* LoadAseHeadSkeleton(const char* fileName) {
    if (!fileName) return nullptr;
    return LoadSkeletonText(fileName, ASE_HEAD_SKELETON);
}
