// Gift claims, the held-item list and item offers between two players on a running test server.
#include "base/file_replace.h"
#include "base/string_utils.h"
#include "net/message_codes.h"
#include "protocol/event_messages.h"
#include "server/players/server_messages.h"
#include "server/record/gift_files.h"
#include "server/record/record_paths.h"
#include "server/rules/gift_items.h"
#include "server/rules/item_lists.h"
#include "server/server_fixture.h"
#include "support/guards.h"
#include "support/scripted_client.h"
#include "world/item_serial.h"
#include "world_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using server_test::Client;
using server_test::ServerTest;
using testing_support::ScriptedClient;
using namespace world_test;
using Message = std::vector<BYTE>;

// Copies the four bytes out with memcpy, so an unaligned offset does no harm. A message too short
// for the word gives 0: reading at 192 needs at least 196 bytes. A zero can therefore mean either
// a zero field or a short message, which is why the tests compare sizes too.
int32_t GiftWordAt(const Message& m, int offset) {
    int32_t v = 0;
    if (m.size() >= static_cast<size_t>(offset + 4)) std::memcpy(&v, m.data() + offset, 4);
    return v;
}
// Counts the messages whose word at offset 4 is the code; each comparison adds 0 or 1. Other
// messages in the same drain do not disturb the count.
int CountCode(const std::vector<Message>& got, uint32_t code) {
    int n = 0;
    for (const Message& m : got)
        n += static_cast<uint32_t>(GiftWordAt(m, 4)) == code;
    return n;
}

// Runs one entered player against a started server. Wrong-key counts are kept by account and
// outlive the player, so they are cleared both before and after each test; otherwise a test using
// the same account would start with errors already counted.
class GiftItemsTest : public ServerTest {
  protected:
    void SetUp() override {
        // A fatal assertion inside Start returns from Start alone. This wrapper stops SetUp as
        // well, so no player enters a server that failed to start.
        ASSERT_NO_FATAL_FAILURE(Start());
        ForgetGiftKeyErrors();
        ServerSettings.itemTracking = 1;
        player = EnterAt(&cl, 21, 0, 0);
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        ForgetGiftKeyErrors();
        ServerTest::TearDown();
    }
    // Puts the text where the server looks for this account's gifts and drops the list held in
    // memory. The pointer stays null until the next claim or load reads the file, so List() must
    // not be called straight after this.
    void WriteGifts(const std::string& text) {
        char path[RECORD_PATH_SIZE];
        ASSERT_EQ(GetPostBoxPath(player->szID, path), 1);
        std::string file(path);
        // The server builds the path with backslashes, while the test directory is addressed with
        // forward slashes.
        for (char& c : file)
            if (c == '\\') c = '/';
        game.dir().write(file, text);
        // The loaded list hangs on the player, so a list from an earlier file would hide the new
        // text. Setting the pointer to null after the free also keeps a second WriteGifts from
        // freeing it twice.
        std::free(player->pGiftList);
        player->pGiftList = nullptr;
    }
    // Needs a loaded list, as the pointer is followed unchecked. ClaimGift loads one when there is
    // none, and rsLoadGiftList does so directly.
    const sGIFT_LIST& List() const { return *static_cast<const sGIFT_LIST*>(player->pGiftList); }

    ScopedWorldData data;
    Client cl;
    rsPLAYINFO* player = nullptr;
};

TEST_F(GiftItemsTest, AWrongKeyIsCountedPerAccountAndTheFifthStopsEveryClaim) {
    // The words of a gift line are the receiver (* for anyone), the kind, the amount, the quoted
    // text, a fifth word and the key. Here the key is 1234.
    WriteGifts("* MONEY 700 \"with key\" 0 1234\n");
    // Starts at 1 so that i is the count expected after the claim. A hash of 0 does not match the
    // key; the claim still returns 1, because a wrong key is an answered claim and not a refused
    // one.
    for (int i = 1; i <= GIFT_KEY_ERRORS_MAX; ++i) {
        EXPECT_EQ(ClaimGift(player, GIFT_CODE_MONEY, 0), 1);
        EXPECT_EQ(GiftKeyErrorsOf(player->szID), i);
        EXPECT_EQ(List().entries[0].inUse, 1) << "the gift stays";
    }
    EXPECT_EQ(ClaimGift(player, GIFT_CODE_MONEY, GetNameHash("1234")), 0) << "also with the right key";
    // Code 0 normally lists the next gift without giving it. Once the limit is reached even that
    // is refused.
    EXPECT_EQ(ClaimGift(player, 0, 0), 0);
    // A reconnect starts nothing again: the count is the account's.
    player->nGiftKeyErrors = 0;
    // Dropping the list as well leaves the account's own count as the one thing that can refuse
    // the right key here.
    std::free(player->pGiftList);
    player->pGiftList = nullptr;
    EXPECT_EQ(ClaimGift(player, GIFT_CODE_MONEY, GetNameHash("1234")), 0);
    // The refused claim has loaded the list again, or this would read through the null pointer set
    // above. The gift itself is untouched.
    EXPECT_EQ(List().entries[0].inUse, 1);
}

