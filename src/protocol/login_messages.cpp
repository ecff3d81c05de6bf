/*
 * Builds the login and character requests, their answers, and the two lists that follow a login.
 * The server list is made in two steps: MakeServerList writes the single game server, then
 * AddClanWebRow may append a row and work out the size again from the count.
 */
#include "protocol/login_messages.h"

#include "protocol/message_text.h"

#include <cstring>

smLOGIN_REQUEST MakeLoginRequest(uint32_t code, const char* account, const char* second) {
    smLOGIN_REQUEST m = MakeMessage<smLOGIN_REQUEST>(code);
    PutMessageText(m.account, account);
    PutMessageText(m.second, second);
    return m;
}

smLOGIN_REQUEST MakeCharacterAnswer(const smLOGIN_REQUEST& request, int32_t result) {
    // Starting from the request keeps its code and both texts, so the answer names the character
    // it is about.
    smLOGIN_REQUEST answer = request;
    std::memset(&answer.identity, 0, sizeof answer.identity);
    // The size is set to the full 500 bytes, whatever the request's header held.
    answer.head.size = LOGIN_REQUEST_SIZE;
    answer.result = result;
    return answer;
}

sLOGIN_RESULT MakeLoginResult(int32_t result) {
    sLOGIN_RESULT m = MakeMessage<sLOGIN_RESULT>(MSG_LOGIN_RESULT);
    m.result = result;
    return m;
}

sCHAR_LIST MakeCharList(const char* account) {
    sCHAR_LIST m = MakeMessage<sCHAR_LIST>(MSG_CHAR_LIST);
    PutMessageText(m.account, account);
    return m;
}

sGAME_SERVER_LIST MakeServerList(const char* groupName, uint32_t serverTime, const char* serverName,
                                 const char* host, int32_t port) {
    sGAME_SERVER_LIST m = MakeMessage<sGAME_SERVER_LIST>(MSG_SERVER_LIST);
    // One row gives 44 + 108 = 152 bytes, less than the whole struct, so the empty second row is
    // not counted.
    m.head.size = START_LIST_HEADER_SIZE + static_cast<int32_t>(sizeof(sGAME_SERVER_ENTRY));
    PutMessageText(m.groupName, groupName);
    m.serverTime = serverTime;
    m.count = 1;
    sGAME_SERVER_ENTRY& row = m.rows[0];
    PutMessageText(row.name, serverName);
    for (int link = 0; link < 3; ++link) {
        PutMessageText(row.host[link], host);
        row.port[link] = port;
    }
    return m;
}

void AddClanWebRow(sGAME_SERVER_LIST* list, const char* host, int32_t port, const char* imageHost,
                   int32_t imagePort, int32_t ticket) {
    // The count is also the index of the free row: 1 selects the second row, while 2 would lie
    // past the array, so the list stays unchanged.
    if (!list || list->count < 0 || list->count >= GAME_SERVER_ENTRIES) return;
    sGAME_SERVER_ENTRY& row = list->rows[list->count];
    PutMessageText(row.host[0], host);
    PutMessageText(row.host[1], imageHost);
    row.port[0] = port;
    row.port[1] = imagePort;
    // The count is not raised, so the row is announced by this flag alone and is not listed as a
    // game server; a second call overwrites the same row.
    list->clanRow = 1;
    list->clanTicket = ticket;
    list->head.size =
        START_LIST_HEADER_SIZE + (list->count + 1) * static_cast<int32_t>(sizeof(sGAME_SERVER_ENTRY));
}
