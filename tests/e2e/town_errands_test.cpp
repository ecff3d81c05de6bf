// A new character's errands in the home town against the project's own server, every click held as
// a player holds it: he declines the welcome gift offered at each entry; he kills the
// forest's weak monster (whose drop the server's folder makes a purse) and picks up its gold; at
// Maren's shop he buys two red tonics (their amount typed in the amount box), a hatchet and a jerkin
// (a right click each) and sells the hatchet; at Oswin's warehouse he puts in gold with the bag's
// gold button and the jerkin carried over from his bag, the window drawn where he sees it; he drinks a tonic
// with its belt key; he saves and quits, the server is stopped and started again, and a second login finds
// the gold he carries, the tonic left on his belt, and the warehouse holding the gold and the jerkin.
#include "play_against_server_fixture.h"

#include "interface/guide_pet.h"
#include "interface/message_box.h"
#include "items/inventory.h"
#include "items/inventory_window.h"
#include "items/item_windows.h"
#include "items/shop_window.h"
#include "items/trade_family.h"
#include "support/server_process.h"
#include "world/char_record.h"
#include "world/run_length.h"

#include <algorithm>
#include <vector>

namespace e2e {

constexpr char kMaren[] = "Maren the Herbalist";
constexpr char kOswin[] = "Oswin the Warden";
constexpr POINT kMarenAt{2640, -18520}, kOswinAt{2560, -18520};
constexpr int kPurse = 6000;
constexpr int kStoredGold = 1200;
constexpr int kBeltFirst = 11; // the equipment positions 11..13 are the belt's, keys '1'..'3'
constexpr int kTonics = 2;     // bought in one stack; one is drunk before the quit
constexpr uint32_t kFamilyMask = 0xFFFF0000u;
constexpr uint32_t kHatchet = 0x01010000u, kJerkin = 0x02010000u; // the families of their codes

class TownErrandsTest : public PlayAgainstServerTest {
  protected:
    ScopedBytes<decltype(MessageBoxState)> boxState{MessageBoxState};
    ScopedBytes<decltype(AmountBoxes)> amountBoxes{AmountBoxes};
    ScopedValue<int> shopOpen{ShopWindow::isOpen}, warehouseOpen{WarehouseWindow::isOpen},
        inventoryOpen{InventoryWindow::isOpen};

    // The forest's one weak monster drops a purse large enough for the errands: a new character
    // carries no gold, and a purse is what a kill may leave.
    void TheWeakMonsterDropsAPurse() {
        ASSERT_NO_FATAL_FAILURE(OneWeakMonsterAtATime());
        const std::string grub = "game/gameserver/monster/meadow_grub.inf";
        std::string row = serverDir.read(grub);
        const size_t drops = row.find("*아이템\t\t");
        ASSERT_NE(drops, std::string::npos) << "the weak monster drops nothing";
        row.erase(drops);
        row += "*아이템\t\t1000\t돈 " + std::to_string(kPurse) + " " + std::to_string(kPurse) + "\n";
        serverDir.write(grub, row);
    }

    // A kill in the forest, its purse picked up, and the walk back to the town.
    void EarnAPurse() {
        ASSERT_NO_FATAL_FAILURE(WalkIntoTheForest());
        ASSERT_NO_FATAL_FAILURE(FightTheWeakMonster());
        ASSERT_NO_FATAL_FAILURE(PickUpTheDrop());
        ASSERT_GE(PlayerUnit->smCharInfo.money, kPurse) << "the drop picked up was no purse";
        // Back the way he came: the fight may end east of the forest's edge, and a straight line
        // from there to the shop sticks on the way (it did at 4173, -15104). The shop is come to
        // from straight north of it: a slanted way ran past the step in front and stuck by the
        // west end of the NPCs' row (at 2272, -18398).
        ASSERT_NO_FATAL_FAILURE(WalkTo(kForestEdge.x, kForestEdge.y, 90s));
        ASSERT_NO_FATAL_FAILURE(WalkTo(kMarenAt.x, kMarenAt.y + 1100, 120s));
        ASSERT_NO_FATAL_FAILURE(WalkTo(kMarenAt.x, kMarenAt.y + 400, 60s));
    }

    static sITEM* CarriedPotion() {
        for (sITEM& item : InventoryWindow::page1)
            if (item.inUse && IsPotionItemCode(item.info.code)) return &item;
        return nullptr;
    }

