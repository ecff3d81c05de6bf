// Writes the tower event overlay's animation file, image\zezovuro\zezovuro.dat, from its text
// description beside it, through the game's own table writer.
//
//   make_zezovuro <game folder>
#include "interface/zezovuro_overlay.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "text_records.h"

namespace {

// Adds one animation key to a sprite. Keys carry no number of their own, so their order in the
// text is their order in the animation.
bool ReadKey(std::istringstream& fields) {
    int s = -1, kind = 0, image = 0, duration = 0, x = 0, y = 0, w = 0, h = 0, rx = 0, ry = 0, rz = 0,
        alpha = 0;
    fields >> s >> kind >> image >> duration >> x >> y >> w >> h >> rx >> ry >> rz >> alpha;
    // Alpha is checked while still an int, because the cast to uint8_t below would turn 256 into
    // 0.
    if (!fields || s < 0 || s >= ZEZOVURO_SPRITES || alpha < 0 || alpha > 255) return false;
    sZEZOVURO_SPRITE& sprite = ZezovuroSprites[s];
    const int k = sprite.keyCount;
    if (k >= ZEZOVURO_MAX_KEYS) return false;
    // The kind belongs to the whole sprite, so the last key line read for it decides.
    sprite.kind = kind;
    sprite.image[k] = image;
    sprite.duration[k] = duration;
    sprite.position[k][0] = x;
    sprite.position[k][1] = y;
    sprite.size[k][0] = w;
    sprite.size[k][1] = h;
    sprite.rotation[k][0] = rx;
    sprite.rotation[k][1] = ry;
    sprite.rotation[k][2] = rz;
    sprite.alpha[k] = static_cast<uint8_t>(alpha);
    sprite.keyCount = k + 1;
    return true;
}

// Adds one sprite track to an animation, in text order as with keys. Animation numbers start at 1,
// so 0 is refused. The sprite and pool numbers are not checked here but left to the reader's check
// in main.
bool ReadTrack(std::istringstream& fields) {
    int a = -1, s = 0, pool = 0, x = 0, y = 0, w = 0, h = 0;
    fields >> a >> s >> pool >> x >> y >> w >> h;
    if (!fields || a < 1 || a >= ZEZOVURO_ANIMS) return false;
    sZEZOVURO_ANIM_DEF& def = ZezovuroAnimDefs[a];
    const int t = def.trackCount;
    if (t >= ZEZOVURO_MAX_TRACKS) return false;
    def.sprite[t] = s;
    def.pool[t] = pool;
    def.base[t][0] = x;
    def.base[t][1] = y;
    def.baseSize[t][0] = w;
    def.baseSize[t][1] = h;
    def.trackCount = t + 1;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The counts must be 0 before any line is read, as ReadKey and ReadTrack use them as the next
    // free slot.
    std::memset(ZezovuroSprites, 0, sizeof ZezovuroSprites);
    std::memset(ZezovuroAnimDefs, 0, sizeof ZezovuroAnimDefs);
    std::filesystem::path folder;
    const int status = ReadTextRecords(
        argc, argv, "make_zezovuro", "image/zezovuro", "zezovuro.txt", &folder,
        [](std::istringstream& fields) {
            std::string kind;
            fields >> kind;
            return kind == "key" ? ReadKey(fields) : kind == "track" ? ReadTrack(fields) : false;
        });
    if (status != 0) return status;
    // The game's reader must take what is written here.
    std::string bytes(static_cast<size_t>(ZEZOVURO_FILE_SIZE), '\0');
    std::memcpy(bytes.data(), ZezovuroSprites, sizeof ZezovuroSprites);
    // The animations follow directly after the sprites, with no header or gap between them.
    std::memcpy(bytes.data() + sizeof ZezovuroSprites, ZezovuroAnimDefs, sizeof ZezovuroAnimDefs);
    if (!ReadZezovuroData(reinterpret_cast<const uint8_t*>(bytes.data()), ZEZOVURO_FILE_SIZE)) {
        std::fprintf(stderr, "make_zezovuro: a count or an index is out of range\n");
        return 1;
    }
    // Reached only once the check has passed, so a refused table leaves an existing file
    // untouched.
    const std::string out = (folder / "zezovuro.dat").string();
    if (!WriteZezovuroData(out.c_str())) {
        std::fprintf(stderr, "make_zezovuro: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
