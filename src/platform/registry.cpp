// Registry values in a small INI file, "savedata\registry.ini": one section per key path
// ("HKEY_LOCAL_MACHINE\Software\Name"), one line per value, typed by a prefix:
// "sz:text", "dword:0000000a" or "hex(type):00,01,...".
#include "handle_object.h"
#include "ini_file.h"
#include "win32_file.h"
#include "win32_profile.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Each open, create, query and set call loads the INI file afresh and works on that copy, so no
// key or value is cached between calls. KeyPath turns a root or an opened handle into a section
// name, and an opened handle carries nothing but that path. Encode and Decode translate between
// registry bytes and the typed text of one line. Calls that change something save the document
// before they return, and closing a key leaves the file alone.
const char kRegistryFile[] = "savedata\\registry.ini";
// Held from load to save, so two threads cannot each load the file, change it and overwrite the
// other's change.
std::mutex g_lock;

// The path is const, so KeyPath can read it before g_lock is taken.
class KeyObject : public plat::HandleObject {
  public:
    explicit KeyObject(std::string p) : path(std::move(p)) {}
    const std::string path;
};

// A null result also tells callers that the key is not a predefined root and has to be looked up
// as a handle.
const char* RootName(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    if (key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    return nullptr;
}

// The section name of a key: the root's or the open key's path, then the sub-key.
bool KeyPath(HKEY key, LPCSTR subKey, std::string* out) {
    if (const char* root = RootName(key)) {
        *out = root;
    } else {
        auto object = plat::LookupHandleAs<KeyObject>(reinterpret_cast<HANDLE>(key));
        if (!object) return false;
        *out = object->path;
    }
    // Slashes are unified and trimmed at both ends, so "/Software/Name/" under HKEY_LOCAL_MACHINE
    // gives "HKEY_LOCAL_MACHINE\Software\Name". An empty or null sub-key names the key itself.
    std::string sub = subKey ? subKey : "";
    for (char& c : sub)
        if (c == '/') c = '\\';
    while (!sub.empty() && sub.front() == '\\')
        sub.erase(0, 1);
    while (!sub.empty() && sub.back() == '\\')
        sub.pop_back();
    if (!sub.empty()) *out += "\\" + sub;
    // A line break or "]" would end the section header early. Callers report such a path as
    // ERROR_INVALID_HANDLE.
    return out->find_first_of("\r\n]") == std::string::npos;
}

std::string RegistryHost() {
    return plat::HostPath(kRegistryFile);
}

// A key exists when its section does, or a section below it (a parent of stored keys).
bool KeyExists(const plat::IniDocument& doc, const std::string& path) {
    if (doc.HasSection(path)) return true;
    // The closing backslash keeps "Software\Name" from matching a section such as
    // "Software\NameTwo".
    std::string prefix = path + "\\";
    for (const std::string& name : doc.SectionNames())
        if (name.size() > prefix.size() && plat::EqualsIgnoringCase(name.substr(0, prefix.size()), prefix))
            return true;
    return false;
}

HKEY NewKey(const std::string& path) {
    return reinterpret_cast<HKEY>(plat::RegisterHandle(std::make_shared<KeyObject>(path)));
}

std::string ValueName(LPCSTR name) {
    // A null or empty name means the key's default value, stored as "@"; a value literally named
    // "@" shares that entry.
    return name && *name ? std::string(name) : std::string("@");
}

bool Printable(const BYTE* data, DWORD size) {
    for (DWORD i = 0; i < size; ++i)
        if (data[i] < 0x20 || data[i] == 0x7F) return false;
    return !(size > 0 && (data[0] == ' ' || data[size - 1] == ' '));
}

std::string Encode(DWORD type, const BYTE* data, DWORD size) {
    if (type == REG_SZ) {
        // All trailing zeros are dropped and Decode puts one back, so "abc" stored with two
        // terminators (5 bytes) reads back as 4. A zero inside the text fails Printable, and the
        // hex form then keeps every byte.
        DWORD len = size;
        while (len > 0 && data[len - 1] == 0)
            --len; // the stored terminator
        if (Printable(data, len)) return "sz:" + std::string(reinterpret_cast<const char*>(data), len);
    }
    // Bytes 0a 00 00 00 become "dword:0000000a". A REG_DWORD of another size falls through to the
    // hex form, which keeps its type and length.
    if (type == REG_DWORD && size == 4) {
        char text[16];
        uint32_t v = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                     static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
        std::snprintf(text, sizeof text, "dword:%08x", v);
        return text;
    }
    std::string out = "hex(" + std::to_string(type) + "):";
    char byte[4];
    for (DWORD i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", data[i]);
        out += byte;
    }
    return out;
}

bool Decode(const std::string& text, DWORD* type, std::string* bytes) {
    if (text.compare(0, 3, "sz:") == 0) {
        *type = REG_SZ;
        *bytes = text.substr(3);
        // The terminator counts in the size reported to the caller: "sz:abc" gives 4 bytes.
        bytes->push_back('\0');
        return true;
    }
    if (text.compare(0, 6, "dword:") == 0) {
        uint32_t v = static_cast<uint32_t>(std::strtoul(text.c_str() + 6, nullptr, 16));
        *type = REG_DWORD;
        bytes->assign(reinterpret_cast<const char*>(&v), 4);
        return true;
    }
    if (text.compare(0, 4, "hex(") == 0) {
        char* end = nullptr;
        *type = static_cast<DWORD>(std::strtoul(text.c_str() + 4, &end, 10));
        if (!end || end[0] != ')' || end[1] != ':') return false;
        bytes->clear();
        // Each pass needs a number up to ff followed by a comma or the end. "00,01" gives two
        // bytes, "100" and "0g" are refused, and a trailing comma is accepted.
        for (const char* p = end + 2; *p;) {
            char* next = nullptr;
            unsigned long b = std::strtoul(p, &next, 16);
            if (next == p || b > 0xFF) return false;
            bytes->push_back(static_cast<char>(b));
            p = *next == ',' ? next + 1 : next;
            if (*next && *next != ',') return false;
        }
        return true;
    }
    return false;
}

} // namespace

LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string path;
    if (!KeyPath(root, subKey, &path)) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_lock);
    plat::IniDocument doc;
    doc.Load(RegistryHost());
    if (!KeyExists(doc, path)) return ERROR_FILE_NOT_FOUND;
    *result = NewKey(path);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY root, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, void*, PHKEY result,
                     LPDWORD disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string path;
    if (!KeyPath(root, subKey, &path)) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_lock);
    plat::IniDocument doc;
    doc.Load(RegistryHost());
    bool existed = KeyExists(doc, path);
    if (!existed) {
        // The folder has to exist before Save can write there. The result is not checked because
        // the folder may already be there; a real failure shows up in Save.
        CreateDirectoryA("savedata", nullptr);
        doc.AddSection(path);
        if (!doc.Save(RegistryHost())) return ERROR_ACCESS_DENIED;
    }
    if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = NewKey(path);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    std::string path;
    if (!KeyPath(key, nullptr, &path)) return ERROR_INVALID_HANDLE;
    if (data && !size) return ERROR_INVALID_PARAMETER;
    std::string text, bytes;
    DWORD valueType = REG_NONE;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        plat::IniDocument doc;
        doc.Load(RegistryHost());
        if (!doc.Get(path, ValueName(name), &text)) return ERROR_FILE_NOT_FOUND;
    }
    // Text that does not decode is reported as if the value did not exist.
    if (!Decode(text, &valueType, &bytes)) return ERROR_FILE_NOT_FOUND;
    if (type) *type = valueType;
    DWORD needed = static_cast<DWORD>(bytes.size());
    // Without a data buffer the call only reports type and size. With one that is too small,
    // nothing is copied and the size needed is handed back.
    if (data) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, bytes.data(), needed);
    }
    if (size) *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    std::string path;
    if (!KeyPath(key, nullptr, &path)) return ERROR_INVALID_HANDLE;
    std::string valueName = ValueName(name);
    // "=" or a line break in the name would corrupt the "name=value" line.
    if (valueName.find_first_of("=\r\n") != std::string::npos || (!data && size))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(g_lock);
    plat::IniDocument doc;
    doc.Load(RegistryHost());
    CreateDirectoryA("savedata", nullptr);
    doc.Set(path, valueName, Encode(type, data, size));
    return doc.Save(RegistryHost()) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegCloseKey(HKEY key) {
    if (RootName(key)) return ERROR_SUCCESS;
    // The type check comes first, so a handle of another kind passed here is not released.
    if (!plat::LookupHandleAs<KeyObject>(reinterpret_cast<HANDLE>(key))) return ERROR_INVALID_HANDLE;
    return plat::ReleaseHandle(reinterpret_cast<HANDLE>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
