/*
 * Checks a container format that puts one zlib-compressed block behind an 84-byte header, through
 * the calls that work in memory and those that read and write files. Pack builds a valid
 * container, HeaderOf and SetHeader carry its header out and back in, and tests change fields in
 * between to see which error code comes back. Tests that touch files hold a ScopedGameDir and use
 * relative paths; several then list the folder with FilesUnder, so a file left behind fails them
 * as well.
 */
#include "gamedata/zip_container.h"

#include "support/temp_dir.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

using testing_support::ScopedGameDir;

namespace {

// Bytes that compress a little: text-like runs mixed with pseudo-random noise.
std::vector<BYTE> SampleBytes(size_t size, uint32_t seed = 1) {
    // The result depends on size and seed alone, so a test can unpack a container and compare it
    // byte for byte with what went in. A size of 0 gives an empty vector.
    std::vector<BYTE> bytes(size);
    uint32_t state = seed;
    for (size_t i = 0; i < size; i++) {
        // Unsigned arithmetic wraps at 32 bits by definition, which a signed state would not
        // guarantee. The state advances under the letters too, so a noise byte depends only on its
        // index and the seed.
        state = state * 1103515245u + 12345u;
        // Blocks of 64 bytes alternate: 0 to 63 are noise, 64 to 127 letters, so byte 64 is 'a' +
        // 64 % 26 = 'm'. The noise takes the top byte of the state because the low bits of such a
        // generator repeat after a short period.
        bytes[i] = (i / 64) % 2 ? (BYTE)('a' + i % 26) : (BYTE)(state >> 24);
    }
    return bytes;
}

// The length goes in as the capacity of the buffer and comes back as the bytes written, to which
// the vector is then cut. The check is an EXPECT because gtest's ASSERT macros return without a
// value and do not compile in a function that returns one.
std::vector<BYTE> Pack(const std::vector<BYTE>& source) {
    std::vector<BYTE> container(ZIP_MAX_SIZE);
    DWORD length = (DWORD)container.size();
    EXPECT_EQ(ZipData(container.data(), &length, source.data(), (DWORD)source.size()), ZIP_OK);
    container.resize(length);
    return container;
}

// Returns a copy, so a changed field reaches the container only through SetHeader. The container
// must hold at least a whole header, as nothing here checks its length.
ContainerHeader HeaderOf(const std::vector<BYTE>& container) {
    ContainerHeader header;
    memcpy(&header, container.data(), sizeof(header));
    return header;
}

void SetHeader(std::vector<BYTE>& container, const ContainerHeader& header) {
    memcpy(container.data(), &header, sizeof(header));
}

// A container of `source` whose stored name is `name` (at most 64 bytes, copied as given).
std::vector<BYTE> PackNamed(const std::vector<BYTE>& source, const char* name, size_t nameBytes) {
    std::vector<BYTE> container = Pack(source);
    ContainerHeader header = HeaderOf(container);
    // Clearing the field first ends any name shorter than 64 bytes with a zero. A name of exactly
    // 64 bytes fills the field and has no terminator, which one of the tests below relies on.
    memset(header.name, 0, sizeof(header.name));
    memcpy(header.name, name, nameBytes);
    SetHeader(container, header);
    return container;
}

std::vector<BYTE> ToBytes(const std::string& text) {
    return std::vector<BYTE>(text.begin(), text.end());
}

std::string ToString(const std::vector<BYTE>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Every file under a folder, relative to it, but the log of refusals.
std::vector<std::string> FilesUnder(const std::string& root) {
    // Folders are listed as well as files, so an empty folder also counts. A log named error.log
    // is left out at any depth, since a refusal may write one.
    std::vector<std::string> files;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        std::string name = std::filesystem::relative(entry.path(), root).string();
        if (entry.path().filename() != "error.log") files.push_back(name);
    }
    // The directory iterator promises no order; without the sort the comparisons with fixed lists
    // would depend on the file system.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TEST(ZipContainerTest, PacksAndUnpacksMemoryBlocks) {
    // The largest size fits a buffer of ZIP_MAX_SIZE, header included, only because half of the
    // sample is repeating letters. Pure noise of that size would not shrink and Pack would fail.
    const size_t sizes[] = {1, 100, 65536, ZIP_MAX_SIZE};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        std::vector<BYTE> source = SampleBytes(size);
        std::vector<BYTE> container = Pack(source);
        ContainerHeader header = HeaderOf(container);
        EXPECT_EQ(header.magic, 100);
        EXPECT_EQ(header.totalSize, (int32_t)container.size());
        // The total counts the 84 header bytes plus the packed ones; the unpacked size is no part
        // of it.
        EXPECT_EQ(header.packedSize + 84, header.totalSize);
        EXPECT_EQ(header.unpackedSize, (int32_t)size);
        // ZipData gets bytes without a file name, so the name stays empty. The calls that write
        // files refuse such a container.
        EXPECT_EQ(header.name[0], 0);
        EXPECT_EQ(header.reserved, 0);

        std::vector<BYTE> unpacked(ZIP_MAX_SIZE);
        // As when packing, the length is the capacity on the way in and the unpacked size on the
        // way out, hence the resize before the comparison.
        DWORD length = (DWORD)unpacked.size();
        ASSERT_EQ(UnZipData(unpacked.data(), &length, container.data()), ZIP_OK);
        unpacked.resize(length);
        EXPECT_EQ(unpacked, source);
    }
}

