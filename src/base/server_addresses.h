// What the start-up downloads fetched for the connection code and the login screen: the login
// servers of "list.txt" and the two ports, with the client's build number.
#pragma once

#include <cstdint>

constexpr int CLIENT_BUILD_NUMBER = 10121;

// The login screen's servers, as "list.txt" names them.
constexpr int SERVER_LIST_MAX = 3;
struct SERVER_LIST_ROW {
    char name[32];
    char address[60];
    int32_t port;
};
extern SERVER_LIST_ROW ServerListRow[SERVER_LIST_MAX];
extern int ServerCount; // rows filled, 0..3
// Why the list stayed empty, in words for the login screen (the update host that gave no answer,
// or a list that names no server); empty while the list has rows.
constexpr int SERVER_LIST_PROBLEM_SIZE = 256;
extern char ServerListProblem[SERVER_LIST_PROBLEM_SIZE];

// The ports fetched at start-up, read by the connection code: the Data link's ("marvik.prt")
// and the port server's, which the Main link uses when the engine configuration gives none
// ("portserver.prt"). 0 when not fetched.
extern int DataLinkPort;
extern int PortServerPort;
