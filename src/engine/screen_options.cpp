// The legacy screen-options reader: a few [Screen] and [Graphics] switches of "game.ini" read
// through the private-profile functions.
#include "engine/engine_config.h"

#include "win32.h"

#include <cstdio>
#include <cstring>

namespace {

void ReadIniText(const char* path, const char* section, const char* key, char* out, int size) {
    GetPrivateProfileStringA(section, key, "", out, (DWORD)size, path);
}

int ReadIniInt(const char* path, const char* section, const char* key) {
    return (int)GetPrivateProfileIntA(section, key, 0, path);
}

} // namespace

// Each switch except the font quality is on only when its text is exactly "On"; the match is
// case-sensitive, so "on" or "1" counts as off.
void ReadScreenOptions() {
    char path[MAX_PATH + 16];
    char dir[MAX_PATH];
    const DWORD n = GetCurrentDirectoryA(sizeof(dir), dir);
    // A result of sizeof(dir) or more is the size needed, not a copied path. Either failure leaves
    // smConfig untouched.
    if (n == 0 || n >= sizeof(dir)) return;
    // Given a bare file name, the profile functions would look in the Windows directory.
    std::snprintf(path, sizeof(path), "%s\\%s", dir, "game.ini");

    char text[16];
    ReadIniText(path, "Screen", "Turn", text, sizeof(text));
    // Without "On" the size already in smConfig stays; with it, a missing Width or Height is
    // stored as 0.
    if (std::strcmp(text, "On") == 0) {
        smConfig.screenWidth = ReadIniInt(path, "Screen", "Width");
        smConfig.screenHeight = ReadIniInt(path, "Screen", "Height");
    }
    ReadIniText(path, "Screen", "LineHPNew", text, sizeof(text));
    smConfig.largeHpBar = std::strcmp(text, "On") == 0;
    ReadIniText(path, "Screen", "FPS", text, sizeof(text));
    smConfig.showFps = std::strcmp(text, "On") == 0;
    ReadIniText(path, "Graphics", "AntiAliasing", text, sizeof(text));
    smConfig.antiAliasing = std::strcmp(text, "On") == 0;
    ReadIniText(path, "Graphics", "FontAntiAliasing", text, sizeof(text));
    smConfig.fontQuality = std::strcmp(text, "1") == 0 ? 4 : std::strcmp(text, "2") == 0 ? 5 : 0;
}
