// The process-wide diagnostic log: failures, game events and start-up milestones, one line each
// in "error.log", "game.log" or "debug.log" of the current directory (or of the folder set), echoed
// to standard output.
#pragma once

#include <cstddef>

// Message kinds. They are plain values, not bits: 3 or 5 is simply not a kind.
enum {
    LOG_ERROR = 1, // "error.log", echoed as "ERROR: "
    LOG_GAME = 2,  // "game.log", echoed as "GAME: "
    LOG_DEBUG = 4, // "debug.log", echoed as "DEBUG: "
};

class Logger {
  public:
    // The one logger of the process.
    static Logger* Instance();

    // Formats one message (printf rules, at most 1023 bytes, longer text is cut at a character
    // boundary), escapes it (EscapeLogText), echoes it with the kind's prefix and appends it as one
    // line to the kind's file. Any other kind is formatted and dropped. The file is opened for the
    // line and closed again; each line is written at once, so a crash loses nothing already logged.
    void Log(int kind, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // As Log, but the line is held in memory and written with the lines held after it, in one
    // write per file: for a burst of like lines (a server step's refused sends) that would
    // otherwise cost two writes each. Held lines are written by the next Log, FlushHeld or Close,
    // or once they fill HELD_SIZE bytes; a crash before then loses them.
    void LogHeld(int kind, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void FlushHeld();

    // As Log, without the echo: for a line of a long run of like ones (each missing file of a
    // list) whose count another line puts on the console.
    void LogToFile(int kind, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Writes the held lines (at shutdown, after the last line); no file is left open.
    void Close();

    // The folder (a game path, made by the caller) the three files are written in from now on;
    // empty or null: the current directory. A program that shares a game folder with another (the
    // server beside a client) keeps its lines apart this way.
    void SetFolder(const char* folder);

    // How many LOG_ERROR lines this process has logged (the build's tools fail on any).
    int ErrorsLogged() const;

    static constexpr int BUFFER_SIZE = 1024;
    // A formatted message escaped: every byte may grow to four.
    static constexpr int LINE_SIZE = BUFFER_SIZE * 4;
    static constexpr int HELD_SIZE = 64 * 1024;
};

// Copies text into out (size bytes with the terminator) as one line of valid UTF-8: well-formed
// UTF-8 sequences and printable ASCII as they are, control characters and bytes that are not
// UTF-8 as "\xNN". Stops before a character that would not fit. The length written.
size_t EscapeLogText(const char* text, char* out, size_t size);
