/*
 * Converts typed values to INI text and back, with one platform call per read or write. The
 * constructor settles the path once, and File() hands it to each of those calls. Text reads start
 * from an empty default, so a missing key needs no branch of its own.
 */
#include "base/ini_files.h"

#include "win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

IniFiles::IniFiles(const char* path_) {
    memset(path, 0, sizeof(path));
    // A path of 259 characters still fits with its terminator; one of 260, or a null pointer,
    // leaves the buffer empty.
    if (path_ && strnlen(path_, sizeof(path)) < sizeof(path)) strcpy(path, path_);
}

IniFiles::~IniFiles() = default;

int IniFiles::ReadBool(const char* section, const char* key) {
    char value[VALUE_SIZE] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof(value), File());
    return _stricmp(value, "True") == 0 ? 1 : 0;
}

int IniFiles::ReadOnOff(const char* section, const char* key) {
    char value[VALUE_SIZE] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof(value), File());
    return _stricmp(value, "On") == 0 ? 1 : 0;
}

int IniFiles::ReadInt(const char* section, const char* key) {
    return static_cast<int>(GetPrivateProfileIntA(section, key, 0, File()));
}

float IniFiles::ReadFloat(const char* section, const char* key) {
    char value[VALUE_SIZE] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof(value), File());
    // strtod stops at the first character that does not fit, so "1.5x" reads as 1.5.
    return static_cast<float>(strtod(value, nullptr));
}

char* IniFiles::ReadString(const char* section, const char* key) {
    char* value = new (std::nothrow) char[VALUE_SIZE];
    if (!value) return nullptr;
    memset(value, 0, VALUE_SIZE);
    GetPrivateProfileStringA(section, key, "", value, VALUE_SIZE, File());
    return value;
}

int IniFiles::WriteBool(const char* section, const char* key, int flag) {
    // Any non-zero flag is stored as "True", so 5 comes back from ReadBool as 1.
    return WritePrivateProfileStringA(section, key, flag ? "True" : "False", File());
}

int IniFiles::WriteOnOff(const char* section, const char* key, int flag) {
    return WritePrivateProfileStringA(section, key, flag ? "On" : "Off", File());
}

int IniFiles::WriteInt(const char* section, const char* key, int value) {
    char text[256];
    snprintf(text, sizeof(text), "%d", value);
    return WritePrivateProfileStringA(section, key, text, File());
}

int IniFiles::WriteFloat(const char* section, const char* key, float value) {
    char text[256];
    // "%f" keeps six decimals: 0.0000001 is stored as "0.000000" and reads back as 0.
    snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return WritePrivateProfileStringA(section, key, text, File());
}

int IniFiles::WriteString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, File());
}