TEST_F(GiftItemsTest, TheRightKeyGivesTheGiftAndRewritesTheFile) {
    // Entry 0 is open to anyone who has the key, entry 1 names this character and entry 2 names
    // another. Entries keep their index after a claim, so the checks below can address them by
    // position.
    WriteGifts("* MONEY 700 \"gold\" 0 1234\nHero21 EXP 90 \"exp\"\nSomeoneElse EXP 5 \"not yours\"\n");
    ASSERT_EQ(ClaimGift(player, GIFT_CODE_MONEY, GetNameHash("1234")), 1);
    EXPECT_EQ(List().entries[0].inUse, 0);
    std::vector<Message> got = Drain(cl);
    ASSERT_EQ(CountCode(got, MSG_INPUT_BOX_ANSWER), 2) << "the gift, then the next one's offer";
    // The gift and the offer are the last two messages, so the gift is the one before the end.
    const Message& answer = got[got.size() - 2];
    EXPECT_EQ(answer.size(), size_t{GIFT_ANSWER_ITEM_SIZE});
    // The answer's head is 200 bytes: the next gift's code at 168, its amount at 172 and the item
    // flag at 192. The item record starts at 200, so its value field at 204 lies at 404 in the
    // message.
    EXPECT_EQ(GiftWordAt(answer, 192), 1);
    EXPECT_EQ(GiftWordAt(answer, 200 + 204), 700) << "the amount in the record's value field";
    EXPECT_EQ(static_cast<uint32_t>(GiftWordAt(answer, 168)), GIFT_CODE_EXP) << "the next gift is listed";
    EXPECT_EQ(GiftWordAt(answer, 172), 90);

    const int64_t exp = player->nExp64;
    ASSERT_EQ(ClaimGift(player, GIFT_CODE_EXP, 0), 1);
    EXPECT_EQ(player->nExp64, exp + 90);
    // Finding nothing to give is not an error: the claim returns 1 and answers with an empty
    // offer.
    EXPECT_EQ(ClaimGift(player, GIFT_CODE_EXP, 0), 1) << "only another character's gift is left";
    EXPECT_EQ(List().entries[2].inUse, 1);
    got = Drain(cl);
    // The claim that gave the experience sends one answer, as no offer follows the last gift. The
    // claim that found nothing sends the other, so two are expected.
    ASSERT_EQ(CountCode(got, MSG_INPUT_BOX_ANSWER), 2);
    EXPECT_EQ(got.back().size(), size_t{GIFT_ANSWER_SIZE});
    EXPECT_EQ(GiftWordAt(got.back(), 168), 0) << "nothing waits for this character";
}

// Each gift waiting is offered in turn: the answer that gives one carries the gift alone (the
// client takes it and reads no offer from it), and an offer of the next follows it, until none is
// left. The claims go as the client's box sends them.
TEST_F(GiftItemsTest, EveryWaitingGiftIsOfferedAfterTheOneBeforeIsClaimed) {
    WriteGifts("* MONEY 700 \"gold\"\nHero21 EXP 90 \"exp\"\n* MONEY 5 \"more gold\"\n");
    // Sends the first offer without a claim. From here each pass of the loop begins with an offer
    // as the last message of got.
    ASSERT_EQ(OfferWaitingGift(player), 1);
    std::vector<Message> got = Drain(cl);
    ASSERT_EQ(got.size(), 1u);
    testing_support::ScriptedClient client(cl.s);
    // Money is owed twice, and a claim names its gift by code alone. The first entry of 700 is
    // spent by the third pass, so that claim has to find the entry of 5.
    const uint32_t owed[] = {GIFT_CODE_MONEY, GIFT_CODE_EXP, GIFT_CODE_MONEY};
    for (size_t i = 0; i < std::size(owed); ++i) {
        SCOPED_TRACE(i);
        // The offer the client's box shows: no item, the gift's code.
        // (200 bytes: the layout's head, as the client reads it by its offsets).
        ASSERT_EQ(got.back().size(), size_t{GIFT_ANSWER_SIZE});
        sGIFT_ANSWER offer{};
        // The size check above must come first, since the copy takes GIFT_ANSWER_SIZE bytes from
        // the message. The item part of the structure stays zero.
        std::memcpy(&offer, got.back().data(), GIFT_ANSWER_SIZE);
        EXPECT_EQ(offer.hasItem, 0);
        ASSERT_EQ(offer.nextCode, owed[i]);
        const sINPUT_BOX_ANSWER claim = MakeInputBoxAnswer(0, static_cast<int32_t>(offer.nextCode));
        const BYTE* p = reinterpret_cast<const BYTE*>(&claim);
        // The claim goes through the server's message handling as raw bytes and not by a direct
        // call to ClaimGift, so the layout the client sends is tested with it.
        ASSERT_TRUE(SendHandled(client, Message(p, p + sizeof claim)));
        got = Drain(cl);
        const bool last = i + 1 == std::size(owed);
        // Two messages while a gift is still waiting, the gift and then the next offer; after the
        // third there is the gift alone. Hence front() is the gift, and back() serves the next
        // pass as the offer.
        ASSERT_EQ(got.size(), last ? 1u : 2u);
        sGIFT_ANSWER given{};
        ASSERT_TRUE(ReadMessage(got.front().data(), static_cast<int>(got.front().size()), &given));
        EXPECT_EQ(given.hasItem, 1);
        EXPECT_EQ(given.item.code, owed[i]);
        if (last) EXPECT_EQ(given.nextCode, 0u);
    }
    // The amounts are not compared in the loop, so this is what shows that the two money claims
    // took two different entries.
    for (const sGIFT_ENTRY& e : List().entries)
        EXPECT_EQ(e.inUse, 0);
}

