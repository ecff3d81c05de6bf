#include "support/sample_character.h"

#include "items/item_record.h"
#include "items/item_services.h"
#include "support/message_bytes.h"
#include "gamedata/unit_info.h"
#include "world/char_record.h"
#include "world/item_serial.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace net_test {

namespace {

constexpr int kCharJob = 1; // the Fighter
constexpr uint32_t kAxe = 0x01010100;
// The bow's shooting range in its item file (ws101.txt): a bow without it reaches nothing.
constexpr int kBowRange = 180;
// The javelin's throwing range in its item file (wt101.txt).
constexpr int kJavelinRange = 150;
constexpr int32_t kFirstSerial = 0x5A4E0001;
constexpr int kWeaponHand = 1;
constexpr int kLeftHand = 1, kRightHand = 2;
constexpr int kMap = 256;

smUNITINFO SampleInfo() {
    smUNITINFO info = {};
    std::snprintf(info.szName, sizeof info.szName, "%s", SampleCharacterName());
    std::snprintf(info.modelFile, sizeof info.modelFile, "%s", "char\\tmABCD\\b001.ini");
    std::snprintf(info.headModelFile, sizeof info.headModelFile, "%s", "char\\tmABCD\\tmh-b01.inf");
    info.kind = UNIT_KIND_PLAYER;
    info.classCode = kCharJob;
    info.level = SAMPLE_LEVEL;
    info.strength = 70;
    info.spirit = 20;
    info.talent = 25;
    info.agility = 35;
    info.health = 50;
    info.attackRating = 180;
    info.attackMin = 14;
    info.attackMax = 22;
    info.attackSpeed = 6;
    info.attackRange = 50;
    info.critical = 5;
    info.defence = 120;
    info.weightLimit = 600;
    info.life = info.lifeMax = 420;
    info.mana = info.manaMax = 180;
    info.stamina = info.staminaMax = 300;
    info.appearanceMode = 1;
    info.nextLevelExp = 100000;
    info.money = 2500;
    return info;
}

// The sample items (data/gameserver/openitem/) as the server stamped them, lying where the record
// keeps them: a worn item inside its position's rectangle, a carried one in the bag grid.
struct SampleItem {
    uint32_t code;
    const char* name;
    int x, y, equipPos;
    int weight, price, durability, count;
    int16_t attackMin, attackMax;
    int defence, reqLevel, reqStrength;
    int range = 0; // a ranged weapon's reach, map units
};
// The axe in the weapon hand and the jerkin on the body, a ring, a belt of tonics, and a bow
// carried in the bag with a few items to use: a force orb the level admits, a premium scroll and a
// stack of mana tonics.
constexpr SampleItem SampleItems[] = {
    {kAxe, "Thornwood Hatchet", 585, 445, kWeaponHand, 28, 120, 50, 0, 8, 14, 0, 4, 30},
    {0x02010100, "Quilted Jerkin", 649, 445, 3, 24, 100, 0, 0, 0, 0, 22, 3, 22},
    {0x03040100, "Copper Band", 357, 439, 5, 2, 300, 0, 0, 0, 0, 0, 8, 0},
    {0x04020100, "Red Tonic", 497, 567, 11, 1, 15, 0, 10, 0, 0, 0, 0, 0},
    {0x01060100, "Reedstring Bow", 23, 436, 0, 20, 150, 42, 0, 4, 12, 0, 5, 10, kBowRange},
    {0x03060300, "Force Orb", 89, 436, 0, 1, 200, 0, 0, 0, 0, 0, 0, 0},
    {0x080B0C00, "Third Eye Scroll", 111, 436, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x04010100, "Blue Tonic", 133, 436, 0, 1, 15, 0, 5, 0, 0, 0, 0, 0},
};

// Each class's weapon in place of the axe (a skill that names weapon kinds runs only with one of
// them in the weapon hand), and the two skills put on the mouse buttons: list rows (1-based within
// the class's twenty) that strike a target with effects of their own, the left one a skill the left
// button takes, both with a skill motion in the sample body.
struct ClassSample {
    uint32_t weapon;
    const char* weaponName;
    int leftRow, rightRow;
    int range = 0;
};
constexpr ClassSample ClassSamples[SAMPLE_CLASSES + 1] = {
    {},
    {kAxe, "Thornwood Hatchet", SAMPLE_RAVING_ROW, SAMPLE_ROAR_ROW}, // Fighter: the sample body
    {0x01020100, "Rough Claw", 5, 2},                   // Mechanician: Great Smash, Mechanic Bomb
    {0x01060100, "Reedstring Bow", 3, 7, kBowRange},    // Archer: Wind Arrow, Arrow of Rage
    {0x01050100, "Rough Spear", 4, 5},                  // Pikeman: Jumping Crash, Ground Pike
    {0x01080100, "Rough Javelin", 2, 4, kJavelinRange}, // Atalanta: Farina, Bigger Spear
    {0x01070100, "Rough Sword", 1, 4},                  // Knight: Sword Blast, Double Crash
    {0x01040100, "Rough Staff", 2, 4},                  // Magician: Fire Bolt, Fire Ball
    {0x01040100, "Rough Staff", 2, 3},                  // Priestess: Holy Bolt, Multi Spark
    {0x010A0100, "Rough Dagger", 5, 1},                 // Assassin: Venom Throne, Stingger
    {0x01090100, "Rough Phantom", 1, 2},                // Shaman: Dark Bolt, Dark Wave
    {0x010B0100, "Rough Brace", 7, 1},                  // Martial artist: Rush Elbow, Low kick
};

void PutSampleItems(sITEM* page1, const ClassSample& sample) {
    int slot = 0;
    for (SampleItem s : SampleItems) {
        if (s.code == kAxe) {
            s.code = sample.weapon;
            s.name = sample.weaponName;
            s.range = sample.range;
        }
        sITEM& item = page1[slot];
        item.inUse = 1;
        item.itemCode = s.code;
        item.x = s.x;
        item.y = s.y;
        item.equipPos = s.equipPos;
        sITEMINFO& info = item.info;
        info.code = s.code;
        std::snprintf(info.name, sizeof info.name, "%s", s.name);
        info.durability = info.maxDurability = static_cast<int16_t>(s.durability);
        info.weight = s.weight;
        info.price = s.price;
        info.count = s.count;
        info.attackMin = s.attackMin;
        info.attackMax = s.attackMax;
        info.defence = s.defence;
        info.reqLevel = s.reqLevel;
        info.reqStrength = s.reqStrength;
        info.range = s.range;
        info.serial = kFirstSerial + slot++;
        info.checksum = GetItemChecksum(&info, info.serial);
    }
}

uint8_t Keys(int key, int hand) {
    return static_cast<uint8_t>(hand << 4 | key);
}

// The record in the parts the data server sends it in.
PeerReplies RecordParts(const sCHAR_RECORD* record) {
    PeerReplies parts;
    auto part = std::make_unique<sRECORD_PART>();
    for (int index = 0; BuildRecordPart(record, index, part.get()); ++index) {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(part.get());
        parts.emplace_back(bytes, bytes + part->size);
    }
    return parts;
}

} // namespace

