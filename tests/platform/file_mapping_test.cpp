/*
 * Checks named shared memory made through CreateFileMappingA and seen through MapViewOfFile, with
 * POSIX calls used to look at the host object behind it. A fixture gives the process its own name
 * scope before a test and clears it afterwards. The tests follow a block from creation through
 * mapping and unmapping to closing, and read GetLastError straight after a call, since a later
 * call may replace it. Two of them go past the Win32 calls, using SharedMemoryHostName to find or
 * plant the object under its host name.
 */
#include "platform/file_mapping.h"

#include "win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileMappingTest : public ::testing::Test {
  protected:
    // The process id in the scope keeps two runs of this program at the same time from meeting
    // each other's blocks.
    FileMappingTest() { plat::SetSharedMemoryScope(("maptest-" + std::to_string(getpid())).c_str()); }
    ~FileMappingTest() override { plat::SetSharedMemoryScope(""); }
};

TEST_F(FileMappingTest, ANamedBlockIsSharedBetweenItsHandles) {
    HANDLE first = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "Local\\Block");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "Local\\Block");
    ASSERT_NE(second, nullptr);
    // Opening an existing block succeeds too, so the last error alone tells the maker from a later
    // opener.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    auto* a = static_cast<char*>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 4096));
    // A length of 0 maps the whole block, so both views cover the same 4096 bytes.
    auto* b = static_cast<char*>(MapViewOfFile(second, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], 0) << "a new block starts cleared";
    std::strcpy(a, "hello");
    EXPECT_STREQ(b, "hello");
    EXPECT_TRUE(UnmapViewOfFile(a));
    EXPECT_FALSE(UnmapViewOfFile(a)) << "a view is unmapped once";
    EXPECT_TRUE(UnmapViewOfFile(b));
    // The maker's handle takes the name with it; the other handle still holds the object.
    EXPECT_TRUE(CloseHandle(first));
    HANDLE third = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "Local\\Block");
    ASSERT_NE(third, nullptr);
    // Success instead of ERROR_ALREADY_EXISTS shows that this is a new object under the old name,
    // although the second handle is still open.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    CloseHandle(second);
    CloseHandle(third);
}

TEST_F(FileMappingTest, TheHostObjectIsTheUsersAlone) {
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, "Private");
    ASSERT_NE(mapping, nullptr);
    const std::string host = plat::SharedMemoryHostName("Private");
    const int fd = shm_open(host.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
    CloseHandle(mapping);
}

TEST_F(FileMappingTest, AnObjectOthersMayTouchIsRefused) {
    const std::string host = plat::SharedMemoryHostName("Open");
    const int fd = shm_open(host.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // The mode given to shm_open is cut by the umask, so the wide permissions are set afterwards
    // with fchmod.
    fchmod(fd, 0666);
    close(fd);
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100, "Open"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The refused call returned no handle that could remove the object, and a POSIX shared memory
    // object outlives its process.
    shm_unlink(host.c_str());
}

TEST_F(FileMappingTest, RefusedArguments) {
    struct Case {
        HANDLE file;
        DWORD protect;
        DWORD size;
        const char* name;
    };
    // Each row spoils one argument of a valid call: the file handle, the size, the name (null,
    // then empty) and the protection.
    const Case cases[] = {
        {nullptr, PAGE_READWRITE, 100, "x"},
        {INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, "x"},
        {INVALID_HANDLE_VALUE, PAGE_READWRITE, 100, nullptr},
        {INVALID_HANDLE_VALUE, PAGE_READWRITE, 100, ""},
        {INVALID_HANDLE_VALUE, 0x40, 100, "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CreateFileMappingA(c.file, nullptr, c.protect, 0, c.size, c.name), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 10,
                                 std::string(300, 'n').c_str()),
              nullptr);
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 100, "ReadOnly");
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 200), nullptr) << "past the block";
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    EXPECT_NE(view, nullptr);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    // The closed handle must be refused, although the same call worked while it was open.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0), nullptr);
}

} // namespace
