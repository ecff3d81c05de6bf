// The grammar of the particle scripts: a started script's stored tokens are walked again into the
// emitter's event sequences with their properties and events. Every message goes to the debug log;
// a value that cannot be read leaves the walk at the token it stopped on, where the block's next
// check normally fails.
#include <cstring>
#include <new>

#include "effects/objects/particle_emitters.h"

namespace {

// Turns a script's classified tokens into sequences by descending through its blocks: ParseScript
// checks the header, ParseSystemBlock loops over the outer block, ParseSequenceBlock loops over
// one sequence, and single entries go to ParseSequenceProperty or ParseEvent. They all share one
// ParticleScriptReader, so its position carries the progress from one function to the next, and a
// caller goes on from wherever a failed callee stopped. An event is made in two steps: the class
// table picks the object from the word, then the object reads its own value. Properties have to
// precede events within a sequence, since an event at the final time takes the lifetime read so
// far.
constexpr float kDegreesToAngle = 11.377778f; // 4096 steps per turn

// One row ties an event kind to the word that creates it and to the message logged when that word
// is refused. CreateParticleEvent searches by name, ClassOf by kind.
struct EventClass {
    int32_t kind;
    const char* name;    // searched in the event word, in this table's order
    const char* message; // when the word sorts before the name
};
// The order matters because names are matched as substrings: a longer name must stand before the
// shorter one it contains. With SIZE ahead of SIZEEXT, the word SIZEEXT would create a plain size
// event; likewise COLOR has to follow REDCOLOR, and VELOCITY has to follow VELOCITYX.
constexpr EventClass kEventClasses[] = {
    {PEV_SIZE_EXT, "SIZEEXT", "Expecting sizeext!"},
    {PEV_SIZE, "SIZE", "Expecting size!"},
    {PEV_EVENT_TIMER, "EVENTTIMER", "Expecting EventTimer!"},
    {PEV_RED_COLOR, "REDCOLOR", "Expecting RedColor!"},
    {PEV_GREEN_COLOR, "GREENCOLOR", "Expecting GreenColor!"},
    {PEV_BLUE_COLOR, "BLUECOLOR", "Expecting BlueColor!"},
    {PEV_ALPHA, "ALPHA", "Expecting Alpha!"},
    {PEV_COLOR, "COLOR", "Expecting Color!"},
    {PEV_VELOCITY_X, "VELOCITYX", "Expecting VelocityX!"},
    {PEV_VELOCITY_Y, "VELOCITYY", "Expecting VelocityY!"},
    {PEV_VELOCITY_Z, "VELOCITYZ", "Expecting VelocityZ!"},
    {PEV_VELOCITY, "VELOCITY", "Expecting Velocity!"},
    {PEV_PART_ANGLE_X, "PARTANGLEX", "Expecting PartAngleX!"},
    {PEV_PART_ANGLE_Y, "PARTANGLEY", "Expecting PartAngleY!"},
    {PEV_PART_ANGLE_Z, "PARTANGLEZ", "Expecting PartAngleZ!"},
    {PEV_PART_ANGLE, "PARTANGLE", "Expecting PartAngle!"},
    {PEV_LOCAL_ANGLE_X, "LOCALANGLEX", "Expecting LocalAngleX!"},
    {PEV_LOCAL_ANGLE_Y, "LOCALANGLEY", "Expecting LocalAngleY!"},
    {PEV_LOCAL_ANGLE_Z, "LOCALANGLEZ", "Expecting LocalAngleZ!"},
    {PEV_LOCAL_ANGLE, "LOCALANGLE", "Expecting LocalAngle!"},
};

// Returns a pointer into the constant table, so it stays valid for the whole run; a kind without a
// row gives null, which both callers test.
const EventClass* ClassOf(int32_t kind) {
    for (const EventClass& c : kEventClasses)
        if (c.kind == kind) return &c;
    return nullptr;
}

// A range test, so it holds only while the part-angle and local-angle kinds form one unbroken run
// in the enum. A kind inserted between them would have its values scaled as degrees.
bool IsAngleKind(int32_t kind) {
    return kind >= PEV_PART_ANGLE && kind <= PEV_LOCAL_ANGLE_Z;
}

void ScaleRange(ParticleRange& r, float f) {
    r.min *= f;
    r.max *= f;
}

// Has to be kept in step with kEventClasses: a kind with a row there but no case here gives null,
// and ParseEvent then reports the word as an unknown event type.
std::unique_ptr<HoNewParticleEvent> NewEvent(int32_t kind) {
    switch (kind) {
    case PEV_SIZE:
        return std::make_unique<HoNewParticleEvent_Size>();
    case PEV_SIZE_EXT:
        return std::make_unique<HoNewParticleEvent_SizeExt>();
    case PEV_EVENT_TIMER:
        return std::make_unique<HoNewParticleEvent_EventTimer>();
    case PEV_COLOR:
        return std::make_unique<HoNewParticleEvent_Color>();
    case PEV_RED_COLOR:
        return std::make_unique<HoNewParticleEvent_RedColor>();
    case PEV_GREEN_COLOR:
        return std::make_unique<HoNewParticleEvent_GreenColor>();
    case PEV_BLUE_COLOR:
        return std::make_unique<HoNewParticleEvent_BlueColor>();
    case PEV_ALPHA:
        return std::make_unique<HoNewParticleEvent_Alpha>();
    case PEV_VELOCITY:
        return std::make_unique<HoNewParticleEvent_Velocity>();
    case PEV_VELOCITY_X:
        return std::make_unique<HoNewParticleEvent_VelocityX>();
    case PEV_VELOCITY_Y:
        return std::make_unique<HoNewParticleEvent_VelocityY>();
    case PEV_VELOCITY_Z:
        return std::make_unique<HoNewParticleEvent_VelocityZ>();
    case PEV_PART_ANGLE:
        return std::make_unique<HoNewParticleEvent_PartAngle>();
    case PEV_PART_ANGLE_X:
        return std::make_unique<HoNewParticleEvent_PartAngleX>();
    case PEV_PART_ANGLE_Y:
        return std::make_unique<HoNewParticleEvent_PartAngleY>();
    case PEV_PART_ANGLE_Z:
        return std::make_unique<HoNewParticleEvent_PartAngleZ>();
    case PEV_LOCAL_ANGLE:
        return std::make_unique<HoNewParticleEvent_LocalAngle>();
    case PEV_LOCAL_ANGLE_X:
        return std::make_unique<HoNewParticleEvent_LocalAngleX>();
    case PEV_LOCAL_ANGLE_Y:
        return std::make_unique<HoNewParticleEvent_LocalAngleY>();
    case PEV_LOCAL_ANGLE_Z:
        return std::make_unique<HoNewParticleEvent_LocalAngleZ>();
    default:
        return nullptr;
    }
}

// The file name of a TEXTURE string: folders (either separator) dropped, upper-cased, so a script
// can only name a file of the particle texture folder.
std::string TextureFileName(const std::string& value) {
    // With no separator the whole value is the name. Otherwise the text after the last one is
    // kept, whichever kind it is: "fx\smoke/puff.tga" becomes "PUFF.TGA".
    const size_t cut = value.find_last_of("\\/");
    std::string name = cut == std::string::npos ? value : value.substr(cut + 1);
    // The store compares texture names exactly and its folder load upper-cases them too, so
    // without this step a script's lower-case name would miss the entry already registered.
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return name;
}

bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

} // namespace

