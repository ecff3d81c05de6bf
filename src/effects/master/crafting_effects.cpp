/*
 * Animates the item-processing windows as a small state machine that other code steps. Starting
 * the sparkles sets the waiting flag; StepProcessAnimation turns waiting into bursting, calls
 * StartSlotBurst for a wave every few steps, and sends the requests once a wave finds nothing
 * left. Sparkles and bursts share one fixed pool of particles, moved and faded by
 * UpdateInterfaceParticles and drawn by DrawInterfaceParticles. SlotSparklesShown guards a run
 * against a second start and is released with the done state.
 */
#include "effects/master/crafting_effects.h"

#include "effects/master/effect_master.h"
#include "effects/master/effect_resources.h"
#include "effects/master/older_effects.h"
#include "items/box_item_links.h"
#include "items/item_windows.h"
#include "sound/game_sound.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

// A particle is free while its age is 0, so clearing an entry to zeros is all it takes to release
// it. When the pool is full, new particles are dropped.
InterfaceParticle InterfaceParticles[INTERFACE_PARTICLE_MAX];
// Indexed by a particle's frame, 0 to 3: this set for bursts, AgingImages for sparkles.
int32_t ParImages[4];
int32_t AgingImages[5];

// Each flag has its own step counter. The stages follow one another as waiting, bursting and done,
// and the step counters go back to 0 as their stage ends.
int32_t ProcessWaiting = 0, ProcessWaitSteps = 0;
int32_t ProcessBursting = 0, ProcessBurstSteps = 0;
int32_t ProcessDone = 0, ProcessHoldSteps = 0;
int32_t SlotSparklesShown = 0;
// Aging and craft begin at 1, so the item in slot 0 is never burst. The index is kept between
// waves and goes back to its start value when the sequence ends.
int32_t AgingCraftSlotIndex = 1, SmeltingSlotIndex = 0, ItemResetSlotIndex = 0, SixthSlotIndex = 0;