TEST(ZipContainerTest, ZipDataRefusesSizesOutOfRange) {
    std::vector<BYTE> source = SampleBytes(1000);
    // One byte more than the limit, so the row with too large a capacity still describes real
    // memory. The 0xEE filling makes a later write of zeros visible.
    std::vector<BYTE> dest(ZIP_MAX_SIZE + 1, 0xEE);
    // The capacity covers header and data. At 84 no byte is left for data and the size check
    // refuses it; at 85 one byte is left, so the call gets as far as zlib, which cannot fit 1000
    // bytes there and makes it a compression error.
    struct Case {
        DWORD capacity;
        DWORD sourceLength;
        int expected;
    } cases[] = {
        {84, 1000, ZIP_ERR_SIZE},
        {0, 1000, ZIP_ERR_SIZE},
        {ZIP_MAX_SIZE + 1, 1000, ZIP_ERR_SIZE},
        {4096, 0, ZIP_ERR_SIZE},
        {4096, ZIP_MAX_SIZE + 1, ZIP_ERR_SIZE},
        {85, 1000, ZIP_ERR_COMPRESS},
        {ZIP_MAX_SIZE, 1000, ZIP_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " / " << c.sourceLength);
        // A separate buffer is made only when a row claims more than the 1000 sample bytes, so the
        // source pointer is backed by as many bytes as the row states. The row with length 0 still
        // passes a valid pointer.
        std::vector<BYTE> big(c.sourceLength > source.size() ? c.sourceLength : 0);
        const BYTE* src = big.empty() ? source.data() : big.data();
        DWORD length = c.capacity;
        EXPECT_EQ(ZipData(dest.data(), &length, src, c.sourceLength), c.expected);
        if (c.expected != ZIP_OK) {
            EXPECT_EQ(length, 0u);
        }
        // The first 84 bytes began as 0xEE, so zeros show that no half-filled header remains after
        // a failed compression.
        if (c.expected == ZIP_ERR_COMPRESS) {
            EXPECT_EQ(std::vector<BYTE>(dest.begin(), dest.begin() + 84), std::vector<BYTE>(84, 0));
        }
    }
}

