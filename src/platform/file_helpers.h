// Path and file helpers shared by the file code of src/platform (not part of the Windows surface).
#pragma once

#include "win32_types.h"

#include <ctime>
#include <string>

struct stat;

namespace plat {
// A path component as Windows stores it: trailing blanks and dots dropped ("." and ".." kept).
std::string TrimComponent(const std::string& name);
// The layer created, removed or renamed this host path: drop the cached listing of its folder.
void ForgetFolderOf(const std::string& hostPath);
// A host file time as a Windows FILETIME.
FILETIME FileTimeFromTimespec(const timespec& ts);
// GetLastError code for a failed host call on this path (tells a missing file from a missing folder).
DWORD PathError(const std::string& host, int err);
// FILE_ATTRIBUTE_* of a host file.
DWORD FileAttributesOf(const struct stat& st);
// CreateFileA's open (access, disposition, handle and last errors as it has them), giving a file
// it creates the permission bits createMode (less the process's umask).
HANDLE OpenFileHandle(const char* path, DWORD access, DWORD disposition, unsigned createMode);
} // namespace plat
