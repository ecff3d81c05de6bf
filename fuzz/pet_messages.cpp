// Arbitrary text as the guide pet's message file: the sections read, the greeting's names put into
// its lines and every line said by every index, with '%' in the text staying plain text.
#include "interface/guide_pet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetGuidePet();
    const int read = ReadPetMessages(reinterpret_cast<const char*>(data), size, GuidePetState.sections);
    if (read < 0 || read > PET_MESSAGE_KEY_COUNT) std::abort();
    GuidePet::kind = static_cast<int32_t>(size % 5);
    GuidePet::shown = 1;
    for (auto& [key, lines] : GuidePetState.sections) {
        for (std::string& line : lines) {
            if (line.size() > PET_LINE_MAX) std::abort();
            line = FillPetLine(line, "%s%n%d");
        }
        for (int index = -1; index <= static_cast<int>(lines.size()); ++index)
            GuidePet::Say(key.c_str(), index);
        GuidePet::Queue(key.c_str());
    }
    if (GuidePetState.speech.size() >= PET_SPEECH_SIZE) std::abort();
    GuidePet::kind = 0;
    GuidePet::shown = 0;
    ResetGuidePet();
    return 0;
}
