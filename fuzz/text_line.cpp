// Feeds arbitrary lines to the line tokenisers and the command-argument reader, with destinations
// both smaller and larger than the words they meet.
#include "base/string_utils.h"
#include "base/text_helpers.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start + (end < text.size() ? 1 : 0));
        start = end + 1;

        char small[8];
        char word[256];
        const char* p = line.c_str();
        for (int i = 0; i < 64 && *p; ++i) {
            const char* next = ReadToken(small, p);
            ReadToken(word, p);
            if (next == p) ++next; // an ending character: step over it as the readers do
            p = next;
        }
        ReadQuotedText(small, line.c_str());
        ReadQuotedText(word, line.c_str());

        char argument[ARGUMENT_SIZE];
        for (int index = 0; index < 5; ++index)
            GetArgument(line.c_str(), index, argument);
        ContainsText(line.c_str(), "ab");
        ContainsTextIgnoreCase(line.c_str(), line.c_str() + line.size() / 2);
        GetFileExtension(line);
        GetFileDirectory(line.c_str());
        ReplaceFileExt(line.c_str(), "smd");
    }
    return 0;
}
