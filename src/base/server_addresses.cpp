/*
 * Static storage without initialisers, so rows, count, text and ports start at zero.
 */
#include "base/server_addresses.h"

SERVER_LIST_ROW ServerListRow[SERVER_LIST_MAX];
int ServerCount;
char ServerListProblem[SERVER_LIST_PROBLEM_SIZE];
int DataLinkPort;
int PortServerPort;
