// The update check and the start-up downloads.
#pragma once

int CheckClientUpdate(char* cmdLine);
int DownloadServerHosts();
int DownloadServerList();
int DownloadDataServerPort();
int DownloadMainServerPort();
