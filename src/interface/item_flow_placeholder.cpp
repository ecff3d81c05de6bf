#include "interface/item_flow.h"

#include "items/item_services.h"

#include <cstdio>

// PLACEHOLDER: belongs with the item flow helpers of the interface; the name rule is complete.
int GetDropItemModelName(int code, char* out, int large) {
    if (!out) return 0;
    const int row = FindItemTableIndex((uint32_t)code);
    if (row < 0) return 0;
    const char* form = large ? "Image\\dovArada\\Items\\DropItem\\Lit%.63s.ASE"
                             : "Image\\dovArada\\Items\\DropItem\\it%.63s.ASE";
    const char* name = ItemDefTable[row].modelName;
    // A name cut to the buffer would be some other file.
    if (std::snprintf(out, 64, form, name) >= 64) {
        out[0] = 0;
        return 0;
    }
    return 1;
}
