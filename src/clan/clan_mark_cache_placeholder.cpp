#include "clan/clan_mark_cache.h"

// PLACEHOLDER: waits for the clan-mark cache; the entry keeps its record and no file is written.
int StoreClanInfo(const char*, const char*, ClanInfoEntry*) {
    return 0;
}
// PLACEHOLDER: waits for the clan-mark cache; the entry keeps the image it has.
int ReloadSmallMark(ClanInfoEntry*) {
    return 0;
}
// PLACEHOLDER: waits for the clan-mark cache; no 16-pixel copy is made.
int ReduceMarkBitmap(const char*, const char*) {
    return 0;
}
