#include "net/smbios.h"

#include "wbem.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD kProviderRsmb = 0x52534D42; // 'RSMB', the raw SMBIOS provider
constexpr int kHeaderSize = 8;              // version bytes and the table length

typedef UINT(WINAPI* FIRMWARE_TABLE_FN)(DWORD provider, DWORD id, void* buffer, DWORD size);

char* CopyText(const char* text, int length) {
    char* copy = new char[static_cast<size_t>(length) + 1];
    if (length) std::memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = '\0';
    return copy;
}

// A byte of the formatted part; 0 (no string, no value) past its length.
BYTE Field(const BYTE* structure, int offset) {
    return offset < structure[1] ? structure[offset] : 0;
}

void TakeString(char*& out, const BYTE* structure, const BYTE* end, int offset) {
    int length = 0;
    const char* text = GetSmbiosString(structure, end, Field(structure, offset), &length);
    delete[] out;
    out = CopyText(text, length);
}

} // namespace

const char* GetSmbiosString(const BYTE* structure, const BYTE* end, int number, int* length) {
    *length = 0;
    const BYTE* p = structure + structure[1];
    if (number <= 0 || p >= end || *p == 0) return "";
    for (int i = 1;; ++i) {
        const BYTE* zero = static_cast<const BYTE*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
        if (!zero) return ""; // the text runs past the table
        if (i == number) {
            *length = static_cast<int>(zero - p);
            return reinterpret_cast<const char*>(p);
        }
        p = zero + 1;
        // An empty text ends the string area: the number lies past its last text.
        if (p >= end || *p == 0) return "";
    }
}

SMBIOS::SMBIOS()
    : majorVersion(0), minorVersion(0), dmiRevision(0), biosVendor(nullptr), biosVersion(nullptr),
      biosReleaseDate(nullptr), biosRelease(0), firmwareRelease(0), systemManufacturer(nullptr),
      systemProduct(nullptr), systemVersion(nullptr), systemSerial(nullptr), systemUuid{},
      systemUuidText(nullptr), systemSku(nullptr), systemFamily(nullptr), boardManufacturer(nullptr),
      boardProduct(nullptr), boardVersion(nullptr), boardSerial(nullptr), boardAssetTag(nullptr) {}

SMBIOS::~SMBIOS() {
    Clear();
}

void SMBIOS::Clear() {
    for (char** text : {&biosVendor, &biosVersion, &biosReleaseDate, &systemManufacturer, &systemProduct,
                        &systemVersion, &systemSerial, &systemUuidText, &systemSku, &systemFamily,
                        &boardManufacturer, &boardProduct, &boardVersion, &boardSerial, &boardAssetTag}) {
        delete[] * text;
        *text = nullptr;
    }
}

int SMBIOS::Load() {
    BYTE* buffer = nullptr;
    const BYTE* structures = nullptr;
    DWORD length = 0;
    // Looked up at run time: systems without it answer NULL and the management service is asked.
    auto firmwareTable = reinterpret_cast<FIRMWARE_TABLE_FN>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32"), "GetSystemFirmwareTable")));
    if (firmwareTable) {
        const UINT size = firmwareTable(kProviderRsmb, 0, nullptr, 0);
        if (size > static_cast<UINT>(kHeaderSize)) {
            buffer = new BYTE[size];
            if (firmwareTable(kProviderRsmb, 0, buffer, size) == size) {
                majorVersion = buffer[1];
                minorVersion = buffer[2];
                dmiRevision = buffer[3];
                DWORD declared;
                std::memcpy(&declared, buffer + 4, 4);
                structures = buffer + kHeaderSize;
                length = declared < size - kHeaderSize ? declared : size - kHeaderSize;
            }
        }
    } else if (ReadTableFromWmi(&buffer, &length)) {
        structures = buffer;
    }
    if (structures) ParseTable(structures, length);
    delete[] buffer;
    return structures ? 1 : 0;
}

