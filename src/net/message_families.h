// The message families whose handlers are built with their own windows and records: the receive
// dispatcher hands each of their codes to the family's entry, which reads the message through its
// own checks. Each entry gives 1 when the code belongs to its family (acted on or dropped as
// malformed), 0 otherwise.
#pragma once

struct smCONNECTION;

// Character progress, record parts and restore, saves, experience, money, life, death, premium.
int RecvProgressMessage(smCONNECTION* link, const void* message, int size);
// Item delivery and the results of the item windows.
int RecvItemMessage(smCONNECTION* link, const void* message, int size);
// Trade and the personal shops.
int RecvTradeMessage(smCONNECTION* link, const void* message, int size);
// Party, chat, skills of other players and notices.
int RecvPartyMessage(smCONNECTION* link, const void* message, int size);
// Clans, sieges, events, quests and the windows the server opens.
int RecvClanEventMessage(smCONNECTION* link, const void* message, int size);
