// The client's record of its own character, built for a save: the character information, the
// game part (skills, keys, camera, quests, guide pet, quest bits) and the items of the inventory
// pages, the held item and the open item windows.
#include "world/char_record.h"

#include "base/logger.h"
#include "interface/progress_services.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "screens/start_screens.h"
#include "skills/skill_services.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/quest_flags.h"
#include "world/run_length.h"

#include <cstring>

namespace {

// The first value goes into the low four bits and the second into the high four, so key 3 with
// hand 2 gives 0x23. RestoreRecordSkills splits the byte the same way, and bits above the fourth
// of either value are dropped.
uint8_t PackKeys(int first, int second) {
    return static_cast<uint8_t>(((second & 0xF) << 4) | (first & 0xF));
}

// The word is the row's 1-based list place plus one, so 0 stays free for "no skill or normal
// attack". Row index 4 has nShownSlot 5 and is stored as 6; ButtonSkill takes one off for the
// place and another for the index.
uint16_t ButtonWord(const SkillRecord* skill) {
    if (!skill || skill->dwCode == SKILL_CODE_NORMAL_ATTACK) return 0;
    return static_cast<uint16_t>(skill->nShownSlot + 1);
}

// Appends one item entry at the record's write position; 0 when the record space is used up.
class EntryWriter {
  public:
    explicit EntryWriter(sCHAR_RECORD* record) : record_(record) {}

    // An empty slot counts as success and writes nothing, so 0 means only that the space ran out.
    int Add(const sITEM& item, int slot, int special) {
        if (!item.inUse) return 1;
        const int at = CHAR_RECORD_ITEMS_OFFSET + record_->packedBytes;
        // Only whole entries: one that would be cut at the end of the space is left out.
        if (CHAR_RECORD_SIZE - at < GetRLEPackedBound(sizeof(sRECORD_ITEM))) {
            // The room check uses the packing bound, not the real packed size. After the first
            // refusal packedBytes no longer moves, so later items are refused too; full_ merely
            // keeps the log to one line.
            if (!full_)
                Logger::Instance()->Log(LOG_ERROR, "character record full: items from entry %d left out",
                                        record_->itemCount);
            full_ = true;
            return 0;
        }
        sRECORD_ITEM entry = {};
        // A special entry carries no position, because PlaceRecordItems picks its place: the
        // held-item record first, then a free bag slot.
        entry.slot = special ? 0 : slot;
        entry.x = special ? 0 : item.x;
        entry.y = special ? 0 : item.y;
        entry.equipPos = special ? RECORD_ITEM_SPECIAL : item.equipPos;
        entry.info = item.info;
        const int packed = EncodeRLELimit(&entry, reinterpret_cast<uint8_t*>(record_) + at, sizeof(entry),
                                          CHAR_RECORD_SIZE - at);
        // Entries lie back to back without gaps, so this sum is also where the next one starts.
        record_->packedBytes += packed;
        record_->itemCount++;
        return 1;
    }

    // A closed window adds nothing, whatever its array still holds.
    void AddSpecials(const sITEM* items, int count, bool open) {
        if (!open) return;
        for (int i = 0; i < count; ++i)
            Add(items[i], 0, 1);
    }

  private:
    sCHAR_RECORD* record_;
    bool full_ = false;
};

} // namespace

int MakeRecordSkills(sRECORD_SKILLS* block) {
    for (int row = 0; row < PLAYER_SKILL_ROWS; ++row) {
        const SkillRecord& skill = PlayerSkillList[row];
        // The level is stored in one byte; without the cap, 256 would wrap to 0.
        block->level[row] = static_cast<uint8_t>(skill.nLevel > 255 ? 255 : skill.nLevel);
        block->mastery[row] = static_cast<uint16_t>(skill.nMastery >= 10000 ? 10000 : skill.nMastery);
        block->keys[row] = PackKeys(skill.nHotKey, skill.nHotKeyHand);
    }
    block->leftSkill = ButtonWord(SelectedLeftSkill);
    block->rightSkill = ButtonWord(SelectedRightSkill);
    return 1;
}

