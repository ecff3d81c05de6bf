// ASE stage import: two passes over the text (counting, then reading into the stage), the
// object and light readers, and the binary stage file written after the build.
#include "engine/ase_stage.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/logger.h"
#include "engine/ase_import.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/stage.h"
#include "base/text_helpers.h"
#include "win32.h"

namespace {

constexpr int kMtlIdScan = 16; // tokens after a face's corners searched for its material id
// Faces one object may state: its corners are indexed within its own vertices.
constexpr int kObjectCountMax = STAGE_VERTEX_MAX * 4;
// Faces of a whole stage: as many as the stage record accepts.
constexpr long long kStageFaceMax = 4LL * 1024 * 1024;
// Texture-layer angles come from the tables: 4096 steps per 2 pi.
constexpr double kRadiansToSteps = 652.3986206054688;

// Returns false whatever it is given, so a reader can log the reason and fail in one return
// statement. `value` is the offending number, widened so that the 64-bit stage totals print too.
bool Refuse(const char* what, long long value) {
    Logger::Instance()->Log(LOG_ERROR, "ASE stage refused: %s (%lld)", what, value);
    return false;
}

// A texture or colour set of one object: a list of values and a list of three indices per face.
struct CornerSet {
    std::vector<float> values; // `width` floats per entry
    std::vector<int> faces;    // three entry indices per face
    // The stated count, not the number read, bounds the corner indices, so an entry the text
    // states but never lists keeps its initial 0.0 values.
    int count = 0;             // entries stated
    int read = 0;              // entries read so far
    int faceCount = 0;         // faces stated (colour faces) or the object's faces (texture faces)
    int facesRead = 0;
    // Set by the line that sizes `faces`; until then face lines for this set are refused.
    bool present = false;
};

// The state of one object while its lines are read.
struct StageObjectReader {
    smSTAGE* stage;
    // The stage's totals before this object added anything. The text numbers vertices from 0
    // within each object, so the bases convert between object and stage indices.
    int vertexBase, faceBase;
    // -1 means not stated yet, which makes the first vertex or face line fail its room check (0 >=
    // -1) instead of being stored without a count.
    int vertexCount = -1, faceCount = -1; // stated
    int verticesRead = 0, facesRead = 0;
    // One id per stated face, in the order the faces are read.
    std::vector<int> materialIds;
    int materialRef = -1;
    CornerSet tex[2];
    // Index of the set in `tex` that texture lines currently fill.
    int texSet = 0;
    CornerSet colours;

