/*
 * Converts grants and deaths into changes of a character's experience, level and money, all
 * measured against one table of thresholds. The experience is joined from its two stored halves
 * into 64 bits, worked on, and split again when written back. A grant acts on the player and may
 * raise the level, while the penalties act on the unit passed in and never lower its level. The
 * variable penalty first asks for a divisor, and that question can itself use up an inventory
 * item, so it is not a free query.
 */
#include "world/experience.h"

#include "items/inventory.h"
#include "items/inventory_pages.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/field_record.h"
#include "world/player_hooks.h"
#include "world/quest_flags.h"

#include <initializer_list>

// Rows 0 to 150 must keep rising and the -1 must stay last, because the level search compares
// neighbouring rows and the span subtracts them.
const int64_t LevelExpTable[LEVEL_EXP_ROWS] = {
    0LL,
    1000LL,
    2500LL,
    5000LL,
    9500LL,
    17100LL,
    29925LL,
    51471LL,
    87500LL,
    140001LL,
    212801LL,
    306434LL,
    416750LL,
    537608LL,
    672010LL,
    833293LL,
    1024950LL,
    1250439LL,
    1515533LL,
    1824702LL,
    2182343LL,
    2592624LL,
    3059296LL,
    3591614LL,
    4195005LL,
    4874596LL,
    5635033LL,
    6480288LL,
    7413449LL,
    8443919LL,
    9575404LL,
    10820207LL,
    12194373LL,
    13706475LL,
    15378665LL,
    17224105LL,
    19273774LL,
    21548079LL,
    24069204LL,
    26861232LL,
    29950274LL,
    33364605LL,
    37134805LL,
    41293904LL,
    45836233LL,
    50878219LL,
    56474823LL,
    62687054LL,
    69582630LL,
    77236719LL,
    85809995LL,
    95334904LL,
    105917079LL,
    117673875LL,
    130735675LL,
    145312702LL,
    161515069LL,
    179523999LL,
    199540925LL,
    221789738LL,
    246630189LL,
    274252770LL,
    304969080LL,
    339125617LL,
    377107687LL,
    419532302LL,
    466729685LL,
    519236775LL,
    577650912LL,
    642636640LL,
    715254581LL,
    796078348LL,
    886035202LL,
    986157179LL,
    1097592941LL,
    1222169740LL,
    1360886005LL,
    1515346567LL,
    1687338402LL,
    1878851311LL,
    2104313468LL,
    2356831084LL,
    2639650815LL,
    2956408912LL,
    3311177982LL,
    3708519340LL,
    4153541661LL,
    4651966660LL,
    5210202659LL,
    6252243191LL,
    7502691829LL,
    9003230195LL,
    10803876234LL,
    12964651481LL,
    15557581778LL,
    18669098134LL,
    22402917760LL,
    26883501313LL,
    32260201575LL,
    38712241890LL,
    46454690268LL,
    55745628322LL,
    66894753987LL,
    80273704784LL,
    96328445741LL,
    115594134890LL,
    138712961868LL,
    166455554241LL,
    199746665090LL,
    239695998108LL,
    287635197729LL,
    345162237275LL,
    414194684730LL,
    497033621676LL,
    596440346012LL,
    715728415214LL,
    858874098257LL,
    1030648917908LL,
    1236778701490LL,
    1484134441788LL,
    1737674075189LL,
    1997552199778LL,
    2263927277483LL,
    2536961732130LL,
    2816822048143LL,
    3103678872056LL,
    3397707116568LL,
    3699086067192LL,
    4007999491581LL,
    4324635751581LL,
    4649187918081LL,
    4981853888742LL,
    5322836508671LL,
    5672343694098LL,
    6030588559160LL,
    6397789545849LL,
    6774170557205LL,
    7163720330501LL,
    7555396393901LL,
    7960717576459LL,
    8376171788580LL,
    8802012356004LL,
    9238863196174LL,
    9685897683765LL,
    10144481398569LL,
    10614529706243LL,
    11096329221609LL,
    11590173724859LL,
    12100659307987LL,
    12615209721918LL,
    13129760135849LL,
    -1LL,
};

int PenaltyGuardUses = 0;

namespace {

constexpr int TIER_PAST_LEVEL_100 = 3; // class tiers below may not pass the level-100 threshold

int64_t JoinExp(int32_t low, int32_t high) {
    // The low half goes through uint32_t so that its sign bit cannot spread over the high half:
    // low -1 with high 1 gives 8589934591, not -1.
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                                static_cast<uint32_t>(low));
}