// The first table name found anywhere in the word decides. The names are upper case, so the word
// must be as well; the tokenizer has done that for keyword tokens.
std::unique_ptr<HoNewParticleEvent> CreateParticleEvent(const std::string& word) {
    for (const EventClass& c : kEventClasses)
        if (Contains(word, c.name)) return NewEvent(c.kind);
    return nullptr;
}

// A kind outside the table gives an empty string rather than null, so the result can be printed
// directly.
const char* ParticleEventName(int32_t kind) {
    const EventClass* c = ClassOf(kind);
    return c ? c->name : "";
}

// --- Value readers ---

bool ParticleScriptReader::Expect(int32_t kind, const char* message) {
    // On a mismatch the cursor stays, so the caller's loop sees the offending token next and can
    // report it by its text.
    if (Current().kind != kind) {
        ParticleScriptMessage("%s", message);
        return false;
    }
    Advance();
    return true;
}

bool ParticleScriptReader::ReadEquals() {
    return Expect(PTK_EQUALS, "Expected equals sign!");
}

// Writes to out only once the whole form has been read, so a failure leaves the caller's earlier
// value in place.
bool ParticleScriptReader::ReadRange(ParticleRange* out) {
    if (Current().kind == PTK_NUMBER) {
        // A plain number is a range of zero width: 5 gives min 5 and max 5.
        out->min = out->max = ParticleNumberToFloat(Current().Number());
        Advance();
        return true;
    }
    if (!Expect(PTK_RANDOM, "Expecting either Random(...) or a number value.") ||
        !Expect(PTK_OPEN_PAREN, "Expecting opening paren after Random keyword."))
        return false;
    // The number is converted before its kind is checked because Expect steps past the token.
    // Converting a wrong token does no harm, as the result is dropped when Expect fails.
    const float a = ParticleNumberToFloat(Current().Number());
    if (!Expect(PTK_NUMBER, "Expecting first number within Random(...).") ||
        !Expect(PTK_COMMA, "Expecting comma within Random(...)."))
        return false;
    const float b = ParticleNumberToFloat(Current().Number());
    if (!Expect(PTK_NUMBER, "Expecting second number within Random(...).") ||
        !Expect(PTK_CLOSE_PAREN, "Missing close paren on Random(...)."))
        return false;
    // The bounds are stored in the order written and are not sorted: RANDOM(2, 5) gives min 2 and
    // max 5.
    out->min = a;
    out->max = b;
    return true;
}

