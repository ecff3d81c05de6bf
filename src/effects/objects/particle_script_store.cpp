// Particle-script files: the tokenizer, the token kinds and the store of scripts and particle
// textures.
#include "effects/objects/particle_script_store.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/logger.h"
#include "engine/materials.h"
#include "win32.h"

namespace {

// Splits script text into classified tokens and keeps the results by name, next to the images
// registered for particle textures. LoadScriptFile reads a file and passes it to AddScript, which
// runs TokenizeParticleScript; each finished token gets its kind from ClassifyParticleToken before
// it is stored, so the parser works on kinds and seldom on text. Scripts are looked up without
// regard to case, textures by exact name. Both lists are bounded, and their counters move together
// with the vectors.
bool IsBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The equals sign is not in this set, so it needs blanks around it: SIZE=5 stays one word, while
// SIZE = 5 gives three tokens. The slash is handled by the tokenizer, which must first rule out a
// comment.
bool IsPunctuation(unsigned char c) {
    return c == '(' || c == ')' || c == ',' || c == '{' || c == '}';
}

// Changes ASCII letters only and ignores the locale, so other bytes pass through unaltered.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The keyword table, searched in order; the first word found in the token gives its kind.
struct KeywordRule {
    const char* word;
    int32_t kind;
    bool whole; // the token must be exactly the word
};
// SO and AT must match whole tokens because longer keywords contain them: SOURCEBLENDMODE begins
// with SO, and EMITRATE has AT inside. The other words match anywhere in a token, so BLEND_ has to
// precede COLOR and ALPHA, or BLEND_COLOR would become an event word.
constexpr KeywordRule kKeywords[] = {
    {"PARTICLESYSTEM", PTK_SYSTEM, false},
    {"EVENTSEQUENCE", PTK_SEQUENCE, false},
    {"RANDOM", PTK_RANDOM, false},
    {"XYZ", PTK_XYZ, false},
    {"RGBA", PTK_RGBA, false},
    {"FADE", PTK_FADE, false},
    {"OUTLENGTH", PTK_OUTLENGTH, false},
    {"INLENGTH", PTK_INLENGTH, false},
    {"INITIAL", PTK_INITIAL, false},
    {"FINAL", PTK_FINAL, false},
    {"TEXTURE", PTK_TEXTURE, false},
    {"SO", PTK_SO, true},
    {"AT", PTK_AT, true},
    {"PARTICLETYPE", PTK_PARTICLE_TYPE, false},
    {"TYPE_", PTK_TYPE_WORD, false},
    {"BLEND_", PTK_BLEND_WORD, false},
    {"SOURCEBLENDMODE", PTK_BLEND_PROPERTY, false},
    {"DESTBLENDMODE", PTK_BLEND_PROPERTY, false},
    {"LIFETIME", PTK_NUMERIC_PROPERTY, false},
    {"EMITRATE", PTK_NUMERIC_PROPERTY, false},
    {"NUMPARTICLES", PTK_NUMERIC_PROPERTY, false},
    {"LOOPS", PTK_NUMERIC_PROPERTY, false},
    {"DELAY", PTK_NUMERIC_PROPERTY, false},
    {"SPAWNDIR", PTK_VECTOR_PROPERTY, false},
    {"GRAVITY", PTK_VECTOR_PROPERTY, false},
    {"EMITRADIUS", PTK_VECTOR_PROPERTY, false},
    {"POSITION", PTK_POSITION, false},
    {"SIZE", PTK_EVENT_WORD, false},
    {"EVENTTIMER", PTK_EVENT_WORD, false},
    {"SIZEEXT", PTK_EVENT_WORD, false},
    {"PARTANGLE", PTK_EVENT_WORD, false},
    {"LOCALANGLE", PTK_EVENT_WORD, false},
    {"VELOCITY", PTK_EVENT_WORD, false},
    {"COLOR", PTK_EVENT_WORD, false},
    {"ALPHA", PTK_EVENT_WORD, false},
};

// Takes over the text and leaves the caller's buffer empty for the next word. Empty text adds
// nothing, so the tokenizer can call this at every boundary without checking.
void EmitToken(std::vector<ParticleScriptToken>& out, std::string& text) {
    if (text.empty()) return;
    ParticleScriptToken token;
    token.text.swap(text);
    ClassifyParticleToken(token);
    out.push_back(std::move(token));
    text.clear();
}

void EmitByte(std::vector<ParticleScriptToken>& out, char c) {
    std::string one(1, c);
    EmitToken(out, one);
}

bool EqualsNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

} // namespace

