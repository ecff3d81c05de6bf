// The character-record tests' bench: a player of the test's own, items made and stamped as the
// server would, and guards for every global the record, its restore, the saves and the progress
// messages read or write.
#pragma once

#include "base/process_globals.h"
#include "base/shell_state.h"
#include "clan/castle_tax.h"
#include "clan/clan_services.h"
#include "interface/interface_states.h"
#include "interface/progress_services.h"
#include "interface/quest_progress.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/chat_input.h"
#include "support/inventory_guard.h"
#include "messages/game_save.h"
#include "messages/net_services.h"
#include "messages/progress_senders.h"
#include "messages/record_messages.h"
#include "net/server_links.h"
#include "screens/start_screens.h"
#include "skills/running_skills.h"
#include "skills/timed_boosts.h"
#include "units/player_skill_state.h"
#include "skills/skill_services.h"
#include "units/pet_managers.h"
#include "units/unit.h"
#include "units/unit_fixture.h"
#include "world/char_record.h"
#include "world/char_restore.h"
#include "world/experience.h"
#include "world/field_record.h"
#include "world/item_serial.h"
#include "world/play_rules.h"
#include "world/world_services.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace record_test {

// An item as the server makes it: the definition's code and name, attribute bytes that vary by
// seed, and its identity stamped with the serial.
inline sITEM MakeItem(uint32_t code, const char* name, int32_t serial, int seed = 0) {
    sITEM item = {};
    item.inUse = 1;
    item.itemCode = code;
    item.info.code = code;
    std::strncpy(item.info.name, name, sizeof(item.info.name) - 1);
    item.info.durability = static_cast<int16_t>(50 + seed);
    item.info.maxDurability = 80;
    item.info.weight = 10 + seed;
    item.info.price = 1000 + 37 * seed;
    item.info.attackMin = static_cast<int16_t>(3 + seed);
    item.info.attackMax = static_cast<int16_t>(9 + seed);
    item.info.defence = 17 * seed;
    item.info.reqLevel = 1 + seed % 50;
    for (int i = 0; i < 8; ++i)
        item.info.resist[i] = static_cast<int16_t>(seed * 3 + i);
    item.info.buildStamp = ITEM_STAMP_VERSION;
    item.info.serial = serial;
    item.info.checksum = GetItemChecksum(&item.info, serial);
    // What the restore fills when the word is empty: set here so a restored copy compares equal.
    item.info.reserved96 = static_cast<int32_t>(static_cast<uint32_t>(item.info.checksum) + code);
    return item;
}

// Fills many attribute bytes so the item packs into nearly a full 557-byte entry. Kept out of line:
// GCC 12 at -O2, inlining it into a loop that assigns into a global array, drops the second
// checksum store and leaves the stamp of the sparse item.
[[gnu::noinline]] inline sITEM MakeDenseItem(uint32_t code, int32_t serial, int seed) {
    sITEM item = MakeItem(code, "dense", serial, seed);
    uint8_t* special = reinterpret_cast<uint8_t*>(&item.info.special);
    for (size_t i = 0; i < sizeof(item.info.special); ++i)
        special[i] = static_cast<uint8_t>(1 + (i * 7 + seed) % 250);
    item.info.checksum = GetItemChecksum(&item.info, serial);
    item.info.reserved96 = static_cast<int32_t>(static_cast<uint32_t>(item.info.checksum) + code);
    return item;
}

// Keeps every global the record code touches and puts it back at the end; meanwhile the player is
// a unit of its own with a known character and an empty inventory.
class RecordGlobals {
  public:
    // The inventory the restore rebuilds, with its marks and flags.
    testing_support::InventoryGuard inventory;
    unit_test::SavedList saved;
    std::unique_ptr<smUNIT> player;
    int castleTax = 0;

