// The material list at the head of every ASE model or stage file: materials, multi-materials and
// their texture maps read into AseMaterialTable, lightmap materials flattened into plain
// multi-layer materials, identical records merged, and one engine material made per record.
#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/logger.h"
#include "engine/ase_import.h"
#include "engine/materials.h"
#include "base/text_helpers.h"

AseMaterial AseMaterialTable[ASE_MATERIAL_MAX];
AseLightmapEntry AseLightmapTable[ASE_LIGHTMAP_MAX];
int AseLightmapCount = 0;
int AseLightmapFlag = 0;
int AseMaterialCount = 0;

void ClearAseLightmapTable() {
    std::memset(AseLightmapTable, 0, sizeof(AseLightmapTable));
    AseLightmapCount = 0;
    AseLightmapFlag = 0;
}

// ---------------------------------------------------------------------------------------------
// Line handling shared with the geometry readers.

bool AseReadLine(FILE* file, char* line) {
    line[0] = 0;
    return std::fgets(line, ASE_LINE_MAX - 1, file) != nullptr;
}

// Mend: counting braces in the first two tokens only misses "*MESH_MAPPINGCHANNEL 2 {", so its
// closing brace ended the object early and its later lines (the material reference) were lost.
// All braces outside quotes count: a brace inside a quoted name is part of the name, and
// counting it would end or extend the block early and lose the materials or geometry after it.
int AseBraceDelta(const char* line) {
    int delta = 0;
    bool quoted = false;
    for (const char* p = line; *p; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted && *p == '{')
            ++delta;
        else if (!quoted && *p == '}')
            --delta;
    }
    return delta;
}

