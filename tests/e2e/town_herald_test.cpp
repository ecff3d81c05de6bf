// The timed boss event's herald in the home town, against the project's own server: a new character
// declines the welcome gift the server offers as he enters, walks up to Orla the Herald in the back
// row of the town's NPCs and clicks her, and the event window opens with the countdown to the next
// full hour of the server's clock and the boss of that hour.
#include "play_against_server_fixture.h"

#include "items/inventory_window.h"
#include "support/server_process.h"
#include "widgets/grand_fury.h"
#include "widgets/window.h"

namespace e2e {

constexpr char kOrla[] = "Orla the Herald";
// She stands in the back row; the front row leaves a gap before her, between Ida and Orin.
constexpr POINT kOrlaAt{2840, -18620};

class TownHeraldTest : public PlayAgainstServerTest {
  protected:
    static bool EventWindowShown() {
        const CGrandFury* fury = GetGrandFury();
        return fury && fury->window && fury->window->mainWindow && fury->window->mainWindow->visible;
    }

    // Clicked until the window opens; a few frames more, so that the kept frame shows it drawn.
    void TalkToOrla() {
        ASSERT_NO_FATAL_FAILURE(TalkTo(kOrla, kOrlaAt, [] { return EventWindowShown(); }));
        int frames = 0;
        FramesUntil([&] { return ++frames > 3; }, 5s);
        KeepFrame("event_window.png");
    }
};

TEST_F(TownHeraldTest, ANewCharacterOpensTheEventWindowAtOrla) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(LogIn(""));
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3));
    ASSERT_NO_FATAL_FAILURE(DeclineTheWelcomeGift());
    ASSERT_NO_FATAL_FAILURE(TalkToOrla());
    // The server's countdown runs to the next full hour; the window has ticked it since.
    const CGrandFury* fury = GetGrandFury();
    EXPECT_GE(fury->countdown, 1u);
    EXPECT_LE(fury->countdown, 3600u);
    EXPECT_EQ(fury->bossAlive, 0);
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
}

} // namespace e2e
