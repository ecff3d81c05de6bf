#include "server/record/record_validation.h"

#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/log/server_logs.h"
#include "server/rules/player_combat_values.h"
#include "world/char_record.h"
#include "world/field_record.h"
#include "world/item_serial.h"
#include "world/quest_allowances.h"
#include "world/run_length.h"

#include <cstdint>
#include <cstring>
#include <vector>

sRECORD_SETTINGS RecordSettings = {.recordDebug = 0, .skillRegressionCheck = 1};

namespace {

constexpr int SKILL_MAX_LEVEL = 10;
constexpr int CLASS_SKILL_LEVEL = 10;
constexpr int UPPER_SKILL_LEVEL = 60;
constexpr int RECORD_ITEMS_MAX = 200;
constexpr int MASK_ITEMS_MIN = 5;
constexpr int MASK_RECORD_VERSION = 160;
constexpr uint32_t EXP_CHECK_GAP_MS = 10000;
constexpr uint32_t FIELD_PENALTY_MS = 5000;
constexpr int FIELD_NO_MINIMUM = 1000;
constexpr int EVENT_FIELD_BELOW_LEVEL = 1840;
constexpr int RECORD_CAMERA_MODES = 3; // manual, automatic, fixed
// Item fields cleared on an expired item of an older record (byte offsets in sITEMINFO).
constexpr int ExpiredItemFields[] = {496, 508, 512, 516, 520, 524};
constexpr uint32_t RestampScrollCodes[] = {0x06010500, 0x06010600, 0x06010700};
constexpr int ITEM_SPECIALIZATION_OFFSET = 244;
constexpr int ITEM_HEADER_COPY = 212;
constexpr int ITEM_CHECKSUM_COPY = 216;

struct HomeTown {
    int field, x, z;
};
constexpr HomeTown FirstTown = {3, 0xB6500, -0x441F00};
constexpr HomeTown SecondTown = {21, 0x7B600, 0x1212300};

bool LivesInFirstTown(int classCode) {
    return (classCode >= 0 && classCode <= 4) || classCode == 9 || classCode == 11;
}

// Sums of skill levels first..last.
int SkillSum(const uint8_t* levels, int first, int last) {
    int sum = 0;
    for (int i = first; i <= last; ++i)
        sum += levels[i];
    return sum;
}

int ReportConvertFailure() {
    rsWriteErrorLog("ConvertItemSpecialization");
    return 0;
}

// Unpacks the record's item entries (count of them) into items; false when one does not unpack.
bool UnpackItems(const sCHAR_RECORD* record, int count, std::vector<sRECORD_ITEM>* items) {
    items->assign(static_cast<size_t>(count), sRECORD_ITEM{});
    int offset = CHAR_RECORD_ITEMS_OFFSET;
    for (int i = 0; i < count; ++i) {
        int length = 0;
        if (!GetRecordItemEntry(record, offset, &length)) return false;
        const uint8_t* at = reinterpret_cast<const uint8_t*>(record) + offset;
        if (DecodeRLELimit(at, length, &(*items)[static_cast<size_t>(i)], sizeof(sRECORD_ITEM)) < 0)
            return false;
        offset += length;
    }
    return true;
}

// Packs the entries again from the first item offset; false when they no longer fit the record.
bool RepackItems(sCHAR_RECORD* record, const std::vector<sRECORD_ITEM>& items) {
    std::vector<uint8_t> packed;
    uint8_t buffer[GetRLEPackedBound(sizeof(sRECORD_ITEM))];
    for (const sRECORD_ITEM& item : items) {
        const int length = EncodeRLE(&item, buffer, sizeof item);
        packed.insert(packed.end(), buffer, buffer + length);
    }
    if (packed.size() > sizeof record->items) return false;
    if (!packed.empty()) std::memcpy(record->items, packed.data(), packed.size());
    record->packedBytes = static_cast<int32_t>(packed.size());
    record->itemCount = static_cast<int32_t>(items.size());
    record->size = CHAR_RECORD_ITEMS_OFFSET + static_cast<int32_t>(packed.size());
    return true;
}

void ClearField(sITEMINFO* info, int offset) {
    std::memset(reinterpret_cast<uint8_t*>(info) + offset, 0, 4);
}

bool Expired(const sITEMINFO& info) {
    return static_cast<int32_t>(info.createdTime) < dwServerClock;
}

} // namespace

