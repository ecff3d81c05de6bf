// The chat log of the chat window, as the progress messages and the restore add lines to it.
#pragma once

// Adds a line of that line type (0 client notices) and gives the new write count.
int AddChatLineEx(const char* text, int type);
int AddChatLine(const char* text); // type 0
