// The sky file: sets of dome layers with their light and fog, read line by line, and the loading
// of the dome models it names.
#include "engine/engine_config.h"
#include "base/logger.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/sky.h"
#include "win32.h"
#include "win32_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kWordsMax = 12; // the longest line ("Fog:") has ten words

struct SkyLine {
    char words[kWordsMax][SKY_WORD_MAX];
    int count;
};

// Splits a line into blank-separated words. 0 when a word does not fit its 64-byte field: such a
// line is refused as a whole. Words past the longest line's are not needed and are dropped.
int SplitSkyLine(const char* text, SkyLine* line) {
    line->count = 0;
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' || *p == '\v')
            ++p;
        if (!*p) return 1;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '\f' && *p != '\v')
            ++p;
        size_t length = size_t(p - start);
        if (length >= size_t(SKY_WORD_MAX)) return 0;
        if (line->count < kWordsMax) {
            std::memcpy(line->words[line->count], start, length);
            line->words[line->count][length] = 0;
            ++line->count;
        }
    }
}

// Reads numbers from word `first` on into the given fields, stopping at the first word that is
// missing or not a number: the fields after it keep their values.
int ReadNumbers(const SkyLine& line, int first, int32_t* const* fields, int fieldCount) {
    for (int k = 0; k < fieldCount; ++k) {
        int w = first + k;
        if (w >= line.count) return k;
        char* end = nullptr;
        long value = std::strtol(line.words[w], &end, 10);
        if (end == line.words[w]) return k;
        *fields[k] = int32_t(value);
    }
    return fieldCount;
}

// The numbers of a line with free words between them (word `first`, then every second word).
int ReadSpacedNumbers(const SkyLine& line, int first, int32_t* const* fields, int fieldCount) {
    for (int k = 0; k < fieldCount; ++k) {
        int w = first + 2 * k;
        if (w >= line.count) return k;
        char* end = nullptr;
        long value = std::strtol(line.words[w], &end, 10);
        if (end == line.words[w]) return k;
        *fields[k] = int32_t(value);
    }
    return fieldCount;
}

bool IsKey(const SkyLine& line, const char* key) {
    return line.count > 0 && _stricmp(line.words[0], key) == 0;
}

// Reads one line of at most SKY_LINE_MAX characters. A longer line is read to its end and
// reported as too long. 0 at the end of the file.
int ReadSkyLine(FILE* file, char* buffer, int* tooLong) {
    *tooLong = 0;
    if (!std::fgets(buffer, SKY_LINE_MAX + 1, file)) return 0;
    size_t length = std::strlen(buffer);
    if (length == size_t(SKY_LINE_MAX) && buffer[length - 1] != '\n') {
        int c = std::fgetc(file);
        if (c == '\n' || c == EOF) return 1; // exactly 255 characters
        *tooLong = 1;
        while (c != '\n' && c != EOF)
            c = std::fgetc(file);
    }
    return 1;
}

void LogSkyLine(const char* fileName, int lineNumber, const char* what) {
    Logger::Instance()->Log(LOG_ERROR, "[smSKY::Load] %s line %d refused: %s", fileName, lineNumber, what);
}

} // namespace

int smSKY::Load() {
    // The 16-bit name carries a trailing blank as the game has always asked for it.
    return LoadFile(smConfig.colorBits == 32 ? "Effect\\Sky\\test32.txt" : "Effect\\Sky\\test16.txt ");
}

