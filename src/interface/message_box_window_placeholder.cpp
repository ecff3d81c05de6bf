#include "interface/message_box_window.h"

// PLACEHOLDER: waits for the message boxes; no row holds a text, so no message reaches the title
// banners.
MessageRow MessageRows[MESSAGE_ROW_COUNT] = {};
