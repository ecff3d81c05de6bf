// A copy of a built game folder as "cp -a" makes it.
#pragma once

#include <filesystem>

namespace testing_support {

// The files keep their times: the model information caches the build wrote must stay newer than
// the information files they were made from, or the client takes the folder for a stale one and
// ends the game. A plain copy dates each file by when it was copied, so a cache copied before its
// source looks older than it.
inline void CopyGameFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        if (entry.is_regular_file())
            fs::last_write_time(to / fs::relative(entry.path(), from), entry.last_write_time());
    }
}

} // namespace testing_support
