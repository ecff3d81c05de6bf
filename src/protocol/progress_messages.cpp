/*
 * Builds the messages for the start of play, the character's id, saves, gold, experience, death
 * and the bodiless signals, each from a zeroed MakeMessage. MakeExpGain and ExpGainAmount mirror
 * each other and must keep the same word order. Makers that take a code serve several messages of
 * one layout and don't check it.
 */
#include "protocol/progress_messages.h"

#include <cstring>

sGAME_START MakeGameStart(uint32_t serverTime) {
    sGAME_START m = MakeMessage<sGAME_START>(MSG_GAME_START);
    m.serverTime = serverTime;
    return m;
}

sGAME_START_ACK MakeGameStartAck(int32_t charId) {
    sGAME_START_ACK m = MakeMessage<sGAME_START_ACK>(MSG_GAME_START_ACK);
    m.charId = charId;
    return m;
}

sCHAR_ID MakeCharId(int32_t accountValue, int32_t charId, const uint8_t* sessionKey) {
    sCHAR_ID m = MakeMessage<sCHAR_ID>(MSG_CHAR_ID);
    m.accountValue = accountValue;
    m.charId = charId;
    // Reads the field's full 16 bytes, so a key that is not null must be at least that long.
    if (sessionKey) std::memcpy(m.sessionKey, sessionKey, sizeof m.sessionKey);
    return m;
}

sSAVE_ACK MakeSaveAck(int32_t result, int32_t taxPercent, int32_t ownerClan) {
    sSAVE_ACK m = MakeMessage<sSAVE_ACK>(MSG_SAVE_ACK);
    m.result = result;
    m.taxPercent = taxPercent;
    m.ownerClan = ownerClan;
    return m;
}

sMONEY_CHANGE MakeMoneyChange(int32_t amount, bool add) {
    sMONEY_CHANGE m = MakeMessage<sMONEY_CHANGE>(MSG_MONEY_CHANGE);
    m.amount = amount;
    m.add = add ? 1 : 0;
    return m;
}

sEXP_GAIN MakeExpGain(uint32_t code, int32_t monsterId, int64_t amount) {
    sEXP_GAIN m = MakeMessage<sEXP_GAIN>(code);
    m.monsterId = monsterId;
    // Unsigned, so a negative amount keeps its bits: -1 gives two words of 0xFFFFFFFF, and
    // 0x100000002 gives low 2, high 1.
    const uint64_t bits = static_cast<uint64_t>(amount);
    m.amountLow = static_cast<uint32_t>(bits);
    m.amountHigh = static_cast<uint32_t>(bits >> 32);
    return m;
}

int64_t ExpGainAmount(const sEXP_GAIN& m) {
    // The high word is widened first, since shifting a 32-bit value by 32 is undefined.
    return static_cast<int64_t>((static_cast<uint64_t>(m.amountHigh) << 32) | m.amountLow);
}

sDEATH_REPORT MakeDeathReport(int32_t kind, int32_t unitId, int32_t value) {
    sDEATH_REPORT m = MakeMessage<sDEATH_REPORT>(MSG_DEATH_REPORT);
    m.kind = kind;
    m.unitId = unitId;
    m.value = value;
    return m;
}

sPROGRESS_SIGNAL MakeProgressSignal(uint32_t code) {
    return MakeMessage<sPROGRESS_SIGNAL>(code);
}