int AseParseInt(const char* token) {
    errno = 0;
    long long v = std::strtoll(token, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return (int)v;
}

double AseParseFloat(const char* token) {
    return std::strtod(token, nullptr);
}

const char* AseNextInt(const char* position, int* value) {
    char token[64];
    position = ReadToken(token, position);
    *value = AseParseInt(token);
    return position;
}

const char* AseNextFloat(const char* position, double* value) {
    char token[64];
    position = ReadToken(token, position);
    *value = AseParseFloat(token);
    return position;
}

bool AseBounded(double value, double limit) {
    return std::isfinite(value) && value <= limit && value >= -limit;
}

bool AseToFixed(double value, double scale, int32_t* out) {
    double v = value * scale;
    if (!std::isfinite(v) || v >= 1073741824.0 || v <= -1073741824.0) return false;
    *out = (int32_t)v;
    return true;
}

int AseFaceMaterialRecord(int materialRef, int materialId) {
    if (materialRef < 0 || materialRef >= AseMaterialCount) return -1;
    int first = AseMaterialTable[materialRef].firstSubMaterial;
    if (first == 0) return materialRef;
    long long record = (long long)first + materialId;
    if (record < 0 || record >= AseMaterialCount) return -1;
    return (int)record;
}

// ---------------------------------------------------------------------------------------------
// The list reader.

namespace {

struct NamedMaterial {
    int record;
    char name[64];
};

NamedMaterial NamedMaterials[ASE_NAMED_MATERIAL_MAX];
int NamedMaterialCount = 0;

// Sub-material lists may nest one level below a sub-material; deeper block levels hold maps.
constexpr int kListLevelMax = 16;

enum MapKind { MAP_KIND_DIFFUSE, MAP_KIND_OPACITY, MAP_KIND_IGNORED };

// A texture path of the text: the file name after its last backslash or colon, placed in the
// folder of the file being read.
void TextureFileName(char* out, const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == ':') name = p + 1;
    char joined[sizeof(AseTextureDir) + 256];
    std::snprintf(joined, sizeof(joined), "%s%s", AseTextureDir, name);
    std::memset(out, 0, 64);
    std::strncpy(out, joined, 63);
}

bool Refuse(const char* what, int value) {
    Logger::Instance()->Log(LOG_ERROR, "ASE material list refused: %s (%d)", what, value);
    return false;
}

struct ListReader {
    int nextFree = 0;
    int topCount = 0;
    int current = -1;
    int layer = -1;
    int top = -1;      // the current top-level material
    int topEntry = -1; // its lightmap-table entry
    int mapKind = MAP_KIND_DIFFUSE;
    int pendingStageOp = 0;
    int pendingForm = 0;
    int level = 0;
    int listBase[kListLevelMax] = {};
    int listCount[kListLevelMax] = {};
    std::vector<int> subCount = std::vector<int>(ASE_MATERIAL_MAX, 0); // sub-materials each record lists
    std::vector<char> isLightmap = std::vector<char>(ASE_MATERIAL_MAX, 0);

    bool Line(const char* line);
    bool Flatten();
};

bool ListReader::Line(const char* line) {
    char word[256];
    const char* p = ReadToken(word, line);
    if (!word[0]) return true;

    if (!std::strcmp(word, "*MATERIAL_COUNT")) {
        char value[64];
        ReadToken(value, p);
        int n = AseParseInt(value);
        // Mend: a count past the table, or a second count once sub-materials were placed, would
        // index past the table or lay top-level records over sub-material records.
        if (n < 0 || n > ASE_MATERIAL_MAX || nextFree != 0) return Refuse("material count", n);
        topCount = nextFree = n;
        return true;
    }
    if (!std::strcmp(word, "*MATERIAL")) {
        char value[64];
        ReadToken(value, p);
        int i = AseParseInt(value);
        // Mend: a material number outside the count would write past the table or over the
        // records of sub-materials.
        if (i < 0 || i >= topCount) return Refuse("material number", i);
        current = top = i;
        layer = -1;
        topEntry = -1;
        return true;
    }
    if (!std::strcmp(word, "*SUBMATERIAL")) {
        char value[64];
        ReadToken(value, p);
        int k = AseParseInt(value);
        // Mend: a sub-material outside its list would write over another material's record.
        if (level < 0 || level >= kListLevelMax || k < 0 || k >= listCount[level])
            return Refuse("sub-material number", k);
        current = listBase[level] + k;
        layer = -1;
        return true;
    }
    if (current < 0) return true; // nothing below belongs to a material yet
    AseMaterial& m = AseMaterialTable[current];

    if (!std::strcmp(word, "*MATERIAL_NAME")) {
        char name[256];
        ReadQuotedText(name, p);
        if (level == 1 && top >= 0) {
            if (AseLightmapCount >= ASE_LIGHTMAP_MAX) {
                Logger::Instance()->Log(LOG_ERROR, "MATERIAL Counter Error (ReadAse)");
                topEntry = ASE_LIGHTMAP_MAX - 1;
            } else {
                topEntry = AseLightmapCount++;
            }
            AseLightmapEntry& e = AseLightmapTable[topEntry];
            e = {};
            if (std::strstr(name, "*LM_")) {
                e.lightmap = 1;
                isLightmap[top] = 1;
                AseLightmapFlag = 1;
            }
        }
        for (const MaterialKeyword& k : MaterialNameFlags)
            if (std::strstr(name, k.word)) m.nameFlags |= (uint32_t)k.value;
        if (m.nameFlags && NamedMaterialCount < ASE_NAMED_MATERIAL_MAX) {
            NamedMaterial& n = NamedMaterials[NamedMaterialCount++];
            n.record = current;
            std::memset(n.name, 0, sizeof(n.name));
            std::strncpy(n.name, name, sizeof(n.name) - 1);
        }
        for (const MaterialKeyword& k : MaterialBlendNames)
            if (std::strstr(name, k.word)) {
                m.blendType = k.value;
                break;
            }
        return true;
    }
    if (!std::strcmp(word, "*NUMSUBMTLS")) {
        char value[64];
        ReadToken(value, p);
        int n = AseParseInt(value);
        // Mend: a list past the table's end would place sub-materials outside it.
        if (n < 0 || n > ASE_MATERIAL_MAX - nextFree) return Refuse("sub-material count", n);
        if (level < 0 || level >= kListLevelMax) return Refuse("sub-material nesting", level);
        int first = nextFree;
        nextFree += n;
        m.firstSubMaterial = first;
        subCount[current] = n;
        listBase[level] = first;
        listCount[level] = n;
        // A lightmap material keeps its own first sub-material and the size of the surface list
        // nested below it; any other material's entry follows the latest list read under it.
        if (topEntry >= 0) {
            AseLightmapEntry& e = AseLightmapTable[topEntry];
            if (e.lightmap && level == 1) {
                e.firstSubMaterial = first;
            } else if (e.lightmap) {
                e.nestedCount = n;
            } else {
                e.firstSubMaterial = first;
                e.nestedCount = n;
            }
        }
        return true;
    }
    if (!std::strcmp(word, "*MAP_DIFFUSE")) {
        mapKind = MAP_KIND_DIFFUSE;
        return true;
    }
    if (!std::strcmp(word, "*MAP_OPACITY")) {
        mapKind = MAP_KIND_OPACITY;
        return true;
    }
    if (!std::strcmp(word, "*MAP_AMBIENT")) {
        mapKind = MAP_KIND_IGNORED;
        return true;
    }
    if (!std::strcmp(word, "*MAP_NAME")) {
        char name[256];
        ReadQuotedText(name, p);
        pendingStageOp = 0;
        for (const MaterialKeyword& k : MaterialStageOpNames)
            if (std::strstr(name, k.word)) {
                pendingStageOp = k.value;
                break;
            }
        pendingForm = 0;
        for (int i = 0; i < (int)(sizeof(MaterialFormNames) / sizeof(MaterialFormNames[0])); ++i)
            if (std::strstr(name, MaterialFormNames[i])) {
                pendingForm = i;
                break;
            }
        return true;
    }
    if (!std::strcmp(word, "*BITMAP")) {
        char path[256];
        ReadQuotedText(path, p);
        if (mapKind == MAP_KIND_DIFFUSE) {
            if (m.mapCount >= MTRL_MAX_LAYERS) return Refuse("texture layers of a material", m.mapCount + 1);
            layer = m.mapCount++;
            TextureFileName(m.mapFileNames[layer], path);
            m.stageOp[layer] = pendingStageOp;
            m.form[layer] = pendingForm;
        } else if (mapKind == MAP_KIND_OPACITY) {
            TextureFileName(m.opacityMapName, path);
        }
        return true;
    }
    float* transform = nullptr;
    if (!std::strcmp(word, "*UVW_U_OFFSET"))
        transform = m.uOffset;
    else if (!std::strcmp(word, "*UVW_V_OFFSET"))
        transform = m.vOffset;
    else if (!std::strcmp(word, "*UVW_U_TILING"))
        transform = m.uTiling;
    else if (!std::strcmp(word, "*UVW_V_TILING"))
        transform = m.vTiling;
    else if (!std::strcmp(word, "*UVW_ANGLE"))
        transform = m.angle;
    if (transform) {
        char value[64];
        ReadToken(value, p);
        double v = AseParseFloat(value);
        // Mend: a value that is no finite number of sane size cannot be held as a float.
        if (!AseBounded(v, ASE_VALUE_LIMIT)) return Refuse("texture transform", layer);
        if (layer >= 0) transform[layer] = (float)v;
        return true;
    }
    if (!std::strcmp(word, "*MATERIAL_TWOSIDED")) {
        m.twoSided = 1;
    } else if (!std::strcmp(word, "*MATERIAL_DIFFUSE")) {
        for (float& c : m.diffuse) {
            char value[64];
            p = ReadToken(value, p);
            double v = AseParseFloat(value);
            if (!AseBounded(v, ASE_VALUE_LIMIT)) return Refuse("diffuse colour", current);
            c = (float)v;
        }
    } else if (!std::strcmp(word, "*MATERIAL_TRANSPARENCY") || !std::strcmp(word, "*MATERIAL_SELFILLUM")) {
        char value[64];
        ReadToken(value, p);
        double v = AseParseFloat(value);
        if (!AseBounded(v, ASE_VALUE_LIMIT)) return Refuse(word + 1, current);
        float& field = word[10] == 'T' ? m.transparency : m.selfIllum;
        if (field == 0) field = (float)v;
    }
    return true;
}

// Lightmap materials become their surface materials with the lightmap as one more layer; the
// sub-material lists are packed right after the top-level materials.
bool ListReader::Flatten() {
    std::vector<AseMaterial> old(AseMaterialTable, AseMaterialTable + nextFree);
    std::vector<int> moved(nextFree, -1); // new place of each record, -1 when it is gone
    std::memset(AseMaterialTable + topCount, 0, sizeof(AseMaterial) * (size_t)(nextFree - topCount));
    for (int i = 0; i < topCount; ++i)
        moved[i] = i;

    int running = topCount;
    for (int i = 0; i < topCount; ++i) {
        AseMaterial& top = AseMaterialTable[i];
        int first = top.firstSubMaterial;
        if (isLightmap[i]) {
            // Mend: with fewer than two sub-materials the lightmap part would be read from a
            // record of another material.
            if (first == 0 || subCount[i] < 2)
                return Refuse("lightmap material without its two sub-materials", i);
            const AseMaterial& surfaces = old[first];
            const AseMaterial& light = old[first + 1];
            int n = subCount[first];
            int from = surfaces.firstSubMaterial;
            if (n > 0 && (from <= 0 || from + n > nextFree)) return Refuse("lightmap surface list", i);
            for (int k = 0; k < n; ++k) {
                AseMaterial& r = AseMaterialTable[running + k];
                r = old[from + k];
                moved[from + k] = running + k;
                if (r.mapCount >= MTRL_MAX_LAYERS) return Refuse("lightmap layer past the last layer", i);
                int j = r.mapCount++;
                std::memcpy(r.mapFileNames[j], light.mapFileNames[0], sizeof(r.mapFileNames[j]));
                r.stageOp[j] = light.stageOp[0];
                r.form[j] = light.form[0];
                r.uOffset[j] = light.uOffset[0];
                r.vOffset[j] = light.vOffset[0];
                r.uTiling[j] = light.uTiling[0];
                r.vTiling[j] = light.vTiling[0];
                r.angle[j] = light.angle[0];
            }
            top.firstSubMaterial = running;
            running += n;
        } else if (first != 0) {
            int n = subCount[i];
            for (int k = 0; k < n; ++k) {
                AseMaterialTable[running + k] = old[first + k];
                moved[first + k] = running + k;
            }
            top.firstSubMaterial = running;
            running += n;
        }
    }
    for (int e = 0; e < NamedMaterialCount; ++e) {
        NamedMaterial& n = NamedMaterials[e];
        int to = moved[n.record];
        if (to < 0) {
            Logger::Instance()->Log(LOG_ERROR, "ASESCRIPT MATNUM Error (ReadAse)");
            to = 0;
        }
        n.record = to;
    }
    nextFree = running;
    return true;
}

// The sum over the record's bytes of byte[k] * (k + 5) * 10: records equal byte for byte have
// equal sums.
uint32_t RecordHash(const AseMaterial& m) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&m);
    uint32_t sum = 0;
    for (uint32_t k = 0; k < sizeof(AseMaterial); ++k)
        sum += (uint32_t)b[k] * (k + 5) * 10;
    return sum;
}

