// The event collection answers: whether the player carries the items an event asks for. When
// enough are carried the inventory opens with the event's exchange question; otherwise the
// event's help page tells what to collect.
#include "interface/interface_states.h"
#include "items/inventory.h"
#include "items/item_services.h"

int32_t EventCollectionSlots[8] = {};
int32_t EventCollectionCount = 0;

namespace {

constexpr uint32_t HELP_COLOUR = 0x7D000F80;
constexpr int HELP_TYPE = 9, HELP_X = 50, HELP_Y = 45, HELP_COLUMNS = 9, HELP_ROWS = 10;
constexpr int MAX_CODES = 13;

// An event: how many items it needs, of which codes, whether each code counts once (a set of
// different items) or any mix of the codes will do, and what opens.
struct sEVENT_COLLECTION {
    int subCode;
    int needed;
    bool eachCodeOnce;
    bool firstPageOnly; // only items on page 1, slots 1..99, count
    uint32_t codes[MAX_CODES];
    int confirmKind;
    const char* confirmText;
    const char* helpFile;
};

// The texts keep their bytes as written: several letters are a base letter and a separate mark,
// which an editor that recombines them would change.
constexpr sEVENT_COLLECTION EventCollections[] = {
    {3, 1, false, true, {0x08040200}, 20, "The horn of Babel", "image\\Dovarada\\Quest\\BaBelEvent.sin"},
    {4,
     2,
     true,
     true,
     {0x08040300, 0x08040400},
     21,
     " NineTail amulet  ",
     "image\\Dovarada\\Quest\\NineTailFoxEvent.sin"},
    {5,
     7,
     false,
     false,
     {0x08020100, 0x08020200, 0x08020300, 0x08020400, 0x08020500, 0x08020600, 0x08020700, 0x08020800,
      0x08020900, 0x08020A00, 0x08020B00, 0x08020C00, 0x08020D00},
     34,
     "the 7 Crystals",
     "image\\Dovarada\\Quest\\CristalEvent.sin"},
    {6,
     2,
     true,
     true,
     {0x08040500, 0x08040600},
     74,
     "Merry ChristMas",
     "image\\Dovarada\\Quest\\StarDust.sin"},
    {8, 7, false, false, {0x08012A00}, 53, "7 dưa hấu", "image\\Dovarada\\Quest\\WatermelonEvent.sin"},
    {9,
     7,
     false,
     false,
     {0x08013300},
     54,
     "7 mãnh vở của chocolate? ",
     "image\\Dovarada\\Quest\\ChocolateEvent.sin"},
    {10,
     7,
     true,
     false,
     {0x08012B00, 0x08012C00, 0x08012D00, 0x08012E00, 0x08012F00, 0x08013000, 0x08013100},
     55,
     "7 phần của bảng chữ cái",
     "image\\Dovarada\\Quest\\Veradun.sin"},
    {11, 7, false, false, {0x08013400}, 56, "7 cục kẹo", "image\\Dovarada\\Quest\\CandydaysEvent.sin"},
    {12,
     7,
     false,
     false,
     {0x08013500},
     57,
     "7 mảnh của Jade",
     "image\\Dovarada\\Quest\\MagicalGreenEvent.sin"},
    {13, 7, false, false, {0x08013700}, 59, "Nước mắt của Kara", "image\\Dovarada\\Quest\\KarasTears.sin"},
    {39,
     2,
     true,
     false,
     {0x08015000, 0x08015100},
     72,
     "Nhà giáo Việt Nam 20/11",
     "image\\Dovarada\\Quest\\TeacherDay.sin"},
};
// The second chance of sub-code 12: seven emerald pieces instead of the jade ones.
constexpr sEVENT_COLLECTION EmeraldCollection = {12,
                                                 7,
                                                 false,
                                                 false,
                                                 {0x08013600},
                                                 58,
                                                 "7 mảnh của Emerald",
                                                 "image\\Dovarada\\Quest\\MagicalGreenEvent.sin"};

constexpr uint32_t NINE_AMULET = 0x08040700, TAIL_AMULET = 0x08040800;

void OpenHelp(const char* file) {
    HelpBoxWindow::OpenBox(HELP_TYPE, HELP_X, HELP_Y, HELP_COLUMNS, HELP_ROWS, HELP_COLOUR, file);
}

// Records the slots of the event's items (1-based, page 2 from 101); true when enough are there.
bool Collect(const sEVENT_COLLECTION& e) {
    EventCollectionCount = 0;
    bool codeTaken[MAX_CODES] = {};
    for (int page = 0; page < 2; ++page) {
        if (page == 1 && e.firstPageOnly) break;
        const sITEM* items = page == 0 ? InventoryWindow::page1 : InventoryWindow::page2;
        const int last = e.firstPageOnly ? INVENTORY_PAGE_SLOTS - 1 : INVENTORY_PAGE_SLOTS;
        for (int i = 0; i < last && EventCollectionCount < e.needed; ++i) {
            if (!items[i].inUse) continue;
            for (int c = 0; c < MAX_CODES && e.codes[c]; ++c) {
                if (items[i].info.code != e.codes[c] || (e.eachCodeOnce && codeTaken[c])) continue;
                codeTaken[c] = true;
                EventCollectionSlots[EventCollectionCount++] = i + 1 + page * 100;
                break;
            }
        }
    }
    return EventCollectionCount >= e.needed;
}

void Offer(const sEVENT_COLLECTION& e) {
    InterfaceMainBar::OpenWindow(1, 0, 0);
    MessageBoxWindow::OpenConfirmBox(e.confirmKind, e.confirmText);
}

} // namespace

