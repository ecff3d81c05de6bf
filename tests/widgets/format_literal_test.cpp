#include "widgets/format_literal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace UI::format_detail;

constexpr ArgInfo kInt = Describe<int>();
constexpr ArgInfo kInt64 = Describe<int64_t>();
constexpr ArgInfo kLongLong = Describe<long long>();
constexpr ArgInfo kSize = Describe<size_t>();
constexpr ArgInfo kChar = Describe<char>();
constexpr ArgInfo kDouble = Describe<double>();
constexpr ArgInfo kFloat = Describe<float>();
constexpr ArgInfo kText = Describe<const char*>();
constexpr ArgInfo kPointer = Describe<int*>();
constexpr ArgInfo kString = Describe<std::string>();

TEST(FormatLiteralTest, ConversionsMustMatchTheirArgumentsInKindAndSize) {
    const struct {
        const char* format;
        std::vector<ArgInfo> args;
        bool accepted;
    } cases[] = {
        {"image\\frame%d.png", {kInt}, true},
        {"%s: %d of %u, %c %x", {kText, kInt, kInt, kChar, kInt}, true},
        {"%5.2f %e", {kDouble, kFloat}, true},
        {"%lld %zu %p %%", {kLongLong, kSize, kPointer}, true},
        {"no conversions", {}, true},
        {"%d", {kInt64}, false},  // wider than the conversion reads
        {"%ld", {kInt}, false},   // narrower
        {"%d", {kText}, false},   // a text where a number is read
        {"%s", {kInt}, false},    // a number where a text is read
        {"%s", {kString}, false}, // an object, not a character pointer
        {"%f", {kInt}, false},
        {"%d %d", {kInt}, false},     // a conversion without its argument
        {"%d", {kInt, kInt}, false},  // an argument without its conversion
        {"%*d", {kInt, kInt}, false}, // widths from arguments are not checked, so refused
        {"%.*s", {kInt, kText}, false},
        {"%n", {kPointer}, false}, // writes through its argument
        {"100%", {}, false},       // a lone percent sign at the end
    };
    for (const auto& c : cases) {
        const char* error = FormatError(c.format, c.args.data(), c.args.size());
        EXPECT_EQ(error == nullptr, c.accepted) << c.format << ": " << (error ? error : "accepted");
    }
}

TEST(FormatLiteralTest, FormatsIntoABufferCutToItsSize) {
    char buffer[8];
    const std::string tail = "abcdefgh";
    const int full = UI::FormatInto<int, const char*>(buffer, sizeof buffer, "%d-%s", 42, tail.c_str());
    EXPECT_EQ(full, 11);
    EXPECT_STREQ(buffer, "42-abcd");
}

} // namespace
