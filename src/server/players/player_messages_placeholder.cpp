/*
 * Defines the notice ring's state, with no ring and no text yet.
 */
#include "server/players/player_messages.h"

NoticeRingEntry* NoticeRing = nullptr;
int32_t nNoticeWriteIndex = 0;
char szServerNotice[NOTICE_TEXT_SIZE];
int32_t nNoticeChangeCount = 0;
