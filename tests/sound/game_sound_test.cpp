#include "base/process_globals.h"
#include "base/string_utils.h"
#include "engine/engine_config.h"
#include "items/item_services.h"
#include "sound/bgm_stream.h"
#include "sound/game_sound.h"
#include "sound/sound_buffers.h"
#include "sound/sound_file_lists.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "units/unit_services.h"
#include "wav_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

using namespace wavtest;

namespace {

const std::string kTone = ConstantWav(44100, 4410, 16384);

// A small sound tree: the fixed files, a monster and a class folder, the weapon folder, a few
// common files and two music tracks.
class GameSoundTest : public ::testing::Test {
  protected:
    testing_support::ScopedManualClock clock_;
    void SetUp() override {
        plat::SoundForceNullSink(true);
        SetSoundOptions(1, 8, 1, 8);
        smConfig.musicEnabled = 1;
        GameClock = 100000;
        for (const char* f : {"wav/button.wav", "wav/login.wav"})
            Write(f, kTone);
        // Sorted case-insensitively by the scan: Attack 1, attack2, damage, move.
        for (const char* f : {"attack2.wav", "Attack 1.wav", "damage.wav", "move.wav"})
            Write(std::string("wav/effects/monster/cyclops/") + f, kTone);
        for (const char* f : {"attack.wav", "neutral.wav", "move.wav", "hammer.wav"})
            Write(std::string("wav/effects/player/fighter/") + f, kTone);
        for (const char* f : {"one hand swing sword 1.wav", "Two Hand Swing Sword 1.wav", "critical hit.wav",
                              "punch hit.wav", "one hand miss.wav", "odd name.wav"})
            Write(std::string("wav/effects/weapon/") + f, kTone);
        for (const char* f : {"step01.wav", "step02.wav", "stonerun1.wav", "stonerun2.wav", "stonerun3.wav",
                              "inwater 1.wav", "inwater 2.wav", "inwater 3.wav"})
            Write(std::string("wav/effects/footsteps/") + f, kTone);
        Write("wav/effects/skill/didudovov/avalanche 01.wav", kTone);
        ASSERT_EQ(InitSoundTable(nullptr), 1);
        player_ = MakeUnit(0, 0, 0);
        player_.smCharInfo.kind = 128;
        player_.smCharInfo.classCode = 1;
        PlayerUnit = &player_;
    }
    void TearDown() override {
        PlayerUnit = nullptr;
        CloseSound();
        plat::SoundForceNullSink(false);
    }
    void Write(const std::string& path, const std::string& bytes) { game_.dir().write(path, bytes); }
    static smUNIT MakeUnit(int x, int y, int z) {
        smUNIT u;
        std::memset(static_cast<void*>(&u), 0, sizeof u);
        u.pX = x;
        u.pY = y;
        u.pZ = z;
        u.stageSlot = -1;
        u.waterHeight = -32767;
        return u;
    }
    // The slot whose file name ends in `tail`, or -1.
    static int SlotOf(const std::string& tail) {
        for (int i = 1; i <= SoundNameCount; i++) {
            std::string n = WavFileNames[i];
            if (n.size() >= tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0)
                return i;
        }
        return -1;
    }
    static LONG VolumeOf(int slot) {
        LONG v = 1;
        if (WavBuffers[slot]) WavBuffers[slot]->GetVolume(&v);
        return v;
    }
    static DWORD RateOf(int slot) {
        DWORD f = 0;
        if (WavBuffers[slot]) WavBuffers[slot]->GetFrequency(&f);
        return f;
    }
    static int PlayingSlot() {
        for (int i = 1; i < WAV_SLOT_COUNT; i++)
            if (IsWavPlaying(i)) return i;
        return -1;
    }
    static void StopAll() { StopAllWavs(); }

