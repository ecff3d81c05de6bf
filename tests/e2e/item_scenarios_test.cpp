// A new character's items against the project's own server: the welcome gift the server offers as
// he enters opens the reward box, whose Yes claims it (the hatchet comes into the bag and leaves
// the account's gift file); the hatchet thrown from the bag lands on the ground at his feet and
// is picked up again; the server's record after the save holds it once. With a gift of gold in
// place of the hatchet, he buys a hatchet and the sheltoms its first aging asks for at Maren's and
// has Hale the Craftsman age it: the server's rules raise its level, the fee is taken, and the
// stones are gone. The weapons Garth the Weaponsmith sells, given and thrown the same way, lie on
// the ground as their own models.
#include "play_against_server_fixture.h"

#include "gamedata/item_info.h"
#include "interface/message_box.h"
#include "items/inventory.h"
#include "items/inventory_window.h"
#include "items/item_windows.h"
#include "items/process_outcomes.h"
#include "items/prize_box.h"
#include "items/shop_window.h"
#include "items/trade_family.h"
#include "support/inventory_guard.h"
#include "support/server_process.h"
#include "world/run_length.h"

namespace e2e {

class ItemScenariosTest : public PlayAgainstServerTest {
  protected:
    // The sample's welcome gift (the first line of its present file) and what it names.
    static constexpr uint32_t kGiftCode = 0x01010100; // WA101
    static constexpr char kGiftName[] = "Thornwood Hatchet";
    static constexpr char kGiftTitle[] = "A welcome gift";
    static constexpr int kSampleGold = 1000; // the present file's second line
    // The reward box's Yes (the box sits at a fixed place over the view).
    static constexpr POINT kRewardYes{195, 347};

    ScopedBytes<decltype(MessageBoxState)> boxState{MessageBoxState};
    ScopedBytes<sPRIZE_BOX> prize{PrizeBox};
    // The bag a scenario fills, emptied for each: a new character carries nothing.
    testing_support::InventoryGuard inventory;

    static sITEM* CarriedCode(uint32_t code) {
        for (sITEM& item : InventoryWindow::page1)
            if (item.inUse && item.info.code == code) return &item;
        return nullptr;
    }
    static int CarriedCount(uint32_t code) {
        int n = 0;
        for (const sITEM& item : InventoryWindow::page1)
            if (item.inUse && item.info.code == code) ++n;
        return n;
    }

