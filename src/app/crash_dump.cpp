// The crash report writer. A crash here is a fatal signal; the platform's handler writes the
// report to the path fixed at installation (it cannot allocate or resolve paths in a crash): the
// signal and the backtrace only, never a memory image, since memory can hold a typed password.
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
    plat::SetCrashReportPath(dumpPath);
    const EXCEPTION_RECORD* record = pointers ? pointers->ExceptionRecord : nullptr;
    plat::WriteCrashReportNow(record ? record->ExceptionCode : 0,
                              record ? record->ExceptionAddress : nullptr);
    ExitProcess(CRASH_EXIT_CODE);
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
