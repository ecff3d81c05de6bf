// Process entry: hands the command line to the game's entry function.
#include "app/winmain.h"

#include <string>

int main(int argc, char** argv) {
    std::string cmdLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) cmdLine += ' ';
        cmdLine += argv[i];
    }
    return WinMain(nullptr, nullptr, cmdLine.data(), SW_SHOWDEFAULT);
}
