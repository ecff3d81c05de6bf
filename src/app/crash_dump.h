// The crash report writer: installed before the entry function runs, it leaves a report of a
// crash under "savedata\crash" and ends the process.
#pragma once

#include "dbghelp.h"
#include "win32.h"

// Mend: the writer ended the process with status 0, so a crash looked like a clean quit to
// whatever started the client (a launcher, a script, a test). It ends with this status (a fatal
// signal ends with 128 + the signal number instead).
constexpr UINT CRASH_EXIT_CODE = 3;

class Mini_Dump {
  public:
    // The first instance installs CrashFilter and becomes the registered one; later ones do
    // nothing more.
    Mini_Dump();

    // dumpPath = "savedata\crash\<module file name>.dmp".
    virtual void MakeDumpPath();
    virtual MINIDUMP_USER_STREAM_INFORMATION* GetUserStreams();
    // After the two operations, so that they keep the first two slots.
    virtual ~Mini_Dump() = default;

    // Writes the report of this exception and ends the process.
    [[noreturn]] void WriteDump(EXCEPTION_POINTERS* exceptionPointers);

    EXCEPTION_POINTERS* exceptionPointers = nullptr;
    char dumpPath[MAX_PATH] = {};
    char moduleDirectory[MAX_PATH] = {}; // the module's full path, cut after its last backslash
    char moduleFileName[MAX_PATH] = {};

  private:
    void ReadModulePath();
};

// The registered instance (null until the first Mini_Dump is made) and the flag the dump
// callback sets once the writer has asked for memory ranges.
extern Mini_Dump* RegisteredMiniDump;
extern int MiniDumpMemoryAsked;

// The process's unhandled-exception filter: EXCEPTION_CONTINUE_SEARCH without a registered
// instance, else it writes the report and does not return.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exceptionPointers);
BOOL CALLBACK MiniDumpCallback(PVOID param, const PMINIDUMP_CALLBACK_INPUT input,
                               PMINIDUMP_CALLBACK_OUTPUT output);
// Nonzero when the path exists and is a directory.
int IsDirectory(const char* path);
