// The points where the game server hands information to outside services, and the server core's
// small helpers. No outside service is attached: each hook changes nothing and gives its fixed
// answer.
#pragma once

#include "win32.h"

#include <cstdint>

struct rsPLAYINFO;
struct sITEMINFO;

int OnServerStart();
int OnServerShutdown();
int OnTimerTick4096();
int OnShutdownCountdown();
int ReportCharacterOnLeave(int kind, const char* address, const char* id, const char* name,
                           const char* premiumCode, int one, int classCode, int64_t experience, int level,
                           int money);
int ReportAccountOnLeave(int kind, const char* address, const char* id, const char* name,
                         const char* premiumCode, int classCode, const char* premiumName, int premiumMinutes);
int ReportPremiumOnLeave(const char* id, const char* name, const char* address, const char* premiumCode,
                         int64_t amount, int premiumTime, const char* premiumName, int premiumKind);
int ReportAccountFlagOnLeave(rsPLAYINFO* player, int value);
int ReportPlayTimeSeconds(rsPLAYINFO* player, int seconds);
int RequestClanConfirm(rsPLAYINFO* player);
int CheckTreasuryRequest(rsPLAYINFO* player, int amount, int withdrawal);
int CheckFundRequest(rsPLAYINFO* player, int units, int mode);
int ReportPayment(rsPLAYINFO* player, int amount);
int ApplyBillingValue(int value);
int ReadPremiumCode(const char* premiumCode, char* out);
int ReportPlayerListKind0(const char* serverText, const int32_t* list);
int ReportPlayerListKind1(const char* serverText, const int32_t* list);
int WriteItemLogRecord(int type, int size, const void* record);
int WritePricedItemLog(int type, int size, const void* record);
int CheckBattleField(int value);
int RequestRecordSave(rsPLAYINFO* player, const char* first, const char* second, const char* address,
                      const void* request);
DWORD WINAPI RecordWriterThread(LPVOID parameter);
// The player record's money operations.
int OnMoneyReceived(rsPLAYINFO* player, int amount, int reason);
int OnMoneyPaid(rsPLAYINFO* player, int amount, int reason);

// The player's clan confirmed against a code: -1 answers 1 and changes nothing; otherwise 1 and
// confirmed when the codes agree once normalised, else 0 and refused.
int ConfirmClanCode(rsPLAYINFO* player, int32_t code);

constexpr int RECORD_JOB_QUEUE_SIZE = 64;
constexpr int RECORD_JOB_SIZE = 956;
struct RecordJobQueue {
    uint8_t entries[RECORD_JOB_QUEUE_SIZE][RECORD_JOB_SIZE];
    uint32_t writeCount;
    uint32_t readCount;
};
extern RecordJobQueue RecordJobs;
// The next unread job, or none.
void* TakeQueuedRecordJob();

// Starts the player report thread once; 1.
int StartPlayerReportThread();
uint32_t SwapAddressBytes(uint32_t value);
int MarkItemSpecialKind(sITEMINFO* item, int count);
const char* UnknownText();
