/*
 * Checks how SMBIOS::ParseTable turns a raw firmware table into the texts and numbers of a reader.
 * The parsing tests chain TableBuilder calls to lay out bytes, take an exact-size copy, hand it
 * with its size to a fresh reader and compare the count of structures or the fields left behind.
 * Texts are compared through a helper that keeps a null pointer apart from an empty string,
 * because the reader gives the two different meanings. The last test goes through Load and
 * GetSMBIOS instead, with no table to read.
 */
#include "net/smbios.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds SMBIOS structures: each a formatted part (type, length, handle, fields) and its texts.
class TableBuilder {
  public:
    // fields: the formatted bytes after the 4-byte header; the length byte is 4 + fields.size()
    // unless given.
    TableBuilder& Add(BYTE type, std::vector<BYTE> fields, std::vector<std::string> texts, int length = -1) {
        bytes_.push_back(type);
        // The 23 field bytes of a full type 1 structure give 27 here. The length is one byte, so
        // more than 251 field bytes would wrap.
        bytes_.push_back(static_cast<BYTE>(length < 0 ? 4 + static_cast<int>(fields.size()) : length));
        // Low byte first: handle 0x0102 is stored as 02 01. The counter moves on only in the next
        // line, so the two pushes can't change places.
        bytes_.push_back(static_cast<BYTE>(handle_));
        bytes_.push_back(static_cast<BYTE>(handle_++ >> 8));
        bytes_.insert(bytes_.end(), fields.begin(), fields.end());
        for (const std::string& t : texts) {
            bytes_.insert(bytes_.end(), t.begin(), t.end());
            bytes_.push_back(0);
        }
        // The text area ends with two zeros. After a text its own terminator is the first of them
        // ('Q' 'X' 0 0); without texts both must be written here.
        if (texts.empty()) bytes_.push_back(0);
        bytes_.push_back(0);
        return *this;
    }
    // Type 127 ends the table. It takes six bytes, header and two zeros, and ParseTable leaves it
    // out of its count.
    TableBuilder& End() { return Add(127, {}, {}); }
    // Appends bytes as they are, with no header, terminators or handle, for tables that Add can't
    // express.
    TableBuilder& Raw(std::vector<BYTE> raw) {
        bytes_.insert(bytes_.end(), raw.begin(), raw.end());
        return *this;
    }
    // A buffer of exactly the table's size, so a read past it is caught.
    std::unique_ptr<BYTE[]> Copy() const {
        auto copy = std::make_unique<BYTE[]>(bytes_.size());
        std::memcpy(copy.get(), bytes_.data(), bytes_.size());
        return copy;
    }
    DWORD size() const { return static_cast<DWORD>(bytes_.size()); }

  private:
    std::vector<BYTE> bytes_;
    int handle_ = 0;
};

// Type 1 fields from byte 4 on, for a structure of the given length (8, 25 or 27).
std::vector<BYTE> SystemFields(int length) {
    // Text numbers count from 1, so 1 to 4 pick the first four texts of the structure.
    std::vector<BYTE> f = {1, 2, 3, 4}; // manufacturer, product, version, serial
    // Byte b of the UUID sits at offset 8 + b: length 8 gives none of them, 24 or more gives all
    // sixteen.
    for (BYTE b = 0; b < 16 && 8 + b < length; ++b)
        f.push_back(static_cast<BYTE>(0x10 * b + b)); // 00 11 22 ... FF
    if (length > 24) f.push_back(6);                  // wake-up type
    if (length > 25) f.push_back(5);                  // SKU
    if (length > 26) f.push_back(6);                  // family
    // For lengths 8 to 27 the vector already has length - 4 bytes, such as 20 for 24, and this
    // changes nothing. The length must be at least 4, or the cast yields a huge size.
    f.resize(static_cast<size_t>(length - 4));
    return f;
}

const std::vector<std::string> kSystemTexts = {"Lanternworks", "Quay 7", "rev B", "QX-2231", "SKU-9", "Quay"};

// Tells a field that was never set from one set to an empty text, and keeps a null pointer out of
// std::string.
std::string Text(const char* text) {
    return text ? text : "(null)";
}

