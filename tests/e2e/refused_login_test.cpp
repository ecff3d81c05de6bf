// A login the server refuses, as a new user meets it against the project's own server: the id
// typed with no password, or an existing account's wrong password; the message box waited out and
// dismissed with a press over the login-server list, Back to the login panel with the id kept, the
// password box emptied by the player; then the right password and the character selection screen.
#include "play_against_server_fixture.h"

#include "clan/clan_windows.h"

namespace e2e {

class RefusedLoginTest : public PlayAgainstServerTest {
  protected:
    void TearDown() override {
        // The scenarios end on the character selection, whose clan module loaded its images; the
        // game's end, which lets them go, never comes.
        CloseClanModule();
        PlayAgainstServerTest::TearDown();
    }
    OpeningScreen& Opening() { return *lpOpeningScreen; }
    POINT At(int dx, int dy) { return {Opening().originX + dx, Opening().originY + dy}; }
    // The panel's places, from the opening screen's layout.
    POINT AccountBox() { return At(287, 318); }
    POINT PasswordBox() { return At(287, 368); }
    POINT BackButton() { return At(294, 425); } // the New button's place on the panel
    POINT OnlyRow() { return At(300, 315 + (90 - 12) / 2 + 6); }

    void ClickAt(POINT p) { Click(p.x, p.y); }
    // The stars the next frame draws in the password box.
    int StarsDrawn() {
        testing_support::TextRecordingFont recorder;
        {
            ScopedValue<ID3DXFont*> font{TextFont, &recorder};
            Frames(1);
        }
        int stars = 0;
        for (const auto& row : recorder.rows)
            if (row.text == "*" && row.y == Opening().originY + 363) ++stars;
        return stars;
    }

    void ToTheLoginPanel() {
        ASSERT_NE(lpOpeningScreen, nullptr);
        Click(400, 300); // past the opening
        ASSERT_TRUE(FramesUntil([&] { return Opening().state == 2 && ActiveChatEdit == ChatEdit; }, 20s));
    }
    // Enter on the panel: the login-server list shows.
    void Enter() {
        Key(VK_RETURN);
        ASSERT_TRUE(FramesUntil([&] { return Opening().state == 5; })) << "state " << Opening().state;
    }
    // The login server's row clicked: the answer is a message or the game-server list.
    void ClickTheLoginServer() {
        ClickAt(OnlyRow());
        ASSERT_TRUE(FramesUntil([&] { return Opening().state == 3 || Opening().errorMessage != 0; }))
            << "the click on the login server led nowhere: state " << Opening().state << " waiting "
            << Opening().waiting << " status " << LoginStatus << "\n"
            << ServerLogs();
    }
    // The message box waited out until a press takes it, then a press away from the lists.
    void DismissTheMessage() {
        ASSERT_TRUE(FramesUntil([&] { return Opening().errorSteps >= 160; }));
        ASSERT_NE(Opening().errorMessage, 0) << "the message went by itself before a press could take it";
        Click(WinSizeX / 2, 20);
        ASSERT_EQ(Opening().errorMessage, 0);
    }
    // Back on the login-server list: the panel, its field taken again.
    void Back() {
        ClickAt(BackButton());
        ASSERT_TRUE(FramesUntil([&] { return Opening().state == 2 && ActiveChatEdit == ChatEdit; }))
            << "state " << Opening().state;
    }
    void TypeInto(POINT box, int field, const char* text) {
        ClickAt(box);
        ASSERT_EQ(Opening().focusField, field);
        Type(text);
    }
    // The account and its password typed as a player types them, Enter, the login server's row.
    void TypeBothAndClickTheLoginServer() {
        Type(kAccount);
        Type("\t");
        Type(kPassword);
        ASSERT_NO_FATAL_FAILURE(Enter());
        ASSERT_NO_FATAL_FAILURE(ClickTheLoginServer());
    }
    // From the game-server list: the server chosen, the character selection shows.
    void ChooseTheGameServer() {
        if (Opening().notice[0]) ASSERT_NO_FATAL_FAILURE(CloseNotice());
        ASSERT_EQ(GameServerCount, 1);
        ClickAt(OnlyRow());
        ASSERT_TRUE(FramesUntil([&] { return StartScreenState == 2 && lpCharSelectScreen; }, 20s))
            << "state " << Opening().state << " shown " << Opening().shownState << " message "
            << Opening().errorMessage;
    }

