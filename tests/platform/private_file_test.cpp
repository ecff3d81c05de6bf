/*
 * Runs plat::ReadPrivateFile and plat::CreatePrivateFile against real entries in temporary
 * folders. The read cases come from a table of maker functions: each builds one kind of entry,
 * hands back its path, and the shared loop compares result code and buffer text. The create cases
 * run under a zero umask and compare the handle, the last error, the contents and the permission
 * bits left behind.
 */
#include "support/guards.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using testing_support::TempDir;

// The mask drops the file type bits, so a regular file's 0100600 becomes 0600. A failed stat gives
// 0, which lets a table expect mode 0 for a file that must not exist.
mode_t ModeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Makes the entry a case names inside the folder and gives back its path.
using Maker = std::string (*)(const TempDir&);

std::string OwnerOnly(const TempDir& dir) {
    dir.write("secret", "pa55\nrest");
    // Sets the mode outright, so the umask of the test run has no say in it.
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
    // Others get the write bit without the read bit: being writable alone is enough for a refusal.
    chmod(dir.file("secret").c_str(), 0602);
    return dir.file("secret");
}
std::string Missing(const TempDir& dir) {
    return dir.file("absent");
}
// The target would be accepted under its own name, so the different result comes from the link
// alone.
std::string LinkToOwnerOnly(const TempDir& dir) {
    const std::string target = OwnerOnly(dir);
    symlink(target.c_str(), dir.file("link").c_str());
    return dir.file("link");
}
std::string Folder(const TempDir& dir) {
    // Mode 0700 gives nothing to group or others, so the refusal rests on the entry's type and not
    // on its permissions.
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
        // Either the number of bytes read or one of the PRIVATE_FILE codes; "pa55\nrest" is 4 + 1
        // + 4 = 9, so reading goes on past the line end.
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
        // Several makers use the name "secret", so each case needs a folder of its own.
        TempDir dir;
        const std::string path = c.make(dir);
        char out[64];
        // Leaves no terminator in the buffer: the comparison with "" passes only if a failing read
        // also writes one.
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
    // Five bytes hold four characters and the terminator; the result counts what was stored, not
    // the ten bytes of the file.
    EXPECT_EQ(plat::ReadPrivateFile(dir.file("secret").c_str(), out, sizeof(out)), 4);
    EXPECT_STREQ(out, "0123");
}

TEST(PrivateFileTest, RefusesAMissingBufferOrPath) {
    // Starts non-empty, so the last check shows that the refused calls leave an empty string
    // behind.
    char out[8] = "x";
    EXPECT_EQ(plat::ReadPrivateFile("whatever", nullptr, 8), plat::PRIVATE_FILE_UNREADABLE);
    EXPECT_EQ(plat::ReadPrivateFile("whatever", out, 0), plat::PRIVATE_FILE_UNREADABLE);
    EXPECT_EQ(plat::ReadPrivateFile(nullptr, out, sizeof(out)), plat::PRIVATE_FILE_MISSING);
    EXPECT_STREQ(out, "");
}

TEST(PrivateFileTest, CreatesFilesClosedToOthersAndLeavesExistingOnesAsTheyAre) {
    // No umask to hide a file created open to everybody.
    const mode_t umaskBefore = umask(0);
    // The umask belongs to the whole process, and the ASSERT below can leave the test early, so a
    // guard puts it back.
    testing_support::OnExit restoreUmask([umaskBefore] { umask(umaskBefore); });
    TempDir dir;
    const struct {
        const char* name;
        DWORD disposition;
        const char* before; // the file's text beforehand, null when absent
        mode_t beforeMode;
        bool opened;
        DWORD error;
        mode_t mode; // afterwards
    } cases[] = {
        {"open always, absent", OPEN_ALWAYS, nullptr, 0, true, ERROR_SUCCESS, 0600},
        {"create always, absent", CREATE_ALWAYS, nullptr, 0, true, ERROR_SUCCESS, 0600},
        {"create new, absent", CREATE_NEW, nullptr, 0, true, ERROR_SUCCESS, 0600},
        {"open existing, absent", OPEN_EXISTING, nullptr, 0, false, ERROR_FILE_NOT_FOUND, 0},
        {"open always, present", OPEN_ALWAYS, "kept", 0644, true, ERROR_ALREADY_EXISTS, 0644},
        {"create new, present", CREATE_NEW, "kept", 0640, false, ERROR_FILE_EXISTS, 0640},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(std::string(c.name) + ".txt");
        if (c.before) {
            dir.write(std::string(c.name) + ".txt", c.before);
            chmod(path.c_str(), c.beforeMode);
        }
        plat::ForgetPathCache();
        HANDLE file = plat::CreatePrivateFile(path.c_str(), GENERIC_WRITE, c.disposition);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opened) << c.name;
        // Read before other platform calls can replace it. An opened file may still carry a code:
        // OPEN_ALWAYS on a present file succeeds with ERROR_ALREADY_EXISTS.
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        if (file != INVALID_HANDLE_VALUE) {
            // Appending shows that the old text survived the open: "kept" becomes "keptline".
            SetFilePointer(file, 0, nullptr, FILE_END);
            DWORD written = 0;
            EXPECT_TRUE(WriteFile(file, "line", 4, &written, nullptr)) << c.name;
            CloseHandle(file);
            EXPECT_EQ(dir.read(std::string(c.name) + ".txt"), std::string(c.before ? c.before : "") + "line")
                << c.name;
        }
        // Present files keep 0644 or 0640, and the failed OPEN_EXISTING must leave no file, which
        // reads as 0.
        EXPECT_EQ(ModeOf(path), c.mode) << c.name;
    }
    // What CreateFileA makes under the same umask is open to others: the private form differs.
    HANDLE plain = CreateFileA(dir.file("plain.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(plain, INVALID_HANDLE_VALUE);
    CloseHandle(plain);
    EXPECT_EQ(ModeOf(dir.file("plain.txt")), 0666u);
}

} // namespace