bool ReadList(FILE* file, ListReader& reader) {
    char line[ASE_LINE_MAX];
    while (AseReadLine(file, line)) {
        if (!reader.Line(line)) return false;
        reader.level += AseBraceDelta(line);
        if (reader.level < 0) return true;
    }
    Logger::Instance()->Log(LOG_ERROR, "ASE material list refused: the text ends inside the list");
    return false;
}

} // namespace

static_assert(sizeof(AseMaterial) % 4 == 0, "the record hash walks the record without padding");

FILE* ReadAseMaterialList(FILE* file, smMTRL_SET** outSet) {
    if (outSet) *outSet = nullptr;
    AseMaterialCount = 0;
    if (!file) return nullptr;
    std::memset(AseMaterialTable, 0, sizeof(AseMaterialTable));
    NamedMaterialCount = 0;

    ListReader reader;
    if (!ReadList(file, reader) || (AseLightmapFlag && !reader.Flatten())) {
        std::fclose(file);
        return nullptr;
    }
    int count = reader.nextFree;

    // Only the first earlier record with the same sum is compared.
    std::unordered_map<uint32_t, int> firstWithHash;
    std::vector<int> twin(count, -1);
    int unique = 0;
    for (int r = 0; r < count; ++r) {
        auto [it, added] = firstWithHash.emplace(RecordHash(AseMaterialTable[r]), r);
        int q = it->second;
        if (!added && q > 0 &&
            !strcasecmp(AseMaterialTable[q].mapFileNames[0], AseMaterialTable[r].mapFileNames[0]))
            twin[r] = q;
        if (twin[r] < 0) ++unique;
    }

    smMTRL_SET* set = new smMTRL_SET(unique);
    for (int r = 0; r < count; ++r) {
        AseMaterial& m = AseMaterialTable[r];
        if (twin[r] >= 0) {
            m.materialIndex = AseMaterialTable[twin[r]].materialIndex;
            m.useCounter = 1;
            continue;
        }
        const char* name = nullptr;
        for (int e = 0; e < NamedMaterialCount; ++e)
            if (NamedMaterials[e].record == r) {
                name = NamedMaterials[e].name;
                break;
            }
        set->AddAseMaterial(&m, name);
    }
    AseMaterialCount = count;
    if (outSet)
        *outSet = set;
    else
        delete set;
    return file;
}
