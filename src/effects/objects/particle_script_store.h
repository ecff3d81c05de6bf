// The particle-script language: ".part" files split into classified tokens, kept by name in the
// script store together with the particle textures the scripts name, and the token reader the
// emitter's parser walks at every start of a script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int PARTICLE_SCRIPT_MAX = 600;
constexpr int PARTICLE_TEXTURE_MAX = 300;
constexpr int PARTICLE_SCRIPT_FILE_MAX = 6000; // bytes of a script file that are read

// Token kinds. PTK_END is the reader's sentinel past the last token, never stored.
enum ParticleTokenKind : int32_t {
    PTK_END = -1,
    PTK_OTHER = 0,
    PTK_NUMBER,
    PTK_EQUALS,
    PTK_COMMA,
    PTK_OPEN_PAREN,
    PTK_CLOSE_PAREN,
    PTK_OPEN_BRACE,
    PTK_CLOSE_BRACE,
    PTK_STRING,
    PTK_SYSTEM,
    PTK_SEQUENCE,
    PTK_RANDOM,
    PTK_XYZ,
    PTK_RGBA,
    PTK_FADE,
    PTK_OUTLENGTH,
    PTK_INLENGTH,
    PTK_INITIAL,
    PTK_FINAL,
    PTK_TEXTURE,
    PTK_SO,
    PTK_AT,
    PTK_PARTICLE_TYPE,
    PTK_TYPE_WORD,
    PTK_BLEND_WORD,
    PTK_BLEND_PROPERTY,
    PTK_NUMERIC_PROPERTY,
    PTK_VECTOR_PROPERTY,
    PTK_POSITION,
    PTK_EVENT_WORD,
};

struct ParticleScriptToken {
    std::string text;
    int32_t kind = PTK_OTHER;

    // The C runtime's conversion of the text (a lone "-" gives 0; "not a number" gives 0 too).
    double Number() const;
    // The text without any double-quote character.
    std::string StringValue() const;
};

// Gives the token its kind; words that are not punctuation, numbers or strings are upper-cased
// in place first, so keywords are case-insensitive.
int ClassifyParticleToken(ParticleScriptToken& token);
std::vector<ParticleScriptToken> TokenizeParticleScript(const char* text);

struct CompiledParticleScript {
    std::string name; // the file name without folder and extension
    std::vector<ParticleScriptToken> tokens;
};

struct ParticleTextureEntry {
    int32_t image; // index into ImageMaterials
    std::string name;
};

class ParticleScriptStore {
  public:
    ParticleScriptStore();

    bool LoadScriptFile(const char* path);
    // Null when the store is full or holds a script of that name already.
    CompiledParticleScript* AddScript(const char* text, const char* name);
    CompiledParticleScript* FindScript(const char* name);
    int LoadTexture(const char* name);
    int LoadTextureFolder(const char* pattern);
    void Reset();

    int32_t scriptCount = 0;
    std::vector<CompiledParticleScript> scripts;
    int32_t textureCount = 0;
    std::vector<ParticleTextureEntry> textures;

  private:
    bool textureLimitReported = false;
};

// The parse and pool messages of the particle scripts, one line each in the debug log.
void ParticleScriptMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Value records a script fills.
struct ParticleRange {
    float min = 0.0f, max = 0.0f;
};
struct ParticleVecRange {
    float min[3] = {0, 0, 0};
    float max[3] = {0, 0, 0};
};
struct ParticleColourRange {
    float min[4] = {0, 0, 0, 0};
    float max[4] = {0, 0, 0, 0};
};

// A cursor over a script's tokens with the readers of the grammar's values. Past the last token
// it reads an end token, so no reader runs off the list. Each reader advances only over what it
// accepted and prints the message of the first thing it could not accept.
class ParticleScriptReader {
  public:
    explicit ParticleScriptReader(const std::vector<ParticleScriptToken>& tokens) : tokens_(tokens) {}

    const ParticleScriptToken& Current() const;
    void Advance() { ++pos_; }
    bool PastEnd() const { return pos_ >= tokens_.size(); }
    bool AtLast() const { return pos_ + 1 >= tokens_.size(); }
    size_t Position() const { return pos_; }

    // "= " before a value; false with "Expected equals sign!".
    bool ReadEquals();
    // A number, or RANDOM ( number , number ).
    bool ReadRange(ParticleRange* out);
    // XYZ ( range , range , range ).
    bool ReadXyz(ParticleVecRange* out);
    // The parenthesised three components after XYZ, OUTLENGTH or INLENGTH.
    bool ReadXyzComponents(ParticleVecRange* out);
    // RGBA ( range , range , range , range ).
    bool ReadRgba(ParticleColourRange* out);
    // BLEND_ALPHA .. BLEND_INVSHADOW: the material blend type 1..6.
    bool ReadBlendWord(int32_t* out);
    // TYPE_ONE .. TYPE_FOUR: 0..3.
    bool ReadTypeWord(int32_t* out);

  private:
    // Steps over a token of this kind, or prints the message and stays.
    bool Expect(int32_t kind, const char* message);
    // n ranges separated by commas and a closing parenthesis.
    bool ReadComponents(int n, const char* const* separators, float* min, float* max);

    const std::vector<ParticleScriptToken>& tokens_;
    size_t pos_ = 0;
};

// A float from a script number, kept inside the float range.
float ParticleNumberToFloat(double value);
// Truncation toward zero that saturates at the int32 range and gives 0 for "not a number".
int32_t ParticleTruncate(double value);
