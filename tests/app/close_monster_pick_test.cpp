// A monster standing against the player, or inside the player's model on the screen: the pointer
// over it, a frame before the press, as a player moves it, makes it the hovered unit, and the press
// attacks it. The player's own model never hides a unit from the pointer; only a unit too near
// the camera (within 96 units of it, as a camera zoomed close to the player puts one) is not picked.
#include "play_session_fixture.h"

#include "app/mouse_actions.h"
#include "engine/camera_state.h"
#include "interface/interface_states.h"
#include "support/kept_globals.h"

#include <cstdlib>

namespace close_monster {

using namespace play_session;

// Where the monster stands: so many whole units from the player, toward the camera, away from it
// (behind the player, inside the player's model as the camera sees it) or to one side.
enum class Side { TowardCamera, BehindPlayer, Left, Right };

struct CloseCase {
    const char* name;
    int units;
    Side side;
    int pitch, distance; // a manual camera; a distance of 0: the fixed camera a new character starts with
    bool picked;
};

const CloseCase kCases[] = {
    {"4 toward the camera", 4, Side::TowardCamera, 0, 0, true},
    {"4 behind the player", 4, Side::BehindPlayer, 0, 0, true},
    {"4 to the left", 4, Side::Left, 0, 0, true},
    {"4 to the right", 4, Side::Right, 0, 0, true},
    {"14 toward the camera", 14, Side::TowardCamera, 0, 0, true},
    {"14 behind the player", 14, Side::BehindPlayer, 0, 0, true},
    {"14 to the left", 14, Side::Left, 0, 0, true},
    {"14 to the right", 14, Side::Right, 0, 0, true},
    {"4 behind the player, camera 100 units away", 4, Side::BehindPlayer, 384, 100, true},
    {"14 to the left, camera 100 units away", 14, Side::Left, 384, 100, true},
    // Nearer the camera than 96 units: not picked, wherever the pointer is.
    {"14 toward a flat camera 100 units away", 14, Side::TowardCamera, 48, 100, false},
    {"4 behind the player, camera at its nearest", 4, Side::BehindPlayer, 384, 34, false},
};

// The camera the cases turn and the pointer's state the presses leave, put back after the test.
struct CameraGlobals {
    testing_support::KeptGlobals kept;
    CameraGlobals() {
        kept.Keep(InterfaceMainBar::cameraMode), kept.Keep(CameraPitch), kept.Keep(CameraPitchDrawn);
        kept.Keep(CameraPitchGoal), kept.Keep(CameraDistance), kept.Keep(CameraDistanceDrawn);
        kept.Keep(CameraZoomGoal), kept.Keep(CameraYaw), kept.Keep(CameraAutoFollow);
        kept.Keep(MousePosX), kept.Keep(MousePosY), kept.Keep(MouseViewX), kept.Keep(MouseViewY);
        kept.Keep(LeftButtonHeld), kept.Keep(ClickCounter), kept.Keep(PortraitState);
    }
};

// The monster's offset from the player on the ground, by the camera's heading.
smVEC3 OffsetFor(const CloseCase& c) {
    const int d = c.units * 256;
    switch (c.side) {
    case Side::TowardCamera:
        smRotatePoint(0, 0, -d, 0, CameraYaw, 0);
        break;
    case Side::BehindPlayer:
        smRotatePoint(0, 0, d, 0, CameraYaw, 0);
        break;
    case Side::Left:
        smRotatePoint(-d, 0, 0, 0, CameraYaw, 0);
        break;
    case Side::Right:
        smRotatePoint(d, 0, 0, 0, CameraYaw, 0);
        break;
    }
    return TransformResult;
}

class CloseMonsterTest : public PlaySessionTest {
  protected:
    // Frames until pred holds, each position the player streams answered (in real time, bounded)
    // before the game goes on: the frames do not outrun the monster's stream, which the game
    // stops drawing after a silence; at most rounds positions.
    template <class Pred> bool StreamedUntil(Pred pred, int rounds) {
        smUNIT* monster = Monster();
        for (int i = 0; i < rounds; ++i) {
            const int streamed = PeerCount(MSG_UNIT_STATE_PACKED);
            const DWORD lastPosition = NetworkUpkeep.lastPositionTime;
            if (!FramesUntil([&] { return pred() || NetworkUpkeep.lastPositionTime != lastPosition; }, 100))
                return false;
            if (pred()) return true;
            const DWORD answeredAfter = GameClock;
            if (!PeerTook(MSG_UNIT_STATE_PACKED, streamed + 1)) return false;
            if (!PumpUntil([&] { return monster->lastUpdateTime >= answeredAfter; })) return false;
        }
        return pred();
    }
};

TEST_F(CloseMonsterTest, AMonsterAgainstThePlayerIsPickedByThePointerAndAttacked) {
    CameraGlobals camera;
    ASSERT_NO_FATAL_FAILURE(EnterGame());
    smUNIT* own = PlayerUnit;
    ASSERT_NO_FATAL_FAILURE(WalkIntoTheForest());
    // The pointer away from the screen's edges, where it would turn a manual camera.
    Input(WM_MOUSEMOVE, 0, MAKELPARAM(400, 60));
    // The server answers every blow with nothing: the monster stands and lives through them all.
    peer->Answer(MSG_ATTACK, {});

    const smVEC3 first = OffsetFor(kCases[0]);
    ASSERT_NO_FATAL_FAILURE(AnnounceMonster(own->pX + first.x, own->pY, own->pZ + first.z, true));
    smUNIT* monster = Monster();

    for (const CloseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(FramesUntil([&] { return own->motion->stateCode == MOTION_STATE_STAND; }, 300));
        if (c.distance) {
            InterfaceMainBar::cameraMode = CAMERA_MODE_MANUAL;
            CameraPitch = CameraPitchDrawn = c.pitch;
            CameraPitchGoal = CAMERA_NO_PITCH_GOAL;
            CameraDistance = CameraDistanceDrawn = c.distance;
            CameraZoomGoal = 0;
        }
        // The server streams the monster at its place beside the player, still.
        const smVEC3 offset = OffsetFor(c);
        const int x = own->pX + offset.x, z = own->pZ + offset.z;
        peer->Answer(MSG_UNIT_STATE_PACKED,
                     {net_test::MakeUnitStateBundle({{kMonsterId, x, own->pY, z, 0}})});
        ASSERT_TRUE(StreamedUntil(
            [&] {
                // The stream carries a place to within a unit.
                return std::abs(monster->pX - x) < 256 && std::abs(monster->pZ - z) < 256 &&
                       GetUnitDrawnCount(monster) > 0 && monster->onScreen;
            },
            20))
            << "the monster stands at " << monster->pX << ", " << monster->pZ << " for " << x << ", " << z
            << " drawn " << GetUnitDrawnCount(monster) << " on screen " << monster->onScreen;

        // The pointer on the monster where it is drawn, a frame before the press.
        const int* rect = monster->screenRect;
        const LPARAM at = MAKELPARAM((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2);
        Input(WM_MOUSEMOVE, 0, at);
        if (!c.picked) {
            EXPECT_FALSE(FramesUntil([&] { return lpHoverChar != nullptr; }, 5))
                << "depth " << monster->screenDepth;
            continue;
        }
        ASSERT_TRUE(FramesUntil([&] { return lpHoverChar == monster; }, 5))
            << "not hovered; depth " << monster->screenDepth << " rect " << rect[0] << " " << rect[1] << " "
            << rect[2] << " " << rect[3];
        Input(WM_LBUTTONDOWN, MK_LBUTTON, at);
        EXPECT_EQ(lpTargetChar, monster);
        Input(WM_LBUTTONUP, 0, at);
        EXPECT_TRUE(FramesUntil(
            [&] { return own->motion->stateCode == MOTION_STATE_ATTACK && own->actionTarget == monster; },
            100))
            << "no swing at the monster; motion " << own->motion->stateCode;
        // The swing ends before the next case: the button is up, and the target is let go.
        ASSERT_TRUE(FramesUntil([&] { return own->motion->stateCode != MOTION_STATE_ATTACK; }, 300));
    }
}

} // namespace close_monster