namespace {

const char* const INTER_EFFECT_FOLDER = "Image\\DovArada\\Effect\\InterEffect";
constexpr int PARKED = 10000;     // where a burst item waits, out of view
constexpr int WAIT_STEPS = 100;   // the bursts begin on the step after this many
constexpr int WAVE_STEPS = 10;    // a burst wave every so many steps
constexpr int HOLD_STEPS = 700;   // the done state is held this long
constexpr int BURST_SOUND = 23;   // interface sound of a slot's burst
constexpr int BURST_VOLUME = 400; //
// The aging window's slots: the item, the stones and both charms (charm B in the last).
constexpr int AGING_SLOTS = static_cast<int>(sizeof AgingWindow::items / sizeof(sITEM));

// The processing windows, in the order the waves look for the first open one.
enum : int {
    // The values run without a gap because FirstOpenWindow counts through them. A new window has
    // to lie between the first and the last, and its place decides which window wins when several
    // are open.
    PROCESS_WINDOW_NONE = 0,
    PROCESS_WINDOW_AGING = 1,
    PROCESS_WINDOW_CRAFT = 2,
    PROCESS_WINDOW_SMELTING = 3,
    PROCESS_WINDOW_MANUFACTURE = 4,
    PROCESS_WINDOW_ITEM_RESET = 5,
    PROCESS_WINDOW_SIXTH = 6,
};

int32_t RegisterInterImage(const char* format, int number) {
    char path[160];
    std::snprintf(path, sizeof path, "%s\\", INTER_EFFECT_FOLDER);
    // The name is formatted straight behind the folder. A name without a number in it ignores the
    // extra argument, as par-7.tga does.
    const size_t used = std::strlen(path);
    std::snprintf(path + used, sizeof path - used, format, number);
    const int image = RegisterEffectImage(path, 0, 0, 0, 4);
    // A failed registration is stored as 0, so no negative index reaches the particles.
    return image > 0 ? image : 0;
}

InterfaceParticle* FreeParticle() {
    for (InterfaceParticle& p : InterfaceParticles)
        if (p.age == 0) return &p;
    return nullptr;
}

void AddSparkle(int x, int y, int frame, int image) {
    InterfaceParticle* p = FreeParticle();
    if (!p) return;
    // The last user's speed, fading and frame direction must not carry over, so the whole entry is
    // cleared before the fields are set.
    std::memset(p, 0, sizeof *p);
    p->Mode = INTERFACE_PARTICLE_SPARKLE;
    // Marks the entry as taken; at 0 the next search would hand it out again.
    p->age = 1;
    p->life = 50;
    p->x = x;
    p->y = y;
    p->width = p->height = 40;
    p->alpha = p->red = p->green = p->blue = 255;
    // No direction, so the sparkle stays on its slot.
    p->direction = -1;
    p->frame = frame;
    p->image = image;
}

// A grid whose row k has frame k, with image AgingImages[k] or the first image for every row.
void AddGrid(const int* columns, int columnCount, const int* rows, int rowCount, bool imagePerRow) {
    // The rows are measured from the item window's origin, while the columns are screen positions
    // as they stand.
    const int g = ItemWindowOriginY;
    for (int k = 0; k < rowCount; ++k)
        for (int c = 0; c < columnCount; ++c)
            AddSparkle(columns[c], g + rows[k], k, AgingImages[imagePerRow ? k : 0]);
}

// Three columns by four rows, 22 pixels apart, give twelve sparkles on a side.
const int LeftColumns[] = {49, 71, 93};
const int RightColumns[] = {209, 231, 253};
const int GridRows[] = {184, 206, 228, 250};

void AddFirstGrid() {
    AddGrid(LeftColumns, 3, GridRows, 4, true);
}

bool IsWindowOpen(int window) {
    switch (window) {
    case PROCESS_WINDOW_AGING:
        return AgingWindow::isOpen != 0;
    case PROCESS_WINDOW_CRAFT:
        return CraftWindow::isOpen != 0;
    case PROCESS_WINDOW_SMELTING:
        return SmeltingWindow::isOpen != 0;
    case PROCESS_WINDOW_MANUFACTURE:
        return ManufactureWindow::isOpen != 0;
    case PROCESS_WINDOW_ITEM_RESET:
        return ItemResetWindow::isOpen != 0;
    case PROCESS_WINDOW_SIXTH:
        return ExtraItemWindow::isOpen != 0;
    default:
        return false;
    }
}

// The first open window in the order the waves look at them; none: 0.
int FirstOpenWindow() {
    for (int w = PROCESS_WINDOW_AGING; w <= PROCESS_WINDOW_SIXTH; ++w)
        if (IsWindowOpen(w)) return w;
    return PROCESS_WINDOW_NONE;
}

// Starting the sparkles: refused while they are shown.
bool BeginSparkles() {
    // The flag stays set through the wait, the bursts and the hold, so a second start during a run
    // changes nothing.
    if (SlotSparklesShown) return false;
    SlotSparklesShown = 1;
    return true;
}

void ClearDoneState() {
    // Waiting, bursting and the slot indexes are left alone, so a sequence under way can go on
    // from where it stood.
    ProcessDone = ProcessHoldSteps = SlotSparklesShown = 0;
    ItemRequestPending = 0;
}

void EndSequence() {
    // Called from within a wave, after this step's look at ProcessDone, so the requests go out on
    // the next step.
    ProcessBursting = 0;
    ProcessDone = 1;
}

void BurstParticles(const sITEM& item, int count, bool aging) {
    for (int i = 0; i < count; ++i) {
        InterfaceParticle* p = FreeParticle();
        if (!p) return;
        std::memset(p, 0, sizeof *p);
        p->Mode = INTERFACE_PARTICLE_BURST;
        p->age = 1;
        p->x = item.x + 5;
        p->y = item.y + 5;
        // Aging particles are 10 to 14 pixels wide and the others 5 to 9. Their lives run from 5
        // to 14 steps.
        p->width = p->height = aging ? 10 + win_rand() % 5 : 5 + win_rand() % 5;
        p->life = 5 + win_rand() % 10;
        p->alpha = p->red = p->green = p->blue = 255;
        p->image = ParImages[0];
        p->frame = 0;
        // The eight directions are dealt out in turn: 24 particles put three in each, and the 25
        // of the aging window give direction 0 a fourth.
        p->direction = i % 8;
        p->stepX = aging ? 1 + win_rand() % 3 : 1 + win_rand() % 2;
        p->stepY = aging ? 1 + win_rand() % 3 : 1 + win_rand() % 2;
    }
}

// The slot bursts: its particles, its item out of view and the sound.
void BurstSlot(sITEM& item, int count, bool aging) {
    // Must come before the item is parked, since the particles start from the item's position.
    BurstParticles(item, count, aging);
    item.x = PARKED;
    item.y = PARKED;
    PlayInterfaceSound(BURST_SOUND, BURST_VOLUME);
}

// The slot at the index, or null past the window's slots.
sITEM* Slot(sITEM* items, int count, int index) {
    // The index steps past the last slot once all of them have burst. Null then counts as an empty
    // slot and ends the sequence.
    return index >= 0 && index < count ? &items[index] : nullptr;
}

bool Filled(const sITEM* slot) {
    return slot && slot->inUse;
}

// A wave of the windows that burst their slots from the index up until an empty one.
void SimpleWave(sITEM* items, int count, int32_t& index, int restart, int particles, bool aging,
                int (*checksum)()) {
    sITEM* slot = Slot(items, count, index);
    // With all four manufacture slots filled, four waves burst them and the fifth ends the
    // sequence. A gap ends it too: with slots 0 and 2 filled, just slot 0 bursts.
    if (!Filled(slot)) {
        index = restart;
        EndSequence();
        return;
    }
    ++index;
    BurstSlot(*slot, particles, aging);
    // Computed after the burst has moved the item, so that it covers the slot's new state. Windows
    // without such a function pass null.
    if (checksum) checksum();
}

void SmeltingWave() {
    sITEM* items = SmeltingWindow::items;
    int32_t& index = SmeltingSlotIndex;
    sITEM* slot = Slot(items, 5, index);
    if (Filled(slot)) {
        BurstSlot(*slot, 5, false);
        SmeltingWindow::ComputeSlotChecksum();
        ++index;
        return;
    }
    // Unlike SimpleWave, a gap is crossed once. With slots 0, 1 and 4 filled, the third wave finds
    // 2 empty and bursts 4.
    if (index >= 0 && index < 4) {
        for (int k = index + 1; k <= 4; ++k) {
            if (!items[k].inUse) continue;
            BurstSlot(items[k], 5, false);
            SmeltingWindow::ComputeSlotChecksum();
            // Past the last slot, so the next wave ends the sequence whatever is still filled.
            index = 5;
            return;
        }
    }
    // Past the last slot, or nothing left to burst.
    index = 0;
    EndSequence();
}

// The request of every open window; the craft window's also while its own mark is pending.
void SendRequests() {
    // Stands apart from the table because this window's request can also go out after it was
    // closed.
    if (CraftWindow::isOpen || CraftWindow::ownPendingMark) CraftWindow::SendRequest();
    const struct {
        int window;
        int (*send)();
    } rest[] = {
        {PROCESS_WINDOW_AGING, AgingWindow::SendRequest},
        {PROCESS_WINDOW_SMELTING, SmeltingWindow::SendRequest},
        {PROCESS_WINDOW_MANUFACTURE, ManufactureWindow::SendRequest},
        {PROCESS_WINDOW_ITEM_RESET, ItemResetWindow::SendRequest},
        {PROCESS_WINDOW_SIXTH, ExtraItemWindow::SendRequest},
    };
    for (const auto& r : rest)
        if (IsWindowOpen(r.window)) r.send();
}

} // namespace

