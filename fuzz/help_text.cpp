// Feeds arbitrary bytes to the help boxes' text reading (lines, the '%' fills of every box type,
// the line count) and, as a ranking message, to the ranking board's opener.
#include "interface/help_box.h"
#include "interface/interface_states.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static char lines[HELP_BUFFER_LINES][HELP_LINE_SIZE];
    const int length = size > HELP_FILE_SIZE ? HELP_FILE_SIZE : static_cast<int>(size);
    const int count = SplitHelpLines(reinterpret_cast<const char*>(data), length, lines, HELP_BOX_LINES);
    for (int type : {HELP_BOX_TRAVEL, HELP_BOX_WARP_GATE, HELP_BOX_CASTLE, HELP_BOX_FEE_TEXT}) {
        FillHelpFees(type, 123456789, lines, count);
        CountHelpLines(lines, count);
    }
    char out[16];
    for (int i = 0; i < count; ++i) {
        FillHelpLine(lines[i], -2147483647 - 1, lines[i], out, sizeof out);
        SurveyChoiceNumber(lines[i]);
    }
    HelpBoxWindow::OpenFromMessage(data, static_cast<int>(size), 1);
    for (int i = 0; i < HELP_BOX_SLOTS; ++i)
        ClearHelpSlot(i);
    return 0;
}
