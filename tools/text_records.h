// The text descriptions the game-folder tools turn into the game's binary files:
// "<game folder>/<folder>/<file>", one record a line; blank lines and lines that start with '#'
// are skipped.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

// Reads the description in the game folder the tool's one argument names, handing the fields of
// each record line to take, which says false for a line it cannot read (reported with its
// number). Returns the tool's exit status so far: 0 when every line was taken (*folder then names
// the description's folder), 2 without the argument, 1 when the file is missing or a line was
// refused.
inline int ReadTextRecords(int argc, char** argv, const char* tool, const char* subfolder, const char* file,
                           std::filesystem::path* folder,
                           const std::function<bool(std::istringstream& fields)>& take) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <game folder>\n", tool);
        return 2;
    }
    *folder = std::filesystem::path(argv[1]) / subfolder;
    std::ifstream in(*folder / file);
    if (!in) {
        std::fprintf(stderr, "%s: %s missing\n", tool, (*folder / file).c_str());
        return 1;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        if (!take(fields)) {
            std::fprintf(stderr, "%s: line %d not understood: %s\n", tool, number, line.c_str());
            return 1;
        }
    }
    return 0;
}