    explicit StageObjectReader(smSTAGE* s) : stage(s), vertexBase(s->vertexCount), faceBase(s->faceCount) {}
    // Handles one line of the object's block. Lines that do not start with '*', and keywords not
    // listed here, are accepted and ignored; false means the whole import fails.
    bool Line(const char* line);
    bool Finish();
    bool TextureLayers();
    bool VertexColours();
};

bool StageObjectReader::Line(const char* line) {
    char word[256];
    const char* p = ReadToken(word, line);
    if (word[0] != '*') return true;
    const char* k = word + 1;

    if (!std::strcmp(k, "MESH_NUMVERTEX") || !std::strcmp(k, "MESH_NUMFACES")) {
        int n;
        AseNextInt(p, &n);
        // Character 8 follows "MESH_NUM", so 'V' picks the vertex count and 'F' the face count.
        const bool vertices = k[8] == 'V';
        if (n < 0 || n > (vertices ? STAGE_VERTEX_MAX : kObjectCountMax)) return Refuse(word, n);
        // The material ids and texture faces are sized from the first count, so a second one would
        // leave them out of step with it.
        if ((vertices ? vertexCount : faceCount) >= 0) return Refuse("a second count", n);
        (vertices ? vertexCount : faceCount) = n;
        // Id 0 stands for a face whose line carries no material id.
        if (!vertices) materialIds.assign(size_t(n), 0);
    } else if (!std::strcmp(k, "MESH_NUMTVERTEX")) {
        int n;
        AseNextInt(p, &n);
        // The face list below is sized from the object's face count, so that count has to come
        // first.
        if (faceCount < 0) return Refuse("texture vertices before the face count", n);
        if (n < 0 || n > 3 * kObjectCountMax) return Refuse(word, n);
        CornerSet& s = tex[texSet];
        // Starts the current set afresh, so a repeated statement for the same set replaces what
        // was read before. Faces that get no texture face line keep entry 0 at all three corners.
        s = CornerSet{};
        s.values.assign(size_t(n) * 2, 0.0f);
        s.faces.assign(size_t(faceCount) * 3, 0);
        s.count = n;
        s.faceCount = faceCount;
        s.present = true;
    } else if (!std::strcmp(k, "MESH_MAPPINGCHANNEL")) {
        // The channel number is not read: from this line to the end of the object, texture lines
        // go to the second set, and nothing switches back.
        texSet = 1;
    } else if (!std::strcmp(k, "MESH_VERTEX")) {
        int index;
        p = AseNextInt(p, &index);
        if (verticesRead >= vertexCount) return Refuse("vertex past the object's count", index);
        // A number out of sequence is only logged. Vertices are stored in the order of their
        // lines, and face corners count by that order.
        if (index != verticesRead) Logger::Instance()->Log(LOG_ERROR, "Vetex Counter Error (ReadAse)");
        int32_t c[3];
        // Coordinates become fixed point with 256 steps per unit, so 1.5 is stored as 384. A value
        // that does not convert refuses the import.
        for (int32_t& x : c) {
            double v;
            p = AseNextFloat(p, &v);
            if (!AseToFixed(v, 256, &x)) return Refuse("vertex position", index);
        }
        // The second and third coordinates trade places: the text's third becomes the stage's y
        // and its second becomes z. Light positions are swapped the same way, so the two stay
        // aligned.
        if (stage->AddVertex(c[0], c[2], c[1]) < 0) return Refuse("vertex past the stage's room", index);
        ++verticesRead;
    } else if (!std::strcmp(k, "MESH_FACE")) {
        char token[64];
        p = ReadToken(token, p); // the face number
        const int index = AseParseInt(token);
        if (facesRead >= faceCount) return Refuse("face past the object's count", index);
        if (index != facesRead) Logger::Instance()->Log(LOG_ERROR, "Face Counter Error (ReadAse)");
        int corner[3];
        for (int& c : corner) {
            p = ReadToken(token, p); // the corner letter
            p = AseNextInt(p, &c);
            // Checked against the vertices read so far, not the stated count, so the vertex lines
            // must come before the faces that use them.
            if (c < 0 || c >= verticesRead) return Refuse("face corner", c);
        }
        // Shifts the corners to stage indices: with vertexBase 100, corner 5 becomes vertex 105.
        // Material 0 is a placeholder until TextureLayers assigns the real one, since the material
        // reference may come later in the block.
        if (stage->AddFace(vertexBase + corner[0], vertexBase + corner[1], vertexBase + corner[2], 0) < 0)
            return Refuse("face past the stage's room", index);
        // The search ends at the end of the line or after kMtlIdScan tokens; without a hit the id
        // stays 0. Indexing by facesRead is within range because it was checked against faceCount
        // above.
        for (int t = 0; t < kMtlIdScan && *p; ++t) {
            p = ReadToken(token, p);
            if (!std::strcmp(token, "*MESH_MTLID")) {
                AseNextInt(p, &materialIds[size_t(facesRead)]);
                break;
            }
        }
        ++facesRead;
    } else if (!std::strcmp(k, "MESH_TVERT")) {
        int index;
        p = AseNextInt(p, &index);
        CornerSet& s = tex[texSet];
        // Also refuses a texture vertex that arrives before its set has been sized.
        if (!s.present || s.read >= s.count) return Refuse("texture vertex past the count", index);
        if (index != s.read) Logger::Instance()->Log(LOG_ERROR, "TVetex Counter Error (ReadAse)");
        double u, v;
        p = AseNextFloat(p, &u);
        AseNextFloat(p, &v);
        if (!AseBounded(u, ASE_VALUE_LIMIT) || !AseBounded(v, ASE_VALUE_LIMIT)) return Refuse(word, index);
        s.values[size_t(s.read) * 2] = float(u);
        // v is kept negated, and TransformUV works on this negated value.
        s.values[size_t(s.read) * 2 + 1] = -float(v);
        ++s.read;
    } else if (!std::strcmp(k, "MESH_TFACE") || !std::strcmp(k, "MESH_CFACE")) {
        // Both keywords share one layout: a face number, then three entry indices. Character 5
        // follows "MESH_" and tells texture from colour.
        const bool texture = k[5] == 'T';
        int index;
        p = AseNextInt(p, &index);
        CornerSet& s = texture ? tex[texSet] : colours;
        if (!s.present || s.facesRead >= s.faceCount)
            return Refuse(texture ? "texture face past the faces" : "colour face past the count", index);
        // Only texture faces have their number checked, and a mismatch is just logged; both kinds
        // are stored by position.
        if (texture && index != s.facesRead)
            Logger::Instance()->Log(LOG_ERROR, "TFace Counter Error (ReadAse)");
        for (int c = 0; c < 3; ++c) {
            int t;
            p = AseNextInt(p, &t);
            // Entry indices are validated here, so TextureLayers and VertexColours can index
            // `values` without checking again.
            if (t < 0 || t >= s.count)
                return Refuse(texture ? "texture face corner" : "colour face corner", t);
            s.faces[size_t(s.facesRead) * 3 + size_t(c)] = t;
        }
        ++s.facesRead;
    } else if (!std::strcmp(k, "MESH_NUMCVERTEX")) {
        int n;
        AseNextInt(p, &n);
        if (n < 0 || n > 3 * kObjectCountMax) return Refuse(word, n);
        // Colour faces already read index the list stated first.
        if (colours.count > 0 || colours.facesRead > 0) return Refuse("a second colour count", n);
        colours.values.assign(size_t(n) * 3, 0.0f);
        colours.count = n;
        colours.read = 0;
    } else if (!std::strcmp(k, "MESH_NUMCVFACES")) {
        int n;
        AseNextInt(p, &n);
        // Colour face i colours stage face i of the object.
        if (n < 0 || faceCount < 0 || n > faceCount) return Refuse(word, n);
        if (colours.present) return Refuse("a second colour face count", n);
        colours.faces.assign(size_t(n) * 3, 0);
        colours.faceCount = n;
        colours.facesRead = 0;
        // The colour set counts as present from its face count, not from its vertex count; an
        // object with colour vertices alone gets no vertex colours.
        colours.present = true;
    } else if (!std::strcmp(k, "MESH_VERTCOL")) {
        int index;
        p = AseNextInt(p, &index);
        if (colours.read >= colours.count) return Refuse("vertex colour past the count", index);
        for (int c = 0; c < 3; ++c) {
            double v;
            p = AseNextFloat(p, &v);
            if (!AseBounded(v, ASE_VALUE_LIMIT)) return Refuse(word, index);
            colours.values[size_t(colours.read) * 3 + size_t(c)] = float(v);
        }
        ++colours.read;
    } else if (!std::strcmp(k, "MATERIAL_REF")) {
        AseNextInt(p, &materialRef);
    }
    return true;
}

// The layer's texture transform applied to one corner; v is the stored, negated value.
void TransformUV(const AseMaterial& m, int layer, float u, float v, float* outU, float* outV) {
    // Converts radians to whole table steps, dropping the fraction: an angle of 1.0 gives 652.
    const double steps = std::trunc(double(m.angle[layer]) * kRadiansToSteps);
    // The remainder is taken while still a double, so a huge angle fits an int; the mask then
    // brings a negative step into table range. Infinite or NaN angles count as no rotation.
    const int k = std::isfinite(steps) ? int(std::fmod(steps, 4096.0)) & ANGLE_MASK : 0;
    // Table entries are scaled by 65536, so the division gives plain sine and cosine.
    const float c = CosTable[k] / 65536.0f;
    const float s = SinTable[k] / 65536.0f;
    // Rotation and tiling work around the texture centre, hence 0.5 off here and back on at the
    // end. The offset is subtracted after rotating and before tiling. With no rotation, no offset
    // and a tiling of 2, u = 0.75 gives 0.25 * 2 + 0.5 = 1.0.
    const float du = u - 0.5f, dv = v - 0.5f;
    *outU = ((du * c + dv * s) - m.uOffset[layer]) * m.uTiling[layer] + 0.5f;
    *outV = ((dv * c - du * s) - m.vOffset[layer]) * m.vTiling[layer] + 0.5f;
}

// Gives each face of the object its material and one texture link per material layer. It runs
// after the block has been read, because it needs the material reference, the face ids and both
// texture sets complete.
bool StageObjectReader::TextureLayers() {
    // Counts the faces actually added, which may be fewer than the object stated.
    const int faces = stage->faceCount - faceBase;
    smMTRL_SET* set = stage->materialSet;
    // The first set must have entries; a second set alone does not make the object textured.
    const bool textured = tex[0].present && tex[0].count > 0 && set && AseMaterialCount > 0;
    if (!textured) {
        // Untextured: material 0 and one layer without a texture.
        for (int f = 0; f < faces; ++f) {
            if (stage->AddTexLink(faceBase + f, 0, 0, 0, 0, 0, 0, 0) < 0)
                return Refuse("texture links past the stage's room", f);
            stage->SetFaceMaterial(faceBase + f, 0);
        }
        return true;
    }
    const bool second = tex[1].present;
    for (int f = 0; f < faces; ++f) {
        // Combines the object's material reference with the face's own id into a record of
        // AseMaterialTable, which the first pass filled. The record in turn names the engine
        // material.
        const int record = AseFaceMaterialRecord(materialRef, materialIds[size_t(f)]);
        if (record < 0) return Refuse("face material", materialIds[size_t(f)]);
        const AseMaterial& m = AseMaterialTable[record];
        const int e = m.materialIndex;
        if (e < 0 || e >= set->count) return Refuse("engine material", e);
        smMTRL& engine = set->materials[e];
        // Goes up once per face, not once per object.
        engine.inUse++;
        // Clamps the layer count to 0..MTRL_MAX_LAYERS before it is used to index `textures`.
        const int layers = engine.textureCount < 0                 ? 0
                           : engine.textureCount > MTRL_MAX_LAYERS ? MTRL_MAX_LAYERS
                                                                   : engine.textureCount;
        // With a second set, only the last layer takes its coordinates from it. Three layers use
        // sets 0, 0 and 1; a single layer uses set 1 alone.
        const int fromFirst = (second && layers > 0) ? layers - 1 : layers;
        for (int j = 0; j < layers; ++j) {
            const CornerSet& s = tex[j < fromFirst ? 0 : 1];
            // Stays all zero when the chosen set has no entries; the link is still added, so the
            // face keeps one link per layer.
            float uv[6] = {};
            if (s.present && s.count > 0)
                for (int c = 0; c < 3; ++c) {
                    const int t = s.faces[size_t(f) * 3 + size_t(c)];
                    TransformUV(m, j, s.values[size_t(t) * 2], s.values[size_t(t) * 2 + 1], &uv[c * 2],
                                &uv[c * 2 + 1]);
                }
            if (stage->AddTexLink(faceBase + f, engine.textures[j], uv[0], uv[1], uv[2], uv[3], uv[4],
                                  uv[5]) < 0)
                return Refuse("texture links past the stage's room", f);
        }
        stage->SetFaceMaterial(faceBase + f, e);
    }
    return true;
}

// Authored colours are averaged per vertex with one white sample.
bool StageObjectReader::VertexColours() {
    if (!colours.present) return true;
    // The white sample is both the starting sum of 1.0 and the starting use count of 1. A vertex
    // no colour face touches therefore stays white and never divides by zero, while one black
    // sample gives (1 + 0) / 2, stored as 127.
    std::vector<float> sum(size_t(verticesRead) * 3, 1.0f);
    std::vector<int> uses(size_t(verticesRead), 1);
    const int faces = stage->faceCount - faceBase;
    for (int i = 0; i < colours.facesRead && i < faces; ++i) {
        const smSTAGE_FACE& face = stage->faces[faceBase + i];
        for (int c = 0; c < 3; ++c) {
            // Back from the stage index to the object's own index, which the two arrays use.
            const int v = face.v[c] - vertexBase;
            const int cv = colours.faces[size_t(i) * 3 + size_t(c)];
            for (int k = 0; k < 3; ++k)
                sum[size_t(v) * 3 + size_t(k)] += colours.values[size_t(cv) * 3 + size_t(k)];
            ++uses[size_t(v)];
        }
    }
    for (int v = 0; v < verticesRead; ++v) {
        int rgb[3];
        for (int k = 0; k < 3; ++k)
            rgb[k] = int(255.0f * (sum[size_t(v) * 3 + size_t(k)] / float(uses[size_t(v)])));
        stage->SetVertexColour(vertexBase + v, rgb[0], rgb[1], rgb[2], 255);
    }
    return true;
}

// Call once, after the object's whole block has been read.
bool StageObjectReader::Finish() {
    return TextureLayers() && VertexColours();
}

// Reads the lines of one block, handing each to `line`; false when `line` refuses one or the
// text ends inside the block.
template <typename F> bool ReadBlock(FILE* file, F&& line) {
    char text[ASE_LINE_MAX];
    int level = 0;
    while (AseReadLine(file, text)) {
        if (!line(text)) return false;
        level += AseBraceDelta(text);
        if (level < 0) return true;
    }
    Logger::Instance()->Log(LOG_ERROR, "ASE stage refused: the text ends inside a block");
    return false;
}

// The binary name beside a text file, when the name with the new extension fits the name buffers
// (a cut name would be some other file).
bool BinaryName(const char* fileName, char (&out)[64]) {
    const char* name = ReplaceFileExt(fileName, "smd");
    const char* dot = std::strrchr(fileName, '.');
    // The stem's length plus 4 for ".smd": "stage/a.ase" has its dot at 7, so 11 characters are
    // expected. Any other length means the name was cut.
    const size_t expected = (dot ? size_t(dot - fileName) : std::strlen(fileName)) + 4;
    if (std::strlen(name) != expected) {
        Logger::Instance()->Log(LOG_ERROR, "ASE stage binary name too long: %s", fileName);
        return false;
    }
    std::memset(out, 0, sizeof(out));
    std::strncpy(out, name, sizeof(out) - 1);
    return true;
}

// The first pass: the material list and the sizes of the objects.
struct StageCounts {
    smMTRL_SET* set = nullptr;
    // 64-bit, so that adding up many objects cannot wrap before the limits are checked.
    long long vertices = 0, faces = 0;
    std::vector<bool> drawable; // per object, in file order
};

// *file becomes null when the material-list reader closed it.
bool CountStage(FILE** fileInOut, StageCounts& counts) {
    FILE* file = *fileInOut;
    char line[ASE_LINE_MAX];
    while (AseReadLine(file, line)) {
        char word[256];
        ReadToken(word, line);
        if (!std::strcmp(word, "*MATERIAL_LIST")) {
            if (counts.set) return Refuse("a second material list", 0);
            smMTRL_SET* set = nullptr;
            if (!ReadAseMaterialList(file, &set)) {
                *fileInOut = nullptr; // closed by the list reader
                return false;
            }
            counts.set = set;
        } else if (!std::strcmp(word, "*GEOMOBJECT")) {
            if (int(counts.drawable.size()) >= ASE_STAGE_OBJECT_MAX)
                return Refuse("objects past the limit", ASE_STAGE_OBJECT_MAX);
            int v = -1, f = -1;
            if (!CountAseGeomObject(file, &v, &f)) return false;
            if (v > STAGE_VERTEX_MAX || f > kObjectCountMax)
                return Refuse("object counts", v > STAGE_VERTEX_MAX ? v : f);
            // Mend: a count the object does not state is -1, which is not zero but shrank the
            // totals below what the other objects fill; it adds nothing, and such an object is not
            // drawable.
            const bool drawable = v > 0 && f > 0;
            // Recorded for every object, drawable or not, because the second pass finds its entry
            // by position in the file.
            counts.drawable.push_back(drawable);
            if (v > 0) counts.vertices += v;
            if (f > 0) counts.faces += f;
        }
    }
    // The totals may include counts from objects that are not drawn, so they are an upper bound on
    // what the second pass adds. Within these limits they also fit the int arguments of Init.
    if (counts.vertices > STAGE_VERTEX_MAX) return Refuse("vertices of the stage", counts.vertices);
    if (counts.faces > kStageFaceMax) return Refuse("faces of the stage", counts.faces);
    return true;
}

// The second pass: lights and drawable objects into the prepared stage.
bool ReadStage(FILE* file, smSTAGE* stage, const StageCounts& counts, std::vector<AseLight>& lights) {
    char line[ASE_LINE_MAX];
    size_t object = 0;
    while (AseReadLine(file, line)) {
        char word[256];
        ReadToken(word, line);
        if (!std::strcmp(word, "*LIGHTOBJECT")) {
            if (int(lights.size()) >= ASE_STAGE_LIGHT_MAX)
                return Refuse("lights past the limit", ASE_STAGE_LIGHT_MAX);
            AseLight light{};
            if (!ReadAseLightObject(file, &light)) return false;
            lights.push_back(light);
        } else if (!std::strcmp(word, "*GEOMOBJECT")) {
            // The text changed between the passes.
            if (object >= counts.drawable.size())
                return Refuse("an object the first pass did not see", long(object));
            // The position advances before the drawable test decides, so skipped objects still use
            // up their entry.
            if (counts.drawable[object++] && !ReadAseStageObject(file, stage)) return false;
        }
    }
    return true;
}

} // namespace

