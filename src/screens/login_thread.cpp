// The login screen's network side: the login thread that connects the Data link and sends the
// login request, the game-server choice, and the reading of the answers on the main thread.
// The thread shares only two atomic flags with the screen; everything it did is taken over by the
// main thread's next step (TakeLoginThreadResult).
#include "base/logger.h"
#include "base/server_addresses.h"
#include "engine/engine_config.h"
#include "net/connection_table.h"
#include "net/login_request.h"
#include "net/server_links.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "sound/sound_buffers.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

constexpr int LOGIN_WAIT_STEPS = 3000;

struct ResultMessage {
    int result;
    int message;
};
const ResultMessage LoginResults[] = {
    {0, 1},    {-1, 2},   {-2, 3},   {-3, 4},   {-4, 5},   {-5, 10},  {-6, 11},  {-8, 12},  {-12, 17},
    {-13, 18}, {-16, 13}, {-17, 14}, {-18, 15}, {-19, 16}, {-23, 23}, {-24, 24}, {-25, 25},
};

int32_t ReplyWord(const void* reply, int offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const char*>(reply) + offset, 4);
    return v;
}

} // namespace

int LoginResultMessage(int result) {
    for (const ResultMessage& r : LoginResults)
        if (r.result == result) return r.message;
    return 0;
}

int UseLoginServerRow(int row) {
    // Mend: the row index was used without a bound; a row that is not listed sets nothing.
    if (row < 0 || row >= ServerCount || row >= SERVER_LIST_MAX) return 0;
    std::snprintf(smConfig.dataServerAddr, sizeof smConfig.dataServerAddr, "%s", ServerListRow[row].address);
    DataLinkPort = ServerListRow[row].port;
    return 1;
}

DWORD WINAPI OpeningScreen::LoginThreadProc(void* argument) {
    OpeningScreen* screen = static_cast<OpeningScreen*>(argument);
    int failed = 0;
    if (!lpConnData) {
        ConnectDataLink();
        if (lpConnData)
            SendLoginRequest(MSG_LOGIN_REQUEST, LoginAccount, screen->password);
        else
            failed = 1;
    }
    // The request record was wiped by the sender. The screen keeps the typed password until the
    // login is taken (or the screen ends): a row clicked again after a refusal, a server that was
    // down or an answer that never came sends it again, as the player typed it; wiped here, the
    // next try went with an empty one and was refused for it.
    screen->loginThreadFailed.store(failed);
    screen->loginThreadDone.store(1);
    return 1;
}

int OpeningScreen::StartLoginThread() {
    if (loginThread) return 0;
    // The answers of an earlier login must not count for this one.
    CharListReply = ServerListReply = LoginReply = nullptr;
    waitSteps = 0;
    loginThreadDone.store(0);
    loginThreadFailed.store(0);
    loginThread = CreateThread(nullptr, 0, LoginThreadProc, this, 0, nullptr);
    if (!loginThread) {
        errorMessage = 1;
        return 0;
    }
    PlayWav(12, 0, 400, 2205);
    waiting = 1;
    return 1;
}

bool OpeningScreen::TakeLoginThreadResult() {
    if (!loginThread || !loginThreadDone.load()) return false;
    WaitForSingleObject(loginThread, INFINITE);
    CloseHandle(loginThread);
    loginThread = nullptr;
    if (loginThreadFailed.load()) {
        errorMessage = 1;
        errorSteps = 0;
        waiting = 0;
    }
    return true;
}

int OpeningScreen::SelectServer(int row) {
    PlayWav(12, 0, 400, 2205);
    // Mend: the row index was used without a bound; a row that is not listed connects nothing.
    if (row < 0 || row >= GameServerCount) return 1;
    CloseGameServerLinks();
    const GameServerRow& r = GameServerRows[row];
    if (SelectGameServerLinks(r.address[0], r.port[0], r.address[1], r.port[1], r.address[2], r.port[2])) {
        waiting = 1;
    } else {
        errorMessage = 1;
        errorSteps = 0;
    }
    return 1;
}

void OpeningScreen::HandleWaiting() {
    if (errorMessage) {
        waiting = waitSteps = 0;
        return;
    }
    if (LoginReply) {
        if (state == 2 && shownState == 2) CloseAllServerLinks();
        if (state == 3 && shownState == 3) CloseGameServerLinks();
        // Mend: an answer too short to hold its result would be read past its end (into an earlier
        // answer's bytes); it counts as a result the table does not hold.
        constexpr int RESULT_END = static_cast<int>(offsetof(sLOGIN_RESULT, result) + sizeof(int32_t));
        const int message = ReplyWord(LoginReply, 0) >= RESULT_END
                                ? LoginResultMessage(ReplyWord(LoginReply, offsetof(sLOGIN_RESULT, result)))
                                : 0;
        if (message) {
            errorMessage = message;
            errorSteps = 0;
        }
        waiting = waitSteps = 0;
        LoginReply = nullptr;
        return;
    }
    if (++waitSteps > LOGIN_WAIT_STEPS - 1) {
        // A server that took the connection and never answered (or hung up): the log says which.
        // The links stay as they are: Back, or the next row or game server chosen, closes them.
        const int seconds = waitSteps * 10 / 700;
        if (state == 3 && shownState == 3)
            Logger::Instance()->Log(LOG_ERROR, "Game server gave no answer in %d s", seconds);
        else
            Logger::Instance()->Log(LOG_ERROR, "Login server %s:%d gave no answer in %d s",
                                    smConfig.dataServerAddr, DataLinkPort, seconds);
        errorMessage = 1;
        errorSteps = 0;
        waiting = loggedIn = waitSteps = 0;
        return;
    }
    if (state == 5 && shownState == 5 && LoginStatus != 1 && LoginStatus != 2) {
        if (CharListReply && ServerListReply && LoginStatus == 0) {
            waiting = 0;
            loggedIn = 1;
            state = shownState = 3;
            LoginStatus = -1;
            // A login that made the account it names (a local server's first login of an id)
            // would otherwise look like a login to an account whose characters were lost.
            if (LoginMadeAccount)
                ShowNotice("The account \"%s\" is new: the server made it with the password you typed. "
                           "Log in with both from now on.",
                           LoginAccount);
        }
        return;
    }
    if (state == 3 && shownState == 3) {
        if (LoginStatus == 0) {
            waiting = 0;
            StartFade();
            shownState = 4;
        } else if (LoginStatus == 1) {
            CloseAllServerLinks();
            errorMessage = 7;
        } else if (LoginStatus == 2) {
            CloseGameServerLinks();
            errorMessage = 8;
        }
        if (LoginStatus == 1 || LoginStatus == 2) {
            errorSteps = 0;
            waiting = 0;
        }
        if (LoginStatus >= 0) LoginStatus = -1;
        return;
    }
    if (LoginStatus == 1 || LoginStatus == 2) {
        if (LoginStatus == 1 || (state == 2 && shownState == 2))
            CloseAllServerLinks();
        else if (state == 3 && shownState == 3)
            CloseGameServerLinks();
        errorMessage = LoginStatus == 1 ? 7 : 8;
        errorSteps = 0;
        waiting = 0;
        LoginStatus = -1;
    }
}
