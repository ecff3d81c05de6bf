// Span statistics for the frame histogram: pixels and cycles per pixel-state signature.
#include "span_stats.h"

#include "d3d9.h"
#include "../d3d9_record.h"

#include <x86intrin.h>

#include <map>
#include <mutex>
#include <string>

namespace d3d9sw {

// Groups the cost of span drawing by a text signature of the pixel state. RunSpansCounted takes
// readings of a per-thread write counter and the time-stamp counter on both sides of the span
// routine, then adds the differences to the map entry that SignatureOf names. The map is shared by
// all threads and touched only under g_statsMutex, while ThreadWrites needs no lock.
// D3D9CollectSpanStats flips the switch that RunSpans reads, and D3D9TakeSpanStats drains the map.
std::atomic<bool> g_spanStats{false};

namespace {

struct Totals {
    bool general = false;
    uint64_t pixels = 0, written = 0, spans = 0, cycles = 0;
};
std::mutex g_statsMutex;
std::map<std::string, Totals> g_stats;
// What the span routines of this thread wrote so far.
thread_local uint64_t ThreadWrites = 0;

const char* OpName(int op) {
    static const char* const kNames[] = {"?",     "off", "sel1", "sel2",   "mod", "mod2x",
                                         "mod4x", "add", "adds", "adds2x", "sub"};
    // The operation code is the table index, so the order of the names must follow the D3DTOP
    // values; codes outside 0..10 give "?".
    return op >= 0 && op <= 10 ? kNames[op] : "?";
}

std::string ArgName(int a) {
    static const char* const kNames[] = {"dif", "cur", "tex", "tf", "specular"};
    std::string s = (a & D3DTA_SELECTMASK) <= 4 ? kNames[a & D3DTA_SELECTMASK] : "?";
    if (a & D3DTA_COMPLEMENT) s = "1-" + s;
    if (a & D3DTA_ALPHAREPLICATE) s += ".a";
    return s;
}

// An operation with the arguments it reads.
std::string OpText(int op, int a1, int a2) {
    // Gives "off", "sel1(tex)" or "mod(tex,dif)": a select prints just the argument it reads, so
    // states differing only in the ignored one share a signature.
    std::string s = OpName(op);
    if (op == D3DTOP_DISABLE) return s;
    s += "(";
    if (op != D3DTOP_SELECTARG2) s += ArgName(a1);
    if (op != D3DTOP_SELECTARG1 && op != D3DTOP_SELECTARG2) s += ",";
    if (op != D3DTOP_SELECTARG1) s += ArgName(a2);
    return s + ")";
}

const char* BlendName(int f) {
    static const char* const kNames[] = {"?",    "zero", "one",  "sc", "1-sc", "sa",
                                         "1-sa", "da",   "1-da", "dc", "1-dc"};
    return f >= 0 && f <= 10 ? kNames[f] : "?";
}

const char* CmpName(int f) {
    static const char* const kNames[] = {"?", "never", "less", "eq", "le", "gt", "ne", "ge", "always"};
    return f >= 0 && f <= 8 ? kNames[f] : "?";
}

} // namespace

// The text is the map key, so states that print alike are summed together. One textured, blended
// stage could read "mod(tex,dif)/sel1(tex) blend sa,1-sa z le write".
std::string SignatureOf(const PixelState& ps) {
    std::string s;
    for (int i = 0; i < ps.stageCount; i++) {
        const StageCfg& sc = ps.stage[i];
        if (i) s += " | ";
        s += OpText(sc.colorOp, sc.colorArg1, sc.colorArg2);
        s += "/";
        s += OpText(sc.alphaOp, sc.alphaArg1, sc.alphaArg2);
        if (sc.usesTexture && !sc.tex) s += "[no tex]";
    }
    if (ps.stageCount == 0) s += "diffuse";
    if (ps.specular) s += " +specular";
    if (ps.alphaTest) s += std::string(" atest ") + CmpName(ps.alphaFunc) + " " + std::to_string(ps.alphaRef);
    if (ps.blend) s += std::string(" blend ") + BlendName(ps.srcBlend) + "," + BlendName(ps.dstBlend);
    if (ps.zTest) s += std::string(" z ") + CmpName(ps.zFunc) + (ps.zWrite ? " write" : "");
    if (ps.shade.fn) s += " shaded";
    return s;
}

void CountWrites(uint64_t pixels) {
    ThreadWrites += pixels;
}

void RunSpansCounted(SpanFn fn, const PixelState& ps, const Planes& pl, const Target& t, const Span* spans,
                     int count, bool depth) {
    // ThreadWrites is never reset, so the call's own writes are the difference, which requires fn
    // to write on this thread.
    const uint64_t w0 = ThreadWrites;
    const uint64_t c0 = __rdtsc();
    fn(ps, pl, t, spans, count, depth);
    const uint64_t cycles = __rdtsc() - c0;
    const uint64_t written = ThreadWrites - w0;
    // Span widths with x1 exclusive: x0 = 10, x1 = 14 adds 4, whether or not those pixels get
    // written.
    uint64_t pixels = 0;
    for (int i = 0; i < count; i++)
        pixels += uint64_t(spans[i].x1 - spans[i].x0);
    // Built after the second time reading, so string work and waiting for the lock stay out of the
    // cycles.
    std::string key = SignatureOf(ps);
    std::lock_guard<std::mutex> lock(g_statsMutex);
    Totals& tot = g_stats[key];
    tot.general = ps.general;
    tot.pixels += pixels;
    tot.written += written;
    tot.spans += uint64_t(count);
    tot.cycles += cycles;
}

} // namespace d3d9sw

namespace plat {

void D3D9CollectSpanStats(bool on) {
    std::lock_guard<std::mutex> lock(d3d9sw::g_statsMutex);
    // Switching off keeps the totals, so they can still be taken afterwards.
    if (on) d3d9sw::g_stats.clear();
    d3d9sw::g_spanStats.store(on);
}

std::vector<D3D9SpanStat> D3D9TakeSpanStats() {
    std::lock_guard<std::mutex> lock(d3d9sw::g_statsMutex);
    std::vector<D3D9SpanStat> out;
    for (const auto& [key, t] : d3d9sw::g_stats)
        out.push_back(D3D9SpanStat{key, t.general, t.pixels, t.written, t.spans, t.cycles});
    // Cleared under the same lock as the copy, so no call's counts are lost or reported twice.
    d3d9sw::g_stats.clear();
    return out;
}

} // namespace plat
