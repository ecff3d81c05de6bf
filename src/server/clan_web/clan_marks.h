// The clan marks the clan web service serves: one 32 x 32, 24-bit bitmap a mark number, in
// "DataServer\ClanMarks\<number>.bmp". A new clan gets a plain mark of its own colour; its chief may
// send another in hex chunks, which is gathered here and taken only whole and well formed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr char CLAN_MARK_FOLDER[] = "DataServer\\ClanMarks";
// The upload's bounds, as the game's client sends it: at most 30 chunks of 2,048 bytes, each as
// 4,096 hex digits.
constexpr int CLAN_MARK_CHUNKS_MAX = 30;
constexpr int CLAN_MARK_CHUNK_BYTES = 2048;
constexpr int CLAN_MARK_SIDE = 32;

// The mark's file ("DataServer\ClanMarks\<number>.bmp").
std::string ClanMarkPath(int64_t mark);
// A plain mark: a 32 x 32, 24-bit bitmap of one colour, which the number picks.
std::string MakePlainClanMark(int64_t mark);
// Whether data is a mark the game's clients store: "BM", an uncompressed 24-bit 32 x 32 bitmap
// whose pixels lie inside it.
bool IsServableClanMark(const std::string& data);
// Writes the mark's file whole (temporary file and rename): true when it is in place.
bool WriteClanMark(int64_t mark, const std::string& data);
// Reads the mark's file: false when it is missing or not a servable mark.
bool ReadClanMark(int64_t mark, std::string* out);

// The chunks of the uploads under way, one a clan. A chunk is the hex form the client sends: two
// digits a byte, the low digit first.
class ClanMarkUploads {
  public:
    enum Result { REFUSED, TAKEN, COMPLETE };
    // Takes chunk `index` (1..count) of `count` for the clan. A chunk of another count than the
    // upload under way starts a new one. COMPLETE hands the whole file out (and forgets the
    // upload); REFUSED for a count or index out of bounds, a chunk that is not hex, or one of the
    // wrong length (every chunk but the last holds 2,048 bytes).
    Result Take(const std::string& clan, int count, int index, const std::string& hex, std::string* file);
    void Forget(const std::string& clan) { uploads_.erase(clan); }

  private:
    struct Upload {
        int count = 0;
        std::vector<std::string> chunks; // decoded; empty until it came
    };
    std::map<std::string, Upload> uploads_;
};