void StoreExp(smUNITINFO* info, int64_t exp) {
    SetCharExp(info, static_cast<int32_t>(static_cast<uint32_t>(exp)),
               static_cast<int32_t>(static_cast<uint64_t>(exp) >> 32));
}

// The span of level L between its own threshold and the one before, 64-bit.
int64_t LevelSpan(int level) {
    // Reads two rows, so the level must be 1 to 151. Level 2 gives 2500 - 1000 = 1500.
    return LevelExpTable[level] - LevelExpTable[level - 1];
}

// Levels whose penalty takes experience: 1..150.
// Mend: at level 151 the upper row is the closing -1, so the span comes out negative and taking
// it would add experience at every death; that level keeps its experience (the money share is
// still taken). Levels outside the table would read past its rows.
bool HasPenaltyRows(int level) {
    return level >= 1 && level <= LEVEL_MAX;
}

int LoseMoneyShare(smUNITINFO* info, int divisor) {
    // Divisor 0 means no loss. The division rounds down, so 250 money at divisor 100 loses 2, and
    // sums below the divisor lose nothing.
    int share = divisor ? info->money / divisor : 0;
    if (share < 0) share = 0;
    info->money -= share;
    // Money that was already negative yields no share and is raised to 0 here.
    if (info->money < 0) info->money = 0;
    return 1;
}

} // namespace

int64_t GetCharExp(const smUNITINFO* info) {
    return JoinExp(info->expLow, info->expHigh);
}

void SetCharExp(smUNITINFO* info, int32_t low, int32_t high) {
    info->expLow = low;
    info->expHigh = high;
}

int64_t GetLevelExp(int row) {
    if (row < 0 || row >= LEVEL_EXP_ROWS) return -1;
    return LevelExpTable[row];
}

int GetLevelFromExp(int32_t low, int32_t high) {
    const int64_t exp = JoinExp(low, high);
    // Experience 3000 stops at row 2 (2500 <= 3000 < 5000) and gives level 3. At the last step the
    // upper row is -1, so experience from row 150 upward matches nothing and gives 0, as does
    // negative experience.
    for (int i = 0; i <= LEVEL_MAX; ++i)
        if (LevelExpTable[i] <= exp && exp < LevelExpTable[i + 1]) return i + 1;
    return 0;
}

bool IsExpInLevel(int level, int32_t low, int32_t high) {
    if (level < 1 || level > LEVEL_MAX) return false;
    const int64_t exp = JoinExp(low, high);
    // A threshold fits both levels it separates: 1000 passes for level 1 and for level 2, while
    // GetLevelFromExp gives only 2.
    return LevelExpTable[level - 1] <= exp && exp <= LevelExpTable[level];
}

int AddExperience(int32_t low, int32_t high) {
    if (!PlayerUnit) return 1;
    smUNITINFO& info = PlayerUnit->smCharInfo;
    int64_t exp = GetCharExp(&info);
    // From the start of level 150 on, grants add nothing. The sum is made unsigned, where overflow
    // wraps instead of being undefined.
    if (exp < LevelExpTable[LEVEL_MAX - 1])
        exp = static_cast<int64_t>(static_cast<uint64_t>(exp) + static_cast<uint64_t>(JoinExp(low, high)));
    // Row 99 is where level 100 begins. A grant that would pass it for a lower class tier is
    // dropped whole, since the return comes before the store; landing exactly on the row is
    // allowed.
    if (exp > LevelExpTable[99] && info.classTier < TIER_PAST_LEVEL_100) return 1;
    StoreExp(&info, exp);

    const int level = info.level;
    // Mend: a negative level would read before the table's first row.
    if (level < 0 || level > LEVEL_MAX) return 1;
    // Row level is the end of the current level. Only this one row is tested, so a grant worth
    // several levels raises one now, and the rest follow on later calls.
    if (LevelExpTable[level] < 0 || exp < LevelExpTable[level]) return 1;
    info.level = level + 1;
    // The row that ends the new level, of which the cast keeps the low 32 bits.
    info.nextLevelExp = static_cast<int32_t>(static_cast<uint64_t>(LevelExpTable[level + 1]));
    PlayerLevelledUp();
    return 1;
}

