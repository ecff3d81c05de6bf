/*
 * Turns the server's progress messages into changes of the player and of the save state.
 * RecvProgressMessage reads the code word at byte 4, tests the length and passes the message to a
 * handler of the unnamed namespace, or does the work in its own switch. A game start sets the
 * clock and the player's id, the record parts restore the character once they are complete, and
 * the grants and losses of play follow, many of them ending in SaveGame. The handlers share
 * PlayerUnit, the autosave time and CharRecordRecvBuffer, which stays active from the first part
 * of a record to its last.
 */
#include "messages/record_messages.h"

#include "app/shell_services.h"
#include "base/logger.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/castle_tax.h"
#include "clan/clan_services.h"
#include "effects/objects/effect_services.h"
#include "engine/engine_config.h"
#include "engine/fog_lights.h"
#include "engine/stage.h"
#include "gamedata/server_settings.h"
#include "gamedata/model_info.h"
#include "interface/interface_states.h"
#include "interface/progress_services.h"
#include "items/item_services.h"
#include "messages/chat_input.h"
#include "net/chat_log.h"
#include "net/connection_table.h"
#include "messages/game_save.h"
#include "net/message_codes.h"
#include "messages/net_services.h"
#include "messages/progress_senders.h"
#include "net/protocol.h"
#include "net/server_links.h"
#include "protocol/progress_messages.h"
#include "messages/unit_finders.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/char_restore.h"
#include "world/experience.h"
#include "world/field_warps.h"
#include "world/play_rules.h"
#include "world/world_services.h"

#include <cstddef>
#include <cstring>

// Total minutes, not wrapped at a day; GameHour and GameMinute are cut from it.
int GameMinutes = 0;
DWORD GameStartTimeWord = 0;
DWORD GameStartTick = 0;
DWORD LastSaveAckTime = 0;
int SaveFailCount = 0;
int LastClanState = 0;