int LoadInterfaceEffectImages() {
    for (int i = 0; i < 4; ++i)
        ParImages[i] = RegisterInterImage("par%d.tga", i + 1);
    for (int i = 0; i < 5; ++i)
        AgingImages[i] = RegisterInterImage("Aging%d.tga", i + 1);
    // These two are registered as well, but their indexes are not kept.
    RegisterInterImage("par-7.tga", 0);
    RegisterInterImage("P_bok.tga", 0);
    return 1;
}

int StartDoubleGridSparkles() {
    if (!BeginSparkles()) return 0;
    AddFirstGrid();
    // The right side uses the first image in every row at the start, while the frame still differs
    // by row. Both grids together make 24 sparkles.
    AddGrid(RightColumns, 3, GridRows, 4, false);
    return 1;
}

int StartGridAndTrioSparkles() {
    if (!BeginSparkles()) return 0;
    AddFirstGrid();
    const int g = ItemWindowOriginY;
    AddSparkle(231, g + 197, 0, AgingImages[0]);
    AddSparkle(205, g + 229, 0, AgingImages[0]);
    AddSparkle(255, g + 229, 0, AgingImages[0]);
    return 1;
}

int StartGridAndOneSparkles() {
    if (!BeginSparkles()) return 0;
    AddFirstGrid();
    AddSparkle(231, ItemWindowOriginY + 212, 0, AgingImages[0]);
    return 1;
}

