#include "support/temp_dir.h"
#include "win32_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using testing_support::TempDir;

// Makes the entry a case names inside the folder and gives back its path.
using Maker = std::string (*)(const TempDir&);

std::string OwnerOnly(const TempDir& dir) {
    dir.write("secret", "pa55\nrest");
    chmod(dir.file("secret").c_str(), 0600);
    return dir.file("secret");
}
std::string GroupReadable(const TempDir& dir) {
    dir.write("secret", "pa55");
    chmod(dir.file("secret").c_str(), 0640);
    return dir.file("secret");
}
std::string OtherWritable(const TempDir& dir) {
    dir.write("secret", "pa55");
    chmod(dir.file("secret").c_str(), 0602);
    return dir.file("secret");
}
std::string Missing(const TempDir& dir) {
    return dir.file("absent");
}
std::string LinkToOwnerOnly(const TempDir& dir) {
    const std::string target = OwnerOnly(dir);
    symlink(target.c_str(), dir.file("link").c_str());
    return dir.file("link");
}
std::string Folder(const TempDir& dir) {
    mkdir(dir.file("folder").c_str(), 0700);
    return dir.file("folder");
}
std::string Pipe(const TempDir& dir) {
    mkfifo(dir.file("pipe").c_str(), 0600);
    return dir.file("pipe");
}

TEST(PrivateFileTest, ReadsOnlyARegularFileThatNobodyElseMayTouch) {
    struct Case {
        const char* name;
        Maker make;
        int result;
        const char* text;
    } cases[] = {
        {"owner only", OwnerOnly, 9, "pa55\nrest"},
        {"group readable", GroupReadable, plat::PRIVATE_FILE_REFUSED, ""},
        {"other writable", OtherWritable, plat::PRIVATE_FILE_REFUSED, ""},
        {"missing", Missing, plat::PRIVATE_FILE_MISSING, ""},
        // A link could point anywhere; it is not opened at all.
        {"link", LinkToOwnerOnly, plat::PRIVATE_FILE_MISSING, ""},
        {"folder", Folder, plat::PRIVATE_FILE_REFUSED, ""},
        // A named pipe is refused at once instead of waiting for a writer.
        {"pipe", Pipe, plat::PRIVATE_FILE_REFUSED, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = c.make(dir);
        char out[64];
        std::memset(out, 'x', sizeof(out));
        EXPECT_EQ(plat::ReadPrivateFile(path.c_str(), out, sizeof(out)), c.result) << c.name;
        EXPECT_STREQ(out, c.text) << c.name;
    }
}

TEST(PrivateFileTest, CutsALongFileToTheBufferAndTerminatesIt) {
    TempDir dir;
    dir.write("secret", "0123456789");
    chmod(dir.file("secret").c_str(), 0400);
    char out[5];
    EXPECT_EQ(plat::ReadPrivateFile(dir.file("secret").c_str(), out, sizeof(out)), 4);
    EXPECT_STREQ(out, "0123");
}

TEST(PrivateFileTest, RefusesAMissingBufferOrPath) {
    char out[8] = "x";
    EXPECT_EQ(plat::ReadPrivateFile("whatever", nullptr, 8), plat::PRIVATE_FILE_UNREADABLE);
    EXPECT_EQ(plat::ReadPrivateFile("whatever", out, 0), plat::PRIVATE_FILE_UNREADABLE);
    EXPECT_EQ(plat::ReadPrivateFile(nullptr, out, sizeof(out)), plat::PRIVATE_FILE_MISSING);
    EXPECT_STREQ(out, "");
}

} // namespace
