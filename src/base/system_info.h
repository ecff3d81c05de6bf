// Questions about the machine and the operating system, read once at construction.
#pragma once

#include "win32_sys.h"

class CSystem {
  public:
    CSystem();
    virtual ~CSystem();

    // The version code the login request carries (see VersionCode).
    int GetWindowsVersion();
    int IsMultiProcessor();
    int GetProcessorCount();
    // The background sleep of the frame loop: 50 ms above two processors, 100 for two, else 250.
    int GetIdleSleepTime();
    // Total physical memory in units of 1,024,000 bytes; 0 when the query fails.
    static unsigned int GetTotalMemory();
    // 1 Korean, 2 Chinese (not Taiwan or mainland simplified ids), 3 Japanese, 4 Thai,
    // 5 Vietnamese, 0 any other language.
    int GetLanguageCode();
    int IsVistaOrLater();
    // The process token's elevation flag; 1 when that cannot be learned.
    int IsElevated();
    // Opens an http or https address in the desktop's browser; 1 when the shell reports success.
    int OpenURL(const char* url);
    int OpenURLFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The tables behind GetWindowsVersion and GetLanguageCode (the version code travels to the
    // server, so the table must not drift).
    static int VersionCode(unsigned major, unsigned minor, int server, int serverR2);
    static int LanguageCode(LANGID languageId);

  private:
    OSVERSIONINFOA versionInfo;
    OSVERSIONINFOEXA versionInfoEx;
    SYSTEM_INFO systemInfo;
    LANGID languageId;
};
