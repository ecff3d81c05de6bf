// The server's dated logs, as the server core calls them.
#pragma once

#include "win32.h"

int WritePlayerCountLog();
DWORD WINAPI rsPlayerReportThread(LPVOID);