namespace {

// SendPlayerPosition tests for the same state code and reports life 0 while the motion holds it,
// so the two values must stay equal.
constexpr int MOTION_DEAD = 288;
constexpr int MOTION_REVIVE = 512;
constexpr int EXIT_PATH_OFFSET = 16;

// Reads an int32 body word; the caller has checked the size.
int32_t Word(const uint8_t* m, int offset) {
    int32_t value;
    // Copied byte by byte because a body word need not sit at an address aligned for int32_t.
    std::memcpy(&value, m + offset, 4);
    return value;
}

// After a false result the body must not be read. RecvProgressMessage still answers 1 for such a
// message, because the code was one of its own.
bool Needs(uint32_t code, int size, int bytes) {
    if (size >= bytes) return true;
    Logger::Instance()->Log(LOG_ERROR, "message 0x%08X of %d bytes is shorter than its %d: dropped", code,
                            size, bytes);
    return false;
}

void NextAutoSave() {
    // Counted from the present game clock, so a restored record, a character id and a save
    // acknowledgement each restart the full interval.
    dwAutoSaveTime = GameClock + AUTO_SAVE_INTERVAL;
}

void OnGameStart(smCONNECTION* link, const uint8_t* m) {
    // Without a player there is no serial to acknowledge with, so nothing is sent back.
    if (!PlayerUnit) return;
    // Set before ResendCharInfo below, which copies serverId into the character info it sends.
    PlayerUnit->serverId = static_cast<uint32_t>(PlayerUnit->smCharInfo.serial);
    // The clock is taken from Main alone. A start on another link sets just the id and is
    // acknowledged, and that acknowledgement goes out on Main too.
    if (link && link == lpConnMain) {
        uint32_t word;
        std::memcpy(&word, m + offsetof(sGAME_START, serverTime), sizeof word);
        // 800 units of the word make one game minute: a word of 1200000 gives 1500 minutes, so the
        // hour is 25 % 24 = 1 and the minute is 0.
        GameMinutes = static_cast<int>(word / 800);
        GameHour = (GameMinutes / 60) % 24;
        GameMinute = GameMinutes % 60;
        // The start is stamped with the same tick as Main's echo below.
        const DWORD now = GetTickCount();
        GameStartTick = now;
        GameStartTimeWord = word;
        // The keep-alive pass runs from here on: it counts the server time on from this tick, and
        // the start is Main's first answer.
        ServerLinks.serverTime = word;
        // A tick of exactly 0 is stored as 1, so the field is non-zero after a game start.
        ServerLinks.serverTimeTick = now ? now : 1;
        ServerLinks.answerTime[LINK_MAIN] = now;
        // ResendCharInfo leaves Main out, so it is called just where User has a connection of its
        // own.
        if (lpConnMain != lpConnUser) ResendCharInfo();
        SendNetMode(smConfig.netTransferLevel);
    }
    const sGAME_START_ACK ack = MakeGameStartAck(PlayerUnit->smCharInfo.serial);
    if (lpConnMain) lpConnMain->Transmit(&ack, sizeof ack, 1);
}

// The model files by the appearance mode of the restored character.
void ChooseModels(smUNIT* player) {
    smUNITINFO& info = player->smCharInfo;
    const int mode = info.appearanceMode;
    const bool running = info.stateEndTime != 0;
    // 4097 selects model 4 and 4098 model 5. This pair is tested without the running flag, because
    // OnRecordPart has already put an expired mode back to 1.
    if (mode == 4097 || mode == 4098) {
        SelectCharModelFiles(player, 1, mode - 4093, nullptr, nullptr);
        InventoryWindow::SetAttackPowerBonus(15, 0);
    } else if (running) {
        if (mode == 1) {
            SelectCharModelFiles(player, 0, 7, nullptr, nullptr);
        } else if (mode >= 4109 && mode <= 4112) {
            // The head number is what the mode has above 4096: 4109 gives 13 and 4112 gives 16. A
            // running mode outside the listed ones, such as 4122, leaves the models as they are.
            ChangeHeadModel(mode - 4096);
            InventoryWindow::SetAttackPowerBonus(15, 0);
        } else if (mode == 4119) {
            ChangeHeadModel(23);
        } else if (mode == 4120 || mode == 4121 || (mode >= 4123 && mode <= 4129)) {
            ChangeHeadModel(mode - 4096);
        }
    } else if (info.classTier < 5) {
        // With no timed state the body follows the class tier. A tier of 5 or more selects nothing
        // here.
        SelectCharModelFiles(player, 0, info.classTier, nullptr, GetHeadModelByCode(player));
    }
}

// A character restored with no life wakes in its home town.
void WakeInHomeTown(smUNIT* player) {
    player->SetMoveFlag(0);
    int x = 0, z = 0;
    // Fills x and z. The position is set from them before the effect and the light start, since
    // both are placed at the player's coordinates.
    WarpToHomeTown(&x, &z);
    player->SetPosition(x, 0, z, 0, 0, 0);
    StartCameraEasingAtPlayer();
    player->SetMotion(MOTION_REVIVE);
    StartEffectObject(player->pX, player->pY, player->pZ, 500, 1);
    StartFadingLight(player->pX, player->pY, player->pZ, 100, 100, 100, 0, 200, 10);
    PlayUnitMotionSound(player);
    LastFightTime = 0;
    QuitRefusalTime = 0;
    // Comes after the move, so that the slot is looked for at the new position.
    player->FindStageSlot();
}

void OnRecordPart(const uint8_t* m, int size) {
    // The first part of a record opens the buffer; later parts find it active and add to it.
    if (!CharRecordRecvBuffer.active) BeginCharRecordRecv(&CharRecordRecvBuffer);
    // Nothing below runs until this call reports success, so the player stays untouched while
    // parts are still gathering.
    if (!RecvCharRecordPart(&CharRecordRecvBuffer, reinterpret_cast<const sRECORD_PART*>(m), size)) return;
    if (!PlayerUnit) {
        // A complete record with no player to take it is given up, and the next part starts a new
        // one.
        CharRecordRecvBuffer.active = 0;
        return;
    }
    smUNIT* player = PlayerUnit;
    smUNITINFO& info = player->smCharInfo;
    // Everything after this reads restored values: the class, the state's end time, the clan code
    // and the life.
    RestoreCharRecord(&CharRecordRecvBuffer.record, &info, InventoryWindow::page1, InventoryWindow::page2,
                      &HeldItem);
    // The record's level is the one he came in with, not one reached in play. Until it came the
    // game start's stand-in level 1 was on the player, and the status panel's steps had already
    // taken that for his starting level: a level-12 character came in with a level-up from 1 (one
    // skill point and 55 stat points more than his level gives).
    CharStatusWindow::StartLevelWatch(info.level);
    CharRecordRecvBuffer.active = 0;
    CharRequestWaitStart = 0;

    const int cls = info.classCode;
    if ((cls == 3 || cls == 5 || cls == 7 || cls == 9 || cls == 10 || cls == 11) && player->bodyModel)
        player->AttachModelBones(player->bodyModel);
    player->inUse = 1;
    // Must come before ChooseModels, which takes a non-zero end time as a running state. With an
    // end of 5000 at server time 6000 the mode becomes 1 and the end 0, so the body is chosen by
    // class tier.
    if (info.stateEndTime == 0 || static_cast<DWORD>(info.stateEndTime) < GetServerTime()) {
        info.appearanceMode = 1;
        info.stateEndTime = 0;
    }
    ChooseModels(player);
    // These three membership states put the clan on the unit; any other value clears its code and
    // flag. A changed code also resets the mark slot to -1, so the old clan's mark is not kept.
    if (cldata.myPos == 100 || cldata.myPos == 101 || cldata.myPos == 104) {
        // The clan code a unit carries is the clan's mark number; the slot is looked up from it.
        if (info.clanCode != cldata.markNum) player->clanMarkSlot = -1;
        info.clanCode = cldata.markNum;
        player->clanFlag = cldata.NFlag;
    } else {
        info.clanCode = 0;
        player->clanFlag = 0;
    }
    // A zero state leaves the earlier value standing.
    if (cldata.myPos) LastClanState = cldata.myPos;
    NextAutoSave();
    // Sent after the clan fields are settled, so the server gets the final ones.
    if (lpConnMain) player->SendUnitInfo(lpConnMain);
    if (info.life == 0) WakeInHomeTown(player);
    // A life outside its range falls back to half the maximum: 900 with a maximum of 500 becomes
    // 250, and so does -1.
    if (info.life > info.lifeMax || info.life < 0) info.life = static_cast<int16_t>(info.lifeMax / 2);
}

void OnCharId(const sCHAR_ID& m) {
    if (!PlayerUnit) return;
    smUNITINFO& info = PlayerUnit->smCharInfo;
    info.accountValue = m.accountValue;
    info.serial = m.charId;
    // With class code 0 the disconnect time is stamped and the rest is skipped: no autosave time,
    // no unit info and no guides.
    if (info.classCode == 0) {
        DisconnectTime = GetTickCount();
        return;
    }
    NextAutoSave();
    CharRequestWaitStart = 0;
    if (lpConnMain) PlayerUnit->SendUnitInfo(lpConnMain);
    ShowLevelUpGuide();
    GuidePet::Welcome();
    PcBangGuidePet::Show();
}

void OnSaveAck(const sSAVE_ACK& m) {
    dwSaveSentTime = 0;
    LastSaveAckTime = GameClock;
    NextAutoSave();
    // Follows the two timer updates above, so a save time stamped by this call is not wiped again
    // by them.
    SendOwedSave();
    if (m.result)
        SaveFailCount = 0;
    else
        SaveFailCount++;
    // The tax and the owner clan are applied whether or not the save succeeded.
    CastleTax::SetPercent(m.taxPercent);
    SetActiveClanCode(m.ownerClan, 0);
}

void OnExpGain(uint32_t code, const sEXP_GAIN& m) {
    smUNIT* monster = FindCharacterById(m.monsterId);
    // A monster pays once: after a gain of 500 its grantedExp is 500, and a second message for it
    // is ignored.
    if (!monster || monster->grantedExp) return;
    // The check word is computed again from the message. A mismatch returns before the monster is
    // marked, so a later correct message can still pay.
    if (m.check != MakeExpGainCheck(&m)) return;
    AddExperience(static_cast<int32_t>(m.amountLow), static_cast<int32_t>(m.amountHigh));
    monster->grantedExp += static_cast<int32_t>(m.amountLow);
    if (code == MSG_EXP_GAIN_QUEST) OnQuestMonsterKilled(monster->smCharInfo.questCode);
}

void OnExpReward(const uint8_t* m) {
    const int32_t amount = Word(m, 12);
    // The message has one 32-bit amount, while AddExperience takes a low and a high half. A loss
    // of 5 needs a high half of -1 to stay negative in 64 bits.
    AddExperience(amount, amount < 0 ? -1 : 0);
    PlayInterfaceSound(25, 400);
    const char* line = nullptr;
    // The word at byte 8 chooses just the chat line; the experience added is the word at byte 12.
    // A value not listed adds its experience without a line.
    switch (static_cast<uint32_t>(Word(m, 8))) {
    case 0x08016600:
    case 0x08016900:
        line = "You received: 2000M XP";
        break;
    case 0x08016800:
        line = "You received: 1500M XP";
        break;
    case 0x08016A00:
        line = "You received: 1000M XP";
        break;
    case 0x08016700:
    case 0x08015200:
        line = "You received: 100M XP";
        break;
    default:
        break;
    }
    if (line) AddChatLine(line);
    SaveGame();
}

void OnBoosterGrant(const sBOOSTER_GRANT& grant) {
    const int32_t value = grant.value, experience = grant.experience, kind = grant.kind;
    if (grant.check == MakeBoosterGrantCheck(value, experience, kind)) {
        std::memset(QuestWindow::boosterState, 0, sizeof(QuestWindow::boosterState));
        // Kinds in this range fill the second booster value and are also announced with command
        // 44, whose last stop in SendGameCommand is the Data server. Other kinds fill the first
        // value and send no command.
        if (kind >= BOOSTER_GRANT_SECOND_FIRST && kind <= BOOSTER_GRANT_SECOND_LAST) {
            QuestWindow::boosterValues[1] = static_cast<int16_t>(value);
            SendGameCommand(44, 2, 0, 0);
        } else {
            QuestWindow::boosterValues[0] = static_cast<int16_t>(value);
        }
        AddExperience(experience, experience < 0 ? -1 : 0);
    }
    // Reached on a failed check as well, when nothing was granted.
    SaveGame();
}

void OnLifeLoss(const uint8_t* m) {
    if (!PlayerUnit) return;
    int amount = Word(m, 16);
    if (amount < 1) return;
    const int life = PlayerUnit->smCharInfo.life;
    // A non-zero word at byte 8 makes the amount a percentage of the current life: 10 at life 250
    // takes 25 and leaves 225. The product is formed in 64 bits so that a large amount cannot
    // overflow it.
    if (Word(m, 8)) amount = static_cast<int>(static_cast<int64_t>(life) * amount / 100);
    // A loss of 30 at life 30 leaves 0, which is below 1, so the dead motion starts and
    // SetPlayerLife is not called.
    if (life - amount < 1)
        PlayerUnit->SetMotion(MOTION_DEAD);
    else
        SetPlayerLife(life - amount);
}

void OnPlayerDeath() {
    smUNIT* player = PlayerUnit;
    if (!player) return;
    // A repeated death message would otherwise take the experience penalty a second time.
    if (player->motion && player->motion->stateCode == MOTION_DEAD) return;
    player->SetMotion(MOTION_DEAD);
    SetPlayerLife(0);
    PlayUnitMotionSound(player);
    ApplyExpPenalty(player);
    ResetQuestOnDeath();
    // Saved last, so the save follows the penalty and the quest reset.
    SaveGame();
}

void OnPremiumTime(const uint8_t* m) {
    const int kind = Word(m, 8);
    const int32_t end = Word(m, 12);
    const int32_t now = static_cast<int32_t>(GetServerTime());
    if (end < 1 || end == now) return;
    // Bounds the index into PremiumTimeLeft and keeps the item type below within 18 to 21.
    if (kind < 1 || kind > 4) {
        Logger::Instance()->Log(LOG_ERROR, "premium time of kind %d: dropped", kind);
        return;
    }
    // The message gives an absolute server time, and the timers hold what remains: an end of 4600
    // at time 1000 leaves 3600. Kind 2 would then run as type 19.
    const int32_t left = end - now;
    PremiumTimeLeft[kind] = left;
    // Mend: types 18..21 are the extra warehouse pages, and the timer carries their name, as the
    // premium window and the restore name them. Row 11 of the name table belongs to another
    // premium item, and the running page's tooltip named that item instead.
    PremiumItemWindow::AddTimedItem(17 + kind, left, 1, "WareHouse Page", 0, 0);
}

void OnRunAtExit(const uint8_t* m, int size) {
    // The text is bounded by the message and by the path buffer, and always ends.
    const int available = size - EXIT_PATH_OFFSET;
    // A 40-byte message has 40 - 16 = 24 bytes of text at most. The copy stops there, at the first
    // zero byte, or one short of the path buffer, whichever comes first.
    const int limit = available < static_cast<int>(sizeof(ExitLaunchPath)) - 1
                          ? available
                          : static_cast<int>(sizeof(ExitLaunchPath)) - 1;
    const char* text = reinterpret_cast<const char*>(m + EXIT_PATH_OFFSET);
    const int length = static_cast<int>(strnlen(text, limit));
    std::memcpy(ExitLaunchPath, text, length);
    ExitLaunchPath[length] = 0;
}

} // namespace

