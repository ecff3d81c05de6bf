/*
 * Creates a uniquely named folder under the system's temporary path, resolves relative names
 * inside it and deletes the tree on destruction. ScopedGameDir also makes such a folder the
 * process's current directory, which all threads share, and returns to the previous one
 * afterwards.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
    // mkdtemp replaces the six X characters in place, so it needs this writable copy.
    std::string pattern = (fs::temp_directory_path() / "gametest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& relative) const {
    return path_ + "/" + relative;
}

void TempDir::write(const std::string& relative, const std::string& bytes) const {
    fs::path p = file(relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(const std::string& relative) const {
    std::ifstream in(file(relative), std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempDir::exists(const std::string& relative) const {
    return fs::exists(file(relative));
}

ScopedGameDir::ScopedGameDir() {
    previous_ = fs::current_path().string();
    fs::current_path(dir_.path());
}

// This body runs before dir_ is destroyed, so the process has left the folder when it is removed.
ScopedGameDir::~ScopedGameDir() {
    std::error_code ec;
    fs::current_path(previous_, ec);
}

} // namespace testing_support
