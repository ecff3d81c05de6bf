#include "interface/interface_states.h"
#include "interface/quest_services.h"

// The windows of the interface's later parts: their flags are kept, their window methods do
// nothing and they draw nothing until they are built.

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
