// Writes the sample fields' spawn-point and non-player character files from their text description.
//
//   make_area_files <game folder>
#include "area_files_text.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_area_files <game folder>\n");
        return 2;
    }
    return MakeAreaFiles(argv[1]);
}