// The claim as the client's input box sends it: the typed key's hash at +8, the gift's code at +12.
TEST_F(GiftItemsTest, AClaimAsTheClientSendsItGivesTheKeyedGift) {
    WriteGifts("* MONEY 700 \"with key\" 0 1234\n");
    // The key travels as a hash and not as text, so the test hashes the same characters that stand
    // in the file.
    const sINPUT_BOX_ANSWER claim =
        MakeInputBoxAnswer(static_cast<int32_t>(GetNameHash("1234")), static_cast<int32_t>(GIFT_CODE_MONEY));
    const BYTE* p = reinterpret_cast<const BYTE*>(&claim);
    testing_support::ScriptedClient client(cl.s);
    ASSERT_TRUE(SendHandled(client, Message(p, p + sizeof claim)));
    EXPECT_EQ(List().entries[0].inUse, 0) << "given";
    EXPECT_EQ(GiftKeyErrorsOf(player->szID), 0);
    const std::vector<Message> got = Drain(cl);
    // One answer, as no second gift is waiting to be offered.
    ASSERT_EQ(CountCode(got, MSG_INPUT_BOX_ANSWER), 1);
    sGIFT_ANSWER answer{};
    ASSERT_TRUE(ReadMessage(got.back().data(), static_cast<int>(got.back().size()), &answer));
    EXPECT_EQ(answer.hasItem, 1);
}

// A claim rewrites the gift file as the server writes it (doubled tabs after the first three words,
// the text in quotes, CR CR LF): the gifts left read back the same, whatever form the file had.
TEST_F(GiftItemsTest, AClaimRewritesTheGiftFileAndTheGiftsLeftReadBackTheSame) {
    // Each file holds money first and experience second. Claiming the money forces a rewrite, and
    // what remains must match left byte for byte before it is loaded again.
    const struct {
        const char* what;
        const char* file;
        // After the text come a tab, the fifth word, a tab, the key and CR CR LF. With 0 as fifth
        // word and no key that gives \t0\t\r\r\n; with neither, \t\t\r\r\n. An empty fifth word is
        // written as "" when a key follows, which keeps the key in sixth place.
        const char* left;
        const char* key; // the key the gift left takes
    } cases[] = {
        {"as the present file writes it", "*\tMONEY\t700\t\"gold\"\t0\r\n*\tEXP\t90\t\"the road\"\t0\r\n",
         "*\t\tEXP\t\t90\t\t\"the road\"\t0\t\r\r\n", nullptr},
        {"blanks and line feeds", "* MONEY 700 \"gold\"\n* EXP 90 \"exp\"\n",
         "*\t\tEXP\t\t90\t\t\"exp\"\t\t\r\r\n", nullptr},
        {"a quoted word with a blank before the key",
         "* MONEY 700 \"gold\"\r\n* EXP 90 \"exp\" \"two words\" 4711\r\n",
         "*\t\tEXP\t\t90\t\t\"exp\"\t\"two words\"\t4711\r\r\n", "4711"},
        {"an empty word before the key", "* MONEY 700 \"gold\"\n* EXP 90 \"\" \"\" 4711\n",
         "*\t\tEXP\t\t90\t\t\"\"\t\"\"\t4711\r\r\n", "4711"},
        {"doubled tabs and CR CR LF",
         "*\t\tMONEY\t\t700\t\t\"gold\"\t\t\r\r\n*\t\tEXP\t\t90\t\t\"exp\"\t\t\r\r\n",
         "*\t\tEXP\t\t90\t\t\"exp\"\t\t\r\r\n", nullptr},
    };
    char path[RECORD_PATH_SIZE];
    ASSERT_EQ(GetPostBoxPath(player->szID, path), 1);
    std::string file(path);
    for (char& c : file)
        if (c == '\\') c = '/';
    testing_support::ScriptedClient client(cl.s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteGifts(c.file);
        const sINPUT_BOX_ANSWER claim = MakeInputBoxAnswer(0, static_cast<int32_t>(GIFT_CODE_MONEY));
        const BYTE* p = reinterpret_cast<const BYTE*>(&claim);
        ASSERT_TRUE(SendHandled(client, Message(p, p + sizeof claim)));
        // Compared before the list is dropped and loaded again, so a difference in the bytes shows
        // here and one in the reading shows below.
        EXPECT_EQ(game.dir().read(file), c.left);
        Drain(cl);
        // What is left is the same gift, and its key still takes it.
        std::free(player->pGiftList);
        player->pGiftList = nullptr;
        ASSERT_EQ(rsLoadGiftList(player), 1);
        // The claimed gift is gone from the file, not just marked as spent, so the gift left moves
        // up to entry 0.
        ASSERT_EQ(List().count, 1);
        EXPECT_EQ(List().entries[0].code, GIFT_CODE_EXP);
        EXPECT_EQ(List().entries[0].amountValue, 90);
        // A null key in the row means the gift must load as keyless; the claim below then sends
        // hash 0.
        EXPECT_EQ(List().entries[0].hasKey, c.key ? 1 : 0);
        const int64_t exp = player->nExp64;
        ASSERT_EQ(ClaimGift(player, GIFT_CODE_EXP, c.key ? GetNameHash(c.key) : 0), 1);
        // Measured against the value just before the claim, because the same player gains 90 in
        // each of the five rows.
        EXPECT_EQ(player->nExp64, exp + 90);
        Drain(cl);
    }
}

