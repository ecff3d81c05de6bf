#include "gamedata/zip_container.h"

#include "base/logger.h"
#include "win32.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <zlib.h>

static_assert(std::endian::native == std::endian::little, "the container header is read in place");

// The file functions share these two buffers (one call at a time): the bytes read from a file,
// and the container being built or the data being unpacked.
static BYTE ZipReadBuffer[ZIP_MAX_SIZE];
static BYTE ZipWorkBuffer[ZIP_MAX_SIZE];

static constexpr DWORD HEADER_SIZE = sizeof(ContainerHeader);

#define ZipLog(...) Logger::Instance()->Log(LOG_ERROR, __VA_ARGS__)

static bool InSizeRange(int64_t size) {
    return size >= 1 && size <= ZIP_MAX_SIZE;
}

bool IsPlainContainerName(const char* name) {
    if (!name || !name[0]) return false;
    size_t length = strnlen(name, ZIP_NAME_SIZE);
    if (length >= ZIP_NAME_SIZE) return false;
    for (size_t i = 0; i < length; i++) {
        char c = name[i];
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || c == '.';
        if (!plain) return false;
        if (c == '.' && name[i + 1] == '.') return false;
    }
    // The path layer drops trailing dots, so "x." would land on "x" and "." on the folder itself.
    return name[length - 1] != '.';
}

bool IsStorableContainerName(const char* name) {
    if (!name || !name[0]) return false;
    size_t length = strnlen(name, ZIP_NAME_SIZE);
    if (length >= ZIP_NAME_SIZE) return false;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)name[i];
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
        if (c == '.' && name[i + 1] == '.') return false;
    }
    // The path layer drops trailing dots and blanks: "x." or "x " would land on "x".
    return name[length - 1] != '.' && name[length - 1] != ' ';
}

int SetExtChangeZip(char* fileName) {
    if (!fileName) return 0;
    for (size_t i = strlen(fileName); i-- > 1;) {
        if (fileName[i] == '.') {
            memcpy(fileName + i + 1, "zvq", 4);
            return 1;
        }
    }
    return 0;
}

// Mend: a failed write was reported as success and left a half-written file under the real
// name; the file is written through a temporary name and a failure gives ZIP_ERR_FILE.
static bool WriteWholeFile(const char* path, const void* data, DWORD size) {
    char temp[ZIP_PATH_SIZE + 8];
    if (snprintf(temp, sizeof(temp), "%s~", path) >= (int)sizeof(temp)) return false;
    FILE* file = win_fopen(temp, "wb");
    if (!file) return false;
    bool written = fwrite(data, 1, size, file) == size;
    if (fclose(file) != 0) written = false;
    if (written && win_rename(temp, path) != 0) {
        win_remove(path);
        written = win_rename(temp, path) == 0;
    }
    if (!written) win_remove(temp);
    return written;
}

// Reads a whole file of 1..ZIP_MAX_SIZE bytes into ZipReadBuffer; returns its length or a code.
static int ReadWholeFile(const char* path, DWORD* length) {
    FILE* file = win_fopen(path, "rb");
    if (!file) return ZIP_ERR_FILE;
    int result = ZIP_OK;
    long size = 0;
    if (fseek(file, 0, SEEK_END) != 0 || (size = ftell(file)) <= 0) {
        result = ZIP_ERR_FILE;
    } else if (size > ZIP_MAX_SIZE) {
        result = ZIP_ERR_SIZE;
    } else if (fseek(file, 0, SEEK_SET) != 0) {
        result = ZIP_ERR_FILE;
    } else if (fread(ZipReadBuffer, 1, (size_t)size, file) != (size_t)size) {
        // Mend: a short read went unnoticed and packed or unpacked stale bytes of the shared
        // buffer.
        result = ZIP_ERR_FILE;
    }
    fclose(file);
    if (result != ZIP_OK) {
        ZipLog("container: cannot read [%s] (%d)", path, result);
        return result;
    }
    *length = (DWORD)size;
    return ZIP_OK;
}

