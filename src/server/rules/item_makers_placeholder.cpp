#include "server/rules/item_makers.h"

// PLACEHOLDER: waits for the item record files of the compound and socket requests; no file is
// read.
int ReadItemRecordFile(sITEMINFO*, const char*) {
    return 0;
}
// PLACEHOLDER: waits for the item record files of the compound and socket requests; no file is
// written.
int WriteItemRecordFile(const sITEMINFO*) {
    return 0;
}