    // A file of the server's folder found by its name below one of its folders; empty when none.
    std::filesystem::path ServerFile(const char* folder, const std::string& name) const {
        const std::filesystem::path root = serverDir.file(std::string("game/") + folder);
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec))
            if (entry.path().filename() == name) return entry.path();
        return {};
    }
    // The account's waiting gifts, as the server keeps them.
    std::string GiftFileText() const {
        const std::filesystem::path path = ServerFile("PostBox", std::string(kAccount) + ".dat");
        return path.empty() ? std::string() : ReadFile(path);
    }

    // The server's game log names a refused throw or pick-up of the hatchet.
    bool ThrowRefusalLogged() const {
        return serverDir.read("game/LogFile/game.log").find("of item 0x01010100/") != std::string::npos;
    }

    static std::string Listed(const std::vector<uint32_t>& codes) {
        std::ostringstream out;
        out << codes.size() << " items:" << std::hex;
        for (const uint32_t code : codes)
            out << " " << code;
        return out.str();
    }

    // The codes of the items the character's record holds, as the server wrote it.
    std::vector<uint32_t> RecordItemCodes() const {
        std::vector<uint32_t> codes;
        for (const sITEMINFO& info : RecordItems())
            codes.push_back(info.code);
        return codes;
    }
    std::vector<sITEMINFO> RecordItems() const {
        const std::string bytes = ReadFile(RecordFile());
        std::vector<sITEMINFO> items;
        if (bytes.size() < CHAR_RECORD_ITEMS_OFFSET) return items;
        auto record = std::make_unique<sCHAR_RECORD>();
        std::memcpy(static_cast<void*>(record.get()), bytes.data(),
                    std::min(bytes.size(), sizeof(sCHAR_RECORD)));
        int offset = CHAR_RECORD_ITEMS_OFFSET;
        for (int n = 0; n < record->itemCount; ++n) {
            int length = 0;
            if (!GetRecordItemEntry(record.get(), offset, &length)) break;
            sRECORD_ITEM item{};
            if (DecodeRLELimit(reinterpret_cast<const uint8_t*>(record.get()) + offset, length, &item,
                               static_cast<int>(sizeof item)) < 0)
                break;
            items.push_back(item.info);
            offset += length;
        }
        return items;
    }

    // The new character in the town, with the gift the server offered him at his entry.
    void EnterAsANewCharacter() {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        ASSERT_NO_FATAL_FAILURE(StartClient());
        ASSERT_NO_FATAL_FAILURE(LogIn(""));
        ASSERT_NO_FATAL_FAILURE(CreateCharacter());
        ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3));
    }

    // The reward box the offer opened shows the hatchet; its Yes claims it, and the server's
    // answer brings it into the bag. The claim is the first gift's only: the gold waits.
    void ClaimTheGift() {
        const sREWARD_OFFER& offer = MessageBoxState.reward;
        ASSERT_TRUE(FramesUntil([&] { return offer.open != 0; }, 20s)) << "no gift was offered\n"
                                                                       << ServerLogs();
        EXPECT_EQ(offer.item.code, kGiftCode);
        EXPECT_STREQ(offer.itemName, kGiftName);
        EXPECT_STREQ(offer.title, kGiftTitle);
        EXPECT_EQ(offer.needsNumber, 0);
        ASSERT_EQ(CarriedCode(kGiftCode), nullptr) << "a new character carries the gift already";
        KeepFrame("gift_offer.png");
        Click(kRewardYes.x, kRewardYes.y);
        ASSERT_TRUE(FramesUntil([] { return CarriedCode(kGiftCode) != nullptr; }, 20s))
            << "the claimed gift never came\n"
            << ServerLogs();
        EXPECT_EQ(CarriedCount(kGiftCode), 1);
        // The server took it off the account's list before it gave it; the gold is still listed,
        // and offered next in a box of its own.
        std::string gifts = GiftFileText();
        EXPECT_EQ(gifts.find("WA101"), std::string::npos) << "the gift is still waiting:\n" << gifts;
        EXPECT_NE(gifts.find("MONEY"), std::string::npos) << "the second gift went too:\n" << gifts;
        ASSERT_TRUE(FramesUntil([&] { return offer.open != 0 && offer.gold == kSampleGold; }, 20s))
            << "the gold was not offered next (open " << offer.open << ", gold " << offer.gold << ")\n"
            << ServerLogs();
        EXPECT_NE(offer.item.code, kGiftCode) << "the hatchet's offer is still shown";
        const int before = PlayerUnit->smCharInfo.money;
        Click(kRewardYes.x, kRewardYes.y);
        ASSERT_TRUE(FramesUntil([&] { return PlayerUnit->smCharInfo.money == before + kSampleGold; }, 20s))
            << "the gold gift never came: " << PlayerUnit->smCharInfo.money << "\n"
            << ServerLogs();
        EXPECT_EQ(offer.open, 0) << "a gift was offered again after the last";
        gifts = GiftFileText();
        EXPECT_EQ(gifts.find("MONEY"), std::string::npos) << "the gold is still waiting:\n" << gifts;
    }

    // The bag opened with V, the carried item taken up with a click and let go over the ground at
    // the top of the view: it leaves the bag and lands at the player's feet.
    DropItem* ThrowCarried(uint32_t code, const char* name) {
        if (!InventoryWindow::isOpen) Key('V');
        EXPECT_TRUE(FramesUntil([] { return InventoryWindow::isOpen != 0; })) << "the bag does not open";
        sITEM* carried = CarriedCode(code);
        EXPECT_NE(carried, nullptr) << name << " is not carried";
        if (!carried) return nullptr;
        std::vector<int> lying; // the drops shown before the throw
        for (int i = 0; i < static_cast<int>(std::size(DropItems)); ++i)
            if (DropItems[i].inUse) lying.push_back(i);
        Click(carried->x + carried->pixelWidth / 2, carried->y + carried->pixelHeight / 2);
        EXPECT_TRUE(HeldItem.inUse && HeldItem.info.code == code) << name << " was not taken up";
        POINT ground{WinSizeX / 2, 140};
        EXPECT_TRUE(PointAtTheGround(ground, 0)) << MonstersShown();
        Click(ground.x, ground.y);
        DropItem* landed = nullptr;
        const bool thrown = FramesUntil(
            [&] {
                for (int i = 0; i < static_cast<int>(std::size(DropItems)); ++i)
                    if (DropItems[i].inUse && DropItems[i].itemCode == code &&
                        std::find(lying.begin(), lying.end(), i) == lying.end()) {
                        landed = &DropItems[i];
                        return true;
                    }
                return false;
            },
            20s);
        EXPECT_TRUE(thrown) << name << " thrown is not shown on the ground; held " << HeldItem.inUse << "\n"
                            << ServerLogs();
        EXPECT_FALSE(HeldItem.inUse) << name << " stays on the pointer";
        EXPECT_EQ(CarriedCode(code), nullptr) << name << " thrown is still in the bag";
        if (landed) {
            const int dx = (landed->x >> 8) - (PlayerUnit->pX >> 8),
                      dz = (landed->z >> 8) - (PlayerUnit->pZ >> 8);
            EXPECT_LT(dx * dx + dz * dz, 64 * 64) << name << " lies away from the thrower";
            EXPECT_STREQ(landed->name, name);
        }
        // The bag closed again: it covers the lower half of the view, where the item lies.
        if (InventoryWindow::isOpen) Key('V');
        EXPECT_TRUE(FramesUntil([] { return InventoryWindow::isOpen == 0; }));
        return landed;
    }
    DropItem* ThrowTheGift() { return ThrowCarried(kGiftCode, kGiftName); }

    // --- The aging errand ---
    static constexpr uint32_t kBronzeSheltom = 0x02350300, kIronSheltom = 0x02350400,
                              kTemperedSheltom = 0x02350500;
    static constexpr int kGiftGold = 3000;
    static constexpr char kMaren[] = "Maren the Herbalist";
    static constexpr char kHale[] = "Hale the Craftsman";
    static constexpr POINT kMarenAt{2640, -18520}, kHaleAt{2760, -18620};

    // The server's folder: the welcome gift is gold, and Maren sells the three sheltoms a first
    // aging asks for (the sample's item table has none: each is added as its item file).
    void GoldGiftAndSheltomsAtMaren() {
        serverDir.write("game/Present.dat",
                        "*\tMONEY\t" + std::to_string(kGiftGold) + "\t\"Gold for the road\"\t0\r\n");
        const struct {
            const char *file, *name, *code;
        } stones[] = {{"os103.txt", "Bronze Sheltom", "OS103"},
                      {"os104.txt", "Iron Sheltom", "OS104"},
                      {"os105.txt", "Tempered Sheltom", "OS105"}};
        for (const auto& stone : stones)
            serverDir.write(std::string("game/gameserver/openitem/") + stone.file,
                            std::string("*이름\t\t\"") + stone.name + "\"\n*코드\t\t" + stone.code +
                                "\n*무게\t\t1\n*가격\t\t20\n");
        const std::string npc = "game/gameserver/npc/herbalist.npc";
        std::string text = serverDir.read(npc);
        const std::string list = "*무기판매\tWA101";
        const size_t at = text.find(list);
        ASSERT_NE(at, std::string::npos) << "Maren sells no hatchet";
        text.insert(at + list.size(), " OS103 OS104 OS105");
        serverDir.write(npc, text);
    }

    // Frames until the value stops changing (a window slid fully in).
    template <class Value> void Settles(Value value) {
        int last = INT_MIN, still = 0;
        ASSERT_TRUE(FramesUntil(
            [&] {
                const int now = value();
                still = now == last ? still + 1 : 0;
                last = now;
                return still >= 5;
            },
            10s));
    }

    void RightClick(int x, int y) {
        MoveTo(x, y);
        Frames(1);
        plat::InjectInput(MainWindow, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
        Frames(2);
        plat::InjectInput(MainWindow, WM_RBUTTONUP, 0, MAKELPARAM(x, y));
        Frames(2);
    }

    // At Maren's: the hatchet and the five sheltoms, a right click each, each given when the
    // server answers.
    void BuyAtMaren() {
        ASSERT_NO_FATAL_FAILURE(TalkTo(kMaren, kMarenAt, [] { return ShopWindow::isOpen != 0; }));
        ASSERT_NO_FATAL_FAILURE(Settles([] { return ShopLeft(); }));
        for (const uint32_t code :
             {kGiftCode, kBronzeSheltom, kBronzeSheltom, kIronSheltom, kIronSheltom, kTemperedSheltom}) {
            SCOPED_TRACE(testing::Message() << "buying " << std::hex << code);
            const sITEM* shown = nullptr;
            for (const sITEM& item : ShopWindow::shown)
                if (item.inUse && item.info.code == code) shown = &item;
            ASSERT_NE(shown, nullptr) << "the shop does not show it";
            const int before = CarriedCount(code);
            RightClick(ShopLeft() + shown->x + shown->pixelWidth / 2, shown->y + shown->pixelHeight / 2);
            ASSERT_TRUE(FramesUntil([&] { return CarriedCount(code) > before; }, 20s)) << "it never came\n"
                                                                                       << ServerLogs();
        }
        const sSHOP_RECT& exit = ShopButtonRects[SHOP_BUTTON_EXIT - 1];
        Click(ShopLeft() + (exit.x1 + exit.x2) / 2, (exit.y1 + exit.y2) / 2);
        ASSERT_TRUE(FramesUntil([] { return ShopWindow::isOpen == 0; }));
    }

    // The carried item taken up with a click and let go over the first of the places where the
    // aging window takes it.
    static int InAgingWindow(uint32_t code) {
        int n = 0;
        for (const sITEM& item : AgingWindow::items)
            n += item.inUse && item.info.code == code;
        return n;
    }
    // The carried item clicked in the bag: taken up, it is let go over the first of the places
    // where the aging window takes it (a click that hands it to the window at once does as well).
    void PutInTheAgingWindow(uint32_t code, const std::vector<POINT>& places) {
        SCOPED_TRACE(testing::Message() << "placing " << std::hex << code);
        const int placed = InAgingWindow(code);
        const sITEM* item = CarriedCode(code);
        ASSERT_NE(item, nullptr) << "it is not carried";
        Click(item->x + item->pixelWidth / 2, item->y + item->pixelHeight / 2);
        if (!HeldItem.inUse && InAgingWindow(code) > placed) return;
        ASSERT_TRUE(HeldItem.inUse && HeldItem.info.code == code)
            << "it was not taken up: held " << HeldItem.info.code << "; " << AgingSlots();
        for (const POINT& at : places) {
            MoveTo(at.x, at.y);
            if (!FramesUntil([] { return TradeFamily.cursorState == CURSOR_PLACE; }, 2s)) continue;
            Click(at.x, at.y);
            if (!HeldItem.inUse) break;
        }
        ASSERT_FALSE(HeldItem.inUse) << "it found no place in the aging window (cursor "
                                     << TradeFamily.cursorState << "); " << AgingSlots();
        EXPECT_EQ(InAgingWindow(code), placed + 1) << AgingSlots();
    }
    static std::string AgingSlots() {
        std::ostringstream out;
        out << "aging slots:" << std::hex;
        for (const sITEM& item : AgingWindow::items)
            out << " " << (item.inUse ? item.info.code : 0u);
        out << std::dec << " placed " << AgingWindow::placedStones << " ready " << AgingWindow::agingReady;
        return out.str();
    }
    // The grid cells the plan asks the sheltom kind in, at the window's place now.
    static std::vector<POINT> PlanCellsOf(int kind) {
        std::vector<POINT> cells;
        for (int cell = 0; cell < 12; ++cell)
            if (AgingWindow::stonePlan[cell] == kind)
                cells.push_back({TradeWindowLeft() + 218 + BAG_CELL * (cell % 3) + BAG_CELL / 2,
                                 TRADE_FAMILY_Y0 + 193 + BAG_CELL * (cell / 3) + BAG_CELL / 2});
        return cells;
    }
};

