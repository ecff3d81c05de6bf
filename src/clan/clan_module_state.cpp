#include "clan/clan_module.h"

int webResult = -1;
char webReply[WEB_REPLY_TEXT_SIZE];
int clanServiceEnabled = 0;
int clanHostMissing = 0;
char noticeUrl[NOTICE_URL_SIZE];
int webTraceOn = 0;