    // The refused login's message over the login-server list; once it goes, the list stays; Back to
    // the login panel with the id kept, the password box taken and the refused password erased (no
    // star drawn where its were); the right password typed, and the login goes through.
    void RefusedThenRight(int refusal) {
        ASSERT_NO_FATAL_FAILURE(ClickTheLoginServer());
        ASSERT_EQ(Opening().errorMessage, refusal) << ServerLogs();
        EXPECT_EQ(Opening().state, 5) << "the message shows over the list the row was clicked on";
        ASSERT_NO_FATAL_FAILURE(DismissTheMessage());
        EXPECT_EQ(Opening().state, 5) << "the list stays when the message goes";
        ASSERT_NO_FATAL_FAILURE(Back());
        EXPECT_EQ(Opening().shownState, 2);
        EXPECT_STREQ(LoginAccount, account) << "the id is kept";
        ASSERT_NO_FATAL_FAILURE(TypeInto(PasswordBox(), 1, ""));
        Type(std::string(std::strlen(Opening().password), '\b').c_str());
        EXPECT_STREQ(Opening().password, "");
        Frames(2);
        KeepFrame("back_at_the_panel.png");
        EXPECT_EQ(StarsDrawn(), 0) << "the refused password's stars are still drawn";
        Type(kPassword);
        Frames(2);
        EXPECT_EQ(StarsDrawn(), static_cast<int>(std::strlen(kPassword)));
        ASSERT_NO_FATAL_FAILURE(Enter());
        ASSERT_NO_FATAL_FAILURE(ClickTheLoginServer());
        ASSERT_EQ(Opening().errorMessage, 0) << ServerLogs();
        ASSERT_EQ(Opening().state, 3);
        ASSERT_NO_FATAL_FAILURE(ChooseTheGameServer());
        EXPECT_TRUE(server->Logged(std::string("ID( ") + kAccount + " ) logged in")) << ServerLogs();
    }
};

// A new id with no password: the client sends it as typed; the local server makes no account
// without a password and asks for the password again (not the id, which was right); the id kept
// and a password typed, the login makes the account.
TEST_F(RefusedLoginTest, ANewIdWithNoPasswordIsRefusedAndTheNextTryWithOneGetsIn) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(ToTheLoginPanel());
    Type(kAccount);
    ASSERT_NO_FATAL_FAILURE(Enter());
    RefusedThenRight(3);
    EXPECT_STREQ(LoginAccount, kAccount);
}

// An existing account's wrong password: refused with the password's message; the right one gets in.
TEST_F(RefusedLoginTest, AWrongPasswordIsRefusedAndTheNextTryWithTheRightOneGetsIn) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(ToTheLoginPanel());
    // The account made by its first login, then Back from the game-server list.
    ASSERT_NO_FATAL_FAILURE(TypeBothAndClickTheLoginServer());
    ASSERT_EQ(Opening().state, 3) << ServerLogs();
    if (Opening().notice[0]) ASSERT_NO_FATAL_FAILURE(CloseNotice());
    ASSERT_NO_FATAL_FAILURE(Back());

    ASSERT_NO_FATAL_FAILURE(TypeInto(PasswordBox(), 1, ""));
    Type(std::string(std::strlen(kPassword), '\b').c_str());
    Type("wrongmoss");
    ASSERT_NO_FATAL_FAILURE(Enter());
    RefusedThenRight(3);
}

// The login server not up yet when the row is clicked: it cannot be reached; once it is up, the
// row clicked again logs in with the password typed before.
TEST_F(RefusedLoginTest, ALoginServerNotYetUpIsTriedAgainWithThePasswordTyped) {
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(ToTheLoginPanel());
    ASSERT_NO_FATAL_FAILURE(TypeBothAndClickTheLoginServer());
    ASSERT_EQ(Opening().errorMessage, 1) << "no server listens";
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(DismissTheMessage());
    ASSERT_NO_FATAL_FAILURE(ClickTheLoginServer());
    ASSERT_EQ(Opening().errorMessage, 0) << ServerLogs();
    ASSERT_EQ(Opening().state, 3);
    ASSERT_NO_FATAL_FAILURE(ChooseTheGameServer());
}

} // namespace e2e