TEST_F(ItemScenariosTest, ANewCharacterClaimsTheGiftTheServerOffersAtEntry) {
    ASSERT_NO_FATAL_FAILURE(EnterAsANewCharacter());
    ASSERT_NO_FATAL_FAILURE(ClaimTheGift());
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
    const std::vector<uint32_t> held = RecordItemCodes();
    EXPECT_EQ(std::count(held.begin(), held.end(), kGiftCode), 1)
        << "the record does not hold the gift once: " << Listed(held) << "\n"
        << ServerLogs();
}

TEST_F(ItemScenariosTest, ANewCharacterThrowsAnItemAndPicksItUpAgain) {
    ASSERT_NO_FATAL_FAILURE(EnterAsANewCharacter());
    ASSERT_NO_FATAL_FAILURE(ClaimTheGift());
    DropItem* landed = nullptr;
    ASSERT_NO_FATAL_FAILURE(landed = ThrowTheGift());
    ASSERT_NE(landed, nullptr);
    KeepFrame("thrown.png");
    EXPECT_FALSE(ThrowRefusalLogged()) << ServerLogs();

    // Picked up where it lies, as a kill's drop is.
    fellAt = {landed->x >> 8, landed->z >> 8};
    ASSERT_NO_FATAL_FAILURE(PickUpTheDrop());
    ASSERT_TRUE(FramesUntil([] { return CarriedCode(kGiftCode) != nullptr; }))
        << "the hatchet picked up is not in the bag\n"
        << ServerLogs();
    EXPECT_EQ(CarriedCount(kGiftCode), 1);
    EXPECT_FALSE(ThrowRefusalLogged()) << ServerLogs();

    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
    const std::vector<uint32_t> held = RecordItemCodes();
    EXPECT_EQ(std::count(held.begin(), held.end(), kGiftCode), 1)
        << "the record does not hold the hatchet picked up once: " << Listed(held);
}