    RecordGlobals() {
        Keep(PlayerUnit);
        Keep(PlayerInfo);
        Keep(InventoryWindow::page1);
        Keep(InventoryWindow::page2);
        Keep(InventoryWindow::displayValues);
        Keep(HeldItem);
        Keep(EquipSlotTable);
        Keep(PlayerSkillList);
        Keep(SelectedLeftSkill);
        Keep(SelectedRightSkill);
        Keep(SkillWindow::freePoints);
        Keep(CompletedQuestRing);
        Keep(QuestRewardFlags);
        Keep(QuestRewardFlags2);
        Keep(LevelQuestFlags);
        Keep(ServerQuestValues);
        Keep(QuestChangeJob4);
        Keep(RunningSkillList);
        Keep(TimedBoosts);
        Keep(PlayerSkillState);
        Keep(QuestWindow::boosterState);
        Keep(QuestWindow::boosterValues);
        Keep(GuidePet::kind);
        Keep(GuidePet::on);
        Keep(GuidePet::shown);
        Keep(PcBangGuidePet::shown);
        Keep(PremiumItemWindow::manaReduceValue);
        Keep(PremiumTimeLeft);
        Keep(CharStateWords);
        Keep(PotionAllowanceTable);
        Keep(InterfaceMainBar::cameraMode);
        Keep(LoginAccount);
        Keep(dwSaveSentTime);
        Keep(SaveOwedAfterAnswer);
        Keep(dwAutoSaveTime);
        Keep(SaveRetryCount);
        Keep(GameClock);
        Keep(ServerClockTime);
        Keep(ServerClockTick);
        Keep(ItemSerialCounter);
        Keep(CharRecordRecvBuffer);
        Keep(ActiveClanCode);
        Keep(TradeWindow::isOpen);
        Keep(TradeWindow::ownOffer);
        Keep(WarehouseWindow::isOpen);
        Keep(WarehouseWindow::page);
        Keep(AgingWindow::isOpen);
        Keep(CraftWindow::isOpen);
        Keep(CraftWindow::items);
        Keep(WarehouseWindow::items);
        Keep(AgingWindow::items);
        Keep(SocketWindow::isOpen);
        Keep(SocketWindow::items);
        Keep(SocketWindow::single);
        Keep(CompoundWindow::isOpen);
        Keep(CompoundWindow::items);
        Keep(CompoundWindow::single);
        Keep(ExtraItemWindow::isOpen);
        Keep(ExtraItemWindow::items);
        Keep(SmeltingWindow::isOpen);
        Keep(SmeltingWindow::items);
        Keep(ManufactureWindow::isOpen);
        Keep(ManufactureWindow::items);
        Keep(ItemResetWindow::isOpen);
        Keep(ItemResetWindow::items);
        Keep(QuitSaveSent);
        Keep(lpConnData);
        Keep(lpConnMain);
        Keep(lpConnUser);
        Keep(RestoredClanFlag);
        Keep(RestoredDuplicateCount);
        Keep(PenaltyGuardUses);
        Keep(GameMinutes);
        Keep(GameHour);
        Keep(GameMinute);
        Keep(ExitLaunchPath);
        Keep(LastSaveAckTime);
        Keep(SaveFailCount);
        Keep(LastClanState);
        Keep(cldata);
        Keep(DisconnectTime);
        Keep(DisconnectReason);
        Keep(CharRequestWaitStart);
        Keep(PlayStagePair);
        Keep(OtherUnits[0]);
        Keep(OtherUnits[1]);
        Keep(WarehouseTotals);
        Keep(ReceivedWarehouseGold);
        Keep(LastWarehouseSum);
        Keep(LastWarehouseLength);
        // A restored guide-pet item starts the player's pet, whose slot points at this fixture's player.
        Keep(LowLevelPets.slots);
        Keep(PcBangPets.slots);
        castleTax = CastleTax::GetPercent();

        player = std::make_unique<smUNIT>();
        PlayerUnit = player.get();
        PlayerInfo = &player->smCharInfo; // the player-state helpers' view of the same character
        smUNITINFO& info = player->smCharInfo;
        std::strcpy(info.szName, "Talwen");
        info.kind = UNIT_KIND_PLAYER;
        info.classCode = 2;
        info.level = 60;
        info.classTier = 3;
        info.strength = 120;
        info.spirit = 30;
        info.talent = 50;
        info.agility = 60;
        info.health = 80;
        info.life = 900;
        info.lifeMax = 1000;
        info.money = 12345;
        info.serial = 7001;
        SetCharExp(&info, static_cast<int32_t>(LevelExpTable[59] + 777), 0);
        std::memset(InventoryWindow::page1, 0, sizeof(InventoryWindow::page1));
        std::memset(InventoryWindow::page2, 0, sizeof(InventoryWindow::page2));
        HeldItem = sITEM{};
        std::memset(PlayerSkillList, 0, sizeof(PlayerSkillList));
        PlayerSkillList[0].dwCode = SKILL_CODE_NORMAL_ATTACK;
        PlayerSkillList[0].nLevel = 1;
        PlayerSkillList[0].nShownSlot = 1;
        for (int row = 1; row < PLAYER_SKILL_ROWS; ++row) {
            PlayerSkillList[row].dwCode = 0x02010000 + row;
            PlayerSkillList[row].nInUse = 1;
            PlayerSkillList[row].nShownSlot = row + 1;
        }
        SelectedLeftSkill = &PlayerSkillList[0];
        SelectedRightSkill = nullptr;
        CompletedQuestRing = {};
        QuestRewardFlags = QuestRewardFlags2 = LevelQuestFlags = 0;
        ServerQuestValues[0] = ServerQuestValues[1] = 0;
        QuestChangeJob4 = {};
        CharStateWords = nullptr;
        PotionAllowanceTable = {};
        CharRecordRecvBuffer.active = 0;
        dwSaveSentTime = 0;
        QuitSaveSent = 0;
        lpConnData = lpConnMain = lpConnUser = nullptr;
        TradeWindow::isOpen = WarehouseWindow::isOpen = AgingWindow::isOpen = CraftWindow::isOpen = 0;
        SocketWindow::isOpen = CompoundWindow::isOpen = ExtraItemWindow::isOpen = SmeltingWindow::isOpen = 0;
        ManufactureWindow::isOpen = ItemResetWindow::isOpen = 0;
        PlayStagePair = {};
        ServerClockTime = 0;
        std::strcpy(LoginAccount, "talwen01");
    }

    ~RecordGlobals() {
        CastleTax::SetPercent(castleTax);
        saved.clear();
        player.reset();
    }
    RecordGlobals(const RecordGlobals&) = delete;
    RecordGlobals& operator=(const RecordGlobals&) = delete;

    template <class T> void Keep(T& value) { saved.push_back(unit_test::Save(value)); }
};

class RecordFixture : public ::testing::Test {
  protected:
    testing_support::ScopedGameDir game; // error.log of refused input lands here
    RecordGlobals globals;

    // Splits a record into its parts as the sender does.
    static std::vector<sRECORD_PART> SplitRecord(const sCHAR_RECORD& record) {
        std::vector<sRECORD_PART> parts;
        sRECORD_PART part;
        for (int index = 0; BuildRecordPart(&record, index, &part); ++index)
            parts.push_back(part);
        return parts;
    }
};

} // namespace record_test
