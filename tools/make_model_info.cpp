// Writes the model information caches ("inx") of the game folder's model texts through the
// game's own parser and cache writer, so the client finds a current cache for every model.
//
//   make_model_info <game folder> [text ...]
//
// Without texts it takes every ".inf" and ".ini" file under the folder's "char" tree. Names are
// given to the game as it asks for them (backslashes, relative to the game folder), because the
// cache stamp is keyed by that name.
#include "base/logger.h"
#include "gamedata/model_info.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    return s;
}

std::vector<std::string> FindModelTexts() {
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory("char", ec)) return names;
    for (auto it = fs::recursive_directory_iterator("char", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string ext = Lower(it->path().extension().string());
        if (ext != ".inf" && ext != ".ini") continue;
        std::string name = it->path().generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_model_info <game folder> [text ...]\n");
        return 2;
    }
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "make_model_info: cannot enter %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) {
        std::string name = argv[i];
        std::replace(name.begin(), name.end(), '/', '\\');
        names.push_back(name);
    }
    if (names.empty()) names = FindModelTexts();

    auto def = std::make_unique<smMODELDEF>();
    int failed = 0;
    for (const std::string& name : names) {
        if (!MakeModelInfoCache(name.c_str(), def.get())) {
            std::fprintf(stderr, "make_model_info: no cache for %s\n", name.c_str());
            ++failed;
        }
    }
    std::printf("make_model_info: %d of %d model caches written\n", (int)names.size() - failed,
                (int)names.size());
    // A cache written after a logged error (a motion file that could not be merged) is a broken
    // sample: the build stops here instead of laying it out.
    const int errors = Logger::Instance()->ErrorsLogged();
    if (errors > 0) std::fprintf(stderr, "make_model_info: %d error(s) logged\n", errors);
    return failed || errors > 0 ? 1 : 0;
}
