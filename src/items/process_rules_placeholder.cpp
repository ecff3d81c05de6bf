#include "items/process_rules_placeholder.h"

#include "net/send_path.h"
#include "net/server_links.h"

// PLACEHOLDER: waits for the outcome rules of mixing and aging (the mixing table's texts and the
// making recipes); only the two stated making recipes and no row text.
const char* MixRecipeText(int) {
    return nullptr;
}

const sMAKING_RECIPE* MakingRecipes(int* count) {
    static const sMAKING_RECIPE recipes[] = {
        {{0x09010100, 0x09020100, 0x09020100, 0x09020100, 0x09020100, 0x09020100, 0x09020100, 0x09020100,
          0x09020100, 0x09020100},
         0,
         0x07010400},
        {{0x09010100, 0x09020200, 0x09020200, 0x09020200, 0x09020200, 0x09020200, 0x09020200, 0x09020200},
         0,
         0x07010500},
    };
    if (count) *count = static_cast<int>(sizeof recipes / sizeof recipes[0]);
    return recipes;
}

namespace {

int SendOnData(const void* request, int size) {
    if (!request || size <= 0 || !lpConnData) return 0;
    return LinkSend(lpConnData, request, size, 1);
}

} // namespace

// PLACEHOLDER: waits for the window requests of the network senders; the filled record is sent
// as it is.
int SendSmeltingRequest(const void* request, int size) {
    return SendOnData(request, size);
}
int SendManufactureRequest(const void* request, int size) {
    return SendOnData(request, size);
}
int SendItemResetRequest(const void* request, int size) {
    return SendOnData(request, size);
}