// Without a PlayerUnit the position is not written, and an account name too long for its field is
// skipped. Those fields keep what the caller put there, which is why MakeCharRecord zeroes the
// block first.
int MakeRecordGame(sRECORD_GAME* game) {
    game->version = RECORD_GAME_VERSION;
    const sFIELD* field = PlayerUnit ? GetUnitField(PlayerUnit) : nullptr;
    game->field = field ? field->FieldNumber : -1;
    game->cameraMode = InterfaceMainBar::cameraMode;
    if (PlayerUnit) {
        game->x = PlayerUnit->pX;
        game->z = PlayerUnit->pZ;
    }
    if (strnlen(LoginAccount, sizeof(game->accountName)) < sizeof(game->accountName))
        std::strcpy(game->accountName, LoginAccount);
    MakeRecordSkills(&game->skills);
    game->attackKeys = PackKeys(PlayerSkillList[0].nHotKey, PlayerSkillList[0].nHotKeyHand);
    sQUEST_PROGRESS progress = {};
    // GetActiveQuest receives progress by pointer, so it has to run before the copy below.
    game->activeQuest = static_cast<int16_t>(GetActiveQuest(&progress));
    game->questProgress = progress;
    game->completedQuests = CompletedQuestRing;
    game->guidePetKind = static_cast<int16_t>(GuidePet::kind);
    game->guidePetOn = static_cast<int16_t>(GuidePet::on);
    game->questRewardFlags = QuestRewardFlags;
    game->levelQuestFlags = LevelQuestFlags;
    game->questRewardFlags2 = QuestRewardFlags2;
    game->serverQuestValues[0] = ServerQuestValues[0];
    game->serverQuestValues[1] = ServerQuestValues[1];
    return 1;
}

int MakeCharRecord(sCHAR_RECORD* record, const smUNITINFO* info, const sITEM* page1, const sITEM* page2,
                   const sITEM* held) {
    std::memcpy(record->header, CHAR_RECORD_HEADER, sizeof(record->header));
    record->info = *info;
    // The mark is set on the record's copy only; the caller's info stays untouched, and the
    // checksum below is taken from that.
    record->info.recordMark = 1;
    std::memset(&record->game, 0, sizeof(record->game));
    record->dropCount = 0;
    MakeRecordGame(&record->game);
    record->game.infoChecksum = static_cast<int32_t>(GetCharInfoChecksum(info));
    // The counters must be zero before the writer's first Add, which computes its write position
    // from packedBytes.
    record->itemCount = 0;
    record->page1Count = 0;
    record->packedBytes = 0;

    EntryWriter writer(record);
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
        writer.Add(page1[i], i, 0);
    // This counts entries, not slots: with 30 items on page 1, entries 0 to 29 are restored to
    // page 1 and later ordinary ones to page 2.
    record->page1Count = record->itemCount;
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
        writer.Add(page2[i], i, 0);

    // The held item goes ahead of the window items because the restore gives the first special
    // entry to the held-item record.
    if (held) writer.Add(*held, 0, 1);
    writer.AddSpecials(AgingWindow::items, 15, AgingWindow::isOpen);
    writer.AddSpecials(SocketWindow::items, 5, SocketWindow::isOpen);
    writer.AddSpecials(SocketWindow::single, 2, SocketWindow::isOpen);
    writer.AddSpecials(CompoundWindow::items, 2, CompoundWindow::isOpen);
    writer.AddSpecials(CompoundWindow::single, 2, CompoundWindow::isOpen);
    writer.AddSpecials(ExtraItemWindow::items, 15, ExtraItemWindow::isOpen);
    writer.AddSpecials(SmeltingWindow::items, 5, SmeltingWindow::isOpen);
    writer.AddSpecials(ManufactureWindow::items, 4, ManufactureWindow::isOpen);
    writer.AddSpecials(ItemResetWindow::items, 2, ItemResetWindow::isOpen);
    writer.AddSpecials(CraftWindow::items, 15, CraftWindow::isOpen);
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        writer.AddSpecials(WarehouseWindow::items[page], WAREHOUSE_SHOWN_SLOTS, WarehouseWindow::isOpen);
    // Being last, the trade offer is the first to be left out when space runs short.
    writer.AddSpecials(TradeWindow::ownOffer, TRADE_OFFER_SLOTS, TradeWindow::isOpen);

    record->code = MSG_RECORD_DATA;
    // The size covers the fixed part and the packed entries, not the whole buffer, so it is set
    // after the last Add.
    record->size = CHAR_RECORD_ITEMS_OFFSET + record->packedBytes;
    return 1;
}