// Garth the Weaponsmith's five weapons, given as the welcome gifts and each thrown from the bag, lie
// on the ground as themselves: each shows its own model from the folder's drop models, not the flag
// of an item without one.
TEST_F(ItemScenariosTest, TheWeaponsmithsWeaponsLieOnTheGroundWithTheirOwnModels) {
    const struct {
        uint32_t code;
        const char *shortCode, *name, *model;
    } weapons[] = {
        {0x01050200, "WP102", "Copper Spear", "itWP102.ASE"},
        {0x01070200, "WS202", "Copper Sword", "itWS202.ASE"},
        {0x010A0100, "WD101", "Rough Dagger", "itWD101.ASE"},
        {0x010B0100, "WV101", "Rough Brace", "itWV101.ASE"},
        {0x01090100, "WN101", "Rough Phantom", "itWN101.ASE"},
    };
    std::string gifts;
    for (const auto& w : weapons)
        gifts += std::string("*\t") + w.shortCode + "\t1\t\"From the weaponsmith\"\t0\r\n";
    serverDir.write("game/Present.dat", gifts);
    ASSERT_NO_FATAL_FAILURE(EnterAsANewCharacter());
    const sREWARD_OFFER& offer = MessageBoxState.reward;
    for (const auto& w : weapons) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(FramesUntil([&] { return offer.open != 0 && offer.item.code == w.code; }, 20s))
            << "not offered (open " << offer.open << ", code " << std::hex << offer.item.code << ")\n"
            << ServerLogs();
        Click(kRewardYes.x, kRewardYes.y);
        ASSERT_TRUE(FramesUntil([&] { return CarriedCode(w.code) != nullptr; }, 20s)) << "never came\n"
                                                                                      << ServerLogs();
    }
    for (const auto& w : weapons) {
        SCOPED_TRACE(w.name);
        DropItem* landed = nullptr;
        ASSERT_NO_FATAL_FAILURE(landed = ThrowCarried(w.code, w.name));
        ASSERT_NE(landed, nullptr);
        const std::string own = std::string("Image\\dovArada\\Items\\DropItem\\") + w.model;
        EXPECT_STRCASEEQ(landed->modelFile, own.c_str()) << "it lies as another model";
        ASSERT_TRUE(FramesUntil([&] { return landed->ready && landed->model != nullptr; }, 20s))
            << "its model never came";
        EXPECT_GT(landed->model->meshCount, 0);
    }
    Frames(5);
    KeepFrame("weaponsmith_weapons.png");
}