// An item gift arrives signed and followed as the player's: the save that carries it is his.
TEST_F(GiftItemsTest, AClaimedItemComesSignedAndFollowed) {
    WriteGifts("* WA101 1 \"welcome\"\n");
    // Loaded ahead of the claim because the item's code is needed first: the file gives a short
    // name, and loading turns it into the code used below.
    ASSERT_EQ(rsLoadGiftList(player), 1);
    ASSERT_NE(List().entries[0].code, 0u) << "the gift names no known item";
    const uint32_t code = List().entries[0].code;
    // Appended under the code the list resolved, so this step has to come after the load. The
    // entry is cleared before it is filled, so nothing left in it can reach the gift.
    sDEF_ITEMINFO& def = ItemDefs[nItemDefs++];
    def = sDEF_ITEMINFO{};
    def.item.code = code;
    std::snprintf(def.item.name, sizeof def.item.name, "Thornwood Hatchet");
    def.item.price = 120;
    ASSERT_EQ(ClaimGift(player, code, 0), 1);
    const std::vector<Message> got = Drain(cl);
    ASSERT_EQ(CountCode(got, MSG_INPUT_BOX_ANSWER), 1);
    // Starts zeroed, so if no answer were read hasItem would be 0 and the assertion below would
    // stop the test.
    sGIFT_ANSWER answer{};
    for (const Message& m : got)
        if (static_cast<uint32_t>(GiftWordAt(m, 4)) == MSG_INPUT_BOX_ANSWER)
            ASSERT_TRUE(ReadMessage(m.data(), static_cast<int>(m.size()), &answer));
    ASSERT_EQ(answer.hasItem, 1);
    EXPECT_EQ(answer.item.code, code);
    EXPECT_NE(answer.item.serial, 0);
    EXPECT_TRUE(VerifyItemChecksum(&answer.item));
    // Looks the item up by the code, serial and checksum the client was sent, so the server must
    // have recorded exactly the copy it delivered. The result is an index, and 0 is a valid one.
    EXPECT_GE(FindCarriedItem(player, answer.item.code, answer.item.serial, answer.item.checksum), 0);
}

// Gold and experience come as a block that names which it is, with the amount at 204.
TEST_F(GiftItemsTest, AClaimedAmountComesInABlockThatNamesIt) {
    for (const uint32_t code : {GIFT_CODE_MONEY, GIFT_CODE_EXP}) {
        SCOPED_TRACE(testing::Message() << std::hex << code);
        WriteGifts(code == GIFT_CODE_MONEY ? "* MONEY 700 \"gold\"\n" : "* EXP 700 \"experience\"\n");
        // Neither line has a key, so hash 0 is accepted. WriteGifts has dropped the list of the
        // pass before, and the claim loads the new one.
        ASSERT_EQ(ClaimGift(player, code, 0), 1);
        const std::vector<Message> got = Drain(cl);
        sGIFT_ANSWER answer{};
        for (const Message& m : got)
            if (static_cast<uint32_t>(GiftWordAt(m, 4)) == MSG_INPUT_BOX_ANSWER)
                ASSERT_TRUE(ReadMessage(m.data(), static_cast<int>(m.size()), &answer));
        ASSERT_EQ(answer.hasItem, 1);
        EXPECT_EQ(answer.item.code, code);
        // The same field that is read by raw offset as 200 + 204 in the test of the right key,
        // here reached through the structure.
        EXPECT_EQ(answer.item.reserved204, 700);
    }
}

TEST_F(GiftItemsTest, CodeZeroOnlyListsTheNextGift) {
    WriteGifts("Hero21 MONEY 300 \"gold\"\n");
    // Returns 1 and leaves the entry in use: the single message is the 200-byte offer without an
    // item record.
    ASSERT_EQ(ClaimGift(player, 0, 0), 1);
    EXPECT_EQ(List().entries[0].inUse, 1);
    const std::vector<Message> got = Drain(cl);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].size(), size_t{GIFT_ANSWER_SIZE});
    EXPECT_EQ(static_cast<uint32_t>(GiftWordAt(got[0], 168)), GIFT_CODE_MONEY);
    EXPECT_EQ(GiftWordAt(got[0], 172), 300);
}

