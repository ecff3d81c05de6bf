// The Windows stand-in: the names, types and values the game code uses, on Linux.
#pragma once

#include "win32_types.h"
#include "win32_file.h"
#include "win32_profile.h"
#include "win32_time.h"
#include "win32_thread.h"
#include "win32_sys.h"
#if __has_include("win32_window.h")
#include "win32_window.h"
#endif
