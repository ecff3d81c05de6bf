// Writes the guide map's field table, image\guidemap\stageinfo.dat, from its text description
// beside it, through the game's own table writer.
//
//   make_stage_info <game folder>
#include "interface/stage_info.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "text_records.h"

int main(int argc, char** argv) {
    // Starts zeroed, so a field that the text does not describe is written as an all-zero record.
    static sSTAGE_INFO records[STAGE_INFO_RECORDS] = {};
    std::filesystem::path folder;
    const int status =
        ReadTextRecords(argc, argv, "make_stage_info", "image/guidemap", "stageinfo.txt", &folder,
                        [](std::istringstream& fields) {
                            int field = -1;
                            sSTAGE_INFO r{};
                            fields >> field >> r.west >> r.south >> r.east >> r.north >> r.scale;
                            // Rejects a line with missing or unreadable numbers, a field number
                            // outside the table, a scale that is not positive, or an area without
                            // width or height.
                            if (!fields || field < 0 || field >= STAGE_INFO_RECORDS || !(r.scale > 0) ||
                                r.west >= r.east || r.south >= r.north)
                                return false;
                            // The line's own field number picks the slot, so lines may come in any
                            // order and a repeated field keeps the last one.
                            records[field] = r;
                            return true;
                        });
    if (status != 0) return status;
    const std::string out = (folder / "stageinfo.dat").string();
    if (!WriteStageInfo(out.c_str(), records)) {
        std::fprintf(stderr, "make_stage_info: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
