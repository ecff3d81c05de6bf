// The shell's services that the game subsystems call, apart from the loop, the window procedure
// and the start-up sequence that define them. A file of a game folder that includes this header
// is listed in scripts/include_allow.txt with the reason it calls the shell.
#pragma once

// Opens (1) or closes (0) the IME of the game window and sets both contexts' conversion mode.
int SetImeOpen(int open);
// Opens the chat box with the text in the chat edit, which takes the typed text, and the IME open.
int BeginChatInput(const char* text);
// Registers the settings and arena window images (their indexes are not drawn by any window).
void LoadOptionWindowImages();

// Stores the camera shake and switches it on; returns the period.
int StartCameraShake(int amplitude, int period);
// Game start: the camera's eased point and its target at the player's position.
void StartCameraEasingAtPlayer();
// Heading 0..4095 from the screen centre toward the mouse, turned by the camera heading.
int GetClickDirection();

// Compares the model files with the built-in table of sizes; a mismatch ends the process.
void CheckModelFileSizes();
// The network adapter address as "XX-XX-XX-XX-XX-XX" (buffer of 20 bytes). 1.
int GetMacAddressText(char* text);
// Asks the IP-echo host of "update.ini" for this machine's external IPv4 address. 1 with the
// dotted address copied into address (16 bytes at most, terminator included); 0, leaving it
// unchanged, when no echo host is set or it did not answer with an IPv4 address.
int GetExternalIpAddress(char* address);
// Fetches "portserver.prt" from the update host into PortServerPort.
int DownloadMainServerPort();
