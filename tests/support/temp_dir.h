// A temporary folder for a test, removed with everything in it when the test ends.
#pragma once

#include <string>

namespace testing_support {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string file(const std::string& relative) const;
    // Writes a file (creating its folders) with exactly these bytes.
    void write(const std::string& relative, const std::string& bytes) const;
    // The whole file, or an empty string when it cannot be read.
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;

  private:
    std::string path_;
};

// Makes a TempDir the current directory for the life of the object (the game folder of a test).
class ScopedGameDir {
  public:
    ScopedGameDir();
    ~ScopedGameDir();
    TempDir& dir() { return dir_; }

  private:
    TempDir dir_;
    std::string previous_;
};

} // namespace testing_support