int ZipData(void* dest, DWORD* length, const void* source, DWORD sourceLength) {
    if (!length) return ZIP_ERR_SIZE;
    DWORD capacity = *length;
    *length = 0;
    if (!dest || !source || capacity <= HEADER_SIZE || capacity > ZIP_MAX_SIZE || !InSizeRange(sourceLength))
        return ZIP_ERR_SIZE;

    ContainerHeader header = {};
    header.magic = ZIP_CONTAINER_MAGIC;
    header.unpackedSize = (int32_t)sourceLength;
    header.packedSize = (int32_t)(capacity - HEADER_SIZE);
    uLongf packed = capacity - HEADER_SIZE;
    if (compress((Bytef*)dest + HEADER_SIZE, &packed, (const Bytef*)source, sourceLength) != Z_OK) {
        memset(dest, 0, HEADER_SIZE);
        return ZIP_ERR_COMPRESS;
    }
    header.packedSize = (int32_t)packed;
    header.totalSize = (int32_t)(packed + HEADER_SIZE);
    memcpy(dest, &header, HEADER_SIZE);
    *length = (DWORD)header.totalSize;
    return ZIP_OK;
}

// Mend: a packed size larger than the container let the inflater read past the bytes received.
// The header's packed size must be in range and agree with its total size: the total size is
// what callers check against the bytes they hold, so it bounds how far the inflater may read.
static bool PackedSizeIsSound(const ContainerHeader& header) {
    return InSizeRange(header.packedSize) &&
           (int64_t)header.totalSize == (int64_t)header.packedSize + HEADER_SIZE;
}

// The total size is not read: the packed size alone says how much the inflater may read, and
// the caller's buffer holds that much behind the header.
int UnZipData(void* dest, DWORD* length, const void* container) {
    if (!length) return ZIP_ERR_SIZE;
    DWORD capacity = *length;
    *length = 0;
    if (!container) return ZIP_ERR_SIZE;
    ContainerHeader header;
    memcpy(&header, container, HEADER_SIZE);
    if (header.magic != ZIP_CONTAINER_MAGIC) return ZIP_ERR_MAGIC;
    if (!dest || !InSizeRange(capacity) || !InSizeRange(header.packedSize)) return ZIP_ERR_SIZE;
    uLongf unpacked = capacity;
    if (uncompress((Bytef*)dest, &unpacked, (const Bytef*)container + HEADER_SIZE,
                   (uLong)header.packedSize) != Z_OK)
        return ZIP_ERR_UNCOMPRESS;
    *length = (DWORD)unpacked;
    return ZIP_OK;
}

// The part of a path after its last separator.
// Mend: a path with forward slashes stored its folders in the name field, and the container was
// then written into that folder; both separators end a folder.
static const char* BaseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/') base = p + 1;
    return base;
}

int ZipFile(const char* path) {
    if (!path) return ZIP_ERR_FILE;
    DWORD length = 0;
    int result = ReadWholeFile(path, &length);
    if (result != ZIP_OK) return result;

    ContainerHeader header = {};
    header.magic = ZIP_CONTAINER_MAGIC;
    header.unpackedSize = (int32_t)length;
    header.packedSize = (int32_t)(ZIP_MAX_SIZE - HEADER_SIZE);

    // Names that could leave the unpackers' folder are not stored; the unpackers refuse more (a
    // blank, letters outside ASCII), as they would from any other packer.
    const char* base = BaseName(path);
    if (!IsStorableContainerName(base)) {
        ZipLog("container: cannot store the name of [%s]", path);
        return ZIP_ERR_NAME;
    }
    memcpy(header.name, base, strlen(base) + 1);

    uLongf packed = ZIP_MAX_SIZE - HEADER_SIZE;
    if (compress(ZipWorkBuffer + HEADER_SIZE, &packed, ZipReadBuffer, length) != Z_OK)
        return ZIP_ERR_COMPRESS;
    header.packedSize = (int32_t)packed;
    header.totalSize = (int32_t)(packed + HEADER_SIZE);
    memcpy(ZipWorkBuffer, &header, HEADER_SIZE);

    char outName[ZIP_NAME_SIZE];
    memcpy(outName, header.name, sizeof(outName));
    const char* dot = strrchr(outName, '.');
    if (dot && dot != outName && (dot - outName) + 4 >= ZIP_NAME_SIZE) return ZIP_ERR_NAME;
    SetExtChangeZip(outName);
    if (!WriteWholeFile(outName, ZipWorkBuffer, (DWORD)header.totalSize)) {
        ZipLog("container: cannot write [%s]", outName);
        return ZIP_ERR_FILE;
    }
    return ZIP_OK;
}

