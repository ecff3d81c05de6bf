// The clan module's shared state that the clan web service reads and writes. All of it lives on
// the main thread, except where a comment says otherwise.
#pragma once

constexpr int WEB_REPLY_TEXT_SIZE = 2048;
constexpr int NOTICE_URL_SIZE = 255;

// Result code of the last clan web request the module waits on; -1 while it is pending.
extern int webResult;
// Reply text of that request, for the results whose completion hands one on.
extern char webReply[WEB_REPLY_TEXT_SIZE];
// 1 once the clan web service was started with its hosts.
extern int clanServiceEnabled;
// 1 when the service was started without a clan web host: only the notice window runs then.
extern int clanHostMissing;
// The clan notice page's address that the game server handed over. The worker thread reads it
// while a notice request runs; the module writes it only while none is pending.
extern char noticeUrl[NOTICE_URL_SIZE];
// 1 when the page trace "DDD2.txt" was present when the clan module started.
extern int webTraceOn;