// A claim as the client answers the gift box: a gift leaves the account's file before it is
// given, and a removal that cannot be written gives nothing (and says why), so that no login gives
// it again.
TEST_F(GiftItemsTest, AGiftIsGivenOnlyOnceItsRemovalIsWritten) {
    // Code, serial and checksum are fixed values, so the delivered item can be looked up exactly
    // and removed again between the cases.
    const sITEMINFO kept = [] {
        sITEMINFO i = {};
        i.code = 0x01010100;
        i.serial = 51;
        i.checksum = 52;
        std::snprintf(i.name, sizeof i.name, "Kept axe");
        return i;
    }();
    // The structure's raw bytes are the file's whole content. A gift written as @kept takes its
    // item from kept.itm.
    game.dir().write("LogItemData/kept.itm", std::string(reinterpret_cast<const char*>(&kept), sizeof kept));
    ScriptedClient client(cl.s);
    const auto claim = [&](uint32_t code) {
        const sINPUT_BOX_ANSWER m = MakeInputBoxAnswer(0, static_cast<int32_t>(code));
        const BYTE* p = reinterpret_cast<const BYTE*>(&m);
        EXPECT_TRUE(SendHandled(client, Message(p, p + sizeof m)));
    };
    // Makes the replacing of a file fail just before its rename, and just for paths containing
    // PostBox. Other files are still written, so a refused gift can be put down to the gift file.
    const auto failWrites = [](bool fail) {
        const file_replace::BeforeRenameHook postBoxFails = [](const char* temp) {
            return !std::strstr(temp, "PostBox");
        };
        file_replace::SetBeforeRenameHook(fail ? postBoxFails : nullptr);
    };
    // Takes the hook away even when an assertion leaves the test early; otherwise later tests
    // would also fail to write their gift files.
    testing_support::OnExit unhook([] { file_replace::SetBeforeRenameHook(nullptr); });
    struct Case {
        const char* what;
        const char* gifts;
        uint32_t code;
        bool diskFull;
        bool given;
    } cases[] = {
        {"gold", "* MONEY 700 \"gold\"\n", GIFT_CODE_MONEY, false, true},
        {"gold on a full disk", "* MONEY 700 \"gold\"\n", GIFT_CODE_MONEY, true, false},
        {"a kept item", "* @kept 1 \"kept\"\n", GIFT_CODE_BACKUP, false, true},
        {"a kept item on a full disk", "* @kept 1 \"kept\"\n", GIFT_CODE_BACKUP, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteGifts(c.gifts);
        // The third case gives the very item the fourth must not give. Without this removal the
        // fourth would still find it on the player.
        RemoveTrackedItem(player, kept.code, kept.serial, kept.checksum);
        const int money = player->nMoney;
        // The failure covers the claim alone: the gifts are already in place, and the hook is gone
        // again before the checks read the file.
        failWrites(c.diskFull);
        claim(c.code);
        failWrites(false);
        const std::vector<Message> got = Drain(cl);
        int delivered = 0, withItem = 0, told = 0;
        for (const Message& m : got) {
            // The two kinds of gift arrive differently: gold as an answer with its item flag set,
            // the kept item as a MSG_ITEM_RECEIVED message. Counting both catches a gift that
            // comes by the wrong way or by both.
            delivered += static_cast<uint32_t>(GiftWordAt(m, 4)) == MSG_ITEM_RECEIVED;
            withItem +=
                static_cast<uint32_t>(GiftWordAt(m, 4)) == MSG_INPUT_BOX_ANSWER && GiftWordAt(m, 192) == 1;
            // Searches the whole message for the server's own text, so the check does not depend
            // on where the text begins.
            told +=
                static_cast<uint32_t>(GiftWordAt(m, 4)) == MSG_MESSAGE_TEXT &&
                std::string(m.begin(), m.end()).find(ServerText(TEXT_GIFT_NOT_SAVED)) != std::string::npos;
        }
        const bool gold = c.code == GIFT_CODE_MONEY;
        // For gold that is given the row expects withItem 1, delivered 0 and 700 more money. For a
        // kept item that is given it expects 0, 1 and no change in money. On a full disk all of
        // these stay at nothing and told is 1 instead.
        EXPECT_EQ(withItem, gold && c.given ? 1 : 0);
        EXPECT_EQ(delivered, !gold && c.given ? 1 : 0);
        EXPECT_EQ(player->nMoney, money + (gold && c.given ? 700 : 0)) << "the gold the player may hold";
        EXPECT_EQ(FindCarriedItem(player, kept.code, kept.serial, kept.checksum) >= 0, !gold && c.given);
        EXPECT_EQ(told, c.given ? 0 : 1);
        // What the next login finds.
        std::free(player->pGiftList);
        player->pGiftList = nullptr;
        ASSERT_EQ(rsLoadGiftList(player), 1);
        // Read from the file again and not from the list the claim changed. With the gift removed
        // the load still returns 1 and entry 0 is unused; with the write refused the gift is there
        // to be claimed later.
        EXPECT_EQ(List().entries[0].inUse, c.given ? 0 : 1);
    }
}

// The timed gifts of a new character by stage and class, as the player's upkeep gives them: the
// item named by the first-item hint, the next stage a minute on.
TEST_F(GiftItemsTest, TimedGiftsGoByStageAndClass) {
    const uint32_t codes[] = {0x01060100, 0x01080100, 0x01040100, 0x010A0100, 0x01090100, 0x010B0100,
                              0x01070100, 0x01010100, 0x01030100, 0x02050100, 0x02010100, 0x08020100};
    // Defines each code the table or the random choice can expect, so an item missing from the
    // definitions cannot be the cause of a failure.
    for (const uint32_t code : codes) {
        sDEF_ITEMINFO& def = ItemDefs[nItemDefs++];
        def = sDEF_ITEMINFO{};
        def.item.code = code;
        std::snprintf(def.item.name, sizeof def.item.name, "Gift %08X", code);
    }
    constexpr uint32_t RANDOM = 0; // one of 0x01070100, 0x01010100, 0x01030100 by rand() mod 3
    // The two functions part at stage 1 for classes 9, 10 and 11: class 10, for instance, gets
    // 0x01090100 from one and 0x010A0100 from the other. In the other rows they agree.
    const struct {
        int stage, cls;
        uint32_t plain, twin; // GiveTimedGift, GiveTimedGiftB
    } cases[] = {
        {1, 3, 0x01060100, 0x01060100}, {1, 5, 0x01080100, 0x01080100}, {1, 7, 0x01040100, 0x01040100},
        {1, 8, 0x01040100, 0x01040100}, {1, 9, 0x010A0100, RANDOM},     {1, 10, 0x01090100, 0x010A0100},
        {1, 11, 0x010B0100, RANDOM},    {1, 1, RANDOM, RANDOM},         {1, 2, RANDOM, RANDOM},
        {2, 7, 0x02050100, 0x02050100}, {2, 8, 0x02050100, 0x02050100}, {2, 3, 0x02010100, 0x02010100},
        {3, 7, 0x08020100, 0x08020100}, {5, 1, 0x08020100, 0x08020100},
    };
    const uint32_t randomCodes[3] = {0x01070100, 0x01010100, 0x01030100};
    for (const auto& c : cases)
        for (const bool twin : {false, true}) {
            SCOPED_TRACE(testing::Message() << "stage " << c.stage << " class " << c.cls << " twin " << twin);
            player->nGiftStage = c.stage;
            player->CharInfo.classCode = c.cls;
            uint32_t expected = twin ? c.twin : c.plain;
            Drain(cl);
            // The seed changes with the class, so the random rows do not all rest on one draw:
            // class 1 uses seed 6, class 11 seed 16.
            const unsigned seed = 5u + static_cast<unsigned>(c.cls);
            win_srand(seed);
            // Makes the draw the server will make. Seeding again afterwards lets the server's
            // first win_rand() return the same number; without that it would get the second number
            // of the sequence.
            if (expected == RANDOM) expected = randomCodes[win_rand() % 3];
            win_srand(seed);
            ASSERT_EQ(twin ? GiveTimedGiftB(player) : GiveTimedGift(player), 1);
            const std::vector<Message> got = Drain(cl);
            ASSERT_EQ(CountCode(got, MSG_GUIDE_PAGE), 1);
            for (const Message& m : got)
                if (static_cast<uint32_t>(GiftWordAt(m, 4)) == MSG_GUIDE_PAGE)
                    EXPECT_EQ(static_cast<uint32_t>(GiftWordAt(m, 12)), expected);
            EXPECT_EQ(player->nGiftStage, c.stage + 1);
            // Exact equality holds because both sides use dwServerTick, which stands still during
            // the call, and not the running clock.
            EXPECT_EQ(player->dwGiftTime, dwServerTick + TIMED_GIFT_GAP_MS);
        }
    // Past the fifth stage nothing more comes and the stage stays.
    player->nGiftStage = 6;
    Drain(cl);
    // Still returns 1: having nothing more to give counts as success, so the message count and the
    // stage are what show that nothing happened.
    EXPECT_EQ(GiveTimedGift(player), 1);
    EXPECT_EQ(CountCode(Drain(cl), MSG_GUIDE_PAGE), 0);
    EXPECT_EQ(player->nGiftStage, 6);
}

TEST_F(GiftItemsTest, TheHeldListKeepsSixtyThreeAndReplacesTheSmallestIndex) {
    // Fills the list to its limit with rising codes from 0x01010110, so entry 0 holds the smallest
    // one and is the first to be replaced.
    for (int i = 0; i < HELD_ITEMS_LISTED; ++i)
        AddHeldItem(player, 0x01010100 + 0x10 + i, i, i);
    EXPECT_EQ(AddHeldItem(player, 0x04010100, 1, 1), 1);
    EXPECT_EQ(player->nHeldItems, HELD_ITEMS_LISTED) << "potions are not listed";
    // The new code is lower than all those listed and still gets in: the rule picks which old
    // entry goes and does not compare the newcomer with it.
    AddHeldItem(player, 0x01010105, 9, 9);
    EXPECT_EQ(player->nHeldItems, HELD_ITEMS_LISTED);
    EXPECT_EQ(player->HeldItems[0].code, 0x01010105) << "the entry of the smallest item index went";
    EXPECT_EQ(player->HeldItems[1].code, 0x01010111);
    AddHeldItem(player, 0x01010105, 9, 9);
    EXPECT_EQ(player->HeldItems[1].code, 0x01010111) << "a listed item is not added twice";
}

TEST_F(GiftItemsTest, TheHeldListAsksForASaveOnceItHoldsMoreThanSixteen) {
    // Empties the connection before the call, so the number returned belongs to this one addition.
    const auto add = [&](int32_t code) {
        Drain(cl);
        EXPECT_EQ(AddHeldItemAndSave(player, code, 1, 2), 1);
        return CountCode(Drain(cl), MSG_SAVE_NOW);
    };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(add(0x01010100 + i), 0) << i + 1 << " listed";
    // The first sixteen pass without a request; this one makes the list seventeen long and is the
    // first to ask for a save.
    EXPECT_EQ(add(0x01010100 + 16), 1) << "the seventeenth";
    // The list is still longer than sixteen here, so its length alone does not trigger a save:
    // something must have been appended.
    EXPECT_EQ(add(0x01010100 + 16), 0) << "already listed: nothing appended";
    EXPECT_EQ(add(0x04010100), 0) << "a potion is not listed";
    EXPECT_EQ(add(0x01010100 + 17), 1);
}

// Adds a second player on the same spot. The player of the base fixture is the buyer, and his 5000
// gold is the limit the amounts in the tests are measured against.
class ItemOfferTest : public GiftItemsTest {
  protected:
    void SetUp() override {
        GiftItemsTest::SetUp();
        seller = EnterAt(&sellerClient, 22, 0, 0);
        ASSERT_NE(seller, nullptr);
        player->nMoney = 5000;
    }
    // Serial 7 and checksum 8 are fixed and match the TrackItem calls below. An offer thus names
    // the seller's tracked item as long as the code is the same too.
    static sPSHOP_PURCHASE_MESSAGE Offer(uint32_t code, int count, int amount, int step) {
        sPERSONAL_SHOP_PURCHASE p{};
        p.code = code;
        p.checksum = 8;
        p.serial = 7;
        p.count = count;
        p.price = amount;
        p.step = step;
        return MakePersonalShopPurchase(0, 0, p);
    }
    Client sellerClient;
    rsPLAYINFO* seller = nullptr;
};

TEST_F(ItemOfferTest, OffersAreAcceptedOnlyWhenEverythingIsThere) {
    TrackItem(seller, 0x01010100, 7, 8);
    struct Case {
        const char* what;
        uint32_t code;
        int count, amount;
        int expected;
    };
    const Case cases[] = {
        {"a held item within the money", 0x01010100, 0, 100, 1},
        {"more than the buyer has", 0x01010100, 0, 6000, 0},
        {"a negative amount", 0x01010100, 0, -1, 0},
        {"an item the seller lacks", 0x01020100, 0, 100, 0},
        {"a potion count below one", 0x04010100, 0, 100, 0},
        {"above the offer limit", 0x01010100, 0, ITEM_OFFER_MAX_AMOUNT + 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the time of the next permitted offer into the past, so a case is judged by its
        // contents and not by how soon it follows the one before.
        player->dwTradeNext = dwServerTick - 1;
        sPSHOP_PURCHASE_MESSAGE m = Offer(c.code, c.count, c.amount, PSHOP_BUY_REQUEST);
        // The first argument is the one who sends the message: the buyer for a request, the seller
        // for the handing over.
        EXPECT_EQ(CheckItemOffer(player, seller, &m), c.expected);
    }
    // Six requests were made and one accepted, so refused ones leave no offer behind.
    EXPECT_EQ(player->nTradeOffers, 1);
    player->dwTradeNext = dwServerTick - 1;
    seller->nField = 3;
    // The same request as the accepted first case, so the field is the one thing that can refuse
    // it.
    sPSHOP_PURCHASE_MESSAGE far = Offer(0x01010100, 0, 100, PSHOP_BUY_REQUEST);
    EXPECT_EQ(CheckItemOffer(player, seller, &far), 0) << "the traders must share a field";
    seller->nField = 0;

    // The seller hands it over: the offer is in the buyer's ring.
    sPSHOP_PURCHASE_MESSAGE done = Offer(0x01010100, 0, 100, PSHOP_BUY_DONE);
    EXPECT_EQ(CheckItemOffer(seller, player, &done), 1);
    // TRACK_FULL is the lookup's result for an item that is not there, while a found item gives an
    // index from 0 up. Together the two checks show that the item moved and was not copied.
    EXPECT_EQ(FindTrackedItem(seller, 0x01010100, 7, 8), TRACK_FULL);
    EXPECT_GE(FindTrackedItem(player, 0x01010100, 7, 8), 0);
    sPSHOP_PURCHASE_MESSAGE again = Offer(0x01010100, 0, 100, PSHOP_BUY_DONE);
    EXPECT_EQ(CheckItemOffer(seller, player, &again), 0) << "the item is gone";
    // The roles are turned round here: the player hands over, and the seller has made no offer
    // that this could settle.
    sPSHOP_PURCHASE_MESSAGE other = Offer(0x01010100, 0, 99, PSHOP_BUY_DONE);
    EXPECT_EQ(CheckItemOffer(player, seller, &other), 0) << "never offered";
}

// A shop's potions are bought by the counts of every potion code: the seller's count goes to the
// buyer with the price, none beyond what he holds; while potions are not counted there is no count
// to hold them against and the purchase goes through.
TEST_F(ItemOfferTest, PotionsOfAShopMoveByTheirCounts) {
    constexpr uint32_t TONIC = 0x04020100, NECTAR = 0x04020500; // a counter's code, and another
    struct Case {
        const char* what;
        int32_t counting;
        uint32_t code;
        int held, bought;
        int expected;
        // With 5 held and 3 bought the seller keeps 2 and the buyer has 3. With 2 held and 3
        // bought nothing moves, so 2 and 0 remain.
        int sellerLeft, buyerGot; // counted afterwards
    };
    const Case cases[] = {
        {"tonics held", 1, TONIC, 5, 3, 1, 2, 3},
        {"nectars held", 1, NECTAR, 5, 3, 1, 2, 3},
        {"more nectars than held", 1, NECTAR, 2, 3, 0, 2, 0},
        {"not counted", 0, NECTAR, 0, 3, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Holds for one pass and then puts the former setting back, so the uncounted case does not
        // affect what runs later.
        const ScopedValue<int32_t> counting{RecordSettings.potionSetting, c.counting};
        ClearHeldPotions(player);
        ClearHeldPotions(seller);
        AddHeldPotions(seller, c.code, c.held);
        // Forgets the offers of earlier passes, so the handing over can settle none but the offer
        // made in this pass.
        player->nTradeOffers = 0;
        player->dwTradeNext = dwServerTick - 1;
        player->nMoney = seller->nMoney = 5000;
        sPSHOP_PURCHASE_MESSAGE offer = Offer(c.code, c.bought, 100, PSHOP_BUY_REQUEST);
        const int asked = CheckItemOffer(player, seller, &offer);
        sPSHOP_PURCHASE_MESSAGE done = Offer(c.code, c.bought, 100, PSHOP_BUY_DONE);
        // The handing over is tried only if the request was accepted. The row therefore states
        // whether the whole sale went through, not which of its two steps refused it.
        EXPECT_EQ(asked && CheckItemOffer(seller, player, &done), c.expected);
        EXPECT_EQ(GetHeldPotions(seller, c.code), c.sellerLeft);
        EXPECT_EQ(GetHeldPotions(player, c.code), c.buyerGot);
        EXPECT_EQ(player->nMoney + seller->nMoney, 10000) << "the price changes hands, none made";
    }
}

TEST_F(ItemOfferTest, TheSoldAnswerIsTheOfferSizeWhateverTheClientClaims) {
    // Discards what the two entries sent, so the first pass can demand exactly one message.
    Drain(cl);
    for (const int32_t claimed : {PSHOP_BUY_SIZE, 4000, -1, 0}) {
        SCOPED_TRACE(claimed);
        player->dwTradeNext = dwServerTick - 1;
        sPSHOP_PURCHASE_MESSAGE m = Offer(0x01020100, 0, 100, PSHOP_BUY_REQUEST);
        // Overwrites the size inside the message with the true one, one far too large, a negative
        // one and zero. The answer must have its own fixed size in each case and not echo this
        // field.
        m.head.size = claimed;
        EXPECT_EQ(CheckItemOffer(player, seller, &m), 0) << "the seller lacks the item";
        const std::vector<Message> got = Drain(cl);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].size(), size_t{PSHOP_BUY_SIZE});
        sPSHOP_PURCHASE_MESSAGE answer;
        ASSERT_TRUE(ReadMessage(got[0].data(), static_cast<int>(got[0].size()), &answer));
        EXPECT_EQ(answer.head.size, PSHOP_BUY_SIZE);
        EXPECT_EQ(answer.purchase.step, PSHOP_BUY_SOLD);
        // The refusal comes back to the buyer's connection and names the seller as receiver and
        // the buyer as sender, as in the request it answers.
        EXPECT_EQ(answer.receiverId, seller->dwSerial);
        EXPECT_EQ(answer.senderId, player->dwSerial);
    }
}

// A sale moves the price from the buyer to the seller once: whatever the answers, the two hold as
// much gold together as before, and the item is in one place.
TEST_F(ItemOfferTest, ASaleMovesThePriceOnceAndMakesNoGold) {
    TrackItem(seller, 0x01010100, 7, 8);
    seller->nMoney = 1000;
    // Widened before adding, so the sum is not limited to the range of the money fields. Here it
    // is 5000 + 1000 = 6000.
    const int64_t before = static_cast<int64_t>(player->nMoney) + seller->nMoney;
    player->dwTradeNext = dwServerTick - 1;
    sPSHOP_PURCHASE_MESSAGE offer = Offer(0x01010100, 0, 300, PSHOP_BUY_REQUEST);
    ASSERT_EQ(CheckItemOffer(player, seller, &offer), 1);
    struct Case {
        const char* what;
        int amount, step;
        int expected;
        int buyerMoney;
    };
    // The rows run in order on one offer, made above for 300. A wrong price leaves that offer
    // open, the right one takes the buyer from 5000 to 4700 and the seller from 1000 to 1300, and
    // the repeat changes nothing.
    const Case cases[] = {
        {"a sale at a price never offered", 301, PSHOP_BUY_DONE, 0, 5000},
        {"the sale as offered", 300, PSHOP_BUY_DONE, 1, 4700},
        {"the same sale again", 300, PSHOP_BUY_DONE, 0, 4700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sPSHOP_PURCHASE_MESSAGE m = Offer(0x01010100, 0, c.amount, c.step);
        EXPECT_EQ(CheckItemOffer(seller, player, &m), c.expected);
        EXPECT_EQ(player->nMoney, c.buyerMoney);
        EXPECT_EQ(static_cast<int64_t>(player->nMoney) + seller->nMoney, before);
    }
    // The item comes back to the seller: the old answer still pays nothing, as the offer is settled.
    TrackItem(seller, 0x01010100, 7, 8);
    sPSHOP_PURCHASE_MESSAGE replay = Offer(0x01010100, 0, 300, PSHOP_BUY_DONE);
    EXPECT_EQ(CheckItemOffer(seller, player, &replay), 0);
    EXPECT_EQ(static_cast<int64_t>(player->nMoney) + seller->nMoney, before);
}

} // namespace
