#include "base/server_addresses.h"

SERVER_LIST_ROW ServerListRow[SERVER_LIST_MAX];
int ServerCount;
int DataLinkPort;
int PortServerPort;
