// The private-profile INI engine on arbitrary file contents: reads, lists and edits must stay in
// bounds, and an edit must read back as written.
#include "platform/ini_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    plat::IniDocument doc;
    doc.Parse(text);
    std::string value;
    for (const std::string& section : doc.SectionNames())
        for (const std::string& key : doc.KeyNames(section))
            doc.Get(section, key, &value);

    // Edit with names taken from the input itself, then check the edit reads back.
    std::string section = text.substr(0, size % 7), key = text.substr(size / 2, 5);
    if (section.find_first_of("\r\n]") != std::string::npos ||
        key.find_first_of("\r\n=") != std::string::npos || plat::TrimBlanks(key).empty())
        return 0;
    if (plat::TrimBlanks(key)[0] == '[') return 0; // refused by the writer: it would read as a section
    doc.Set(section, key, "v");
    plat::IniDocument again;
    again.Parse(doc.Text());
    if (!doc.Get(section, key, &value) || value != "v") std::abort();
    if (!again.Get(section, key, &value) || value != "v") std::abort();
    doc.DeleteKey(section, key);
    doc.DeleteSection(section);
    return 0;
}
