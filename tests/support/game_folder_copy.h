// A copy of a built game folder as "cp -a" makes it.
#pragma once

#include <filesystem>
#include <system_error>

namespace testing_support {

// The files keep their times: the model information caches the build wrote must stay newer than
// the information files they were made from, or the client takes the folder for a stale one and
// ends the game. A plain copy dates each file by when it was copied, so a cache copied before its
// source looks older than it. One pass, file by file: a file that a running client adds to (or
// takes from) the built folder meanwhile is copied with its time or not at all.
inline void CopyGameFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        // The path's tail past the folder, as written: fs::relative resolves every component of
        // both paths on disk (a readlink a component, a hundred thousand for a game folder).
        const fs::path target = to / entry.path().lexically_relative(from);
        std::error_code gone;
        if (entry.is_directory(gone)) {
            fs::create_directories(target);
            continue;
        }
        if (!entry.is_regular_file(gone)) continue;
        if (!fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, gone)) continue;
        const fs::file_time_type time = fs::last_write_time(entry.path(), gone);
        if (!gone) fs::last_write_time(target, time);
    }
}

} // namespace testing_support
