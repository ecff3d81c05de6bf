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

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_stage_info <game folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "image" / "guidemap";
    std::ifstream in(folder / "stageinfo.txt");
    if (!in) {
        std::fprintf(stderr, "make_stage_info: %s missing\n", (folder / "stageinfo.txt").c_str());
        return 1;
    }
    static sSTAGE_INFO records[STAGE_INFO_RECORDS] = {};
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int field = -1;
        sSTAGE_INFO r{};
        fields >> field >> r.west >> r.south >> r.east >> r.north >> r.scale;
        if (!fields || field < 0 || field >= STAGE_INFO_RECORDS || !(r.scale > 0) || r.west >= r.east ||
            r.south >= r.north) {
            std::fprintf(stderr, "make_stage_info: line %d: not a field record\n", lineNumber);
            return 1;
        }
        records[field] = r;
    }
    const std::string out = (folder / "stageinfo.dat").string();
    if (!WriteStageInfo(out.c_str(), records)) {
        std::fprintf(stderr, "make_stage_info: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
