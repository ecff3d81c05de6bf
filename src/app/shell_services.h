// The shell's services that the game subsystems call, apart from the loop, the window procedure
// and the start-up sequence that define them. A file of a game folder that includes this header
// is listed in scripts/include_allow.txt with the reason it calls the shell.
#pragma once

// Game start: the camera's eased point and its target at the player's position.
void StartCameraEasingAtPlayer();

// Compares the model files with the built-in table of sizes; a mismatch ends the process.
void CheckModelFileSizes();
// Asks the IP-echo host of "update.ini" for this machine's external IPv4 address. 1 with the
// dotted address copied into address (16 bytes at most, terminator included); 0, leaving it
// unchanged, when no echo host is set or it did not answer with an IPv4 address.
int GetExternalIpAddress(char* address);
// Fetches "portserver.prt" from the update host into PortServerPort.
int DownloadMainServerPort();