void ResetRecordSettings() {
    std::memset(&RecordSettings, 0, sizeof RecordSettings);
    RecordSettings.skillRegressionCheck = 1;
}

int rsCheckSkillPoints(int level, const uint8_t* skillLevels, int* sums, int flagsA, int flagsB) {
    for (int i = 1; i <= 20; ++i)
        if (skillLevels[i] > SKILL_MAX_LEVEL) return 0;
    const int classSum = SkillSum(skillLevels, 1, 12);
    const int upperSum = SkillSum(skillLevels, 13, 20);
    if (sums) *sums = (upperSum << 16) + classSum;
    if (level < CLASS_SKILL_LEVEL) {
        if (classSum != 0) return 0;
    } else if ((level - 8) / 2 + GetQuestSkillPointBonus(level, flagsA) - classSum < 0) {
        return 0;
    }
    if (level < UPPER_SKILL_LEVEL) {
        if (upperSum != 0) return 0;
    } else if ((level - 58) / 2 + GetQuestTier4SkillPointBonus(level, flagsB) - upperSum < 0) {
        return 0;
    }
    return 1;
}

int rsCheckPackedItems(const sCHAR_RECORD* record) {
    const int packed = record->packedBytes;
    const int space = static_cast<int>(sizeof record->items);
    if (packed < 0 || packed > space || record->itemCount < 0) return 0;
    const uint8_t* items = record->items;
    int sum = 0;
    for (int i = 0; i < record->itemCount; ++i) {
        if (sum + RLE_HEADER_SIZE > packed) return 0;
        int32_t length;
        std::memcpy(&length, items + sum, sizeof length);
        // Mend: an entry holds at least its own length word and one byte. A shorter one passed,
        // and a length of 0 left the walk in place for as many entries as the record claims (up to
        // two thousand million) while the server stalled.
        if (length <= RLE_HEADER_SIZE || length > packed - sum) return 0;
        sum += length;
    }
    return sum == packed ? 1 : 0;
}

int StubRecordCheck(const char*) {
    return 0;
}

int32_t GetExpAllowance(int level) {
    int bracket = level / 10;
    if (bracket < 0) bracket = 0;
    if (bracket >= EXP_ALLOWANCE_BRACKETS) bracket = EXP_ALLOWANCE_BRACKETS - 1;
    return RecordSettings.expAllowance[bracket];
}

int64_t GetRecordExp(const sCHAR_RECORD* record) {
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(record->info.expHigh)) << 32) |
                                static_cast<uint32_t>(record->info.expLow));
}

void SetRecordExp(sCHAR_RECORD* record, int64_t exp) {
    record->info.expLow = static_cast<int32_t>(static_cast<uint32_t>(exp));
    record->info.expHigh = static_cast<int32_t>(static_cast<uint64_t>(exp) >> 32);
}

int rsCheckExpGain(rsPLAYINFO* player, sCHAR_RECORD* record) {
    rsRECORD_STATE& state = player->RecordState;
    if (state.bSkipExpCheck) {
        state.bSkipExpCheck = 0;
        return 0;
    }
    // Wide sums: the amounts are 64-bit and a rate multiplies them.
    using Wide = __int128;
    Wide granted = 0;
    for (int64_t amount : state.nExpGranted)
        granted += amount;
    const Wide gain = static_cast<Wide>(GetRecordExp(record)) - state.nExpBase;
    auto normal = [&] {
        state.nSuspiciousSaves = 0;
        state.dwSuspiciousExp = 0;
        return 0;
    };
    if (gain <= granted) return normal();
    const Wide excess = gain - granted;
    Wide allowance = GetExpAllowance(record->info.level);
    for (int i = 0; i < 4; ++i)
        if (RecordSettings.expRates[i]) allowance = RecordSettings.expRates[i] * gain / 100;
    if (RecordSettings.expRates[4]) allowance += RecordSettings.expRates[4] * gain / 100;
    const Wide threshold =
        RecordSettings.expCap > 0 ? RecordSettings.expCap * allowance / 100 : allowance / 2;
    if (excess <= threshold || excess <= granted / 2) return normal();
    if (dwServerTick - state.dwExpCheckTime > EXP_CHECK_GAP_MS) ++state.nSuspiciousSaves;
    state.dwSuspiciousExp = record->info.expLow;
    if (RecordSettings.expCap != 0) {
        Wide capped = state.nExpBase + granted + granted / 10;
        if (capped > INT64_MAX) capped = INT64_MAX;
        if (capped < 0) capped = 0;
        SetRecordExp(record, static_cast<int64_t>(capped));
    }
    return 1;
}

