#include "app/update_placeholder.h"

// PLACEHOLDER: waits for the update check; the client counts as up to date.
int CheckClientUpdate(char*) {
    return 1;
}
// PLACEHOLDER: waits for the start-up downloads ("ip.txt"); the hosts stay empty.
int DownloadServerHosts() {
    return 1;
}
// PLACEHOLDER: waits for the start-up downloads ("list.txt"); the list has no rows.
int DownloadServerList() {
    return 1;
}
// PLACEHOLDER: waits for the start-up downloads ("marvik.prt"); the port stays 0.
int DownloadDataServerPort() {
    return 1;
}
// PLACEHOLDER: waits for the start-up downloads ("portserver.prt"); the port stays 0.
int DownloadMainServerPort() {
    return 1;
}