void ParticleScriptMessage(const char* format, ...) {
    char line[Logger::BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    // A message longer than the buffer is cut off. The finished line is then logged through "%s",
    // so a percent sign from script text is not taken as a format.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    Logger::Instance()->Log(LOG_DEBUG, "%s", line);
}

// The limits are tested first because converting a double outside the float range is undefined;
// 1e300 becomes FLT_MAX.
float ParticleNumberToFloat(double value) {
    if (std::isnan(value)) return 0.0f;
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return float(value);
}

int32_t ParticleTruncate(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return int32_t(value);
}

double ParticleScriptToken::Number() const {
    // strtod stops at the first character that does not fit, so 1.5f reads as 1.5.
    double v = std::strtod(text.c_str(), nullptr);
    return std::isnan(v) ? 0.0 : v;
}

std::string ParticleScriptToken::StringValue() const {
    std::string out;
    for (char c : text)
        if (c != '"') out += c;
    return out;
}

int ClassifyParticleToken(ParticleScriptToken& token) {
    // The first byte alone decides everything except keywords. A number must begin with a digit or
    // a minus sign, so .5 becomes PTK_OTHER. Empty text counts as byte 0 and also ends as
    // PTK_OTHER.
    const unsigned char first = token.text.empty() ? 0 : static_cast<unsigned char>(token.text[0]);
    int32_t kind;
    if ((first >= '0' && first <= '9') || first == '-')
        kind = PTK_NUMBER;
    else if (first == '=')
        kind = PTK_EQUALS;
    else if (first == ',')
        kind = PTK_COMMA;
    else if (first == '(')
        kind = PTK_OPEN_PAREN;
    else if (first == ')')
        kind = PTK_CLOSE_PAREN;
    else if (first == '{')
        kind = PTK_OPEN_BRACE;
    else if (first == '}')
        kind = PTK_CLOSE_BRACE;
    else if (first == '"')
        kind = PTK_STRING;
    else {
        // Only words get here, so quoted names keep their spelling.
        for (char& c : token.text)
            c = Upper(c);
        kind = PTK_OTHER;
        for (const KeywordRule& rule : kKeywords) {
            if (rule.whole ? token.text == rule.word : Contains(token.text, rule.word)) {
                kind = rule.kind;
                break;
            }
        }
    }
    token.kind = kind;
    return kind;
}

// A state machine over single bytes; current holds the unfinished word or string. Null text gives
// an empty list.
std::vector<ParticleScriptToken> TokenizeParticleScript(const char* text) {
    enum State { BETWEEN, WORD, STRING, COMMENT };
    std::vector<ParticleScriptToken> out;
    if (!text) return out;
    std::string current;
    State state = BETWEEN;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Looking one byte ahead stays within the text, since p[1] is at worst the terminator.
        const bool comment = c == '/' && p[1] == '/';
        switch (state) {
        case BETWEEN:
            if (IsBlank(c)) {
            } else if (comment) {
                state = COMMENT;
            } else if (c == '"') {
                // The opening quote is kept, as it is what marks the token as a string later.
                current = "\"";
                state = STRING;
            } else if (IsPunctuation(c) || c == '/') {
                EmitByte(out, char(c));
            } else {
                current = char(c);
                state = WORD;
            }
            break;
        case WORD:
            if (IsBlank(c)) {
                EmitToken(out, current);
                state = BETWEEN;
            } else if (comment) {
                EmitToken(out, current);
                state = COMMENT;
            } else if (c == '"') {
                EmitToken(out, current);
                current = "\"";
                state = STRING;
            } else if (IsPunctuation(c) || c == '/') {
                EmitToken(out, current);
                // The state stays WORD with an empty buffer, so the next byte simply starts a new
                // word: XYZ(1 gives XYZ, ( and 1.
                EmitByte(out, char(c));
            } else {
                current += char(c);
            }
            break;
        case STRING:
            // Blanks, line breaks and slashes are ordinary text inside quotes, and there is no
            // escape; the next quote ends the string.
            current += char(c);
            if (c == '"') {
                EmitToken(out, current);
                state = BETWEEN;
            }
            break;
        case COMMENT:
            if (c == '\n') {
                current.clear();
                state = BETWEEN;
            }
            break;
        }
    }
    // Stores a word that runs up to the end of the text, and also a string that was never closed.
    EmitToken(out, current); // empty after a comment: nothing
    return out;
}