std::vector<BYTE> MakeSampleCharList(const char* account, int classCode) {
    sCHAR_LIST m = PeerCharList(account);
    sCHAR_LIST_ENTRY& e = m.entries[0];
    e.classCode = classCode >= 1 && classCode <= SAMPLE_CLASSES ? classCode : kCharJob;
    e.level = SAMPLE_LEVEL;
    e.field = SAMPLE_FIELD;
    e.x = SAMPLE_X * kMap;
    e.z = SAMPLE_Z * kMap;
    return BytesOf(m);
}

namespace {

void MakeRecordWith(sCHAR_RECORD* record, const ClassSample& sample) {
    const smUNITINFO info = SampleInfo();
    auto page1 = std::make_unique<sITEM[]>(INVENTORY_PAGE_SLOTS);
    auto page2 = std::make_unique<sITEM[]>(INVENTORY_PAGE_SLOTS);
    PutSampleItems(page1.get(), sample);
    MakeCharRecord(record, &info, page1.get(), page2.get(), nullptr);

    sRECORD_GAME& game = record->game;
    game.field = SAMPLE_FIELD;
    game.x = SAMPLE_X * kMap;
    game.z = SAMPLE_Z * kMap;
    game.attackKeys = 0;
    sRECORD_SKILLS& skills = game.skills;
    std::memset(&skills, 0, sizeof skills);
    skills.level[SAMPLE_RAVING_ROW] = SAMPLE_SKILL_LEVEL;
    skills.level[SAMPLE_ROAR_ROW] = SAMPLE_SKILL_LEVEL;
    skills.keys[SAMPLE_RAVING_ROW] = Keys(1, kLeftHand);
    skills.keys[SAMPLE_ROAR_ROW] = Keys(2, kRightHand);
    // A button's word is its row's place in the list (row + 1) plus one.
    skills.leftSkill = SAMPLE_RAVING_ROW + 2;
    skills.rightSkill = SAMPLE_ROAR_ROW + 2;
}

} // namespace

void MakeSampleRecord(sCHAR_RECORD* record) {
    MakeRecordWith(record, ClassSamples[kCharJob]);
}

void MakeClassSampleRecord(sCHAR_RECORD* record, int classCode) {
    if (classCode < 2 || classCode > SAMPLE_CLASSES) return MakeSampleRecord(record);
    const ClassSample& sample = ClassSamples[classCode];
    MakeRecordWith(record, sample);
    record->info.classCode = classCode;
    record->info.level = SAMPLE_CLASS_LEVEL;
    sRECORD_SKILLS& skills = record->game.skills;
    std::memset(&skills, 0, sizeof skills);
    // As many levels as the character's skill points allow: three in each of the first three
    // tiers, two in each of the last two.
    constexpr int FIRST_ROW = 1, LAST_EARLY_ROW = 12, LAST_ROW = 20;
    for (int row = FIRST_ROW; row <= LAST_ROW; ++row)
        skills.level[row] = row <= LAST_EARLY_ROW ? 3 : 2;
    skills.keys[sample.leftRow] = Keys(1, kLeftHand);
    skills.keys[sample.rightRow] = Keys(2, kRightHand);
    // A button's word is its row's place in the list (row + 1) plus one.
    skills.leftSkill = sample.leftRow + 2;
    skills.rightSkill = sample.rightRow + 2;
}

PeerReplies MakeClassSampleRecordParts(int classCode) {
    auto record = std::make_unique<sCHAR_RECORD>();
    MakeClassSampleRecord(record.get(), classCode);
    return RecordParts(record.get());
}

PeerReplies MakeSampleRecordParts() {
    auto record = std::make_unique<sCHAR_RECORD>();
    MakeSampleRecord(record.get());
    return RecordParts(record.get());
}

} // namespace net_test