    // A window slid fully in (its slide no longer changes).
    void SlideSettles(int window) {
        int last = -1, still = 0;
        ASSERT_TRUE(FramesUntil(
            [&] {
                const int now = WindowSlideOffsets[window].offset;
                still = now == last ? still + 1 : 0;
                last = now;
                return still >= 5;
            },
            10s));
    }

    void ClickShopButton(int button) {
        const sSHOP_RECT& r = ShopButtonRects[button - 1];
        Click(ShopLeft() + (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    }
    // The shown item of the shop's page that the predicate picks.
    template <class Pick> sITEM* ShownInShop(Pick pick) {
        for (sITEM& item : ShopWindow::shown)
            if (item.inUse && pick(item)) return &item;
        return nullptr;
    }

    // Maren: a red tonic bought through the amount box, a hatchet and a jerkin with a right click,
    // the hatchet sold; each paid or given only when the server answers.
    void ShopAtMaren() {
        ASSERT_NO_FATAL_FAILURE(TalkTo(kMaren, kMarenAt, [] { return ShopWindow::isOpen != 0; }));
        ASSERT_NO_FATAL_FAILURE(SlideSettles(2));
        ASSERT_TRUE(InventoryWindow::isOpen) << "the shop opens the bag beside it";
        ASSERT_NO_FATAL_FAILURE(SlideSettles(1));

        const int gold = PlayerUnit->smCharInfo.money;
        sITEM* tonic = ShownInShop([](const sITEM& i) { return IsPotionItemCode(i.info.code); });
        ASSERT_NE(tonic, nullptr) << "the attack list holds no tonic";
        const int tonicPrice = ShopWindow::PriceWithTax(tonic->info.price);
        ClickItem(*tonic, ShopLeft());
        ASSERT_NO_FATAL_FAILURE(TypeAmountAndOk(0, kTonics));
        ASSERT_TRUE(FramesUntil([&] { return CarriedPotion() != nullptr; }, 20s)) << "the tonic never came\n"
                                                                                  << ServerLogs();
        EXPECT_EQ(CarriedPotion()->info.count, kTonics);
        EXPECT_EQ(PlayerUnit->smCharInfo.money, gold - kTonics * tonicPrice);

        // The hatchet of the attack list and the jerkin of the defence list, a right click each.
        int spent = kTonics * tonicPrice;
        for (const uint32_t family : {kHatchet, kJerkin}) {
            if (family == kJerkin) ClickShopButton(SHOP_BUTTON_TAB_DEFENCE);
            sITEM* wanted =
                ShownInShop([&](const sITEM& i) { return (i.info.code & kFamilyMask) == family; });
            ASSERT_NE(wanted, nullptr) << "the shop shows no item of " << std::hex << family;
            spent += ShopWindow::PriceWithTax(wanted->info.price);
            ClickItem(*wanted, ShopLeft(), true);
            ASSERT_TRUE(FramesUntil([&] { return Carried(family) != nullptr; }, 20s))
                << "the bought item never came\n"
                << ServerLogs();
            EXPECT_EQ(PlayerUnit->smCharInfo.money, gold - spent);
        }

        const int beforeSale = PlayerUnit->smCharInfo.money;
        ClickShopButton(SHOP_BUTTON_SELL);
        ASSERT_EQ(ShopCursorMode, SHOP_CURSOR_SELL);
        sITEM* hatchet = Carried(kHatchet);
        ASSERT_NE(hatchet, nullptr);
        const int weightBefore = PlayerUnit->smCharInfo.weight, hatchetWeight = hatchet->info.weight;
        ASSERT_GT(hatchetWeight, 0);
        ClickItem(*hatchet, 0);
        ASSERT_TRUE(FramesUntil([&] { return PlayerUnit->smCharInfo.money > beforeSale; }, 20s))
            << "the sale was never paid\n"
            << ServerLogs();
        EXPECT_EQ(Carried(kHatchet), nullptr) << "the hatchet sold is still carried";
        EXPECT_EQ(PlayerUnit->smCharInfo.weight, weightBefore - hatchetWeight)
            << "the weight shown still holds the hatchet sold";
        ClickShopButton(SHOP_BUTTON_EXIT);
        ASSERT_TRUE(FramesUntil([] { return ShopWindow::isOpen == 0; }));
    }

    // Oswin: gold put in with the bag's gold button, the jerkin carried over from the bag and put
    // in the warehouse's grid; the close button sends what the warehouse holds.
    void StoreAtOswin() {
        ASSERT_NO_FATAL_FAILURE(TalkTo(kOswin, kOswinAt, [] { return WarehouseWindow::isOpen != 0; }));
        ASSERT_NO_FATAL_FAILURE(SlideSettles(5));
        // It stands where the player sees it, its panel drawn from its picture.
        ASSERT_NO_FATAL_FAILURE(ShutThePetsPages());
        ASSERT_EQ(TradeWindowLeft(), 0) << "the warehouse stands off the screen";
        const Pixels panel = LoadPicture("Image\\DovArada\\Shopall\\Warehouse.bmp");
        ASSERT_GT(panel.width, 0);
        EXPECT_GT(ShareOfPictureShown(CaptureFrame(), panel, TradeWindowLeft(), 40), 0.6)
            << "the frame does not show the warehouse's panel";
        if (!InventoryWindow::isOpen) Key('V');
        ASSERT_TRUE(InventoryWindow::isOpen);
        ASSERT_NO_FATAL_FAILURE(SlideSettles(1));
        const int carried = PlayerUnit->smCharInfo.money;
        Click((InventoryButtons[6][0] + InventoryButtons[6][2]) / 2,
              (InventoryButtons[6][1] + InventoryButtons[6][3]) / 2);
        ASSERT_NO_FATAL_FAILURE(TypeAmountAndOk(6, kStoredGold));
        EXPECT_EQ(PlayerUnit->smCharInfo.money, carried - kStoredGold);

        sITEM* jerkin = Carried(kJerkin);
        ASSERT_NE(jerkin, nullptr);
        ClickItem(*jerkin, 0);
        ASSERT_TRUE(HeldItem.inUse) << "the jerkin was not taken up";
        const POINT grid{TradeWindowLeft() + 21 + 44, TRADE_FAMILY_Y0 + 136 + 66};
        MoveTo(grid.x, grid.y);
        ASSERT_TRUE(FramesUntil([] { return TradeFamily.cursorState == CURSOR_PLACE; }))
            << "the grid does not take the jerkin: " << TradeFamily.cursorState;
        Click(grid.x, grid.y);
        ASSERT_FALSE(HeldItem.inUse) << "the jerkin stays on the pointer";
        const POINT close{TradeWindowLeft() + 314, TRADE_FAMILY_Y0 + 324};
        Click(close.x, close.y);
        ASSERT_TRUE(FramesUntil([] { return WarehouseWindow::isOpen == 0; }));
        // The warehouse's parts go out and the server writes the account's first warehouse file.
        ASSERT_TRUE(FramesUntil([&] { return !WarehouseFileBytes().empty(); }, 20s))
            << "the warehouse returned was not written\n"
            << ServerLogs();
    }

    // A tonic drunk from the belt with its key, as a player drinks one: the stack holds one less.
    void DrinkATonic() {
        sITEM* tonic = CarriedPotion();
        ASSERT_NE(tonic, nullptr);
        ASSERT_GE(tonic->equipPos, kBeltFirst) << "the tonic bought is not on the belt";
        ASSERT_LE(tonic->equipPos, kBeltFirst + 2) << "the tonic bought is not on the belt";
        const int before = tonic->info.count;
        Key(static_cast<WPARAM>('1' + tonic->equipPos - kBeltFirst));
        ASSERT_TRUE(FramesUntil(
            [&] {
                const sITEM* now = CarriedPotion();
                return !now || now->info.count < before;
            },
            20s))
            << "the belt's key drank nothing";
        ASSERT_NE(CarriedPotion(), nullptr) << "the whole stack went";
        EXPECT_EQ(CarriedPotion()->info.count, before - 1);
    }

    // The count of the potion in the record as the client's load keeps it (not on the record's
    // dropped-item list), 0 when it holds none; `seen` lists every entry of the code.
    static int RecordedPotions(const std::string& bytes, uint32_t code, std::string* seen = nullptr) {
        std::vector<uint8_t> copy(sizeof(sCHAR_RECORD), 0);
        std::memcpy(copy.data(), bytes.data(), std::min(bytes.size(), copy.size()));
        const auto* record = reinterpret_cast<const sCHAR_RECORD*>(copy.data());
        int offset = CHAR_RECORD_ITEMS_OFFSET, length = 0, count = 0;
        for (int n = 0; n < record->itemCount && GetRecordItemEntry(record, offset, &length);
             ++n, offset += length) {
            sRECORD_ITEM item = {};
            if (DecodeRLELimit(copy.data() + offset, length, &item, sizeof item) < 0) continue;
            if (item.info.code != code) continue;
            const bool dropped = IsInRecordDropList(record, &item.info) != 0;
            if (seen)
                *seen += " [count " + std::to_string(item.info.count) + " at " +
                         std::to_string(item.equipPos) + (dropped ? ", dropped" : "") + "]";
            if (!dropped) count += item.info.count;
        }
        return count;
    }

    // What the server keeps in the account's warehouse file: it names the jerkin's code.
    std::string WarehouseFileBytes() const {
        const std::filesystem::path root = serverDir.file("game/DataServer/warehouse");
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec))
            if (entry.path().filename() == std::string(kAccount) + ".war") return ReadFile(entry.path());
        return {};
    }
};

TEST_F(TownErrandsTest, ANewCharacterShopsAtMarenStoresAtOswinAndFindsItAllAfterARelogin) {
    ASSERT_NO_FATAL_FAILURE(TheWeakMonsterDropsAPurse());
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(LogIn(""));
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3));
    ASSERT_NO_FATAL_FAILURE(DeclineTheWelcomeGift());
    ASSERT_NO_FATAL_FAILURE(EarnAPurse());
    ASSERT_NO_FATAL_FAILURE(ShopAtMaren());
    ASSERT_NO_FATAL_FAILURE(StoreAtOswin());
    ASSERT_NO_FATAL_FAILURE(DrinkATonic());
    const int carried = PlayerUnit->smCharInfo.money;
    const sITEM* tonic = CarriedPotion();
    ASSERT_NE(tonic, nullptr);
    const uint32_t tonicCode = tonic->info.code;
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());

    // The server's record: the gold carried; its warehouse file exists.
    const std::string bytes = ReadFile(RecordFile());
    ASSERT_GE(bytes.size(), offsetof(sCHAR_RECORD, dropList));
    auto held = std::make_unique<sCHAR_RECORD>();
    std::memcpy(static_cast<void*>(held.get()), bytes.data(), std::min(bytes.size(), sizeof(sCHAR_RECORD)));
    EXPECT_EQ(held->info.money, carried);
    std::string seen;
    EXPECT_EQ(RecordedPotions(bytes, tonicCode, &seen), kTonics - 1) << "the record's tonics:" << seen;
    EXPECT_FALSE(WarehouseFileBytes().empty()) << "no warehouse file for " << kAccount;

    // A second start and login: the gold and the tonic as left; the warehouse opens with the gold
    // and the jerkin.
    ASSERT_NO_FATAL_FAILURE(StartServer());
    FreshClientState();
    ASSERT_EQ(SetGameMode(1), 1);
    ASSERT_NO_FATAL_FAILURE(LogIn("relogin_"));
    ASSERT_NO_FATAL_FAILURE(SelectCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("relogin_", 3));
    ASSERT_NO_FATAL_FAILURE(DeclineTheWelcomeGift());
    EXPECT_EQ(PlayerUnit->smCharInfo.money, carried);
    ASSERT_TRUE(FramesUntil([] { return CarriedPotion() != nullptr; })) << "the tonic is gone";
    EXPECT_EQ(CarriedPotion()->info.code, tonicCode);
    EXPECT_EQ(CarriedPotion()->info.count, kTonics - 1);
    ASSERT_NO_FATAL_FAILURE(TalkTo(kOswin, kOswinAt, [] { return WarehouseWindow::isOpen != 0; }));
    auto storedJerkin = [] {
        for (const sITEM& item : WarehouseWindow::block.items)
            if (item.inUse && (item.info.code & kFamilyMask) == kJerkin) return true;
        return false;
    };
    EXPECT_TRUE(FramesUntil([&] { return storedJerkin(); })) << "the jerkin is not in the warehouse";
    EXPECT_EQ(WarehouseWindow::block.gold - WAREHOUSE_MONEY_OFFSET, kStoredGold);
    ASSERT_NO_FATAL_FAILURE(SlideSettles(5));
    Click(TradeWindowLeft() + 314, TRADE_FAMILY_Y0 + 324); // closed as it was left
    ASSERT_TRUE(FramesUntil([] { return WarehouseWindow::isOpen == 0; })) << "its close button left it open";
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
}

} // namespace e2e