int smSKY::LoadFile(const char* fileName) {
    FILE* file = win_fopen(fileName, "rb");
    if (!file) return 0;

    // Values carry over from one set to the next and from one layer to the next.
    smSKY_SET carry{};
    carry.fogStart = 50;
    carry.fogEnd = 5000;
    int32_t layerRed = 255, layerGreen = 255, layerBlue = 255, layerAlpha = 255;

    smSKY_SET* open = nullptr; // the set being read
    smSKY_SET overflowSet{};   // reads a set that does not fit the table, to be dropped
    int startSky = current;

    char text[SKY_LINE_MAX + 2];
    SkyLine line;
    int lineNumber = 0;
    int tooLong = 0;
    while (ReadSkyLine(file, text, &tooLong)) {
        ++lineNumber;
        if (tooLong) {
            LogSkyLine(fileName, lineNumber, "longer than 255 characters");
            continue;
        }
        if (!SplitSkyLine(text, &line)) {
            LogSkyLine(fileName, lineNumber, "a word of 64 characters or more");
            continue;
        }
        if (line.count == 0) continue;

        if (!open) {
            if (IsKey(line, "TestMode:")) {
                int32_t* f[] = {&testMode};
                ReadNumbers(line, 1, f, 1);
            } else if (IsKey(line, "StartSky:")) {
                int32_t value = startSky;
                int32_t* f[] = {&value};
                ReadNumbers(line, 1, f, 1);
                startSky = value;
            } else if ((line.count == 1 && std::strcmp(line.words[0], "{") == 0) ||
                       (line.count >= 2 && std::strcmp(line.words[1], "{") == 0)) {
                if (setCount < SKY_SET_MAX) {
                    open = &sets[setCount];
                } else {
                    LogSkyLine(fileName, lineNumber, "more sets than the table holds");
                    open = &overflowSet;
                }
                *open = smSKY_SET{};
                open->lightRed = carry.lightRed;
                open->lightGreen = carry.lightGreen;
                open->lightBlue = carry.lightBlue;
                open->darkness = carry.darkness;
                open->fogRed = carry.fogRed;
                open->fogGreen = carry.fogGreen;
                open->fogBlue = carry.fogBlue;
                open->fogAlpha = carry.fogAlpha;
                open->fogStart = carry.fogStart;
                open->fogEnd = carry.fogEnd;
                open->lightDelay = SKY_LIGHT_DELAY;
                open->fogOn = 0;
                open->clipping = 1;
            }
            continue;
        }

        if (std::strcmp(line.words[0], "}") == 0) {
            carry = *open;
            if (open != &overflowSet) ++setCount;
            open = nullptr;
        } else if (IsKey(line, "LightColor:")) {
            int32_t* f[] = {&open->lightRed, &open->lightGreen, &open->lightBlue};
            ReadNumbers(line, 1, f, 3);
        } else if (IsKey(line, "LightDark:")) {
            int32_t* f[] = {&open->darkness};
            ReadNumbers(line, 1, f, 1);
        } else if (IsKey(line, "FileName:")) {
            if (line.count < 2) {
                LogSkyLine(fileName, lineNumber, "a layer without a file name");
                continue;
            }
            if (open->layerCount >= SKY_LAYER_MAX) {
                LogSkyLine(fileName, lineNumber, "more layers than a set holds");
                continue;
            }
            smSKY_LAYER& layer = open->layers[open->layerCount++];
            layer = smSKY_LAYER{};
            std::strcpy(layer.fileName, line.words[1]); // fits: SplitSkyLine checked it
            int32_t* g[] = {&layer.alphaGroup};
            ReadNumbers(line, 3, g, 1);
            int32_t* f[] = {&layerRed, &layerGreen, &layerBlue, &layerAlpha};
            ReadNumbers(line, 5, f, 4);
            layer.red = layerRed;
            layer.green = layerGreen;
            layer.blue = layerBlue;
            layer.alpha = layerAlpha;
        } else if (IsKey(line, "Fog:")) {
            open->fogOn = 1;
            int32_t* spaced[] = {&open->fogStart, &open->fogEnd, &open->fogRed};
            if (ReadSpacedNumbers(line, 2, spaced, 3) == 3) {
                int32_t* f[] = {&open->fogGreen, &open->fogBlue, &open->fogAlpha};
                ReadNumbers(line, 7, f, 3);
            }
        } else if (IsKey(line, "Clipping:")) {
            int32_t* f[] = {&open->clipping};
            ReadNumbers(line, 1, f, 1);
        }
    }
    std::fclose(file);

    // A file that ends inside a set keeps the set read so far.
    if (open) {
        LogSkyLine(fileName, lineNumber, "the file ends inside a set");
        if (open != &overflowSet) ++setCount;
    }

    // Mend: a start index below -1 would be read before the set table when drawn; it means no set.
    // One beyond the sets is kept: every reader of the current set skips it.
    if (startSky < -1) {
        Logger::Instance()->Log(LOG_ERROR, "[smSKY::Load] %s: StartSky %d is not a set (%d sets)", fileName,
                                startSky, setCount);
        startSky = -1;
    }
    current = startSky;

    LoadModels();

    // Mend: test mode with a start index beyond the sets would read a set that does not exist.
    if (current != -1 && current < setCount && testMode != 0) {
        SetFogTargets(sets[current]);
        SetPendingLight(sets[current]);
        step = 0;
    }
    loaded = 1;
    return 1;
}

void smSKY::LoadModels() {
    for (int s = 0; s < setCount; ++s) {
        smSKY_SET& set = sets[s];
        for (int l = 0; l < set.layerCount; ++l) {
            smSKY_LAYER& layer = set.layers[l];
            if (layer.model) continue;
            layer.model = LoadAseModel(layer.fileName, nullptr);
            if (!layer.model) {
                Logger::Instance()->Log(LOG_ERROR, "[smSKY::Load] dome model not loaded: (%s)",
                                        layer.fileName);
                continue;
            }
            smMODEL* model = layer.model;
            model->ClearNormals();
            for (int m = 0; m < model->meshCount && m < MODEL_MESH_MAX; ++m) {
                smMESH* mesh = model->meshes[m];
                if (!mesh) continue;
                mesh->shadeMode = 0;
                mesh->clipMask = set.clipping ? 61 : 17;
            }
            if (model->materials) model->materials->LoadTextures(0);
        }
    }
}

void smSKY::ReleaseSets() {
    for (int s = 0; s < setCount; ++s) {
        smSKY_SET& set = sets[s];
        for (int l = 0; l < set.layerCount; ++l) {
            delete set.layers[l].model;
            set.layers[l].model = nullptr;
        }
        set.layerCount = 0;
    }
    setCount = 0;
    current = -1;
}

smSKY::~smSKY() {
    ReleaseSets();
}