// The opening parenthesis must already have been consumed. n may be at most 4, the size of the
// local array, and separators needs n - 1 messages, one for each comma.
bool ParticleScriptReader::ReadComponents(int n, const char* const* separators, float* min, float* max) {
    // Components are collected here and copied out only after the closing parenthesis, so a vector
    // that breaks off halfway changes nothing in min and max.
    ParticleRange c[4];
    for (int i = 0; i < n; ++i) {
        if (!ReadRange(&c[i])) return false;
        // No comma is expected after the last component; for n = 3 only separators 0 and 1 are
        // used.
        if (i + 1 < n && !Expect(PTK_COMMA, separators[i])) return false;
    }
    if (!Expect(PTK_CLOSE_PAREN, "Expecting ) to close vector.")) return false;
    for (int i = 0; i < n; ++i) {
        min[i] = c[i].min;
        max[i] = c[i].max;
    }
    return true;
}

// Kept apart from ReadXyz because the velocity event enters here after OUTLENGTH or INLENGTH,
// where no XYZ word precedes the parenthesis.
bool ParticleScriptReader::ReadXyzComponents(ParticleVecRange* out) {
    static const char* const kSeparators[2] = {"Vector components must be seperated by comma.",
                                               "Vector components must be seperated by a comma."};
    return Expect(PTK_OPEN_PAREN, " after XYZ!") && ReadComponents(3, kSeparators, out->min, out->max);
}

bool ParticleScriptReader::ReadXyz(ParticleVecRange* out) {
    return Expect(PTK_XYZ, "Expecting XYZ(...)!") && ReadXyzComponents(out);
}

bool ParticleScriptReader::ReadRgba(ParticleColourRange* out) {
    static const char* const kComma = "Color components must be seperated by a comma.";
    static const char* const kSeparators[3] = {kComma, kComma, kComma};
    return Expect(PTK_RGBA, "Expecting RGBA(...)!") && Expect(PTK_OPEN_PAREN, " after RGBA!") &&
           ReadComponents(4, kSeparators, out->min, out->max);
}