// Checks a container of `available` bytes (the header's total size when the caller vouches for
// it), unpacks it into ZipWorkBuffer and writes it to directory + stored name. The file form
// looks at the name before the sizes, the memory forms after them.
static int UnpackToDirectory(const BYTE* container, int64_t available, const char* directory,
                             bool nameFirst) {
    // Mend: a file shorter than the header was read as a header from stale buffer bytes.
    if (available < HEADER_SIZE) {
        ZipLog("container: %lld bytes cannot hold a header", (long long)available);
        return ZIP_ERR_SIZE;
    }
    ContainerHeader header;
    memcpy(&header, container, HEADER_SIZE);
    if (header.magic != ZIP_CONTAINER_MAGIC) {
        ZipLog("container: wrong magic %d", header.magic);
        return ZIP_ERR_MAGIC;
    }
    // The name comes from the downloaded bytes: it must name a plain file inside the directory.
    bool plainName = IsPlainContainerName(header.name);
    if (!plainName && nameFirst) {
        ZipLog("container: refused stored name [%.*s]", ZIP_NAME_SIZE, header.name);
        return ZIP_ERR_NAME;
    }
    if (!PackedSizeIsSound(header) || header.totalSize > available) {
        ZipLog("container: packed size %d / total %d do not match the %lld bytes present", header.packedSize,
               header.totalSize, (long long)available);
        return ZIP_ERR_SIZE;
    }
    if (!plainName) {
        ZipLog("container: refused stored name [%.*s]", ZIP_NAME_SIZE, header.name);
        return ZIP_ERR_NAME;
    }

    // The directory ends with its own separator: the name follows it directly.
    char path[ZIP_PATH_SIZE];
    int pathLength = snprintf(path, sizeof(path), "%s%s", directory, header.name);
    if (pathLength < 0 || pathLength >= (int)sizeof(path)) {
        ZipLog("container: path [%s%s] too long", directory, header.name);
        return ZIP_ERR_NAME;
    }

    uLongf unpacked = ZIP_MAX_SIZE;
    if (uncompress(ZipWorkBuffer, &unpacked, container + HEADER_SIZE, (uLong)header.packedSize) != Z_OK) {
        ZipLog("container: [%s] does not unpack", header.name);
        return ZIP_ERR_UNCOMPRESS;
    }
    if (!WriteWholeFile(path, ZipWorkBuffer, (DWORD)unpacked)) {
        ZipLog("container: cannot write [%s]", path);
        return ZIP_ERR_FILE;
    }
    return ZIP_OK;
}

int UnZipFile(const char* path) {
    if (!path) return ZIP_ERR_FILE;
    DWORD length = 0;
    int result = ReadWholeFile(path, &length);
    if (result != ZIP_OK) return result;
    return UnpackToDirectory(ZipReadBuffer, length, "", true);
}

// The in-memory forms have no length of their own: the caller checked the header's total size
// against what it received, so that size is the bound.
static int64_t ClaimedSize(const void* container) {
    ContainerHeader header;
    memcpy(&header, container, HEADER_SIZE);
    return header.magic == ZIP_CONTAINER_MAGIC ? header.totalSize : HEADER_SIZE;
}

int UnZipDataToFile(const void* container) {
    if (!container) return ZIP_ERR_SIZE;
    return UnpackToDirectory((const BYTE*)container, ClaimedSize(container), "", false);
}

int UnZipDataToDirectory(const char* directory, const void* container) {
    if (!container) return ZIP_ERR_SIZE;
    return UnpackToDirectory((const BYTE*)container, ClaimedSize(container), directory ? directory : "",
                             false);
}