TEST_F(ItemScenariosTest, ANewCharacterAgesAHatchetAtTheCraftsman) {
    ASSERT_NO_FATAL_FAILURE(GoldGiftAndSheltomsAtMaren());
    ASSERT_NO_FATAL_FAILURE(EnterAsANewCharacter());
    // The gold gift claimed with the offer box's Yes.
    const sREWARD_OFFER& offer = MessageBoxState.reward;
    ASSERT_TRUE(FramesUntil([&] { return offer.open != 0; }, 20s)) << "no gift was offered\n" << ServerLogs();
    EXPECT_EQ(offer.gold, kGiftGold);
    Click(kRewardYes.x, kRewardYes.y);
    ASSERT_TRUE(FramesUntil([] { return PlayerUnit->smCharInfo.money == kGiftGold; }, 20s))
        << "the gold gift never came: " << PlayerUnit->smCharInfo.money << "\n"
        << ServerLogs();

    ASSERT_NO_FATAL_FAILURE(BuyAtMaren());
    ASSERT_NO_FATAL_FAILURE(TalkTo(kHale, kHaleAt, [] { return AgingWindow::isOpen != 0; }));
    if (!InventoryWindow::isOpen) Key('V');
    ASSERT_TRUE(FramesUntil([] { return InventoryWindow::isOpen != 0; }));
    ASSERT_NO_FATAL_FAILURE(Settles([] { return TradeWindowLeft(); }));
    ASSERT_NO_FATAL_FAILURE(Settles([] { return InventoryWindow::page1[0].x; }));

    const sITEM* hatchet = CarriedCode(kGiftCode);
    ASSERT_NE(hatchet, nullptr);
    const int price = hatchet->info.price;
    ASSERT_EQ(hatchet->info.agingLevel, 0);
    ASSERT_NO_FATAL_FAILURE(
        PutInTheAgingWindow(kGiftCode, {{TradeWindowLeft() + 90, TRADE_FAMILY_Y0 + 236},
                                        {TradeWindowLeft() + 80, TRADE_FAMILY_Y0 + 220}}));
    ASSERT_EQ(AgingWindow::items[0].info.code, kGiftCode);
    const struct {
        uint32_t code;
        int kind;
    } stones[] = {{kBronzeSheltom, 3},
                  {kBronzeSheltom, 3},
                  {kIronSheltom, 4},
                  {kIronSheltom, 4},
                  {kTemperedSheltom, 5}};
    for (const auto& stone : stones)
        ASSERT_NO_FATAL_FAILURE(PutInTheAgingWindow(stone.code, PlanCellsOf(stone.kind)));
    ASSERT_EQ(AgingWindow::agingReady, 1) << AgingWindow::placedStones << " stones placed";
    KeepFrame("aging.png");

    const int gold = PlayerUnit->smCharInfo.money;
    const POINT start{TradeWindowLeft() + (PROCESS_START_LEFT + PROCESS_START_RIGHT) / 2,
                      TRADE_FAMILY_Y0 + (PROCESS_START_TOP + PROCESS_START_BOTTOM) / 2};
    Click(start.x, start.y);
    ASSERT_TRUE(FramesUntil([] { return AgingWindow::isOpen == 0 && !ItemRequestPending; }, 60s))
        << "the aging was never answered\n"
        << ServerLogs();
    // A first aging never fails: one level, or two by the double step.
    const sITEM* aged = CarriedCode(kGiftCode);
    ASSERT_NE(aged, nullptr) << "the aged hatchet is not in the bag\n" << ServerLogs();
    const int level = aged->info.agingLevel;
    EXPECT_TRUE(level == 1 || level == 2) << "level " << level;
    EXPECT_EQ(PlayerUnit->smCharInfo.money, gold - price / 2) << "a first aging costs half the item's price";
    for (const uint32_t code : {kBronzeSheltom, kIronSheltom, kTemperedSheltom})
        EXPECT_EQ(CarriedCode(code), nullptr) << std::hex << code << " was not used up";

    // The server's record: the aged hatchet once, no stones, the gold after the fee.
    const int carried = PlayerUnit->smCharInfo.money;
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
    int hatchets = 0, stonesKept = 0;
    for (const sITEMINFO& info : RecordItems()) {
        if (info.code == kGiftCode) {
            ++hatchets;
            EXPECT_EQ(info.agingLevel, level) << "the record's hatchet is not the aged one";
        }
        stonesKept += (info.code & 0xFFFF0000u) == SHELTOM_FAMILY;
    }
    EXPECT_EQ(hatchets, 1) << Listed(RecordItemCodes());
    EXPECT_EQ(stonesKept, 0);
    const std::string bytes = ReadFile(RecordFile());
    ASSERT_GE(bytes.size(), offsetof(sCHAR_RECORD, dropList));
    auto record = std::make_unique<sCHAR_RECORD>();
    std::memcpy(static_cast<void*>(record.get()), bytes.data(), std::min(bytes.size(), sizeof(sCHAR_RECORD)));
    EXPECT_EQ(record->info.money, carried);
}

} // namespace e2e