// The tokenizer marks any word containing BLEND_ as a blend word, so the exact name is still
// checked here. The result is the table index plus one: BLEND_ALPHA gives 1, BLEND_LAMP gives 4.
// An unknown name is not stepped over and leaves out unchanged.
bool ParticleScriptReader::ReadBlendWord(int32_t* out) {
    static const char* const kNames[6] = {"BLEND_ALPHA", "BLEND_COLOR",    "BLEND_SHADOW",
                                          "BLEND_LAMP",  "BLEND_ADDCOLOR", "BLEND_INVSHADOW"};
    if (Current().kind != PTK_BLEND_WORD) {
        ParticleScriptMessage("Expecting alpha blend mode (D3DBLEND_ZERO, D3DBLEND_ONE, etc.).");
        return false;
    }
    for (int i = 0; i < 6; ++i)
        if (Current().text == kNames[i]) {
            *out = i + 1;
            Advance();
            return true;
        }
    ParticleScriptMessage("Invalid alpha blending mode!");
    return false;
}

// Here the index is used as it is, so TYPE_ONE gives 0. A wrong token kind and an unknown TYPE_
// word end in the same message, with the cursor and out untouched.
bool ParticleScriptReader::ReadTypeWord(int32_t* out) {
    static const char* const kNames[4] = {"TYPE_ONE", "TYPE_TWO", "TYPE_THREE", "TYPE_FOUR"};
    if (Current().kind == PTK_TYPE_WORD)
        for (int i = 0; i < 4; ++i)
            if (Current().text == kNames[i]) {
                *out = i;
                Advance();
                return true;
            }
    ParticleScriptMessage("Expecting Particle Type Mode");
    return false;
}

// --- The events' own readers ---

bool HoNewParticleEvent::ParseWordAndEquals(ParticleScriptReader& reader) const {
    const EventClass* c = ClassOf(classKind);
    const std::string& word = reader.Current().text;
    // Compares only as many characters as the class name has, and refuses only a word that sorts
    // before it. ASIZE contains SIZE and so creates a size event, but A sorts before S and the
    // event is refused here with the cursor still on the word.
    if (!c || std::strncmp(word.c_str(), c->name, std::strlen(c->name)) < 0) {
        ParticleScriptMessage("%s", c ? c->message
                                      : "Unknown event type, or there was an error creating this event.");
        return false;
    }
    reader.Advance();
    if (reader.Current().kind != PTK_EQUALS) {
        ParticleScriptMessage("Expecting = after property.");
        return false;
    }
    reader.Advance();
    return true;
}

bool HoParticleRangeEvent::Parse(ParticleScriptReader& reader) {
    if (!ParseWordAndEquals(reader) || !reader.ReadRange(&value)) return false;
    // Scripts give angles in degrees. They are scaled once, after a successful read: 90 becomes
    // 1024, a quarter of the 4096 steps in a turn.
    if (IsAngleKind(classKind)) ScaleRange(value, kDegreesToAngle);
    return true;
}

// The three-axis counterpart of the range event, with both bounds of each axis scaled for the
// angle kinds.
bool HoParticleVectorEvent::Parse(ParticleScriptReader& reader) {
    if (!ParseWordAndEquals(reader) || !reader.ReadXyz(&value)) return false;
    if (IsAngleKind(classKind))
        for (int i = 0; i < 3; ++i) {
            value.min[i] *= kDegreesToAngle;
            value.max[i] *= kDegreesToAngle;
        }
    return true;
}

bool HoNewParticleEvent_Color::Parse(ParticleScriptReader& reader) {
    return ParseWordAndEquals(reader) && reader.ReadRgba(&value);
}

bool HoNewParticleEvent_Velocity::Parse(ParticleScriptReader& reader) {
    if (!ParseWordAndEquals(reader)) return false;
    // The kind is looked at before anything is consumed, since it selects both the mode and which
    // reader fits.
    const int32_t k = reader.Current().kind;
    if (k == PTK_XYZ) {
        mode = PLAIN;
        if (!reader.ReadXyz(&value)) return false;
    } else if (k == PTK_OUTLENGTH || k == PTK_INLENGTH) {
        mode = k == PTK_OUTLENGTH ? OUTWARD : INWARD;
        // OUTLENGTH or INLENGTH stands in the place of XYZ, so the word is skipped and only the
        // parenthesised components are read.
        reader.Advance();
        if (!reader.ReadXyzComponents(&value)) return false;
    } else {
        ParticleScriptMessage("Expecting XYZ(...)!");
        return false;
    }
    // Every form may be followed by one stray close parenthesis.
    if (reader.Current().kind == PTK_CLOSE_PAREN) reader.Advance();
    return true;
}