// Reads to the end of the object's block and leaves a count at -1 when it is not stated. If a
// count is stated twice here, the last one wins. Null means the text ended early; the file is not
// closed, so it stays the caller's.
FILE* CountAseGeomObject(FILE* file, int* vertexCount, int* faceCount) {
    if (!file) return nullptr;
    *vertexCount = *faceCount = -1;
    const bool ok = ReadBlock(file, [&](const char* line) {
        char word[256];
        const char* p = ReadToken(word, line);
        if (!std::strcmp(word, "*MESH_NUMVERTEX"))
            AseNextInt(p, vertexCount);
        else if (!std::strcmp(word, "*MESH_NUMFACES"))
            AseNextInt(p, faceCount);
        return true;
    });
    return ok ? file : nullptr;
}

// Vertices and faces go straight into the stage as they are read, so after a null return the stage
// holds part of the object. LoadAseStage releases the stage in that case.
FILE* ReadAseStageObject(FILE* file, smSTAGE* stage) {
    if (!file || !stage) return nullptr;
    StageObjectReader reader(stage);
    if (!ReadBlock(file, [&](const char* line) { return reader.Line(line); })) return nullptr;
    return reader.Finish() ? file : nullptr;
}

// Only the flags are reset here; any other field without a line in the block keeps the caller's
// value, which is why ReadStage passes a zeroed light.
FILE* ReadAseLightObject(FILE* file, AseLight* light) {
    if (!file || !light) return nullptr;
    light->flags = 0;
    int intensity = 0;
    const bool ok = ReadBlock(file, [&](const char* line) {
        char word[256];
        const char* p = ReadToken(word, line);
        if (!std::strcmp(word, "*NODE_NAME")) {
            char name[32];
            ReadQuotedText(name, p);
            static const struct {
                const char* word;
                uint32_t flag;
            } kinds[] = {{"dynamic:", ASE_LIGHT_DYNAMIC},
                         {"night:", ASE_LIGHT_NIGHT},
                         {"lens:", ASE_LIGHT_LENS},
                         {"obj:", ASE_LIGHT_OBJECT}};
            // A name may contain several of these words and then gets all their flags; the
            // position within the name does not matter.
            for (const auto& kind : kinds)
                if (std::strstr(name, kind.word)) light->flags |= kind.flag;
        } else if (!std::strcmp(word, "*LIGHT_COLOR")) {
            int32_t* out[3] = {&light->r, &light->g, &light->b};
            for (int32_t* o : out) {
                double v;
                p = AseNextFloat(p, &v);
                // A colour part of 1.0 becomes 255.
                if (!AseBounded(v, ASE_VALUE_LIMIT) || !AseToFixed(v, 255, o)) return Refuse(word, 0);
            }
        } else if (!std::strcmp(word, "*LIGHT_INTENS")) {
            double v;
            AseNextFloat(p, &v);
            // Intensity is fixed point where 256 means 1.0, matching the shift by 8 further down.
            if (!AseBounded(v, ASE_VALUE_LIMIT) || !AseToFixed(v, 256, &intensity)) return Refuse(word, 0);
        } else if (!std::strcmp(word, "*TM_POS")) {
            int32_t c[3];
            for (int32_t& x : c) {
                double v;
                p = AseNextFloat(p, &v);
                if (!AseToFixed(v, 256, &x)) return Refuse(word, 0);
            }
            light->x = c[0];
            light->y = c[2];
            light->z = c[1];
        } else if (!std::strcmp(word, "*LIGHT_MAPRANGE")) {
            double v;
            AseNextFloat(p, &v);
            // The factor is 16384 per unit of range, so a range of 100 is stored as 1638400.
            if (!AseToFixed(v, 256.0 * 0.25 * 256.0, &light->range)) return Refuse(word, 0);
        }
        return true;
    });
    if (!ok) return nullptr;
    // Scaling waits for the end of the block so that colour and intensity may come in either
    // order. Zero, which is also the value when no intensity is stated, leaves the colour
    // unscaled.
    if (intensity != 0) {
        // Weak intensities are raised to a quarter, keeping their sign: a colour part of 255 at
        // intensity 64 gives 255 * 64 >> 8 = 63.
        if (intensity > 0 && intensity < 64) intensity = 64;
        if (intensity < 0 && intensity > -64) intensity = -64;
        // Products in 64 bits: a bright colour times a strong intensity must not wrap.
        int32_t* rgb[3] = {&light->r, &light->g, &light->b};
        for (int32_t* c : rgb) {
            const int64_t scaled = (int64_t(*c) * intensity) >> 8;
            *c = int32_t(scaled > INT32_MAX ? INT32_MAX : scaled < INT32_MIN ? INT32_MIN : scaled);
        }
    }
    return file;
}

