// The player's commands in play: the quit request, the chat shortcuts (whisper and clan chat), the
// party flags of the units and the item under the cursor.
#include "world/world_input.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/string_utils.h"
#include "clan/clan_input.h"
#include "clan/clan_services.h"
#include "interface/quest_services.h"
#include "items/item_input.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "units/unit.h"
#include "world/play_rules.h"
#include "world/world_services.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD kFightQuitBlockMs = 10000;
constexpr DWORD kWindowNoticeMs = 2000;

// Makes the main window's chat edit control the input with a chat prefix in it and the caret
// after it; chat input opens with the IME.
void OpenChatWithPrefix(const char* text) {
    BeginChatInput(text);
    WhisperTargetLength = int(std::strlen(text));
    SendMessageA(ChatEdit, EM_SETSEL, WPARAM(WhisperTargetLength), LPARAM(WhisperTargetLength));
}

bool IsPartyMember(uint32_t id) {
    const int n = PartyWindow::memberCount < 0                  ? 0
                  : PartyWindow::memberCount > PARTY_MEMBER_MAX ? PARTY_MEMBER_MAX
                                                                : PartyWindow::memberCount;
    for (int i = 0; i < n; ++i)
        if (PartyWindow::memberId[i] == id) return true;
    return false;
}

} // namespace

int TryQuitGame() {
    if (QuitRequested) return 1;
    // 0 is no fight (the revive clears it): a tick count near zero is no recent fight.
    if (LastFightTime && GameClock - LastFightTime < kFightQuitBlockMs) {
        QuitRefusalTime = GameClock;
        return 0;
    }
    if (!WarehouseWindow::isOpen && !TradeWindow::isOpen && !IsItemWindowOpen() && !ExtraItemWindow::isOpen &&
        !SecondExtraItemWindow::isOpen) {
        QuitRequested = 1;
        return 1;
    }
    WindowNoticeEndTime = GameClock + kWindowNoticeMs;
    return 0;
}

int BeginWhisper(const char* name) {
    // The window procedure passes the stored target itself: the copy may overlap.
    const size_t n = Utf8CutLength(name, std::strlen(name), sizeof(WhisperTarget) - 1);
    std::memmove(WhisperTarget, name, n);
    WhisperTarget[n] = 0;
    SetClanChatInputOn(0);
    char text[sizeof(WhisperTarget) + 4];
    std::snprintf(text, sizeof(text), "/:%s ", WhisperTarget);
    OpenChatWithPrefix(text);
    return 1;
}

int BeginClanChat() {
    WhisperTarget[0] = 0;
    OpenChatWithPrefix("/CLAN> ");
    return 1;
}

int ToggleClanChat() {
    if (!PlayerUnit || !PlayerUnit->smCharInfo.clanCode) return 0;
    if (IsClanChatInputOn()) {
        SetClanChatInputOn(0);
        SetWindowTextA(ChatEdit, "");
    } else {
        SetClanChatInputOn(1);
        BeginClanChat();
    }
    return 1;
}

int UpdatePartyFlags(smUNIT* unit) {
    if (unit) {
        unit->partyFlag = IsPartyMember(unit->serverId) ? 1 : 0;
        return unit->partyFlag;
    }
    for (smUNIT& u : OtherUnits)
        if (u.inUse) u.partyFlag = IsPartyMember(u.serverId) ? 1 : 0;
    return 1;
}

sITEM* GetSelectedItemSlot() {
    if (sITEM* item = GetInventorySlotAtCursor()) return item;
    if (sITEM* item = GetPersonalShopSlotAtCursor()) return item;
    return GetShopItemAtCursor();
}