int StartSmallGridSparkles() {
    if (!BeginSparkles()) return 0;
    const int columns[] = {60, 82};
    const int rows[] = {201, 223};
    AddGrid(columns, 2, rows, 2, true);
    // Begins at frame 2 and so fades at another moment than a sparkle begun at frame 0.
    AddSparkle(231, ItemWindowOriginY + 212, 2, AgingImages[0]);
    return 1;
}

int StartCraftingEffect() {
    if (!StartGridAndTrioSparkles()) return 0;
    // Set only after the sparkles were accepted, so a repeated call cannot begin a second wait.
    ProcessWaiting = 1;
    return 1;
}

int StartProcessSparkles() {
    int started = 0;
    switch (FirstOpenWindow()) {
    case PROCESS_WINDOW_AGING:
    case PROCESS_WINDOW_CRAFT:
        started = StartDoubleGridSparkles();
        break;
    case PROCESS_WINDOW_ITEM_RESET:
        started = StartGridAndOneSparkles();
        break;
    case PROCESS_WINDOW_SMELTING:
        started = StartSmallGridSparkles();
        break;
    // Covers the manufacture and the sixth window, and also the case that none is open.
    default:
        started = StartGridAndTrioSparkles();
        break;
    }
    if (!started) return 0;
    ProcessWaiting = 1;
    return 1;
}

int StartSlotBurst() {
    switch (FirstOpenWindow()) {
    case PROCESS_WINDOW_AGING:
        // Aging and craft share one index, and so do smelting and manufacture. This works because
        // a wave serves just the first open window.
        SimpleWave(AgingWindow::items, AGING_SLOTS, AgingCraftSlotIndex, 1, 25, true, nullptr);
        break;
    case PROCESS_WINDOW_CRAFT:
        SimpleWave(CraftWindow::items, 15, AgingCraftSlotIndex, 1, 24, false,
                   CraftWindow::ComputeSlotChecksum);
        break;
    case PROCESS_WINDOW_SMELTING:
        SmeltingWave();
        break;
    case PROCESS_WINDOW_MANUFACTURE:
        SimpleWave(ManufactureWindow::items, 4, SmeltingSlotIndex, 0, 24, false,
                   ManufactureWindow::ComputeSlotChecksum);
        break;
    case PROCESS_WINDOW_ITEM_RESET:
        SimpleWave(ItemResetWindow::items, 2, ItemResetSlotIndex, 0, 24, false,
                   ItemResetWindow::ComputeSlotChecksum);
        break;
    case PROCESS_WINDOW_SIXTH:
        SimpleWave(ExtraItemWindow::items, 15, SixthSlotIndex, 0, 24, false, nullptr);
        break;
    default:
        break;
    }
    return 1;
}

