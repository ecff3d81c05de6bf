// The server program: `server [game folder] [--settings FILE]`. Runs the game server in place of
// the client's start-up, in the game folder, with the settings file (server.ini there unless
// named). Console lines are the control window's commands; SIGINT and SIGTERM run the shutdown
// save, and the exit status says whether it succeeded.
#include "base/logger.h"
#include "engine/engine_config.h"
#include "net/connection_table.h"
#include "server/accounts/account_book.h"
#include "server/core/server_core.h"
#include "server/core/server_settings_file.h"

#include "win32.h"

#include <termios.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr int CONSOLE_LINE_SIZE = 512;
constexpr char SERVER_LOG_FOLDER[] = "LogFile";

void PrintUsage() {
    std::fprintf(stderr, "usage: server [game folder] [--settings FILE]\n");
}

constexpr int CONSOLE_STDIN = 0;

// The password an account line asks for, read with the terminal's echo off (a console that is no
// terminal gives its next line as it is). False at the end of the input.
bool ReadPassword(char* out, int size) {
    std::fprintf(stderr, "password: ");
    std::fflush(stderr);
    termios old{};
    const bool terminal = tcgetattr(CONSOLE_STDIN, &old) == 0;
    if (terminal) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(CONSOLE_STDIN, TCSAFLUSH, &quiet);
    }
    const bool read = std::fgets(out, size, stdin) != nullptr;
    if (terminal) {
        tcsetattr(CONSOLE_STDIN, TCSAFLUSH, &old);
        std::fprintf(stderr, "\n");
    }
    return read;
}

// Hands each line typed on the console to the window thread. It lives until the process ends: a
// read of the console cannot be broken off.
void ReadConsoleLines() {
    char line[CONSOLE_LINE_SIZE];
    char password[ACCOUNT_PASSWORD_SIZE];
    while (std::fgets(line, sizeof line, stdin)) {
        size_t n = std::strcspn(line, "\r\n");
        line[n] = '\0';
        password[0] = '\0';
        if (AccountLineNeedsPassword(line) && !ReadPassword(password, sizeof password)) break;
        const size_t p = std::strcspn(password, "\r\n");
        password[p] = '\0';
        char* copy = new char[n + 1 + p + 1];
        std::memcpy(copy, line, n);
        copy[n] = '\n';
        std::memcpy(copy + n + 1, password, p + 1);
        SecureClear(password, sizeof password);
        if (!ServerWindow ||
            !PostMessageA(ServerWindow, WM_SERVER_CONSOLE_LINE, 0, reinterpret_cast<LPARAM>(copy))) {
            SecureClear(copy, n + 1 + p);
            delete[] copy;
        }
    }
    SecureClear(password, sizeof password);
}

} // namespace

int main(int argc, char** argv) {
    const char* folder = nullptr;
    std::string settings = SERVER_SETTINGS_FILE;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--settings") == 0 && i + 1 < argc) {
            settings = argv[++i];
        } else if (argv[i][0] != '-' && !folder) {
            folder = argv[i];
        } else {
            PrintUsage();
            return 2;
        }
    }
    // A settings file named relative to where the program was started, not to the game folder.
    if (folder && settings != SERVER_SETTINGS_FILE && settings[0] != '/') {
        char here[SERVER_SETTINGS_PATH_SIZE];
        if (GetCurrentDirectoryA(sizeof here, here) > 0) settings = std::string(here) + "/" + settings;
    }
    if (folder && !SetCurrentDirectoryA(folder)) {
        std::fprintf(stderr, "server: cannot enter the game folder %s\n", folder);
        return 2;
    }
    // The server's lines go to its own files, in LogFile/ beside its dated logs: a client run in
    // the same game folder keeps error.log, game.log and debug.log to itself.
    CreateDirectoryA(SERVER_LOG_FOLDER, nullptr);
    Logger::Instance()->SetFolder(SERVER_LOG_FOLDER);
    ReadEngineConfig("dravo.ini");
    LoadServerSettings(settings.c_str());
    StartGameServer(nullptr, 0, nullptr, SW_HIDE);
    // A server no player can reach has not started: it says so and ends, rather than run on
    // claiming to listen.
    if (!ListenSocket || ListenSocket == INVALID_SOCKET) {
        Logger::Instance()->Log(LOG_ERROR, "server: not listening on %s:%d; ended", ServerHost.listenAddress,
                                ServerListenPort());
        ExitGameServer();
        Logger::Instance()->Close();
        return 1;
    }
    Logger::Instance()->Log(
        LOG_GAME,
        "server: listening on %s:%d; console commands: count, shutdown, exit, account, scan, cancel, "
        "restore",
        ServerHost.listenAddress, ServerListenPort());
    std::thread(ReadConsoleLines).detach();

    while (!ServerExitRequested && PumpServerMessages())
        WaitMessage();
    // Succeeded only when the shutdown save ran and wrote every cached record.
    const int saved = ServerExitRequested && nShutdownSaveFailures == 0;
    if (saved)
        Logger::Instance()->Log(LOG_GAME, "server: ended after the shutdown save");
    else if (ServerExitRequested)
        Logger::Instance()->Log(LOG_ERROR, "server: ended after the shutdown save; %d records not saved",
                                nShutdownSaveFailures);
    else
        Logger::Instance()->Log(LOG_ERROR, "server: ended without the shutdown save");
    Logger::Instance()->Close();
    return saved ? 0 : 1;
}