int SMBIOS::ReadTableFromWmi(BYTE** table, DWORD* length) {
    *table = nullptr;
    *length = 0;
    CoInitialize(nullptr);
    CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                         RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    IWbemLocator* locator = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(&locator))) ||
        !locator) {
        CoUninitialize();
        return 0;
    }
    const auto connect = [locator](const OLECHAR* name) -> IWbemServices* {
        BSTR space = SysAllocString(name);
        IWbemServices* services = nullptr;
        if (FAILED(locator->ConnectServer(space, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services)))
            services = nullptr;
        SysFreeString(space);
        if (services)
            CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                              RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
        return services;
    };
    IWbemServices* cimv2 = connect(u"ROOT\\CIMV2");
    IWbemServices* wmi = connect(u"ROOT\\WMI");
    IEnumWbemClassObject* instances = nullptr;
    if (wmi) {
        BSTR className = SysAllocString(u"MSSMBios_RawSMBiosTables");
        if (FAILED(wmi->CreateInstanceEnum(className, WBEM_FLAG_FORWARD_ONLY, nullptr, &instances)))
            instances = nullptr;
        SysFreeString(className);
    }
    IWbemClassObject* object = nullptr;
    ULONG returned = 0;
    while (instances &&
           instances->Next(static_cast<LONG>(WBEM_INFINITE), 1, &object, &returned) == WBEM_S_NO_ERROR &&
           returned == 1) {
        VARIANT value;
        VariantInit(&value);
        if (SUCCEEDED(object->Get(u"SMBiosData", 0, &value, nullptr, nullptr)) &&
            value.vt == (VT_ARRAY | VT_UI1) && value.parray) {
            LONG low = 0, high = -1;
            void* data = nullptr;
            SafeArrayGetLBound(value.parray, 1, &low);
            SafeArrayGetUBound(value.parray, 1, &high);
            if (high >= low && SUCCEEDED(SafeArrayAccessData(value.parray, &data))) {
                const DWORD n = static_cast<DWORD>(high - low + 1);
                delete[] * table; // the last instance wins
                *table = new BYTE[n];
                std::memcpy(*table, data, n);
                *length = n;
                SafeArrayUnaccessData(value.parray);
            }
        }
        VariantClear(&value);
        object->Release();
    }
    if (instances) instances->Release();
    if (wmi) wmi->Release();
    if (cimv2) cimv2->Release();
    locator->Release();
    CoUninitialize();
    return *table ? 1 : 0;
}

int SMBIOS::ParseTable(const BYTE* table, DWORD length) {
    if (!table) return 0;
    const BYTE* p = table;
    const BYTE* const end = table + length;
    int count = 0;
    while (end - p >= 4) {
        const BYTE type = p[0], size = p[1];
        if (size < 4 || size > end - p) break; // its formatted part must lie in the table
        if (type == 127 && size == 4) break;   // end of table
        ParseStructure(p, end);
        ++count;
        // Over the string area and the two zero bytes that close it.
        const BYTE* q = p + size;
        if (end - q >= 2 && q[0] == 0 && q[1] == 0) {
            p = q + 2;
            continue;
        }
        const BYTE* next = nullptr;
        for (const BYTE* r = q + 1; end - r >= 2; ++r)
            if (r[0] == 0 && r[1] == 0) {
                next = r + 2;
                break;
            }
        if (!next) break;
        p = next;
    }
    return count;
}

void SMBIOS::ParseStructure(const BYTE* structure, const BYTE* end) {
    switch (structure[0]) {
    case 0:
        ReadBiosInfo(structure, end);
        break;
    case 1:
        ReadSystemInfo(structure, end);
        break;
    case 2:
        ReadBaseboardInfo(structure, end);
        break;
    default:
        break;
    }
}

void SMBIOS::ReadBiosInfo(const BYTE* s, const BYTE* end) {
    TakeString(biosVendor, s, end, 4);
    TakeString(biosVersion, s, end, 5);
    TakeString(biosReleaseDate, s, end, 8);
    // Mend: both release words were read once the structure was longer than 20 bytes, so one of
    // 21 to 23 bytes gave words made of its string area's bytes (or of bytes past a table that
    // ends there). Each word needs its two bytes inside the formatted part.
    if (s[1] > 21) biosRelease = static_cast<uint32_t>(s[20]) << 16 | s[21];
    if (s[1] > 23) firmwareRelease = static_cast<uint32_t>(s[22]) << 16 | s[23];
}

void SMBIOS::ReadSystemInfo(const BYTE* s, const BYTE* end) {
    TakeString(systemManufacturer, s, end, 4);
    TakeString(systemProduct, s, end, 5);
    TakeString(systemVersion, s, end, 6);
    TakeString(systemSerial, s, end, 7);
    // Mend: the UUID was read once the structure was longer than 8 bytes, so one of 9 to 23
    // bytes handed over bytes of its string area (or past the table's end) as the machine's
    // UUID. It is taken only when all its 16 bytes lie inside the formatted part.
    if (s[1] >= 24) {
        std::memcpy(systemUuid, s + 8, sizeof systemUuid);
        char text[37];
        const BYTE* u = systemUuid;
        std::snprintf(
            text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", u[0],
            u[1], u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12], u[13], u[14], u[15]);
        delete[] systemUuidText;
        systemUuidText = CopyText(text, 36);
    }
    if (s[1] > 25) {
        TakeString(systemSku, s, end, 25);
        TakeString(systemFamily, s, end, 26); // past the formatted part: no string, an empty text
    }
}

void SMBIOS::ReadBaseboardInfo(const BYTE* s, const BYTE* end) {
    TakeString(boardManufacturer, s, end, 4);
    TakeString(boardProduct, s, end, 5);
    TakeString(boardVersion, s, end, 6);
    TakeString(boardSerial, s, end, 7);
    TakeString(boardAssetTag, s, end, 8);
}

SMBIOS* GetSMBIOS() {
    static SMBIOS* const reader = [] {
        auto* r = new SMBIOS();
        r->Load();
        return r;
    }();
    return reader;
}
