// Item requests of the inventory to the servers.
#pragma once

struct sITEMINFO;

// Sends one placed item's attribute block to the User link, at most once every ten seconds; 1
// sent.
int SendItemToUserServer(const sITEMINFO* info);