TEST(SmbiosTest, ReadsBiosSystemAndBaseboard) {
    TableBuilder t;
    std::vector<BYTE> bios = {1, 2, 0, 0, 3}; // vendor, version, start segment, release date
    bios.resize(16, 0);                       // to byte 19
    bios.insert(bios.end(), {5, 6, 7, 8});    // releases at 20..23
    t.Add(0, bios, {"Tidewater", "1.04", "03/14/2021"})
        .Add(1, SystemFields(27), kSystemTexts)
        .Add(2, {1, 2, 3, 4, 5}, {"Lanternworks", "QB-1", "2", "BB-77", "Asset 5"})
        .Add(4, {1}, {"A processor"})
        .End();
    auto table = t.Copy();
    SMBIOS reader;
    // The processor structure counts although no field is read from it; the end marker doesn't.
    EXPECT_EQ(reader.ParseTable(table.get(), t.size()), 4);
    EXPECT_EQ(Text(reader.biosVendor), "Tidewater");
    EXPECT_EQ(Text(reader.biosVersion), "1.04");
    EXPECT_EQ(Text(reader.biosReleaseDate), "03/14/2021");
    // The major number goes in the high word and the minor in the low one: 5 and 6 give 0x50006.
    EXPECT_EQ(reader.biosRelease, 0x50006u);
    EXPECT_EQ(reader.firmwareRelease, 0x70008u);
    EXPECT_EQ(Text(reader.systemManufacturer), "Lanternworks");
    EXPECT_EQ(Text(reader.systemProduct), "Quay 7");
    EXPECT_EQ(Text(reader.systemVersion), "rev B");
    EXPECT_EQ(Text(reader.systemSerial), "QX-2231");
    // The sixteen bytes are printed in table order; the first three groups aren't byte-swapped,
    // which would have begun 33221100.
    EXPECT_EQ(Text(reader.systemUuidText), "00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_EQ(reader.systemUuid[15], 0xFF);
    EXPECT_EQ(Text(reader.systemSku), "SKU-9");
    EXPECT_EQ(Text(reader.systemFamily), "Quay");
    EXPECT_EQ(Text(reader.boardManufacturer), "Lanternworks");
    EXPECT_EQ(Text(reader.boardProduct), "QB-1");
    EXPECT_EQ(Text(reader.boardVersion), "2");
    EXPECT_EQ(Text(reader.boardSerial), "BB-77");
    EXPECT_EQ(Text(reader.boardAssetTag), "Asset 5");
}

// A field is read only if the structure's length covers it. The UUID needs length 24 and the SKU
// 26; the wake-up byte that 25 adds changes nothing checked here. Null marks a field left unset,
// while at 26 the family is set, but empty.
TEST(SmbiosTest, SystemInformationFieldsFollowTheStructureLength) {
    struct Case {
        int length;
        const char* uuid;
        const char* sku;
        const char* family;
    } cases[] = {
        {8, "(null)", "(null)", "(null)"},
        {24, "00112233-4455-6677-8899-AABBCCDDEEFF", "(null)", "(null)"},
        {25, "00112233-4455-6677-8899-AABBCCDDEEFF", "(null)", "(null)"},
        {26, "00112233-4455-6677-8899-AABBCCDDEEFF", "SKU-9", ""}, // no family byte: no string
        {27, "00112233-4455-6677-8899-AABBCCDDEEFF", "SKU-9", "Quay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TableBuilder t;
        t.Add(1, SystemFields(c.length), kSystemTexts).End();
        auto table = t.Copy();
        SMBIOS reader;
        reader.ParseTable(table.get(), t.size());
        EXPECT_EQ(Text(reader.systemSerial), "QX-2231");
        EXPECT_EQ(Text(reader.systemUuidText), c.uuid);
        EXPECT_EQ(Text(reader.systemSku), c.sku);
        EXPECT_EQ(Text(reader.systemFamily), c.family);
    }
}

TEST(SmbiosTest, BiosReleasesNeedTheirBytes) {
    for (int length : {20, 21, 22, 23, 24}) {
        SCOPED_TRACE(length);
        std::vector<BYTE> bios = {1, 2, 0, 0, 3};
        bios.resize(16, 0);
        bios.insert(bios.end(), {5, 6, 7, 8});
        bios.resize(static_cast<size_t>(length - 4));
        TableBuilder t;
        t.Add(0, bios, {"Tidewater", "1.04", "03/14/2021"}).End();
        auto table = t.Copy();
        SMBIOS reader;
        reader.ParseTable(table.get(), t.size());
        // Both bytes of a release must be present. At length 21 only the major byte at 20 is
        // inside, so the value stays 0; the firmware pair at 22 and 23 likewise needs 24.
        EXPECT_EQ(reader.biosRelease, length >= 22 ? 0x50006u : 0u);
        EXPECT_EQ(reader.firmwareRelease, length >= 24 ? 0x70008u : 0u);
    }
}

// Number 0 and a number beyond the last text, such as 9 of two, both give an empty text, not null.
// The four field bytes make a structure of length 8, the shortest used here with a serial.
TEST(SmbiosTest, StringNumbersWithoutATextGiveEmptyTexts) {
    struct Case {
        const char* name;
        std::vector<BYTE> fields; // manufacturer, product, version, serial
        std::vector<std::string> texts;
        const char* manufacturer;
        const char* serial;
    } cases[] = {
        {"NumberZero", {0, 1, 1, 0}, {"Quay 7"}, "", ""},
        {"PastTheLastText", {1, 0, 0, 9}, {"Lanternworks", "QX"}, "Lanternworks", ""},
        {"NoTextsAtAll", {1, 2, 3, 4}, {}, "", ""},
        {"LastText", {1, 0, 0, 2}, {"Lanternworks", "QX"}, "Lanternworks", "QX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableBuilder t;
        t.Add(1, c.fields, c.texts).End();
        auto table = t.Copy();
        SMBIOS reader;
        reader.ParseTable(table.get(), t.size());
        EXPECT_EQ(Text(reader.systemManufacturer), c.manufacturer);
        EXPECT_EQ(Text(reader.systemSerial), c.serial);
    }
}

TEST(SmbiosTest, ReadsNothingOutsideABrokenTable) {
    struct Case {
        const char* name;
        // Held by value: the chained calls return a reference to a temporary, which must be copied
        // before the statement ends.
        TableBuilder table;
        int structures;
        const char* serial;
    };
    std::vector<Case> cases;
    cases.push_back({"LengthPastTheEnd", TableBuilder().Raw({1, 200, 0, 0, 1, 2, 3, 4}), 0, "(null)"});
    cases.push_back({"LengthBelowTheHeader", TableBuilder().Raw({1, 3, 0, 0, 0, 0}), 0, "(null)"});
    cases.push_back({"HeaderCutShort", TableBuilder().Raw({1, 8, 0}), 0, "(null)"});
    // The texts never end: the structure is read (its texts are empty), nothing after it.
    cases.push_back({"UnendedTexts", TableBuilder().Raw({1, 8, 0, 0, 1, 2, 3, 4, 'Q', 'X', 0, 'Y'}), 1, ""});
    // Running out of bytes right after a complete structure ends the walk too, and that structure
    // still counts.
    cases.push_back({"NoEndMarker", TableBuilder().Add(1, SystemFields(8), kSystemTexts), 1, "QX-2231"});
    cases.push_back(
        {"AfterTheEndMarker", TableBuilder().End().Add(1, SystemFields(8), kSystemTexts), 0, "(null)"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = c.table.Copy();
        SMBIOS reader;
        EXPECT_EQ(reader.ParseTable(table.get(), c.table.size()), c.structures);
        EXPECT_EQ(Text(reader.systemSerial), c.serial);
    }
    SMBIOS reader;
    // A null table gives 0 even when the size claims 100 bytes.
    EXPECT_EQ(reader.ParseTable(nullptr, 100), 0);
}

// The second structure replaces the fields of the first even where it has no text: its
// manufacturer number 0 turns "Lanternworks" into an empty text.
TEST(SmbiosTest, ALaterStructureOfTheSameTypeWins) {
    TableBuilder t;
    t.Add(1, SystemFields(8), kSystemTexts).Add(1, {0, 0, 0, 1}, {"QX-9999"}).End();
    auto table = t.Copy();
    SMBIOS reader;
    EXPECT_EQ(reader.ParseTable(table.get(), t.size()), 2);
    EXPECT_EQ(Text(reader.systemSerial), "QX-9999");
    EXPECT_EQ(Text(reader.systemManufacturer), "");
}

TEST(SmbiosTest, WithoutAFirmwareTableTheReaderStaysEmpty) {
    // This system has neither the firmware-table function nor a management service.
    SMBIOS reader;
    EXPECT_EQ(reader.Load(), 0);
    EXPECT_EQ(reader.systemSerial, nullptr);
    EXPECT_EQ(reader.systemUuidText, nullptr);
    // The shared reader exists even when nothing could be loaded, and repeated calls return the
    // same object, so callers must check its fields for null.
    SMBIOS* shared = GetSMBIOS();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(GetSMBIOS(), shared);
    EXPECT_EQ(shared->systemSerial, nullptr);
}

} // namespace
