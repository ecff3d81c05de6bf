#include "interface/message_box.h"

// PLACEHOLDER: waits for the message boxes; no row holds a text, so no message reaches the title
// banners.
sMESSAGE_ROW MessageRows[MESSAGE_ROWS] = {};
