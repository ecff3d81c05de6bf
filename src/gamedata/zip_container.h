// The one-file compressed container: an 84-byte header, then the zlib-packed bytes of one file
// or memory block. The NPC talk sounds arrive in this form over HTTP.
#pragma once

#include "win32_types.h"

// The file and memory layout, little-endian.
struct ContainerHeader {
    int32_t magic;        // ZIP_CONTAINER_MAGIC
    int32_t totalSize;    // packedSize + sizeof(ContainerHeader): the whole container
    int32_t unpackedSize; // length of the data before packing
    int32_t packedSize;   // length of the compressed bytes that follow the header
    char name[64];        // packed file's base name, zero-terminated; all zero from ZipData
    int32_t reserved;     // 0
};
static_assert(sizeof(ContainerHeader) == 84);
static_assert(offsetof(ContainerHeader, totalSize) == 4 && offsetof(ContainerHeader, unpackedSize) == 8);
static_assert(offsetof(ContainerHeader, packedSize) == 12 && offsetof(ContainerHeader, name) == 16);
static_assert(offsetof(ContainerHeader, reserved) == 80);

#define ZIP_CONTAINER_MAGIC 100
// Every accepted size lies in 1..ZIP_MAX_SIZE; it is also the unpack capacity of the file functions.
#define ZIP_MAX_SIZE 0x500000
#define ZIP_NAME_SIZE 64
// Limit of directory + stored name in UnZipDataToDirectory (terminator included).
#define ZIP_PATH_SIZE 128

// Result codes of the packing and unpacking functions.
#define ZIP_OK 1
#define ZIP_ERR_COMPRESS -1   // output does not fit, or a zlib error
#define ZIP_ERR_UNCOMPRESS -2 // corrupt data, or more than the capacity
#define ZIP_ERR_SIZE -3       // a size out of range or not matching the data present
#define ZIP_ERR_MAGIC -4      // magic is not ZIP_CONTAINER_MAGIC
#define ZIP_ERR_FILE -5       // a file cannot be opened, measured, positioned, read, created or written
#define ZIP_ERR_NAME -6       // the stored name is missing, too long or not a plain file name

extern "C" {
// Packs source into dest. *length: destination capacity on entry (header included), container
// length on return (0 on failure).
int ZipData(void* dest, DWORD* length, const void* source, DWORD sourceLength);
// Unpacks a container held in memory, which holds the header's packed size of bytes behind the
// header (its total size is not read). *length: destination capacity on entry, unpacked length on
// return (0 on failure).
int UnZipData(void* dest, DWORD* length, const void* container);
// Packs a file into "<base name with extension zvq>" in the current directory.
int ZipFile(const char* path);
// Unpacks a container file into its stored name in the current directory.
int UnZipFile(const char* path);
// Unpacks a container held in memory into its stored name in the current directory. The caller
// has checked that its buffer holds the header's total size.
int UnZipDataToFile(const void* container);
// As UnZipDataToFile, into directory + stored name: the directory (a Windows path) ends with
// its own backslash, nothing is put between the two.
int UnZipDataToDirectory(const char* directory, const void* container);
// Replaces everything after the last '.' (not counting a leading one) by "zvq"; 1 when changed,
// 0 when the name has no such dot. The buffer must have room for the longer name.
int SetExtChangeZip(char* fileName);
}

// True for a base name ZipFile stores: 1..63 characters without a separator, a colon, a control
// character or "..", not ending in '.' or a blank (blanks and letters outside ASCII are kept).
bool IsStorableContainerName(const char* name);

// True for a name the unpackers will write: 1..63 characters of ASCII letters, digits, '_', '-'
// and '.', with no "..", not ending in '.'. Rules out folders, drives and anything but a file
// in the target directory.
bool IsPlainContainerName(const char* name);