// --- The store ---

ParticleScriptStore::ParticleScriptStore() {
    // AddScript hands out pointers into this vector. Reserving the maximum, which AddScript does
    // not exceed, keeps push_back from moving the elements under them.
    scripts.reserve(PARTICLE_SCRIPT_MAX);
    textures.reserve(PARTICLE_TEXTURE_MAX);
}

// Pointers obtained from AddScript or FindScript are invalid after this call.
void ParticleScriptStore::Reset() {
    scripts.clear();
    textures.clear();
    scriptCount = 0;
    textureCount = 0;
    scripts.reserve(PARTICLE_SCRIPT_MAX);
    textures.reserve(PARTICLE_TEXTURE_MAX);
    textureLimitReported = false;
}

bool ParticleScriptStore::LoadScriptFile(const char* path) {
    if (!path) return false;
    FILE* file = win_fopen(path, "r+t");
    if (!file) return false;
    char text[PARTICLE_SCRIPT_FILE_MAX + 1];
    // The buffer has one byte more than is read, leaving room for the terminator. A longer file is
    // cut at the limit, and its remaining text never reaches the tokenizer.
    const size_t n = std::fread(text, 1, PARTICLE_SCRIPT_FILE_MAX, file);
    std::fclose(file);
    text[n] = '\0';

    std::string name = path;
    const size_t dot = name.rfind('.');
    // The extension goes first, then the folder up to the last backslash: "effect\fire.part" is
    // stored as "fire".
    if (dot != std::string::npos) name.erase(dot);
    const size_t slash = name.rfind('\\');
    if (slash != std::string::npos) name.erase(0, slash + 1);

    AddScript(text, name.c_str()); // a refused script is dropped without a word
    return true;
}

CompiledParticleScript* ParticleScriptStore::AddScript(const char* text, const char* name) {
    // The first script of a name wins, and names differing only in case count as the same.
    if (!name || scriptCount >= PARTICLE_SCRIPT_MAX || FindScript(name)) return nullptr;
    CompiledParticleScript script;
    script.name = name;
    script.tokens = TokenizeParticleScript(text);
    scripts.push_back(std::move(script));
    ++scriptCount;
    return &scripts.back();
}

CompiledParticleScript* ParticleScriptStore::FindScript(const char* name) {
    if (!name) return nullptr;
    for (CompiledParticleScript& s : scripts)
        if (EqualsNoCase(s.name, name)) return &s;
    return nullptr;
}

// Gives the image index, or -1 when there is none. The comparison is case-sensitive, so callers
// pass upper-case names, as the folder load and the script parser do.
int ParticleScriptStore::LoadTexture(const char* name) {
    if (!name) return -1;
    // Mend: a registered name is found before the limit is tested; tested first, the limit would
    // take from every sequence started after the store filled the texture it had been given.
    for (const ParticleTextureEntry& e : textures)
        if (e.name == name) return e.image;
    if (textureCount >= PARTICLE_TEXTURE_MAX) {
        // A sequence whose texture cannot be registered is not drawn.
        if (!textureLimitReported)
            ParticleScriptMessage("Particle texture \"%s\" not registered: %d textures are registered", name,
                                  PARTICLE_TEXTURE_MAX);
        textureLimitReported = true;
        return -1;
    }
    const std::string path = std::string("effect\\particle\\") + name;
    const int image = RegisterImage(path.c_str(), nullptr, 0, 0, 0, 4);
    // A failed registration is not recorded, so the next request for the same name tries again.
    if (image == -1) return -1;
    ImageMaterials->LoadTextures(0);
    textures.push_back({image, name});
    ++textureCount;
    return image;
}

// Returns 1 even when nothing matches the pattern or a texture fails to register.
int ParticleScriptStore::LoadTextureFolder(const char* pattern) {
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return 1;
    do {
        // In a do-while loop, continue goes to the condition, so the search still moves on to the
        // next file.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string name = found.cFileName;
        if (name.size() <= 3) continue;
        for (char& c : name)
            c = Upper(c);
        LoadTexture(name.c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return 1;
}

// --- The reader's cursor ---

const ParticleScriptToken& ParticleScriptReader::Current() const {
    // Static because a reference is returned; it has to outlive the call.
    static const ParticleScriptToken kEnd{"", PTK_END};
    return pos_ < tokens_.size() ? tokens_[pos_] : kEnd;
}