int RecvProgressMessage(smCONNECTION* link, const void* message, int size) {
    const uint8_t* m = static_cast<const uint8_t*>(message);
    // The code occupies bytes 4 to 7, so a shorter message has none to test.
    if (size < 8) return 0;
    uint32_t code;
    std::memcpy(&code, m + 4, 4);
    switch (code) {
    case MSG_GAME_START:
        if (Needs(code, size, GAME_START_READ_SIZE)) OnGameStart(link, m);
        return 1;
    case MSG_RECORD_DATA:
        // No length test here: the size goes along to RecvCharRecordPart.
        OnRecordPart(m, size);
        return 1;
    case MSG_CHAR_ID: {
        if (!Needs(code, size, CHAR_ID_READ_SIZE)) return 1;
        sCHAR_ID id{};
        // A message between the read size and the full size is copied as far as it reaches, and
        // the zeroed struct supplies the rest.
        std::memcpy(&id, m, size < CHAR_ID_SIZE ? static_cast<size_t>(size) : sizeof id);
        // The session key is kept only while a player is in the game it was given for.
        if (PlayerUnit) SetLinkSessionKey(id.sessionKey);
        // The local copy of the key is wiped before OnCharId, which does not use it.
        SecureClear(id.sessionKey, sizeof id.sessionKey);
        OnCharId(id);
        return 1;
    }
    case MSG_SAVE_ACK: {
        sSAVE_ACK ack;
        if (Needs(code, size, SAVE_ACK_SIZE) && ReadMessage(m, size, &ack)) OnSaveAck(ack);
        return 1;
    }
    case MSG_EXP_GAIN:
    case MSG_EXP_GAIN_QUEST:
    case MSG_EXP_GAIN_CHECKED: {
        // The first 32 bytes are read: the kill's form carries the server's own check past them.
        if (!Needs(code, size, EXP_GAIN_READ_SIZE)) return 1;
        sEXP_GAIN gain{};
        std::memcpy(&gain, m, EXP_GAIN_READ_SIZE);
        // The two kill forms name a monster and go through its pay-once test. The checked form
        // depends on its own check word alone and saves at once.
        if (code != MSG_EXP_GAIN_CHECKED) {
            OnExpGain(code, gain);
        } else if (gain.check == MakeExpCheckedCheck(&gain)) {
            AddExperience(static_cast<int32_t>(gain.amountLow), static_cast<int32_t>(gain.amountHigh));
            SaveGame();
        }
        return 1;
    }
    case MSG_EXP_REWARD:
        if (Needs(code, size, 16)) OnExpReward(m);
        return 1;
    case MSG_BOOSTER_GRANT:
        if (sBOOSTER_GRANT grant; Needs(code, size, BOOSTER_GRANT_SIZE) && ReadMessage(m, size, &grant))
            OnBoosterGrant(grant);
        return 1;
    case MSG_BOOSTER_END:
        QuestWindow::boosterValues[0] = 0;
        QuestWindow::boosterValues[1] = 0;
        SaveGame();
        return 1;
    case MSG_MONEY_CHANGE:
        if (sMONEY_CHANGE change; Needs(code, size, MONEY_CHANGE_SIZE) && ReadMessage(m, size, &change)) {
            // MoneyChangeAdds decides the direction. The report that follows carries the new
            // total, so it must come after the change.
            if (MoneyChangeAdds(change))
                AddMoney(change.amount);
            else
                SpendMoney(change.amount, 0);
            SendMoneyState();
        }
        return 1;
    case MSG_LIFE_LOSS:
        if (Needs(code, size, 20)) OnLifeLoss(m);
        return 1;
    case MSG_PLAYER_DEATH:
        OnPlayerDeath();
        return 1;
    case MSG_RECOVERY_1:
    case MSG_RECOVERY_2:
    case MSG_RECOVERY_3:
    case MSG_RECOVERY_4:
    case MSG_RECOVERY_5:
    case MSG_RECOVERY_6:
        if (Needs(code, size, RECOVERY_SIZE)) SetPendingRecovery(m);
        return 1;
    case MSG_DISCONNECT_NOTICE:
        DisconnectReason = 0;
        DisconnectTime = GetTickCount();
        return 1;
    case MSG_SAVE_NOW:
        SaveGame();
        return 1;
    case MSG_PREMIUM_TIME:
        if (Needs(code, size, 16)) OnPremiumTime(m);
        return 1;
    case MSG_RUN_AT_EXIT:
        if (Needs(code, size, EXIT_PATH_OFFSET + 1)) OnRunAtExit(m, size);
        return 1;
    default:
        return 0;
    }
}
