// What the client reports about the machine in its identity message.
#pragma once

// The network adapter address as "XX-XX-XX-XX-XX-XX" (buffer of 20 bytes). 1.
int GetMacAddressText(char* text);
// Asks the IP-echo host of "update.ini" for this machine's external IPv4 address. 1 with the
// dotted address copied into address (16 bytes at most, terminator included); 0, leaving it
// unchanged, when no echo host is set or it did not answer with an IPv4 address.
int GetExternalIpAddress(char* address);
// " <host> (<major>.<minor> (<build>))" into text (64 bytes at most).
void GetHostAndVersionText(char* text, int size);
