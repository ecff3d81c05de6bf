// COM start-up and object creation for movie playback. There is no movie decoder, so no class
// can be created; the player sees the failure before it renders a file and stays closed.
#include "dshow.h"

namespace {
thread_local int t_comDepth = 0;
}

HRESULT CoInitialize(LPVOID) {
    return t_comDepth++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_comDepth > 0) t_comDepth--;
}

HRESULT CoCreateInstance(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    return REGDB_E_CLASSNOTREG;
}