int OnEventCollection(int subCode) {
    if (subCode == 0 || subCode == 1) return OnWingExchangeCheck();
    if (subCode == 2) return OnPuzzleComplete();
    if (subCode >= 14 && subCode <= 16) {
        const int nine = InventoryWindow::CountItems(NINE_AMULET, 0);
        const int tail = InventoryWindow::CountItems(TAIL_AMULET, 0);
        if (subCode == 14) {
            if (nine == 0 && tail == 0) {
                OpenHelp("image\\Dovarada\\Quest\\Resercher_Start.sin");
                MessageBoxWindow::OpenConfirmBox(60, " ");
            } else if (nine == 1) {
                OpenHelp("image\\Dovarada\\Quest\\Resercher_Pass1.sin");
            } else if (nine == 0 && tail == 1) {
                OpenHelp("image\\Dovarada\\Quest\\Resercher_Pass2.sin");
            }
        } else if (subCode == 15) {
            if (nine == 1) {
                OpenHelp("image\\Dovarada\\Quest\\Kamiyu_Start.sin");
                MessageBoxWindow::OpenConfirmBox(61, "Nine Item");
            } else if (nine == 0) {
                OpenHelp("image\\Dovarada\\Quest\\Kamiyu_Pass.sin");
            }
        } else {
            if (tail == 1) {
                OpenHelp("image\\Dovarada\\Quest\\Eto_Start.sin");
                MessageBoxWindow::OpenConfirmBox(62, "Tail Item");
            } else if (tail == 0) {
                OpenHelp("image\\Dovarada\\Quest\\Eto_Pass.sin");
            }
        }
        return 1;
    }
    for (const sEVENT_COLLECTION& e : EventCollections) {
        if (e.subCode != subCode) continue;
        if (Collect(e)) {
            Offer(e);
        } else if (subCode == 12 && Collect(EmeraldCollection)) {
            Offer(EmeraldCollection);
        } else {
            OpenHelp(e.helpFile);
            // The horn's page comes with the question of the forest's event.
            if (subCode == 3) MessageBoxWindow::OpenConfirmBox(50, "Twisted forest");
        }
        return 1;
    }
    return 0;
}