int StepProcessAnimation() {
    // The 101st step begins the bursts. With three filled slots the waves come on steps 110, 120
    // and 130, the one on 140 finds nothing, and the requests go out on 141.
    if (ProcessWaiting && ++ProcessWaitSteps > WAIT_STEPS) {
        ProcessBursting = 1;
        ProcessWaiting = ProcessWaitSteps = 0;
    }
    if (FirstOpenWindow() == PROCESS_WINDOW_NONE) {
        ClearDoneState();
    } else if (ProcessDone) {
        // The counter is 0 just on the first step of the done state, so the requests are sent
        // once.
        if (ProcessHoldSteps == 0) SendRequests();
        if (++ProcessHoldSteps > HOLD_STEPS) ClearDoneState();
    }
    // With no window open the wave does nothing and the bursting flag stays set.
    if (ProcessBursting && ++ProcessBurstSteps >= WAVE_STEPS) {
        ProcessBurstSteps = 0;
        StartSlotBurst();
    }
    return 1;
}

int UpdateInterfaceParticles() {
    for (InterfaceParticle& p : InterfaceParticles) {
        if (!p.age) continue;
        p.x += p.velocityX;
        p.y += p.velocityY + p.rise;
        switch (p.direction) {
        case 0:
            p.x -= p.stepX;
            p.y -= p.stepY;
            break;
        case 1:
            p.x -= p.stepX;
            p.y += p.stepY;
            break;
        case 2:
            p.x += p.stepX;
            p.y -= p.stepY;
            break;
        case 3:
            p.x += p.stepX;
            p.y += p.stepY;
            break;
        case 4:
            p.x += p.stepX;
            break;
        case 5:
            p.x -= p.stepX;
            break;
        case 6:
            p.y -= p.stepY;
            break;
        case 7:
            p.y += p.stepY;
            break;
        default:
            break;
        }
        ++p.age;
        // Past its life a burst loses 50 a step and is gone after six: 255, 205, 155, 105, 55, 5,
        // then below zero.
        if (p.Mode == INTERFACE_PARTICLE_BURST && p.life < p.age) p.alpha -= 50;
        // A sparkle also waits for frame 3. One begun at frame 0 starts to fade at age 76, one
        // begun at frame 3 at age 61, so the rows go out one after another. Fading takes 37 steps.
        if (p.Mode == INTERFACE_PARTICLE_SPARKLE && p.life < p.age && p.frame == 3) {
            p.alpha -= 7;
            p.fading = 1;
        }
        // The frame swings between 0 and 3, one step every five ages. Fading stops it at 3, which
        // keeps the condition above true until the particle is gone.
        if (p.age % 5 == 0 && !p.fading) {
            if (p.frame >= 3) p.frameDirection = 1;
            if (p.frame == 0) p.frameDirection = 0;
            p.frame += p.frameDirection ? -1 : 1;
            if (p.frame >= 0 && p.frame < 4)
                p.image = p.Mode == INTERFACE_PARTICLE_BURST ? ParImages[p.frame] : AgingImages[p.frame];
        }
        // Zeroing the entry sets its age to 0 and gives it back to the pool.
        if (p.alpha < 1) std::memset(&p, 0, sizeof p);
    }
    return 1;
}

int DrawInterfaceParticles() {
    for (const InterfaceParticle& p : InterfaceParticles)
        if (p.age) DrawInterfaceParticle(&p);
    return 1;
}
