// The crash report writer. A crash here is a fatal signal; the platform's handler writes the
// report to the path fixed at installation (it cannot allocate or resolve paths in a crash). An
// exception that reaches the filter is written by WriteDump through the platform's dump call.
// Either way the report is the fault and the backtrace only, never a memory image, since memory
// can hold a typed password.
#include "app/crash_dump.h"

#include <cstdio>
#include <cstring>

Mini_Dump* RegisteredMiniDump;
int MiniDumpMemoryAsked;

Mini_Dump::Mini_Dump() {
    if (RegisteredMiniDump) return;
    SetUnhandledExceptionFilter(CrashFilter);
    RegisteredMiniDump = this;
    ReadModulePath();
    MakeDumpPath();
    plat::SetCrashReportPath(dumpPath);
}

void Mini_Dump::ReadModulePath() {
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    path[n] = '\0';
    char* slash = std::strrchr(path, '\\');
    if (!slash) return;
    std::snprintf(moduleFileName, sizeof moduleFileName, "%s", slash + 1);
    slash[1] = '\0';
    std::snprintf(moduleDirectory, sizeof moduleDirectory, "%s", path);
}

void Mini_Dump::MakeDumpPath() {
    // Mend: a module file name of up to 259 characters overran the 260-character path; the name is
    // cut so that the path keeps its folder and ".dmp".
    std::snprintf(dumpPath, sizeof dumpPath, "savedata\\crash\\%.200s.dmp", moduleFileName);
}

MINIDUMP_USER_STREAM_INFORMATION* Mini_Dump::GetUserStreams() {
    return nullptr;
}

void Mini_Dump::WriteDump(EXCEPTION_POINTERS* pointers) {
    exceptionPointers = pointers;
    ReadModulePath();
    MakeDumpPath();
    MINIDUMP_EXCEPTION_INFORMATION exception{GetCurrentThreadId(), pointers, FALSE};
    MINIDUMP_CALLBACK_INFORMATION callback{MiniDumpCallback, nullptr};
    // An older dump of the same name is replaced. When the file cannot be made the dump call fails
    // on the invalid handle and the process ends all the same.
    HANDLE file = CreateFileA(dumpPath, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file,
                      static_cast<MINIDUMP_TYPE>(MiniDumpScanMemory | MiniDumpWithIndirectlyReferencedMemory),
                      &exception, GetUserStreams(), &callback);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    TerminateProcess(GetCurrentProcess(), CRASH_EXIT_CODE);
    ExitProcess(CRASH_EXIT_CODE); // not reached: the pseudo-handle is always this process
}

int IsDirectory(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exceptionPointers) {
    if (!IsDirectory("savedata\\crash")) CreateDirectoryA("savedata\\crash", nullptr);
    if (!RegisteredMiniDump) return EXCEPTION_CONTINUE_SEARCH;
    RegisteredMiniDump->WriteDump(exceptionPointers);
}

BOOL CALLBACK MiniDumpCallback(PVOID, const PMINIDUMP_CALLBACK_INPUT input,
                               PMINIDUMP_CALLBACK_OUTPUT output) {
    if (!input || !output) return FALSE;
    switch (input->CallbackType) {
    case ModuleCallback:
    case ThreadCallback:
    case ThreadExCallback:
    case IncludeThreadCallback:
    case IncludeModuleCallback:
        return TRUE;
    case MemoryCallback:
        MiniDumpMemoryAsked = 1;
        return FALSE; // no extra memory ranges
    case CancelCallback:
        output->Cancel = FALSE;
        output->CheckCancel = MiniDumpMemoryAsked ? FALSE : TRUE;
        return TRUE;
    default:
        return FALSE;
    }
}
