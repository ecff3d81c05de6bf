// Process entry: hands the command line to the game's entry function.
#include "app/crash_dump.h"
#include "app/winmain.h"

#include <string>

// The crash report writer, installed before the entry function runs. Only the client has it: test
// programs keep their own crash handling.
Mini_Dump CrashDumpWriter;

int main(int argc, char** argv) {
    std::string cmdLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) cmdLine += ' ';
        cmdLine += argv[i];
    }
    // A stop asked by the system (a service manager, a terminal's Ctrl+C) shuts the game down
    // as a close of its window does, saving what that saves.
    plat::CloseOnTerminateSignal();
    return WinMain(nullptr, nullptr, cmdLine.data(), SW_SHOWDEFAULT);
}