// --- The script ---

bool HoNewParticleEmitter::ParseScript(const CompiledParticleScript& script) {
    statusText = "Script Starting";
    // Runs before the first token is examined, so the emitter is cleared even when the script is
    // then refused.
    FreeArrays();
    Reset();
    ParticleScriptReader reader(script.tokens);
    if (script.tokens.size() < 2) return false;
    if (reader.Current().kind != PTK_SYSTEM) return false;
    reader.Advance();
    if (reader.Current().kind != PTK_STRING) return false;
    systemName = reader.Current().StringValue();
    reader.Advance();
    // The number must be present, but its value is not used.
    if (reader.Current().kind != PTK_NUMBER) return false;
    reader.Advance();
    if (reader.Current().kind != PTK_OPEN_BRACE) return false;
    reader.Advance();
    if (!ParseSystemBlock(reader)) return false;
    const ParticleVec3 lo = {positionRange.min[0], positionRange.min[1], positionRange.min[2]};
    const ParticleVec3 hi = {positionRange.max[0], positionRange.max[1], positionRange.max[2]};
    // The starting position is drawn only after the block, because the POSITION property that sets
    // the range is read inside it.
    position = RandomVec3(lo, hi);
    // Comes last, when the sequences and their particle capacities are known; a failed block
    // returns before it.
    CreateArrays();
    return true;
}

// Returns true only on a closing brace. Sequences finished before a failure stay in the list,
// although the caller then reports false.
bool HoNewParticleEmitter::ParseSystemBlock(ParticleScriptReader& reader) {
    bool sequenceSeen = false;
    for (;;) {
        if (reader.PastEnd()) {
            ParticleScriptMessage("Unexpected end-of-file.");
            return false;
        }
        const ParticleScriptToken& t = reader.Current();
        if (t.kind == PTK_CLOSE_BRACE) {
            reader.Advance();
            return true;
        }
        // The closing brace was handled above, so any other token in last place means the block is
        // never closed.
        if (reader.AtLast()) {
            ParticleScriptMessage("Unexpected end-of-file.");
            return false;
        }
        if (t.kind == PTK_POSITION) {
            // POSITION is accepted only ahead of the first EVENTSEQUENCE word, even if that
            // sequence is later dropped.
            if (sequenceSeen) {
                ParticleScriptMessage(
                    "Cannot specify any particle system properties after specifying sequences.");
                return false;
            }
            reader.Advance();
            if (!reader.ReadEquals()) return false;
            // The result is not tested: a failed read leaves positionRange as it was, and the loop
            // judges the token at which reading stopped.
            reader.ReadXyz(&positionRange);
            continue;
        }
        if (t.kind != PTK_SEQUENCE) {
            ParticleScriptMessage("Unexpected \"%s\" in Particle System Block!", t.text.c_str());
            return false;
        }
        sequenceSeen = true;
        reader.Advance();
        if (reader.Current().kind != PTK_STRING) {
            ParticleScriptMessage("Must name particle sequence block!");
            // Goes round without consuming the token. In EVENTSEQUENCE { the brace is met again at
            // the top of the loop and ends the parse as unexpected.
            continue;
        }
        auto sequence = std::make_unique<HoNewParticleEventSequence>();
        sequence->Reset();
        sequence->name = reader.Current().StringValue();
        reader.Advance();
        if (reader.Current().kind != PTK_OPEN_BRACE) {
            ParticleScriptMessage("Expected opening brace for particel sequence block!");
            continue;
        }
        reader.Advance();
        const BlockResult r = ParseSequenceBlock(reader, *sequence);
        if (r == BlockResult::EndOfFile) return false;
        // Only a sequence closed by its own brace joins the emitter. A failed one is freed here,
        // and the loop goes on inside the system block at the token where the sequence stopped.
        if (r == BlockResult::Done) sequences.push_back(std::move(sequence));
    }
}

