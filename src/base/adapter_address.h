// The network adapter's address, which the login request and the field table's start report.
#pragma once

// The network adapter address as "XX-XX-XX-XX-XX-XX" (buffer of 20 bytes). 1.
int GetMacAddressText(char* text);