// Fills the caller's stage, or a new one when `stage` is null. On failure only a stage created
// here is released and deleted; the caller's own is left to the caller.
smSTAGE* LoadSmdStage(const char* fileName, smSTAGE* stage) {
    if (!fileName) return nullptr;
    smSTAGE* target = stage ? stage : new smSTAGE();
    if (target->LoadFile(fileName)) return target;
    if (!stage) {
        target->Release();
        delete target;
    }
    return nullptr;
}

smSTAGE* LoadAseStage(const char* fileName, smSTAGE* stage) {
    if (!fileName) return nullptr;
    GetFileDirectory(fileName);
    char smd[64];
    const bool named = BinaryName(fileName, smd);
    // The binary form is tried first. If it fails to load, control falls through to the text
    // import.
    if (UseSmdFiles && named && FindCurrentCacheFile(fileName, "smd", nullptr))
        if (smSTAGE* read = LoadSmdStage(smd, stage)) return read;

    FILE* file = win_fopen(fileName, "rb");
    if (!file) return nullptr;
    ClearAseLightmapTable();
    AseMaterialCount = 0; // no stale list of an earlier import maps these faces
    StageCounts counts;
    const bool counted = CountStage(&file, counts);
    // `file` is null when the material-list reader has already closed it, so it is not closed
    // twice.
    if (file) std::fclose(file);
    if (!counted) {
        if (counts.set) {
            counts.set->Release();
            delete counts.set;
        }
        AseMaterialCount = 0;
        return nullptr;
    }

    // A list without materials gives a stage without a material set, as its binary form reads back.
    if (counts.set && counts.set->count <= 0) {
        counts.set->Release();
        delete counts.set;
        counts.set = nullptr;
    }

    smSTAGE* target = stage ? stage : new smSTAGE();
    // The stage is sized from the first pass, which is why the text is read twice.
    target->Init(int(counts.vertices), int(counts.faces));
    // From here the set goes with the stage: the failure path below releases the stage and does
    // not touch counts.set separately.
    target->materialSet = counts.set;
    target->materials = counts.set ? counts.set->materials : nullptr;

    // Lights are held back until the geometry has been read, gridded and shaded.
    std::vector<AseLight> lights;
    bool ok = false;
    file = win_fopen(fileName, "rb");
    if (file) {
        ok = ReadStage(file, target, counts, lights);
        std::fclose(file);
    } else {
        Logger::Instance()->Log(LOG_ERROR, "ASE stage refused: cannot open %s again", fileName);
    }
    // The material table had to stay valid through ReadStage, where TextureLayers looks up its
    // records; after that it is emptied on success and failure alike.
    AseMaterialCount = 0;
    ok = ok && target->BuildGrid();
    if (!ok) {
        // A caller's stage is released as well, but only one created here is deleted.
        target->Release();
        if (!stage) delete target;
        return nullptr;
    }
    target->BuildNormalsAndShade(AseLightmapFlag ? 0 : 1);

    // Dynamic lights become light records of the stage. The others go to AddStaticLight, which
    // receives no flags, so a night or lens mark matters only on a light that is also dynamic.
    int kept = 0;
    for (const AseLight& l : lights) {
        if (l.flags & ASE_LIGHT_DYNAMIC)
            ++kept;
        else
            target->AddStaticLight(l.x, l.y, l.z, l.r, l.g, l.b, l.range);
    }
    if (kept) {
        // The records are allocated once for the exact number, hence the counting loop before the
        // adding loop.
        target->AllocLights(kept);
        for (const AseLight& l : lights)
            if (l.flags & ASE_LIGHT_DYNAMIC) target->AddLight(l.flags, l.x, l.y, l.z, l.r, l.g, l.b, l.range);
    }

    // ForceStageSmdWrite writes the binary even when reading binaries is turned off. A failed
    // write is only logged, because the stage in memory is complete.
    if ((UseSmdFiles || ForceStageSmdWrite) && named && !target->SaveFile(smd))
        Logger::Instance()->Log(LOG_ERROR, "Could not write the stage file %s", smd);
    return target;
}