// Reads entries until the closing brace. EndOfFile ends the whole parse, while Failed costs only
// this sequence as long as the system block can accept the next token.
HoNewParticleEmitter::BlockResult
HoNewParticleEmitter::ParseSequenceBlock(ParticleScriptReader& reader, HoNewParticleEventSequence& sequence) {
    for (;;) {
        if (reader.PastEnd()) {
            ParticleScriptMessage("Unexpected end-of-file.");
            return BlockResult::EndOfFile;
        }
        const ParticleScriptToken& t = reader.Current();
        if (t.kind == PTK_CLOSE_BRACE) {
            reader.Advance();
            // Called once per sequence, at the closing brace, when no more events can be added.
            sequence.PrepareEvents();
            return BlockResult::Done;
        }
        if (reader.AtLast()) {
            ParticleScriptMessage("Unexpected end-of-file.");
            return BlockResult::EndOfFile;
        }
        BlockResult r;
        switch (t.kind) {
        case PTK_TEXTURE:
        case PTK_BLEND_PROPERTY:
        case PTK_PARTICLE_TYPE:
        case PTK_NUMERIC_PROPERTY:
        case PTK_VECTOR_PROPERTY:
            r = ParseSequenceProperty(reader, sequence);
            break;
        case PTK_AT:
        case PTK_FADE:
        case PTK_INITIAL:
        case PTK_FINAL:
            r = ParseEvent(reader, sequence);
            break;
        default:
            ParticleScriptMessage("Unexpected \"%s\" in Sequence Block!", t.text.c_str());
            r = BlockResult::Failed;
            break;
        }
        // The two entry parsers return only Done or Failed, so anything but Failed means the loop
        // can carry on.
        if (r == BlockResult::Failed) return r;
    }
}

// Reads one name = value entry. A missing equals sign or texture name fails the sequence; other
// unreadable values keep the field's previous content and return Done, leaving the bad token to
// the block's loop.
HoNewParticleEmitter::BlockResult HoNewParticleEmitter::ParseSequenceProperty(ParticleScriptReader& reader,
                                                                              HoNewParticleEventSequence& s) {
    const ParticleScriptToken& t = reader.Current();
    const int32_t kind = t.kind;
    if (!s.events.empty()) {
        ParticleScriptMessage("Cannot specify any sequence properties after specifying events.");
        // A vector property after an event is reported but still read and applied; the other kinds
        // fail the sequence.
        if (kind != PTK_VECTOR_PROPERTY) return BlockResult::Failed;
    }
    // Several properties share one token kind, so the word is kept to tell them apart after the
    // cursor has moved on.
    const std::string word = t.text;
    reader.Advance();
    if (!reader.ReadEquals()) return BlockResult::Failed;
    switch (kind) {
    case PTK_TEXTURE:
        if (reader.Current().kind != PTK_STRING) {
            ParticleScriptMessage("Expected filename after texture sequence property.");
            return BlockResult::Failed;
        }
        s.textureName = TextureFileName(reader.Current().StringValue());
        reader.Advance();
        break;
    case PTK_BLEND_PROPERTY: {
        int32_t blend = 0;
        // Both blend properties have their word read and checked, but only SOURCEBLENDMODE sets
        // the blend type; the value of DESTBLENDMODE is dropped.
        if (reader.ReadBlendWord(&blend) && Contains(word, "SOURCEBLENDMODE")) s.blendType = blend;
        break;
    }
    case PTK_PARTICLE_TYPE:
        reader.ReadTypeWord(&s.particleType);
        break;
    case PTK_NUMERIC_PROPERTY: {
        ParticleRange r;
        if (!reader.ReadRange(&r)) break;
        if (Contains(word, "LIFETIME")) {
            s.lifetime = r;
        } else if (Contains(word, "EMITRATE")) {
            s.emitRate = r;
        } else if (Contains(word, "NUMPARTICLES")) {
            // Count, loops and delay are single values, so the upper bound of a range is taken:
            // RANDOM(10, 20.9) gives 20 particles, truncated toward zero.
            int32_t n = ParticleTruncate(r.max);
            // Mend: the pool is allocated at this size at every start; a script asking for more
            // than a pool holds would take the memory of the whole game, or end it.
            if (n > PARTICLE_POOL_MAX) {
                ParticleScriptMessage("NUMPARTICLES %d is more than a pool holds; %d are kept", n,
                                      PARTICLE_POOL_MAX);
                n = PARTICLE_POOL_MAX;
            }
            s.particleCapacity = n;
        } else if (Contains(word, "LOOPS")) {
            s.loops = ParticleTruncate(r.max);
        } else {
            // What remains of the numeric keywords is DELAY. A numeric keyword added to the
            // tokenizer without a branch here would land in the delay.
            s.delay = r.max;
        }
        break;
    }
    case PTK_VECTOR_PROPERTY: {
        // Read into a local first, so a broken vector changes none of the three fields.
        ParticleVecRange v;
        if (!reader.ReadXyz(&v)) {
            ParticleScriptMessage("벡터값 읽던중 에러");
            break;
        }
        if (Contains(word, "SPAWNDIR"))
            s.spawnDirection = v;
        else if (Contains(word, "GRAVITY"))
            s.gravity = v;
        else
            s.emitRadius = v;
        break;
    }
    default:
        break;
    }
    return BlockResult::Done;
}