int ApplyDeathPenalty(smUNIT* unit) {
    smUNITINFO& info = unit->smCharInfo;
    const int level = info.level;
    if (level <= 10) return 1;
    if (HasPenaltyRows(level)) {
        const int64_t floor = LevelExpTable[level - 1];
        const int64_t span = LevelSpan(level) / 100;
        int64_t exp = GetCharExp(&info);
        // At level 11 the floor is 212801 and the loss (306434 - 212801) / 100 = 936, so
        // experience 213000 would fall to 212064 and is held at 212801. Experience already at or
        // below the floor is left alone rather than raised.
        if (exp > floor) {
            exp -= span;
            if (exp < floor) exp = floor;
            StoreExp(&info, exp);
        }
    }
    return LoseMoneyShare(&info, 100);
}

bool ApplyExpPenalty(smUNIT* unit) {
    // The divisor is worked out from the player's own equipment, field and flags, not from unit.
    const int divisor = GetDeathPenaltyDivisor();
    smUNITINFO& info = unit->smCharInfo;
    const int level = info.level;
    if (level < 11) return false;
    bool cutToStart = false;
    if (HasPenaltyRows(level)) {
        const int64_t floor = LevelExpTable[level - 1];
        const int64_t span = divisor ? LevelSpan(level) / divisor : 0;
        int64_t exp = GetCharExp(&info);
        // Experience exactly at the floor enters here too, unlike in ApplyDeathPenalty, so that a
        // loss with nothing left to take still reports a cut. With divisor 0 the span is 0 and the
        // result stays false.
        if (exp >= floor) {
            exp -= span;
            if (exp < floor) {
                exp = floor;
                cutToStart = true;
            }
            StoreExp(&info, exp);
        }
    }
    LoseMoneyShare(&info, divisor);
    return cutToStart;
}

namespace {

// The aging level of an amulet of protection worn in equipment position pos, else 0.
int AmuletGrade(int pos, bool clampNegative) {
    // Both the position and the stored item index count from 1; index 0 means that no item is worn
    // there.
    const int index = EquipSlotTable[pos - 1].itemIndex;
    if (index < 1 || index > INVENTORY_PAGE_SLOTS) return 0;
    const sITEM& item = InventoryPages::page1[index - 1];
    if (!item.inUse || item.info.code != ITEM_CODE_PENALTY_AMULET || item.info.specialKind != 2) return 0;
    const int grade = item.info.agingLevel;
    return clampNegative && grade < 0 ? 0 : grade;
}

} // namespace

int GetDeathPenaltyDivisor() {
    const int first = AmuletGrade(5, true);
    const int second = AmuletGrade(6, false);
    // Clamping the first grade is enough to keep the larger of the two from being negative.
    const int grade = first > second ? first : second;
    const sFIELD* field = PlayerUnit ? GetUnitField(PlayerUnit) : nullptr;
    // This test stands before the guard search so that a death in castle field 33 costs nothing
    // and uses up no item.
    if (field && field->FieldType == FIELD_TYPE_CASTLE && field->FieldNumber == 33) return 0;
    if (sITEM* guard = FindCarriedItem(ITEM_CODE_PENALTY_GUARD)) {
        // The information is copied before the calls because guard points into the inventory, and
        // the delete needs the code, serial and checksum afterwards.
        const sITEMINFO used = guard->info;
        PlayerItemUsed(&used);
        InventoryPages::DeleteItem(used.code, used.serial, used.checksum);
        PenaltyGuardUses++;
        return 0;
    }
    const int level = PlayerUnit ? PlayerUnit->smCharInfo.level : 0;
    // A larger divisor is a smaller loss: 100 takes 1%, 50 takes 2% and 33 about 3%. The strongest
    // protection is tested first, so grade 8 never falls through to 50.
    if ((CharStateWords && (CharStateWords->word[1] & 0x4)) || grade >= 8) return 100;
    if (grade >= 6 || ((QuestRewardFlags & 0x10) && level >= 85)) return 50;
    return 33;
}

bool CanAffordExpPenalty() {
    if (!PlayerUnit) return false;
    const smUNITINFO& info = PlayerUnit->smCharInfo;
    if (info.level < 11) {
        const sFIELD* field = GetUnitField(PlayerUnit);
        // Below level 11 the answer is true in a forest field or when no field is found, and false
        // in other field types.
        return !(field && field->FieldType != FIELD_TYPE_FOREST);
    }
    // Mend: a level outside the table (beyond 151) would read past its rows.
    if (info.level > LEVEL_MAX + 1) return false;
    // Uses the fixed 1% and not GetDeathPenaltyDivisor, so asking uses up no item. Level 11 needs
    // at least 212801 + 936 = 213737.
    return GetCharExp(&info) - LevelSpan(info.level) / 100 >= LevelExpTable[info.level - 1];
}