void rsApplyWakeFixups(rsPLAYINFO* player, sCHAR_RECORD* record) {
    const int field = record->game.field;
    if (field >= 0 && field < FieldCount && field < FIELD_TABLE_SIZE && player->nAdminLevel == 0) {
        const int minimum = FieldTable[field].MinLevel;
        if (minimum != FIELD_NO_MINIMUM && minimum > record->info.level) {
            sEVENT_REPORT report = {};
            report.kind = EVENT_FIELD_BELOW_LEVEL;
            report.value1 = player->CharInfo.level;
            report.value2 = field;
            rsWriteEventLog(player, &report);
            record->info.life = 0;
            player->RecordState.dwPenaltyTime = dwServerTick + FIELD_PENALTY_MS;
        }
    }
    if (record->info.life == 0) {
        // Mend: the record's life maximum is the client's word, and half of it woke the character
        // with whatever life his client wrote there; half the server's maximum instead.
        record->info.life = static_cast<int16_t>(AttackValuesOf(player)->lifeMax / 2);
        const HomeTown& town = LivesInFirstTown(record->info.classCode) ? FirstTown : SecondTown;
        record->game.field = town.field;
        record->game.x = town.x;
        record->game.z = town.z;
    }
}

int rsBoundRecordSettings(sCHAR_RECORD* record) {
    if (!record) return 0;
    // Mend: any camera word the client wrote was kept and handed back at the next load, where the
    // client takes it as its camera mode unchecked.
    int32_t& mode = record->game.cameraMode;
    if (mode >= 0 && mode < RECORD_CAMERA_MODES) return 0;
    mode = 0;
    return 1;
}

uint32_t ConvertSpecializationValue(uint32_t value) {
    for (int group = 0; group < 8; ++group) {
        const int shift = group * 4;
        if (value == (4u << shift)) return 3u << shift;
        if (value == (8u << shift)) return 4u << shift;
    }
    return value;
}

int ConvertItemSpecialization(sCHAR_RECORD* record, rsPLAYINFO*, const char*) {
    const int count = record->itemCount;
    if (count < 0 || count > RECORD_ITEMS_MAX) return ReportConvertFailure();
    std::vector<sRECORD_ITEM> items;
    if (!UnpackItems(record, count, &items)) return ReportConvertFailure();
    for (sRECORD_ITEM& item : items) {
        if (!Expired(item.info)) continue;
        for (int offset : ExpiredItemFields)
            ClearField(&item.info, offset);
        StampItemSerial(&item.info);
    }
    if (!RepackItems(record, items)) return ReportConvertFailure();
    return 1;
}

int ConvertItemInfoSpecialization(sITEMINFO* info) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(info);
    uint32_t specialization;
    std::memcpy(&specialization, bytes + ITEM_SPECIALIZATION_OFFSET, sizeof specialization);
    if (specialization == 0 || !Expired(*info)) return 0;
    specialization = ConvertSpecializationValue(specialization);
    std::memcpy(bytes + ITEM_SPECIALIZATION_OFFSET, &specialization, sizeof specialization);
    StampItemSerial(info);
    return 1;
}

void RestampScroll(sITEMINFO* info) {
    if (!RecordSettings.scrollRestamp) return;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(info);
    for (uint32_t code : RestampScrollCodes) {
        if (info->code != code) continue;
        StampItemSerial(info);
        std::memcpy(bytes + ITEM_HEADER_COPY, bytes, 4);
        std::memcpy(bytes + ITEM_CHECKSUM_COPY, &info->checksum, 4);
    }
}

int ConvertItemSpecializationMask(sCHAR_RECORD* record) {
    const int count = record->itemCount;
    if (count < MASK_ITEMS_MIN || count > RECORD_ITEMS_MAX) return ReportConvertFailure();
    std::vector<sRECORD_ITEM> items;
    if (!UnpackItems(record, count, &items)) return ReportConvertFailure();
    for (sRECORD_ITEM& item : items) {
        if (record->game.version < MASK_RECORD_VERSION) ConvertItemInfoSpecialization(&item.info);
        RestampScroll(&item.info);
    }
    if (!RepackItems(record, items)) return ReportConvertFailure();
    return 1;
}