// Reads a time, an event word and the event's value. The time forms are AT range, INITIAL and
// FINAL, with FADE SO allowed before AT and FINAL.
HoNewParticleEmitter::BlockResult HoNewParticleEmitter::ParseEvent(ParticleScriptReader& reader,
                                                                   HoNewParticleEventSequence& s) {
    // Starts as 0 to 0, which is exactly the time of INITIAL, so that branch only steps over its
    // word.
    ParticleRange time;
    bool fade = false;
    bool timeRead = true;
    const int32_t first = reader.Current().kind;
    if (first == PTK_FADE) {
        reader.Advance();
        if (reader.Current().kind != PTK_SO) {
            ParticleScriptMessage("Expecting \"so\" after \"fade\".");
            timeRead = false;
        } else {
            reader.Advance();
            fade = true;
            const int32_t k = reader.Current().kind;
            if (k == PTK_AT) {
                reader.Advance();
                timeRead = reader.ReadRange(&time);
            } else if (k == PTK_FINAL) {
                reader.Advance();
                // The final time is the longest possible life: LIFETIME = RANDOM(1, 3) puts the
                // event at 3.
                time.min = time.max = s.lifetime.max;
            } else if (k == PTK_INITIAL) {
                ParticleScriptMessage("Cannot use \"fade so\" modifier on \"initial\" times.");
                timeRead = false;
            } else {
                ParticleScriptMessage(
                    "Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\"");
                timeRead = false;
            }
        }
    } else if (first == PTK_AT) {
        reader.Advance();
        timeRead = reader.ReadRange(&time);
    } else if (first == PTK_INITIAL) {
        reader.Advance();
    } else {
        reader.Advance();
        // ParseSequenceBlock calls this for four token kinds, so FINAL is the one left here.
        time.min = time.max = s.lifetime.max;
    }
    // A bad time does not end the event by itself; it falls back to time 0 without fading. In FADE
    // SIZE = 2 the missing SO is reported, then SIZE is read as an event at time 0.
    if (!timeRead) {
        time = ParticleRange{};
        fade = false;
    }

    if (reader.Current().kind != PTK_EVENT_WORD) {
        ParticleScriptMessage("Expecting particle property after time specifier!");
        return BlockResult::Failed;
    }
    // Running out of memory while the event is created, read or stored becomes a failed sequence,
    // so the exception does not leave the parser.
    try {
        std::unique_ptr<HoNewParticleEvent> event = CreateParticleEvent(reader.Current().text);
        if (!event) {
            ParticleScriptMessage("Unknown event type, or there was an error creating this event.");
            return BlockResult::Failed;
        }
        // Checked before the value is read, so a fade on an event that cannot fade fails the whole
        // sequence, not just the event.
        if (fade && !event->CanFade()) {
            ParticleScriptMessage("Fading is not supported on this event.");
            return BlockResult::Failed;
        }
        event->timeRange = time;
        event->fade = fade ? 1 : 0;
        // A value that cannot be read drops the event; the block goes on where the reading stopped.
        if (event->Parse(reader)) s.events.push_back(std::move(event));
    } catch (const std::bad_alloc&) {
        ParticleScriptMessage("Unhandled exception creating event!");
        return BlockResult::Failed;
    }
    return BlockResult::Done;
}
