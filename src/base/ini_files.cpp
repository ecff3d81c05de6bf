#include "base/ini_files.h"

#include "win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

IniFiles::IniFiles(const char* path_) {
    memset(path, 0, sizeof(path));
    if (path_) strncpy(path, path_, sizeof(path) - 1);
}

IniFiles::~IniFiles() = default;

int IniFiles::ReadBool(const char* section, const char* key) {
    char value[VALUE_SIZE] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof(value), path);
    return _stricmp(value, "True") == 0 ? 1 : 0;
}

int IniFiles::ReadOnOff(const char* section, const char* key) {
    char value[VALUE_SIZE] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof(value), path);
    return _stricmp(value, "On") == 0 ? 1 : 0;
}

int IniFiles::ReadInt(const char* section, const char* key) {
    return static_cast<int>(GetPrivateProfileIntA(section, key, 0, path));
}

float IniFiles::ReadFloat(const char* section, const char* key) {
    char value[VALUE_SIZE] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof(value), path);
    return static_cast<float>(strtod(value, nullptr));
}

char* IniFiles::ReadString(const char* section, const char* key) {
    char* value = new (std::nothrow) char[VALUE_SIZE];
    if (!value) return nullptr;
    memset(value, 0, VALUE_SIZE);
    GetPrivateProfileStringA(section, key, "", value, VALUE_SIZE, path);
    return value;
}

int IniFiles::WriteBool(const char* section, const char* key, int flag) {
    return WritePrivateProfileStringA(section, key, flag ? "True" : "False", path);
}

int IniFiles::WriteOnOff(const char* section, const char* key, int flag) {
    return WritePrivateProfileStringA(section, key, flag ? "On" : "Off", path);
}

int IniFiles::WriteInt(const char* section, const char* key, int value) {
    char text[256];
    snprintf(text, sizeof(text), "%d", value);
    return WritePrivateProfileStringA(section, key, text, path);
}

int IniFiles::WriteFloat(const char* section, const char* key, float value) {
    char text[256];
    snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return WritePrivateProfileStringA(section, key, text, path);
}

int IniFiles::WriteString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, path);
}