TEST(ZipContainerTest, UnZipDataChecksTheHeaderAgainstItsBuffers) {
    const std::vector<BYTE> source = SampleBytes(5000);
    const std::vector<BYTE> good = Pack(source);
    struct Case {
        const char* what;
        // Each row changes a copy of the header, the container bytes, or both. The lambdas capture
        // nothing, which is what lets them convert to a plain function pointer.
        void (*spoil)(ContainerHeader&, std::vector<BYTE>&);
        DWORD capacity;
        int expected;
    } cases[] = {
        {"intact", [](ContainerHeader&, std::vector<BYTE>&) {}, 5000, ZIP_OK},
        {"magic 101", [](ContainerHeader& h, std::vector<BYTE>&) { h.magic = 101; }, 5000, ZIP_ERR_MAGIC},
        {"magic 101 and no capacity", [](ContainerHeader& h, std::vector<BYTE>&) { h.magic = 101; }, 0,
         ZIP_ERR_MAGIC},
        {"no capacity", [](ContainerHeader&, std::vector<BYTE>&) {}, 0, ZIP_ERR_SIZE},
        {"capacity too large", [](ContainerHeader&, std::vector<BYTE>&) {}, ZIP_MAX_SIZE + 1, ZIP_ERR_SIZE},
        {"packed size 0",
         [](ContainerHeader& h, std::vector<BYTE>&) {
             // The total is set to 0 + 84 along with it, so the two sizes agree and the refusal
             // can only come from the packed size of 0.
             h.packedSize = 0;
             h.totalSize = 84;
         },
         5000, ZIP_ERR_SIZE},
        {"packed size negative", [](ContainerHeader& h, std::vector<BYTE>&) { h.packedSize = -5; }, 5000,
         ZIP_ERR_SIZE},
        {"total size not packed + 84", [](ContainerHeader& h, std::vector<BYTE>&) { h.totalSize = 12345; },
         5000, ZIP_OK},
        {"total size 0", [](ContainerHeader& h, std::vector<BYTE>&) { h.totalSize = 0; }, 5000, ZIP_OK},
        {"packed size past the stream, the buffer holding it",
         [](ContainerHeader& h, std::vector<BYTE>& c) {
             // The buffer grows by the same 100 bytes, so the larger packed size stays within
             // memory. zlib stops at the end of its own stream and the filler behind it does no
             // harm, hence ZIP_OK.
             h.packedSize += 100;
             c.resize(c.size() + 100, 0xEE);
         },
         5000, ZIP_OK},
        {"packed size beyond the limit",
         [](ContainerHeader& h, std::vector<BYTE>&) {
             // Total and packed size still differ by 84 here, which leaves the limit as the only
             // reason to refuse. The container itself is not that long, so the refusal has to come
             // before the data is read.
             h.packedSize = ZIP_MAX_SIZE + 1;
             h.totalSize = ZIP_MAX_SIZE + 85;
         },
         5000, ZIP_ERR_SIZE},
        {"corrupt data", [](ContainerHeader&, std::vector<BYTE>& c) { c[84 + 10] ^= 0x55; }, 5000,
         ZIP_ERR_UNCOMPRESS},
        {"output larger than the capacity", [](ContainerHeader&, std::vector<BYTE>&) {}, 4999,
         ZIP_ERR_UNCOMPRESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> container = good;
        ContainerHeader header = HeaderOf(container);
        c.spoil(header, container);
        // The header goes back after the row's change, which may have resized the container. It
        // covers bytes 0 to 83 and so leaves byte 94, flipped by the corrupt row, as it is.
        SetHeader(container, header);
        std::vector<BYTE> dest(5000);
        // The capacity is only what the row claims; the destination has 5000 bytes in every row.
        // With 4999 the stream is one byte too long and unpacking fails instead of cutting the
        // output short.
        DWORD length = c.capacity;
        EXPECT_EQ(UnZipData(dest.data(), &length, container.data()), c.expected);
        EXPECT_EQ(length, c.expected == ZIP_OK ? 5000u : 0u);
    }
}

// The name is changed in place and the return value tells whether it was. A leading dot does not
// count as an extension, and the search ignores folders: in dir.d\file the last dot belongs to the
// folder, so everything behind it is replaced.
TEST(ZipContainerTest, ChangesTheExtensionAfterTheLastDot) {
    struct Case {
        const char* name;
        int expected;
        const char* result;
    } cases[] = {
        {"a.b.c", 1, "a.b.zvq"},       {"voice.wav", 1, "voice.zvq"}, {"x.", 1, "x.zvq"},
        {".wav", 0, ".wav"},           {"noext", 0, "noext"},         {"", 0, ""},
        {"dir.d\\file", 1, "dir.zvq"},
    };
    for (const Case& c : cases) {
        // The result may be longer than the name, as x. grows from 2 to 5 characters, so the
        // caller's buffer needs room beyond the input.
        char buffer[64];
        strcpy(buffer, c.name);
        EXPECT_EQ(SetExtChangeZip(buffer), c.expected) << c.name;
        EXPECT_STREQ(buffer, c.result);
    }
}

TEST(ZipContainerTest, ZipFileWritesTheContainerBesideAndUnZipFileRestoresIt) {
    ScopedGameDir game;
    std::string wave = ToString(SampleBytes(30000, 7));
    game.dir().write("sounds/voice.wav", wave);

    // The source lies in a subfolder, yet the container appears in the current directory and
    // stores only the base name.
    ASSERT_EQ(ZipFile("sounds\\voice.wav"), ZIP_OK);
    ASSERT_TRUE(game.dir().exists("voice.zvq"));
    std::vector<BYTE> container = ToBytes(game.dir().read("voice.zvq"));
    ContainerHeader header = HeaderOf(container);
    EXPECT_STREQ(header.name, "voice.wav");
    EXPECT_EQ(header.totalSize, (int32_t)container.size());
    EXPECT_EQ(header.unpackedSize, 30000);

    ASSERT_EQ(UnZipFile("voice.zvq"), ZIP_OK);
    // This is the unpacked copy in the current directory; the source in sounds keeps its own file
    // of the same name.
    EXPECT_EQ(game.dir().read("voice.wav"), wave);
    // Unpacking again replaces the file, and no temporary file stays behind.
    ASSERT_EQ(UnZipFile("voice.zvq"), ZIP_OK);
    EXPECT_EQ(FilesUnder(game.dir().path()),
              (std::vector<std::string>{"sounds", "sounds/voice.wav", "voice.wav", "voice.zvq"}));
}

TEST(ZipContainerTest, ZipFileReportsFilesAndNamesItCannotUse) {
    ScopedGameDir game;
    game.dir().write("empty.wav", "");
    game.dir().write("huge.wav", std::string(ZIP_MAX_SIZE + 1, 'x'));
    game.dir().write("limit.wav", std::string(ZIP_MAX_SIZE, 'x'));
    // The name field has 64 bytes including the terminator: 60 + 4 = 64 characters leave no room
    // for it, 59 + 4 = 63 just fit.
    std::string longName = std::string(60, 'n') + ".wav"; // 64 characters
    game.dir().write(longName, "data");
    std::string fitName = std::string(59, 'n') + ".wav"; // 63 characters
    game.dir().write(fitName, "data");
    // An empty file is reported as a file error, although ZipData calls a source length of 0 a
    // size error. A file of exactly ZIP_MAX_SIZE still passes.
    struct Case {
        std::string path;
        int expected;
    } cases[] = {
        {"missing.wav", ZIP_ERR_FILE}, {"empty.wav", ZIP_ERR_FILE}, {"huge.wav", ZIP_ERR_SIZE},
        {"limit.wav", ZIP_OK},         {longName, ZIP_ERR_NAME},    {fitName, ZIP_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZipFile(c.path.c_str()), c.expected) << c.path;
}

// Any base name is stored but one that could leave the unpackers' folder or land on another name.
TEST(ZipContainerTest, ZipFileStoresEveryBaseNameButUnsafeOnes) {
    ScopedGameDir game;
    struct Case {
        const char* what;
        std::string name; // the base name, written as a file and packed
        int expected;
        const char* container; // written into the current directory when packed
    } cases[] = {
        {"blanks", "two words.wav", ZIP_OK, "two words.zvq"},
        {"UTF-8 letters", "v\xC3\xA9rit\xC3\xA9.wav", ZIP_OK, "v\xC3\xA9rit\xC3\xA9.zvq"},
        {"punctuation", "a+b (1)#.wav", ZIP_OK, "a+b (1)#.zvq"},
        {"a colon", "c:voice.wav", ZIP_ERR_NAME, nullptr},
        {"a control character", "vo\tice.wav", ZIP_ERR_NAME, nullptr},
        {"two dots", "voice..wav", ZIP_ERR_NAME, nullptr},
        {"a trailing dot", "voice.", ZIP_ERR_NAME, nullptr},
        {"a trailing blank", "voice.wav ", ZIP_ERR_NAME, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is written for the refused names too, so their error comes from the name and
        // not from a missing file.
        game.dir().write("in/" + c.name, "sound bytes");
        EXPECT_EQ(ZipFile(("in\\" + c.name).c_str()), c.expected);
        if (!c.container) continue;
        ASSERT_TRUE(game.dir().exists(c.container));
        ContainerHeader header = HeaderOf(ToBytes(game.dir().read(c.container)));
        EXPECT_EQ(std::string(header.name), c.name);
    }
    // These are asked directly because ZipFile cuts a path down to its base name, so a separator
    // would never reach the check that way.
    EXPECT_FALSE(IsStorableContainerName(""));
    EXPECT_FALSE(IsStorableContainerName("sub\\voice.wav"));
    EXPECT_FALSE(IsStorableContainerName("sub/voice.wav"));
    EXPECT_FALSE(IsStorableContainerName(".."));
}

TEST(ZipContainerTest, ContainerWithoutNameIsNotWrittenToAFile) {
    ScopedGameDir game;
    std::vector<BYTE> container = Pack(SampleBytes(100));
    EXPECT_EQ(UnZipDataToFile(container.data()), ZIP_ERR_NAME);
    EXPECT_EQ(UnZipDataToDirectory("", container.data()), ZIP_ERR_NAME);
    EXPECT_TRUE(FilesUnder(game.dir().path()).empty());
}

TEST(ZipContainerTest, EveryUnpackerRefusesAWrongMagicFirst) {
    ScopedGameDir game;
    std::vector<BYTE> container = PackNamed(SampleBytes(100), "", 0);
    ContainerHeader header = HeaderOf(container);
    header.magic = 101;
    // With the empty name and this size, each later check would give a different code, so
    // ZIP_ERR_MAGIC proves that the magic is looked at first. The capacity of 0 below does the
    // same for UnZipData.
    header.packedSize = -1; // every other field is wrong too
    SetHeader(container, header);
    game.dir().write("bad.zvq", ToString(container));

    std::vector<BYTE> dest(100);
    DWORD length = 0;
    EXPECT_EQ(UnZipData(dest.data(), &length, container.data()), ZIP_ERR_MAGIC);
    EXPECT_EQ(UnZipDataToFile(container.data()), ZIP_ERR_MAGIC);
    EXPECT_EQ(UnZipDataToDirectory("out\\", container.data()), ZIP_ERR_MAGIC);
    EXPECT_EQ(UnZipFile("bad.zvq"), ZIP_ERR_MAGIC);
    EXPECT_EQ(UnZipFile("absent.zvq"), ZIP_ERR_FILE);
}

TEST(ZipContainerTest, FileFormLooksAtTheNameBeforeTheSizesAndMemoryFormsAfter) {
    ScopedGameDir game;
    // Both the name and the packed size are wrong, so the code returned tells which of the two is
    // checked first. A caller that acts on the code has to expect this difference between the
    // forms.
    std::vector<BYTE> container = PackNamed(SampleBytes(100), "", 0);
    ContainerHeader header = HeaderOf(container);
    header.packedSize = 0;
    SetHeader(container, header);
    game.dir().write("both.zvq", ToString(container));
    EXPECT_EQ(UnZipFile("both.zvq"), ZIP_ERR_NAME);
    EXPECT_EQ(UnZipDataToFile(container.data()), ZIP_ERR_SIZE);
    EXPECT_EQ(UnZipDataToDirectory("", container.data()), ZIP_ERR_SIZE);
}

// The stored name follows the directory text directly: the caller's directory ends with its
// own backslash, and one without it names a file beside the folder.
TEST(ZipContainerTest, UnZipDataToDirectoryPutsTheNameRightAfterTheDirectory) {
    struct Case {
        const char* directory;
        const char* written; // under the game folder
    } cases[] = {
        {"SaveData\\TalkWav\\", "savedata/talkwav/npc_07-Hello.wav"},
        {"SaveData\\TalkWav", "savedata/TalkWavnpc_07-Hello.wav"},
        {"", "npc_07-Hello.wav"},
    };
    std::vector<BYTE> source = SampleBytes(2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        ScopedGameDir game;
        // The folder exists in lower case while two rows spell it differently, so the lookup must
        // match without regard to case. A part that matches nothing keeps its spelling, as in
        // TalkWavnpc_07-Hello.wav.
        std::filesystem::create_directories(game.dir().file("savedata/talkwav"));
        std::vector<BYTE> container = PackNamed(source, "npc_07-Hello.wav", 16);
        ASSERT_EQ(UnZipDataToDirectory(c.directory, container.data()), ZIP_OK);
        EXPECT_EQ(ToBytes(game.dir().read(c.written)), source);
        std::vector<std::string> expected{"savedata", "savedata/talkwav", c.written};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesUnder(game.dir().path()), expected);
    }
}

// The unpackers are stricter than ZipFile: a blank or a non-ASCII letter is stored when packing
// but refused here.
TEST(ZipContainerTest, RefusesStoredNamesThatLeaveTheDirectory) {
    ScopedGameDir game;
    std::filesystem::create_directories(game.dir().file("game/savedata/talkwav"));
    game.dir().write("game/victim.txt", "keep");
    std::string sixtyFour(64, 'a');
    struct Case {
        const char* what;
        std::string name;
    } cases[] = {
        {"parent folders", "..\\..\\victim.txt"},
        {"parent folders with slashes", "../../victim.txt"},
        {"parent folder alone", ".."},
        {"the folder itself", "."},
        {"a trailing dot", "victim."},
        {"dots inside", "a..b"},
        {"absolute path", "/tmp/victim.txt"},
        {"absolute Windows path", "\\victim.txt"},
        {"drive", "C:\\victim.txt"},
        {"drive-relative", "c:victim.txt"},
        {"stream-like colon", "victim.txt:x"},
        {"subfolder", "sub\\victim.txt"},
        {"subfolder with a slash", "sub/victim.txt"},
        {"a blank", "vic tim.txt"},
        {"a control character", "vic\ttim.txt"},
        {"non-ASCII", "v\xC3\xA9.txt"},
        {"no terminator within 64 bytes", sixtyFour},
    };
    // From game, the path savedata\talkwav\..\..\victim.txt would lead to game/victim.txt, so a
    // name let through would overwrite the file checked below.
    std::filesystem::current_path(game.dir().file("game"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> container = PackNamed(ToBytes("overwritten"), c.name.data(), c.name.size());
        EXPECT_EQ(UnZipDataToDirectory("savedata\\talkwav\\", container.data()), ZIP_ERR_NAME);
        EXPECT_EQ(UnZipDataToFile(container.data()), ZIP_ERR_NAME);
        game.dir().write("named.zvq", ToString(container));
        EXPECT_EQ(UnZipFile("..\\named.zvq"), ZIP_ERR_NAME);
        // Removed before the listing, which has to show exactly what stood there before the three
        // calls.
        std::filesystem::remove(game.dir().file("named.zvq"));
        EXPECT_EQ(
            FilesUnder(game.dir().path()),
            (std::vector<std::string>{"game", "game/savedata", "game/savedata/talkwav", "game/victim.txt"}));
        EXPECT_EQ(game.dir().read("game/victim.txt"), "keep");
    }
}

TEST(ZipContainerTest, RefusesADirectoryAndNameOf128CharactersOrMore) {
    ScopedGameDir game;
    std::string directory = std::string(100, 'd') + "\\";
    std::filesystem::create_directories(game.dir().file(std::string(100, 'd')));
    std::vector<BYTE> source = ToBytes("x");
    std::string fits(26, 'f'); // 101 + 26 = 127 characters
    std::string over(27, 'f'); // 128
    // The temporary container lives until the end of the full expression, so its data pointer
    // stays valid during the call.
    EXPECT_EQ(UnZipDataToDirectory(directory.c_str(), PackNamed(source, fits.c_str(), fits.size()).data()),
              ZIP_OK);
    EXPECT_EQ(UnZipDataToDirectory(directory.c_str(), PackNamed(source, over.c_str(), over.size()).data()),
              ZIP_ERR_NAME);
    EXPECT_FALSE(game.dir().exists(std::string(100, 'd') + "/" + over));
}

TEST(ZipContainerTest, UnZipFileRefusesAContainerLongerThanTheFile) {
    ScopedGameDir game;
    std::vector<BYTE> container = PackNamed(SampleBytes(3000), "out.wav", 7);
    // The whole container comes last: out.wav must still be absent after the two cut ones, and a
    // success earlier would leave it there.
    struct Case {
        const char* what;
        size_t keep;
        int expected;
    } cases[] = {
        {"cut inside the packed bytes", container.size() - 10, ZIP_ERR_SIZE},
        {"cut inside the header", 40, ZIP_ERR_SIZE},
        {"whole", container.size(), ZIP_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.dir().write("in.zvq", std::string(container.begin(), container.begin() + c.keep));
        EXPECT_EQ(UnZipFile("in.zvq"), c.expected);
        EXPECT_EQ(game.dir().exists("out.wav"), c.expected == ZIP_OK);
    }
}

TEST(ZipContainerTest, RefusesDataThatDoesNotUnpackWithinTheLimit) {
    ScopedGameDir game;
    // A valid zlib stream that unpacks to one byte more than any container may hold.
    std::vector<BYTE> zeros(ZIP_MAX_SIZE + 1);
    std::vector<BYTE> container(84 + 20000);
    uLongf packed = 20000;
    ASSERT_EQ(compress(container.data() + 84, &packed, zeros.data(), zeros.size()), Z_OK);
    // compress has replaced the capacity in packed by the real stream length. The container is cut
    // to that, so its last byte is the last byte of the stream.
    container.resize(84 + packed);
    ContainerHeader header = {};
    header.magic = 100;
    header.packedSize = (int32_t)packed;
    header.totalSize = (int32_t)(packed + 84);
    header.unpackedSize = ZIP_MAX_SIZE + 1;
    memcpy(header.name, "z.bin", 6);
    SetHeader(container, header);
    EXPECT_EQ(UnZipDataToFile(container.data()), ZIP_ERR_UNCOMPRESS);

    // One byte less fits; a broken checksum does not.
    packed = 20000;
    // The earlier cut is undone to give compress its 20000 bytes again, which is also why packed
    // was set back first.
    container.assign(84 + 20000, 0);
    ASSERT_EQ(compress(container.data() + 84, &packed, zeros.data(), ZIP_MAX_SIZE), Z_OK);
    container.resize(84 + packed);
    // The unpacked size in the header still says ZIP_MAX_SIZE + 1, yet the call succeeds: the
    // limit is applied to what the stream really yields.
    header.packedSize = (int32_t)packed;
    header.totalSize = (int32_t)(packed + 84);
    SetHeader(container, header);
    EXPECT_EQ(UnZipDataToFile(container.data()), ZIP_OK);
    EXPECT_EQ(std::filesystem::file_size(game.dir().file("z.bin")), (uintmax_t)ZIP_MAX_SIZE);
    // A zlib stream ends with its Adler-32 checksum, so flipping the last byte leaves the data
    // itself intact and spoils only the check.
    container.back() ^= 0xFF;
    EXPECT_EQ(UnZipDataToFile(container.data()), ZIP_ERR_UNCOMPRESS);
}

TEST(ZipContainerTest, RefusesWhatWouldReadOrWriteBytesNotThere) {
    ScopedGameDir game;
    std::vector<BYTE> good = PackNamed(SampleBytes(300), "voice.wav", 9);

    // A file shorter than a header is not read as one from the bytes left in the buffer.
    game.dir().write("whole.zvq", ToString(good));
    // Unpacking the whole file first puts a valid header through the reader. The second file has
    // 83 bytes, one short of a header, and must be judged by its own length.
    ASSERT_EQ(UnZipFile("whole.zvq"), ZIP_OK);
    game.dir().write("short.zvq", ToString(good).substr(0, 83));
    EXPECT_EQ(UnZipFile("short.zvq"), ZIP_ERR_SIZE);

    // A packed size beyond the container's total size would inflate past the bytes received.
    std::vector<BYTE> longer = good;
    ContainerHeader header = HeaderOf(longer);
    // The total stays as it was, so the packed bytes would end one past it. UnZipData does not
    // compare the two, as its table above shows.
    header.packedSize += 1;
    SetHeader(longer, header);
    EXPECT_EQ(UnZipDataToDirectory("", longer.data()), ZIP_ERR_SIZE);

    // An output that cannot be written is a failure, and the name keeps what stood there.
    std::filesystem::remove(game.dir().file("voice.wav"));
    // A folder that is not empty now holds the output's name, so the finished file cannot take its
    // place. The file from the first unpacking had to go before the folder could be made.
    std::filesystem::create_directories(game.dir().file("voice.wav/inside"));
    EXPECT_EQ(UnZipDataToFile(good.data()), ZIP_ERR_FILE);
    EXPECT_TRUE(std::filesystem::is_directory(game.dir().file("voice.wav/inside")));
    // The output is built under the name with a tilde added, and a failure has to remove that file
    // again.
    EXPECT_FALSE(game.dir().exists("voice.wav~"));

    // A path with forward slashes stores only its base name, and the container lands beside.
    game.dir().write("sub/clip.wav", "clip bytes");
    ASSERT_EQ(ZipFile("sub/clip.wav"), ZIP_OK);
    EXPECT_TRUE(game.dir().exists("clip.zvq"));
    EXPECT_FALSE(game.dir().exists("sub/clip.zvq"));
}