    testing_support::ScopedGameDir game_;
    smUNIT player_;
    smMOTIONDEF motion_{};
};

TEST_F(GameSoundTest, NumbersTheSlotsGroupByGroupInScanOrder) {
    EXPECT_STREQ(WavFileNames[3], "wav\\Button.wav");
    EXPECT_STREQ(WavFileNames[12], "Wav\\Login.wav");
    // The first unit folder is the cyclops (a monster: loaded at its first play).
    EXPECT_STREQ(WavFileNames[13], "wav\\Effects\\monster\\cyclops\\Attack 1.wav");
    EXPECT_STREQ(WavFileNames[14], "wav\\Effects\\monster\\cyclops\\attack2.wav");
    EXPECT_EQ(WavLoaded[13], 0);
    EXPECT_EQ(WavBuffers[13], nullptr);
    ASSERT_EQ(UnitSoundCount, 8);
    EXPECT_EQ(UnitSoundTable[0].groupCode, 0x1000);
    EXPECT_EQ(UnitSoundTable[4].groupCode, 1); // fighter, loaded at once
    EXPECT_EQ(WavLoaded[UnitSoundTable[4].slot], 1);
    EXPECT_NE(WavBuffers[UnitSoundTable[4].slot], nullptr);
    ASSERT_EQ(WeaponSoundCount, 6);
    EXPECT_EQ(WeaponSoundTable[0].slot, 21);
    EXPECT_EQ(InterfaceSoundStart, 27);
    EXPECT_EQ(CommonSoundStart, InterfaceSoundStart + INTERFACE_SOUND_COUNT);
    EXPECT_EQ(EffectSoundStart, CommonSoundStart + COMMON_SOUND_COUNT);
    EXPECT_EQ(SoundNameCount, EffectSoundStart + EFFECT_SOUND_COUNT - 1);
    EXPECT_STREQ(WavFileNames[CommonSoundStart], "wav\\Effects\\FootSteps\\step01.wav");
    EXPECT_EQ(WavFileNames[SoundNameCount + 1][0], 0);
}

TEST_F(GameSoundTest, ClassifiesFileNamesByTheirPrefix) {
    struct Case {
        const char* name;
        int motion, weapon;
    } cases[] = {
        {"attack 1.wav", 256, 0},
        {"Attack2.wav", 256, 0},
        {"DAMAGE.wav", 272, 0},
        {"dead.wav", 288, 0},
        {"Neutral.wav", 64, 0},
        {"move01.wav", 80, 0},
        {"disappear.wav", 528, 0},
        {"change.wav", 528, 0},
        {"skill.wav", 336, 0},
        {"hammer.wav", 768, 0},
        {"aTTACK.wav", 256, 0}, // capitals of the name match the small letters of the prefix
        {"_attack.wav", 0, 0},
        {"One Hand Swing Axe.wav", 0, 1},
        {"two hand swing spear 2.wav", 0, 6},
        {"bow shoot.wav", 0, 8},
        {"one hand small swing.wav", 0, 15},
        {"critical hit 3.wav", 0, 16},
        {"two hand casting.wav", 0, 18},
        {"punch.wav", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSoundMotionKind(c.name), c.motion) << c.name;
        EXPECT_EQ(GetWeaponSoundClass(c.name), c.weapon) << c.name;
    }
    EXPECT_EQ(UnitSoundTable[0].motionKind, 256);
    EXPECT_EQ(UnitSoundTable[1].motionKind, 256);
    // A name that ends where a blank of a longer prefix stands matches nothing, and nothing past
    // its end is read: each name lies in a block of exactly its own size.
    struct Short {
        std::string bytes; // the name, its terminator and what follows it in the block
        int motion, weapon;
    } shorts[] = {
        {std::string("punch\0hit\0", 10), 0, 0}, {std::string("punch\0", 6), 0, 0},
        {std::string("one\0", 4), 0, 0},         {std::string("two hand\0", 9), 0, 0},
        {std::string("bow\0shoot\0", 10), 0, 0}, {std::string("bow shoot\0", 10), 0, 8},
        {std::string("dead\0", 5), 288, 0},      {std::string("\0", 1), 0, 0},
    };
    for (const Short& c : shorts) {
        std::unique_ptr<char[]> name(new char[c.bytes.size()]);
        std::memcpy(name.get(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(GetSoundMotionKind(name.get()), c.motion) << name.get();
        EXPECT_EQ(GetWeaponSoundClass(name.get()), c.weapon) << name.get();
    }
    EXPECT_EQ(WeaponSoundTable[1].weaponClass, 0); // "odd name.wav"
    EXPECT_EQ(WeaponSoundTable[5].weaponClass, 4); // "Two Hand Swing Sword 1.wav"
}

TEST_F(GameSoundTest, DistanceVolumeFallsWithTheSquaredDistance) {
    player_.pX = 1000 << 8;
    struct Case {
        int dx, dy, dz, volume;
    } cases[] = {
        {0, 0, 0, 400},
        {100, 0, 0, 391},
        {0, 100, 100, 382},
        {663, 0, 0, 1},
        {664, 0, 0, 0},
        {-5000, 0, 0, 0},
        // Squared distances past 32 bits are far, not wrapped into loud ones.
        {35000, 0, -31000, 0},
        {65536, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDistanceVolume((1000 + c.dx) << 8, c.dy << 8, c.dz << 8), c.volume) << c.dx;
    // Inside its radius an ambient source is louder than 400; far away it stays at 0.
    EXPECT_EQ(GetAmbientVolume(1000 << 8, 0, 0, 100), 400 + 10000 / 1100);
    EXPECT_EQ(GetAmbientVolume(1000 << 8, 0, 0x7FFFFFFF, 100), 0);
    EXPECT_EQ(GetAmbientVolume((1000 + 50000) << 8, 0, 0, 100), 0);
    EXPECT_EQ(ResetAmbientDistance(), -9);
    EXPECT_EQ(ResetAmbientDistance(), 65535);
}

TEST_F(GameSoundTest, MotionSoundsChooseByGroupAndKindAndFadeWithDistance) {
    smUNIT m = MakeUnit(0, 0, 0);
    m.smCharInfo.kind = 1;
    m.smCharInfo.monsterCode = 0x1000;
    m.motion = &motion_;
    motion_.stateCode = 256;
    for (int i = 0; i < 20; i++) {
        ASSERT_EQ(PlayUnitMotionSound(&m), 1);
        int s = PlayingSlot();
        EXPECT_TRUE(s == 13 || s == 14) << s;
        EXPECT_EQ(VolumeOf(s), 0);
        EXPECT_EQ(RateOf(s), 22050u);
        StopAll();
    }
    // Walking far away is silent; an attack as far still sounds, at -40 dB.
    m.pX = 700 << 8;
    motion_.stateCode = 96;
    EXPECT_EQ(PlayUnitMotionSound(&m), 1);
    EXPECT_EQ(PlayingSlot(), -1);
    motion_.stateCode = 256;
    EXPECT_EQ(PlayUnitMotionSound(&m), 1);
    EXPECT_EQ(VolumeOf(PlayingSlot()), -4000);
    StopAll();
    // So far that the squared distance passes 32 bits: nothing is heard.
    m.pX = 65536 << 8;
    EXPECT_EQ(PlayUnitMotionSound(&m), 1);
    EXPECT_EQ(PlayingSlot(), -1);
    // Near, a run plays the move sound; a small unit plays it higher.
    m.pX = 0;
    m.smCharInfo.sizeScale = 200;
    motion_.stateCode = 96;
    EXPECT_EQ(PlayUnitMotionSound(&m), 1);
    EXPECT_EQ(PlayingSlot(), SlotOf("cyclops\\move.wav"));
    EXPECT_EQ(RateOf(PlayingSlot()), 36000u);
    StopAll();
    // A code without sounds, and no motion at all.
    m.smCharInfo.monsterCode = 0x4444;
    EXPECT_EQ(PlayUnitMotionSound(&m), 0);
    m.motion = nullptr;
    EXPECT_EQ(PlayUnitMotionSound(&m), 0);
}

// The rate of a motion sound by the unit's size scale, its state word and (for a player
// character) its class-change word.
TEST_F(GameSoundTest, MotionSoundRatesFollowTheSizeScaleAndTheClassChange) {
    struct Case {
        bool player;
        uint16_t sizeScale;
        int32_t stateWord;
        int32_t classChange;
        DWORD rate;
    } cases[] = {
        {false, 0, 0, 0, 22050},     {false, 255, 0, 0, 36000},   {false, 256, 0, 0, 22050},
        {false, 512, 0, 0, 22050},   {false, 513, 0, 0, 14000},   {false, 200, 160, 0, 22050},
        {false, 600, 160, 0, 22050}, {false, 0, 0, 4096, 22050},  {true, 0, 0, 4095, 22050},
        {true, 0, 0, 4096, 28000},   {true, 600, 0, 4096, 28000}, {true, 600, 0, 0, 14000},
    };
    motion_.stateCode = 256;
    for (const Case& c : cases) {
        smUNIT u = MakeUnit(0, 0, 0);
        u.motion = &motion_;
        u.smCharInfo.kind = c.player ? 128 : 1;
        u.smCharInfo.classCode = 1;
        u.smCharInfo.monsterCode = 0x1000;
        u.smCharInfo.sizeScale = c.sizeScale;
        u.smCharInfo.unitSubtype = c.stateWord;
        u.smCharInfo.appearanceMode = c.classChange;
        ASSERT_EQ(PlayUnitMotionSound(&u), 1);
        EXPECT_EQ(RateOf(PlayingSlot()), c.rate) << c.player << " scale " << c.sizeScale << " state "
                                                 << c.stateWord << " change " << c.classChange;
        StopAll();
    }
}

// The motion of state 512 plays the common sound 6 at the unit's distance volume, whatever the
// unit's own sounds.
TEST_F(GameSoundTest, MotionFiveHundredTwelvePlaysTheCommonEventSound) {
    Write("wav/effects/event/fieldstart.wav", kTone);
    ASSERT_EQ(LoadWavIntoSlot("wav\\Effects\\event\\fieldstart.wav", CommonSoundStart + 6), 1);
    smUNIT m = MakeUnit(10 << 8, 0, 0);
    m.smCharInfo.monsterCode = 0x4444;
    m.motion = &motion_;
    motion_.stateCode = 512;
    EXPECT_EQ(PlayUnitMotionSound(&m), 1);
    EXPECT_EQ(PlayingSlot(), CommonSoundStart + 6);
    EXPECT_EQ(VolumeOf(CommonSoundStart + 6), 0); // 10 map units away: full volume
}

// Within one round of ambient sources only the first loads its file; the later ones (and the
// current one again) only change the slot's volume.
TEST_F(GameSoundTest, ALaterAmbientSourceOfTheRoundOnlyChangesTheVolume) {
    Write("wav/ambient/lake 1.wav", kTone);
    // The stream is half the lake's length, so the slot's buffer tells which file it holds (a
    // freed buffer's address can be given to the next one, so the address cannot).
    Write("wav/ambient/stream.wav", ConstantWav(44100, 2205, 16384));
    const int slot = CommonSoundStart + COMMON_AMBIENT_SOUND;
    const auto bytesOf = [](IDirectSoundBuffer* buffer) {
        DSBCAPS caps{};
        caps.dwSize = sizeof caps;
        return buffer && buffer->GetCaps(&caps) == DS_OK ? caps.dwBufferBytes : 0u;
    };
    ResetAmbientDistance();
    ASSERT_EQ(PlayAmbientSound(4, 0, 0, 0, 0), 1);
    ASSERT_TRUE(IsWavPlaying(slot));
    IDirectSoundBuffer* lake = WavBuffers[slot];
    EXPECT_EQ(VolumeOf(slot), 399 * 10 - 4000);
    // A second source farther off in the same round: the lake keeps playing, at the new volume.
    EXPECT_EQ(PlayAmbientSound(8, 0, 10 << 8, 0, 0), 1);
    EXPECT_EQ(WavBuffers[slot], lake);
    EXPECT_EQ(bytesOf(WavBuffers[slot]), 8820u);
    EXPECT_EQ(VolumeOf(slot), 399 * 10 - 4000);
    // 400 map units off: 400 - 160000 / 1100 = 255, plus 100.
    EXPECT_EQ(PlayAmbientSound(8, 0, 400 << 8, 0, 0), 1);
    EXPECT_EQ(VolumeOf(slot), 355 * 10 - 4000);
    // A source too quiet (volume 100 or less: 600 map units off gives 73) changes nothing.
    EXPECT_EQ(PlayAmbientSound(8, 0, 600 << 8, 0, 0), 1);
    EXPECT_EQ(VolumeOf(slot), 355 * 10 - 4000);
    // The next round loads the new source's file.
    ResetAmbientDistance();
    EXPECT_EQ(PlayAmbientSound(8, 0, 0, 0, 0), 1);
    EXPECT_EQ(bytesOf(WavBuffers[slot]), 4410u);
    EXPECT_TRUE(IsWavPlaying(slot));
}

TEST_F(GameSoundTest, PlayerCharactersUseTheirClassAndTheSpecialHammer) {
    player_.motion = &motion_;
    motion_.stateCode = 256;
    player_.smCharInfo.displayMode = 200;
    EXPECT_EQ(PlayUnitMotionSound(&player_), 1);
    EXPECT_EQ(PlayingSlot(), SlotOf("fighter\\hammer.wav"));
    StopAll();
    player_.smCharInfo.displayMode = 0;
    player_.smCharInfo.appearanceMode = 4096;
    EXPECT_EQ(PlayUnitMotionSound(&player_), 1);
    EXPECT_EQ(PlayingSlot(), SlotOf("fighter\\attack.wav"));
    EXPECT_EQ(RateOf(PlayingSlot()), 28000u);
}

TEST_F(GameSoundTest, WeaponSoundsFollowTheWeaponClassAndTheHit) {
    const sITEM saved0 = ItemDefTable[0], saved1 = ItemDefTable[1];
    ItemDefTable[0] = sITEM{};
    ItemDefTable[0].itemCode = 0x01070500; // a one-handed sword
    ItemDefTable[0].slotMask = 4;
    ItemDefTable[1] = sITEM{};
    ItemDefTable[1].itemCode = 0x01070100; // a small two-handed blade
    ItemDefTable[1].slotMask = 6;
    player_.weaponCode = 0x01070500;
    player_.attackResult = 0;
    EXPECT_EQ(PlayWeaponSound(&player_), 1);
    EXPECT_EQ(PlayingSlot(), SlotOf("one hand swing sword 1.wav"));
    StopAll();
    player_.attackResult = 1; // a hit adds the critical sound
    EXPECT_EQ(PlayWeaponSound(&player_), 1);
    EXPECT_TRUE(IsWavPlaying(SlotOf("one hand swing sword 1.wav")));
    EXPECT_TRUE(IsWavPlaying(SlotOf("critical hit.wav")));
    StopAll();
    player_.attackResult = -1;
    EXPECT_EQ(PlayWeaponSound(&player_), 1);
    EXPECT_EQ(PlayingSlot(), SlotOf("one hand miss.wav"));
    StopAll();
    // Code 0x0107xxxx with low bits at most 768 is a small swing: no file of that class here.
    player_.attackResult = 0;
    player_.weaponCode = 0x01070100;
    EXPECT_EQ(PlayWeaponSound(&player_), 0);
    player_.weaponCode = 0x7777;
    EXPECT_EQ(PlayWeaponSound(&player_), 0);
    // Another unit plays at its distance volume.
    smUNIT other = MakeUnit(100 << 8, 0, 0);
    other.weaponCode = 0x01070500;
    EXPECT_EQ(PlayWeaponSound(&other), 1);
    EXPECT_EQ(VolumeOf(SlotOf("one hand swing sword 1.wav")), 391 * 10 - 4000);
    ItemDefTable[0] = saved0;
    ItemDefTable[1] = saved1;
}

TEST_F(GameSoundTest, EachWeaponCategoryPlaysItsOwnClassOfSwing) {
    for (const char* f : {"one hand swing axe.wav", "two hand swing axe.wav", "one hand swing spear.wav",
                          "two hand swing spear.wav", "one hand scratch.wav", "bow shoot.wav",
                          "one hand swing blunt.wav", "two hand swing blunt.wav", "throwing.wav",
                          "one hand small swing.wav", "one hand casting.wav", "two hand casting.wav"})
        Write(std::string("wav/effects/weapon/") + f, kTone);
    ASSERT_EQ(InitSoundTable(nullptr), 1);
    const sITEM saved = ItemDefTable[0];
    testing_support::OnExit restore([saved] { ItemDefTable[0] = saved; });
    struct Case {
        uint32_t code;
        int hands; // the definition's hand kind: 4 one-handed, 6 two-handed
        int classCode, casting;
        const char* file; // nullptr: nothing sounds
    } cases[] = {
        {0x01010100, 4, 1, 0, "one hand swing axe.wav"},
        {0x01010100, 6, 1, 0, "two hand swing axe.wav"},
        {0x01020100, 4, 1, 0, "one hand scratch.wav"},
        {0x010B0100, 6, 1, 0, "one hand scratch.wav"},
        {0x01030100, 4, 1, 0, "one hand swing blunt.wav"},
        {0x01030100, 6, 1, 0, "two hand swing blunt.wav"},
        {0x01040100, 4, 7, 0, "one hand casting.wav"},
        {0x01090100, 6, 8, 0, "two hand casting.wav"},
        {0x01040100, 4, 10, 1, nullptr},
        {0x01040100, 4, 1, 1, "one hand swing blunt.wav"},
        {0x01090100, 6, 2, 0, "two hand swing blunt.wav"},
        {0x01050100, 4, 1, 0, "one hand swing spear.wav"},
        {0x01050100, 6, 1, 0, "two hand swing spear.wav"},
        {0x01060100, 6, 1, 0, "bow shoot.wav"},
        {0x01070300, 4, 1, 0, "one hand small swing.wav"},
        {0x01070301, 4, 1, 0, "one hand swing sword 1.wav"},
        {0x010A0400, 6, 1, 0, "Two Hand Swing Sword 1.wav"},
        {0x01080100, 4, 1, 0, "throwing.wav"},
        {0x010C0100, 4, 1, 0, "punch hit.wav"},
    };
    player_.attackResult = 0;
    player_.criticalValue = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " class " << std::dec << c.classCode);
        ItemDefTable[0] = sITEM{};
        ItemDefTable[0].itemCode = c.code;
        ItemDefTable[0].slotMask = c.hands;
        player_.weaponCode = (int32_t)c.code;
        player_.smCharInfo.classCode = c.classCode;
        player_.castingFlag = c.casting;
        EXPECT_EQ(PlayWeaponSound(&player_), 1);
        EXPECT_EQ(PlayingSlot(), c.file ? SlotOf(std::string("weapon\\") + c.file) : -1);
        StopAll();
    }
}

TEST_F(GameSoundTest, FootstepsFollowTheGroundOrTheWater) {
    smUNIT u = MakeUnit(0, 1000, 0);
    EXPECT_EQ(PlayFootstepSound(&u), 1); // on no stage: nothing
    EXPECT_EQ(PlayingSlot(), -1);
    u.stageSlot = 0;
    u.stageFieldType = 512;
    PlayFootstepSound(&u);
    int s = PlayingSlot();
    EXPECT_TRUE(s == CommonSoundStart || s == CommonSoundStart + 1) << s;
    StopAll();
    u.waterHeight = 1000 + 100;
    int played = 0;
    for (int i = 0; i < 4; i++) {
        PlayFootstepSound(&u);
        s = PlayingSlot();
        if (s >= 0) {
            EXPECT_GE(s, CommonSoundStart + 14);
            EXPECT_LE(s, CommonSoundStart + 16);
            played++;
        }
        StopAll();
    }
    EXPECT_EQ(played, 2); // every other step in water
}

TEST_F(GameSoundTest, EffectCodesPlayTheFirstRowOfTheirCode) {
    EXPECT_EQ(PlayEffectSound(0x2322, 0, 0, 0, 1), 1);
    EXPECT_EQ(PlayingSlot(), EffectSoundStart + 32);
    EXPECT_EQ(SlotOf("Avalanche 01.wav"), EffectSoundStart + 32);
    EXPECT_EQ(StopEffectSound(0x2322), 1);
    EXPECT_EQ(PlayingSlot(), -1);
    EXPECT_EQ(PlayEffectSound(0x9999, 0, 0, 0, 0), 0);
    EXPECT_EQ(StopEffectSound(0x9999), 0);
}

TEST_F(GameSoundTest, TheAnnouncerQueueHoldsEightLinesAndPlaysOneEveryEighthStep) {
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(QueueAnnounceSound(1), 1);
    EXPECT_EQ(QueueAnnounceSound(2), 0);
    Write("wav/sod/round1.wav", kTone);
    for (int i = 0; i < 7; i++)
        SoundStep();
    EXPECT_FALSE(IsWavPlaying(CommonSoundStart + COMMON_ANNOUNCER));
    SoundStep();
    EXPECT_TRUE(IsWavPlaying(CommonSoundStart + COMMON_ANNOUNCER));
    EXPECT_EQ(QueueAnnounceSound(2), 1); // one line left the ring
}

TEST_F(GameSoundTest, AnNpcVoiceTakesTheSlotAfterTheTable) {
    const int last = SoundNameCount;
    const std::string name = std::to_string(GetNameHash("Gatekeeper")) + ".wav";
    EXPECT_EQ(PrepareTalkSound("Gatekeeper"), 0);
    Write("wav/talk/" + name, kTone);
    EXPECT_EQ(PrepareTalkSound("Gatekeeper"), 1);
    EXPECT_EQ(PlayTalkSound(), 1);
    EXPECT_EQ(SoundNameCount, last + 1);
    EXPECT_TRUE(IsWavPlaying(last + 1));
    EXPECT_EQ(IsTalkPlaying(), 1);
    StopNpcVoice();
    EXPECT_EQ(IsTalkPlaying(), 0);
    EXPECT_EQ(GetNameHash("ab"), GetNameHash("AB"));
    EXPECT_EQ(GetNameHash("AB"), (65u + 2 * 66) | (((66u << 8) | 2) << 16));
}

TEST_F(GameSoundTest, AmbientSoundsLoadIntoTheirReusedSlots) {
    Write("wav/ambient/forest-day.wav", kTone);
    Write("wav/ambient/lake 1.wav", kTone);
    EXPECT_EQ(PlayAmbientLoop(1), 1);
    EXPECT_TRUE(IsWavPlaying(CommonSoundStart + COMMON_AMBIENT_LOOP));
    EXPECT_EQ(PlayAmbientLoop(2), 0); // no such file
    EXPECT_EQ(PlayAmbientLoop(-1), 1);
    EXPECT_FALSE(IsWavPlaying(CommonSoundStart + COMMON_AMBIENT_LOOP));
    EXPECT_EQ(PlayAmbientLoop(99), 0);
    // Inside the radius the volume is limited to 399.
    EXPECT_EQ(PlayAmbientSound(4, 50, 0, 0, 0), 1);
    EXPECT_EQ(VolumeOf(CommonSoundStart + COMMON_AMBIENT_SOUND), 399 * 10 - 4000);
    EXPECT_EQ(PlayAmbientSound(-1, 0, 0, 0, 0), 1);
    EXPECT_FALSE(IsWavPlaying(CommonSoundStart + COMMON_AMBIENT_SOUND));
}

// The music fades from 360 by one step per 10 ms of the game clock, then the next track starts
// at 360: 3.6 seconds in all.
TEST_F(GameSoundTest, ChangingTheMusicFadesOverThreeAndAHalfSeconds) {
    Write("wav/bgm/field - desert - pilgrim.bgm", ConstantWav(44100, 44100, 16384));
    Write("wav/bgm/town - didudovov_stronghold.bgm", ConstantWav(44100, 44100, 8192));
    ASSERT_EQ(PlayBgmNow(0), 1);
    EXPECT_EQ(BgmFadeLevel, 360);
    EXPECT_EQ(ChangeBgm(0), 0); // already the requested track
    EXPECT_EQ(ChangeBgm(1), 1);
    EXPECT_EQ(ChangeBgm(5), 1); // during the fade: only which track follows
    EXPECT_EQ(ChangeBgm(1), 1);
    const DWORD start = GameClock;
    struct Step {
        DWORD at;
        int level;
        float sample;
    } steps[] = {
        {0, 360, 0.5f * std::pow(10.0f, -0.2f)},     {1000, 260, 0.5f * std::pow(10.0f, -0.7f)},
        {1800, 180, 0.5f * std::pow(10.0f, -1.1f)},  {3590, 1, 0.5f * std::pow(10.0f, -1.995f)},
        {3600, 360, 0.25f * std::pow(10.0f, -0.2f)}, // the next track at full level
    };
    for (const Step& s : steps) {
        GameClock = start + s.at;
        SoundStep();
        EXPECT_EQ(BgmFadeLevel, s.level) << s.at;
        std::vector<float> out = Mix(5);
        ASSERT_FALSE(out.empty());
        EXPECT_NEAR(out[0], s.sample, 1e-4) << s.at;
        LSTimeRunFuncForDSound(0, 0, 0, 0, 0);
    }
    EXPECT_EQ(BgmCurrentTrack, 1);
    // Fading to silence stops the music.
    EXPECT_EQ(ChangeBgm(-1), 1);
    GameClock += 3600;
    SoundStep();
    std::vector<float> out = Mix(5);
    EXPECT_EQ(out[0], 0.0f);
    // With the music switch off nothing changes.
    smConfig.musicEnabled = 0;
    EXPECT_EQ(ChangeBgm(3), 1);
    EXPECT_EQ(BgmRequestedTrack, -1);
}

// More names than slots: the table stops at slot 2499 and nothing is written past it.
TEST(SoundTableLimitTest, StopsAssigningSlotsAtTheLastOne) {
    testing_support::ScopedManualClock clock;
    testing_support::OnExit sink([] { plat::SoundForceNullSink(false); });
    testing_support::ScopedGameDir game;
    plat::SoundForceNullSink(true);
    testing_support::OnExit close([] { CloseSound(); });
    SetSoundOptions(1, 8, 1, 8);
    for (int i = 0; i < 2600; i++)
        game.dir().write("wav/effects/monster/cyclops/attack " + std::to_string(10000 + i) + ".wav", "");
    ASSERT_EQ(InitSoundTable(nullptr), 1);
    EXPECT_EQ(SoundNameCount, WAV_SLOT_LAST);
    EXPECT_EQ(UnitSoundCount, WAV_SLOT_LAST - 12);
    EXPECT_EQ(UnitSoundTable[UnitSoundCount - 1].slot, WAV_SLOT_LAST);
    EXPECT_GT(EffectSoundStart, WAV_SLOT_LAST);
    EXPECT_EQ(PlayEffectSound(0x1000, 0, 0, 0, 0), 1); // found, but its slot is refused quietly
    EXPECT_EQ(PlayCommonSound(0, 400), 0);
    EXPECT_EQ(PlayTalkSound(), 0);
}

} // namespace

namespace {

// The build's game folder holds the generated sample sounds: the table finds them and both music
// tracks stream.
TEST(SampleSoundsTest, TheGeneratedGameFolderFillsTheTableAndPlaysItsTracks) {
    const std::string folder = std::string(GAME_BUILD_DIR) + "/game";
    testing_support::ScopedCurrentDir inFolder(folder);
    if (!inFolder.entered()) GTEST_SKIP() << "no game folder at " << folder;
    testing_support::ScopedManualClock clock;
    testing_support::ScopedConfig config;
    testing_support::OnExit sink([] { plat::SoundForceNullSink(false); });
    plat::SoundForceNullSink(true);
    testing_support::OnExit close([] { CloseSound(); });
    SetSoundOptions(1, 8, 1, 8);
    smConfig.musicEnabled = 1;
    ASSERT_EQ(InitSoundTable(nullptr), 1);
    EXPECT_NE(WavBuffers[3], nullptr); // wav\Button.wav
    EXPECT_NE(WavBuffers[CommonSoundStart], nullptr);
    EXPECT_GT(UnitSoundCount, 0);
    EXPECT_GT(WeaponSoundCount, 0);
    for (int track = 0; track < 2; track++) {
        EXPECT_EQ(OpenBgm(BgmTrackFiles[track]), 1) << track;
        PlayBgm();
        StopBgm();
    }
}

} // namespace
