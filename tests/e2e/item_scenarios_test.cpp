// A new character's items against the project's own server: the welcome gift the server offers as
// he enters opens the reward box, whose Yes claims it (the hatchet comes into the bag and leaves
// the account's gift file); the hatchet thrown from the bag lands on the ground at his feet and
// is picked up again; the server's record after the save holds it once.
#include "play_against_server_fixture.h"

#include "gamedata/item_info.h"
#include "interface/message_box.h"
#include "items/inventory.h"
#include "items/inventory_window.h"
#include "items/item_windows.h"
#include "items/prize_box.h"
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
        const std::string bytes = ReadFile(RecordFile());
        std::vector<uint32_t> codes;
        if (bytes.size() < CHAR_RECORD_ITEMS_OFFSET) return codes;
        auto record = std::make_unique<sCHAR_RECORD>();
        std::memcpy(static_cast<void*>(record.get()), bytes.data(),
                    std::min(bytes.size(), sizeof(sCHAR_RECORD)));
        constexpr int head = static_cast<int>(offsetof(sRECORD_ITEM, info) + offsetof(sITEMINFO, code) +
                                              sizeof(sITEMINFO::code));
        int offset = CHAR_RECORD_ITEMS_OFFSET;
        for (int n = 0; n < record->itemCount; ++n) {
            int length = 0;
            if (!GetRecordItemEntry(record.get(), offset, &length)) break;
            sRECORD_ITEM item{};
            if (DecodeRLELimit(reinterpret_cast<const uint8_t*>(record.get()) + offset, length, &item, head) <
                0)
                break;
            codes.push_back(item.info.code);
            offset += length;
        }
        return codes;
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
        EXPECT_EQ(offer.open, 0) << "the Yes left the offer open";
        ASSERT_TRUE(FramesUntil([] { return CarriedCode(kGiftCode) != nullptr; }, 20s))
            << "the claimed gift never came\n"
            << ServerLogs();
        EXPECT_EQ(CarriedCount(kGiftCode), 1);
        // The server took it off the account's list before it gave it; the gold is still listed.
        const std::string gifts = GiftFileText();
        EXPECT_EQ(gifts.find("WA101"), std::string::npos) << "the gift is still waiting:\n" << gifts;
        EXPECT_NE(gifts.find("MONEY"), std::string::npos) << "the second gift went too:\n" << gifts;
    }

    // The bag opened with V, the hatchet taken up with a click and let go over the ground at the
    // top of the view: it leaves the bag and lands at the player's feet.
    DropItem* ThrowTheGift() {
        if (!InventoryWindow::isOpen) Key('V');
        EXPECT_TRUE(FramesUntil([] { return InventoryWindow::isOpen != 0; }, 5s)) << "the bag does not open";
        sITEM* hatchet = CarriedCode(kGiftCode);
        EXPECT_NE(hatchet, nullptr);
        if (!hatchet) return nullptr;
        std::vector<int> lying; // the drops shown before the throw
        for (int i = 0; i < static_cast<int>(std::size(DropItems)); ++i)
            if (DropItems[i].inUse) lying.push_back(i);
        Click(hatchet->x + hatchet->pixelWidth / 2, hatchet->y + hatchet->pixelHeight / 2);
        EXPECT_TRUE(HeldItem.inUse && HeldItem.info.code == kGiftCode) << "the hatchet was not taken up";
        POINT ground{WinSizeX / 2, 140};
        EXPECT_TRUE(PointAtTheGround(ground, 0)) << MonstersShown();
        Click(ground.x, ground.y);
        DropItem* landed = nullptr;
        const bool thrown = FramesUntil(
            [&] {
                for (int i = 0; i < static_cast<int>(std::size(DropItems)); ++i)
                    if (DropItems[i].inUse && DropItems[i].itemCode == kGiftCode &&
                        std::find(lying.begin(), lying.end(), i) == lying.end()) {
                        landed = &DropItems[i];
                        return true;
                    }
                return false;
            },
            20s);
        EXPECT_TRUE(thrown) << "the thrown hatchet is not shown on the ground; held " << HeldItem.inUse
                            << "\n"
                            << ServerLogs();
        EXPECT_FALSE(HeldItem.inUse) << "the hatchet stays on the pointer";
        EXPECT_EQ(CarriedCode(kGiftCode), nullptr) << "the thrown hatchet is still in the bag";
        if (landed) {
            const int dx = (landed->x >> 8) - (PlayerUnit->pX >> 8),
                      dz = (landed->z >> 8) - (PlayerUnit->pZ >> 8);
            EXPECT_LT(dx * dx + dz * dz, 64 * 64) << "the hatchet lies away from the thrower";
            EXPECT_STREQ(landed->name, kGiftName);
        }
        // The bag closed again: it covers the lower half of the view, where the hatchet lies.
        if (InventoryWindow::isOpen) Key('V');
        EXPECT_TRUE(FramesUntil([] { return InventoryWindow::isOpen == 0; }, 5s));
        return landed;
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
    ASSERT_TRUE(FramesUntil([] { return CarriedCode(kGiftCode) != nullptr; }, 10s))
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

} // namespace e2e
