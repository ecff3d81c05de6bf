#include "interface/interface_states.h"
#include "interface/quest_services.h"

// The windows of the interface's later parts: their flags are kept, their window methods do
// nothing and they draw nothing until they are built.

// PLACEHOLDER: waits for the character status window.
int32_t CharStatusWindow::isOpen = 0;
int32_t CharStatusWindow::inputFocus = 0;
int CharStatusWindow::Init() {
    return 1;
}
int CharStatusWindow::ReleaseImages() {
    return 1;
}
int CharStatusWindow::Draw() {
    return 1;
}
int CharStatusWindow::DrawText() {
    return 1;
}
int CharStatusWindow::Main() {
    return 1;
}
int CharStatusWindow::Close() {
    return 1;
}
int CharStatusWindow::KeyDown() {
    return 1;
}
int CharStatusWindow::LButtonDown(int, int) {
    return 1;
}
int CharStatusWindow::LButtonUp(int, int) {
    return 1;
}
int CharStatusWindow::RButtonDown(int, int) {
    return 1;
}
int CharStatusWindow::RButtonUp(int, int) {
    return 1;
}

// PLACEHOLDER: waits for the message boxes; no box opens, so none holds the other windows back.
int32_t MessageBoxWindow::boxOpen = 0;
int MessageBoxWindow::Init() {
    return 1;
}
int MessageBoxWindow::LoadImages() {
    return 1;
}
int MessageBoxWindow::ReleaseImages() {
    return 1;
}
int MessageBoxWindow::Draw() {
    return 1;
}
int MessageBoxWindow::DrawText() {
    return 1;
}
int MessageBoxWindow::Main() {
    return 1;
}
int MessageBoxWindow::Close() {
    return 1;
}
int MessageBoxWindow::KeyDown() {
    return 1;
}
int MessageBoxWindow::LButtonDown(int, int) {
    return 1;
}
int MessageBoxWindow::LButtonUp(int, int) {
    return 1;
}
int MessageBoxWindow::RButtonDown(int, int) {
    return 1;
}
int MessageBoxWindow::RButtonUp(int, int) {
    return 1;
}
int MessageBoxWindow::ShowMessage(int) {
    return 1;
}
int MessageBoxWindow::ShowText(const char*) {
    return 1;
}
int MessageBoxWindow::OpenAmountBox(int) {
    return 1;
}
int MessageBoxWindow::OpenConfirmBox(int, const char*) {
    return 1;
}
int MessageBoxWindow::CloseAmountBoxes() {
    boxOpen = 0;
    return 1;
}

// PLACEHOLDER: waits for the help boxes; every slot stays free.
sHELP_BOX_SLOT HelpBoxWindow::slots[HELP_BOX_SLOTS] = {};
int HelpBoxWindow::Init() {
    return 1;
}
int HelpBoxWindow::Draw() {
    return 1;
}
int HelpBoxWindow::DrawText() {
    return 1;
}
int HelpBoxWindow::Main() {
    return 1;
}
int HelpBoxWindow::Close() {
    return 1;
}
int HelpBoxWindow::KeyDown() {
    return 1;
}
int HelpBoxWindow::LButtonDown(int, int) {
    return 1;
}
int HelpBoxWindow::LButtonUp(int, int) {
    return 1;
}
int HelpBoxWindow::RButtonDown(int, int) {
    return 1;
}
int HelpBoxWindow::RButtonUp(int, int) {
    return 1;
}
bool HelpBoxWindow::IsOpen() {
    for (const sHELP_BOX_SLOT& s : slots)
        if (s.type) return true;
    return false;
}
int HelpBoxWindow::OpenBox(int, int, int, int, int, uint32_t, const char*) {
    return 1;
}
int HelpBoxWindow::OpenHelp() {
    return 1;
}
int HelpBoxWindow::Scroll(int) {
    return 0;
}
// PLACEHOLDER: waits for the help box; none takes the wheel.
int ScrollHelpBox(int delta) {
    return HelpBoxWindow::Scroll(delta);
}

// PLACEHOLDER: waits for the warp-gate window; never open.
int32_t WarpGateWindowOpen = 0;
int WarpGateWindow::Init() {
    return 1;
}
int WarpGateWindow::Draw() {
    return 1;
}
int WarpGateWindow::Main() {
    return 1;
}
int WarpGateWindow::Close() {
    return 1;
}
int WarpGateWindow::KeyDown() {
    return 1;
}
int WarpGateWindow::LButtonDown(int, int) {
    return 1;
}
int WarpGateWindow::LButtonUp(int, int) {
    return 1;
}
int WarpGateWindow::RButtonDown(int, int) {
    return 1;
}
int WarpGateWindow::RButtonUp(int, int) {
    return 1;
}
int WarpGateWindow::Open() {
    return 1;
}

// PLACEHOLDER: waits for the guide pets; they say nothing.
int GuidePet::Init() {
    return 1;
}
int GuidePet::Draw() {
    return 1;
}
int GuidePet::DrawText() {
    return 1;
}
int GuidePet::Main() {
    return 1;
}
int GuidePet::Close() {
    return 1;
}
int GuidePet::KeyDown() {
    return 1;
}
int GuidePet::LButtonDown(int, int) {
    return 1;
}
int GuidePet::LButtonUp(int, int) {
    return 1;
}
int GuidePet::RButtonDown(int, int) {
    return 1;
}
int GuidePet::RButtonUp(int, int) {
    return 1;
}
int GuidePet::Say(const char*, int) {
    return 1;
}
int PcBangGuidePet::Init() {
    return 1;
}
int PcBangGuidePet::Main() {
    return 1;
}
// PLACEHOLDER: waits for the guide pet.
int GuidePetChat(const char*) {
    return 0;
}

// PLACEHOLDER: waits for the quest window.
int QuestWindow::Init() {
    return 1;
}
int QuestWindow::Draw() {
    return 1;
}
int QuestWindow::Main() {
    return 1;
}
int QuestWindow::LButtonDown(int, int) {
    return 1;
}

// PLACEHOLDER: waits for the timed premium items.
int PremiumItemWindow::Init() {
    return 1;
}
int PremiumItemWindow::Main() {
    return 1;
}
int PremiumItemWindow::DrawBack() {
    return 1;
}
int PremiumItemWindow::Draw() {
    return 1;
}
int PremiumItemWindow::DrawText() {
    return 1;
}
int PremiumItemWindow::LButtonDown(int, int) {
    return 1;
}

// PLACEHOLDER: waits for the item flow helpers; no window takes a click.
int CheckInterfaceClick(int, int) {
    return 0;
}
// PLACEHOLDER: waits for the trainer's offers; none is made.
int32_t TrainerOfferFlags[4] = {};
// PLACEHOLDER: waits for the party window's sliding; the party tab is shown at once.
int TogglePartyTab() {
    return SelectPartyWindowTab(1);
}
// PLACEHOLDER: waits for the class-change quests; none is available.
int32_t ClassQuestAvailable[5] = {};
// PLACEHOLDER: waits for the quest window's start and finish marks; none is raised.
int32_t QuestMarkPending = 0;

// PLACEHOLDER: waits for the guide map; it takes no key.
int IsGuideMapKey(int) {
    return 0;
}
// PLACEHOLDER: waits for the guide map.
int OpenGuideMap(int) {
    return 1;
}
// PLACEHOLDER: waits for the party window; it is never out.
int SlidePartyWindowIn() {
    return 0;
}
