// The reader of the firmware's SMBIOS table: BIOS, system and baseboard identity. The table is
// read once, at start-up; only the system serial number and UUID text leave it (into the login
// request).
#pragma once

#include "win32_types.h"

#include <cstdint>

class SMBIOS {
  public:
    SMBIOS();
    virtual ~SMBIOS();
    SMBIOS(const SMBIOS&) = delete;
    SMBIOS& operator=(const SMBIOS&) = delete;

    // Reads the table through the firmware-table function when the system has one, else through
    // the management service, and parses it: 1 when a table was read.
    int Load();
    // Parses the structures (the table without its 8-byte header) of the given length: the number
    // of structures read. Nothing outside the given bytes is read.
    int ParseTable(const BYTE* table, DWORD length);

    // From the table header.
    int32_t majorVersion;
    int32_t minorVersion;
    int32_t dmiRevision;
    // Type 0. Each text is a copy of its own, null while its structure is absent.
    char* biosVendor;
    char* biosVersion;
    char* biosReleaseDate;
    uint32_t biosRelease;     // major << 16 | minor
    uint32_t firmwareRelease; // embedded controller, major << 16 | minor
    // Type 1.
    char* systemManufacturer;
    char* systemProduct;
    char* systemVersion;
    char* systemSerial;
    BYTE systemUuid[16];  // in stored order
    char* systemUuidText; // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"
    char* systemSku;
    char* systemFamily;
    // Type 2.
    char* boardManufacturer;
    char* boardProduct;
    char* boardVersion;
    char* boardSerial;
    char* boardAssetTag;

  private:
    void Clear();
    void ParseStructure(const BYTE* structure, const BYTE* end);
    void ReadBiosInfo(const BYTE* structure, const BYTE* end);
    void ReadSystemInfo(const BYTE* structure, const BYTE* end);
    void ReadBaseboardInfo(const BYTE* structure, const BYTE* end);
    // The management service's raw table into a new buffer: 1, or 0 when it cannot be read.
    static int ReadTableFromWmi(BYTE** table, DWORD* length);
};

// The process's reader, made and loaded on the first call.
SMBIOS* GetSMBIOS();

// The text of a structure's 1-based string number: "" for number 0, an empty string area, a
// number past the area's last text or a text that runs past end.
const char* GetSmbiosString(const BYTE* structure, const BYTE* end, int number, int* length);
