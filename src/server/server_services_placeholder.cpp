/*
 * Defines the one shared record of placeholder calls, zeroed at start.
 */
#include "server/server_services.h"

ServerPlaceholderCalls ServerPlaceholderLog = {};
