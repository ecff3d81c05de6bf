/*
 * Keeps parties on the player records themselves: the leader's record holds the list of members
 * with their serials, count and average level, and a member's record holds its role and a pointer
 * back to the leader. An accepted invitation creates a party or joins one; leaving, removal, a
 * change of leader and dissolving then edit both sides and tell the clients. Experience and gold
 * from a kill are split by walking the leader's list, with the count, distance and bonuses
 * deciding the amounts. Count and average level are refreshed when a list or position update is
 * built, so a change of membership has to be followed by one before shares rely on them.
 */
#include "server/players/party.h"

#include "gamedata/item_info.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/protocol.h"
#include "net/message_checks.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/log/server_logs.h"
#include "server/players/player_messages.h"
#include "server/players/server_messages.h"
#include "server/record/record_holdings.h"
#include "server/rules/player_combat_values.h"
#include "server/world/clock_events.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "win32.h"
#include "world/item_serial.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unordered_map>

sPARTY_BONUS_SETTINGS PartyBonusSettings = {};

namespace {

constexpr int MEMBERS = PLAYER_PARTY_MEMBERS;
constexpr int FIELD_HIGH_LEVEL_THIRD = 5; // a field where members above the level get a third
constexpr int HIGH_LEVEL = 129;

const char* const TEXT_JOINED = "%s vừa gia nhập Party";
const char* const TEXT_JOIN_REFUSED = "Không thể gia nhập Party";
const char* const TEXT_LEFT = "%s đã rời khỏi Party";
const char* const TEXT_NEW_LEADER = "Chủ Party hiện là %s";
const char* const TEXT_ENDED = "Party đã được giải tán";

// The invitation a player holds last, by its record: its own serial then and the inviter's. An
// accept may name only that inviter; one entry per record, dropped when taken or when the player
// leaves.
struct Invitation {
    int32_t inviteeSerial;
    int32_t inviterSerial;
};
// The key is a record's address, and a record can later carry another serial; the stored invitee
// serial lets TakePartyAccept notice that.
std::unordered_map<const rsPLAYINFO*, Invitation> Invitations;

bool Connected(const rsPLAYINFO* p) {
    return p && p->lpsmSock;
}

int Send(rsPLAYINFO* p, const void* message, int size) {
    return Connected(p) ? p->lpsmSock->Transmit(message, size, 1) : 0;
}

// The shares of a kill go wrapped: the client drops a killer's share or a delivered item that
// comes plain, as one not from its server.
int SendWrapped(rsPLAYINFO* p, const void* message, int size) {
    return Connected(p) ? p->lpsmSock->Send(message, size, 1) : 0;
}

// Passing nullptr as p finds the first free slot, which is how AddPartyMember picks one; -1 then
// means the party is full.
int SlotOf(const rsPLAYINFO* leader, const rsPLAYINFO* p) {
    for (int i = 0; i < MEMBERS; ++i)
        if (leader->PartyMembers[i] == p) return i;
    return -1;
}

// Clears the member's side alone. The slot in the leader's list is the caller's to clear, or it
// would still point at this player.
void ClearMembership(rsPLAYINFO* p) {
    p->nPartyRole = PARTY_ROLE_NONE;
    p->pPartyLeader = nullptr;
    p->dwPartyLeaderSerial = 0;
}

// Clears the list side alone: the members' records still name this leader afterwards, so callers
// redirect or clear them separately.
void ClearList(rsPLAYINFO* leader) {
    for (int i = 0; i < MEMBERS; ++i) {
        leader->PartyMembers[i] = nullptr;
        leader->PartyMemberSerials[i] = 0;
    }
    leader->nPartyCount = 0;
    leader->nPartyAvgLevel = 0;
}

// Writes both sides of the link but neither the count nor the average level; SendPartyList or
// UpdateCountAndLevel has to follow. The slot must be free, since its content is overwritten.
void Join(rsPLAYINFO* leader, int slot, rsPLAYINFO* p) {
    leader->PartyMembers[slot] = p;
    leader->PartyMemberSerials[slot] = p->dwSerial;
    p->nPartyRole = p == leader ? PARTY_ROLE_LEADER : PARTY_ROLE_MEMBER;
    p->pPartyLeader = leader;
    p->dwPartyLeaderSerial = leader->dwSerial;
}

// The leader first, then the other members in slot order.
int OrderedMembers(rsPLAYINFO* leader, rsPLAYINFO** out) {
    int n = 0;
    // The leader is written without looking at the list and skipped in the loop, so it appears
    // once and the result is at least 1. The callers' arrays hold MEMBERS entries.
    out[n++] = leader;
    for (rsPLAYINFO* m : leader->PartyMembers)
        if (m && m != leader) out[n++] = m;
    return n;
}

// The average is rounded down: levels 50, 61 and 70 add up to 181 and give 60. LevelGapFactor is
// later fed with it.
void UpdateCountAndLevel(rsPLAYINFO* leader, rsPLAYINFO* const* members, int n) {
    int64_t levels = 0;
    for (int i = 0; i < n; ++i)
        levels += members[i]->CharInfo.level;
    leader->nPartyCount = n;
    leader->nPartyAvgLevel = n ? static_cast<int32_t>(levels / n) : 0;
}

// The format must take exactly one string. The finished text goes through SendPartyNotice, so it
// reaches the whole party of the player, not just that player.
int NoticeFormat(rsPLAYINFO* player, const char* format, const char* name) {
    char text[NOTICE_TEXT_SIZE];
    std::snprintf(text, sizeof text, format, name ? name : "");
    return SendPartyNotice(player, text, PARTY_NOTICE_KIND);
}

int SendLeft(rsPLAYINFO* p, int32_t leaderSerial) {
    const sPARTY_CLEAR m = MakePartyClear(leaderSerial);
    return Send(p, &m, PARTY_CLEAR_SIZE);
}

bool InShareRange(const rsPLAYINFO* a, const rsPLAYINFO* b) {
    // The difference is taken in 64 bits and then brought down to whole units by the shift, so the
    // range is in squared whole units and includes its limit. Height plays no part.
    const int64_t dx = (static_cast<int64_t>(a->x) - b->x) >> 8;
    const int64_t dz = (static_cast<int64_t>(a->z) - b->z) >> 8;
    return dx * dx + dz * dz <= PARTY_SHARE_RANGE2;
}

// Clamped to 1..MEMBERS, so that SharePartyGold can divide by it and the percent table can be
// indexed with it even when the stored count is 0.
int ShareCount(const rsPLAYINFO* leader) {
    const int n = leader->nPartyCount;
    return n < 1 ? 1 : (n > MEMBERS ? MEMBERS : n);
}

constexpr int PREMIUM_PERCENT = 20;     // a member of premium kind 1 or more
constexpr int DOUBLE_MARK_PERCENT = 20; // a member with the double-bonus mark

// The member bonus of a kind that has not expired.
int64_t MemberKindBonus(const rsPLAYINFO* m) {
    // A bonus counts as expired from the very second its expiry equals the server clock.
    if (m->dwBonusExpiry <= dwServerClock) return 0;
    switch (m->nBonusKind) {
    case 0:
    case 3:
        return 30;
    case 1:
        return 10;
    case 2:
        return 20;
    case 4:
    case 9:
        return 50;
    // The thresholds are tried in order and the first one above the member's level wins; a level
    // that reaches both gets 100.
    case 10: {
        const sPARTY_BONUS_SETTINGS& s = PartyBonusSettings;
        if (m->CharInfo.level < s.kind10Level1) return s.kind10Percent1;
        if (m->CharInfo.level < s.kind10Level2) return s.kind10Percent2;
        return 100;
    }
    default:
        return 0;
    }
}

int64_t LevelBandBonus(const rsPLAYINFO* m) {
    const sPARTY_BONUS_SETTINGS& s = PartyBonusSettings;
    if (!s.levelBandsOn) return 0;
    int64_t bonus = 0;
    for (int i = 0; i < PARTY_LEVEL_BANDS; ++i) {
        const sPARTY_LEVEL_BAND& b = s.bands[i];
        if (m->CharInfo.level < b.low || m->CharInfo.level > b.high) continue;
        // Bands add up when their ranges overlap. doubleBand counts from 1, so 2 means bands[1];
        // for a member with the mark that band counts three times, 20 becoming 60.
        bonus += m->bDoubleBonus && s.doubleBand == i + 1 ? 3 * static_cast<int64_t>(b.percent) : b.percent;
    }
    return bonus;
}

bool InWeekdayRange(int day) {
    const int first = PartyBonusSettings.weekdayFirst, last = PartyBonusSettings.weekdayLast;
    // A range may run over the end of the week: first 5 and last 1 takes in days 5, 6, 0 and 1,
    // where 0 is Sunday.
    return first <= last ? day >= first && day <= last : day >= first || day <= last;
}

} // namespace

int64_t PartyShareBonus(const rsPLAYINFO* m) {
    if (!m) return 0;
    // The order of the steps decides the result. With 20 from the kind and no band, a weekday
    // percent of 50 makes 30, premium makes 50 and the mark 70; in the field of the third, a
    // member of level 130 ends with 70 / 3 = 23. The weekday percent therefore doesn't scale the
    // two flat additions, while the division covers everything before it.
    int64_t bonus = MemberKindBonus(m) + LevelBandBonus(m);
    if (PartyBonusSettings.weekdayOn) {
        SYSTEMTIME now;
        ClockEventsLocalTime(&now);
        if (InWeekdayRange(now.wDayOfWeek)) bonus += bonus * PartyBonusSettings.weekdayPercent / 100;
    }
    if (m->nPremiumKind >= 1) bonus += PREMIUM_PERCENT;
    if (m->bDoubleBonus) bonus += DOUBLE_MARK_PERCENT;
    if (m->nField == FIELD_HIGH_LEVEL_THIRD && m->CharInfo.level > HIGH_LEVEL) bonus /= 3;
    return bonus;
}

int PartySharePlayTimePercent(const rsPLAYINFO* m) {
    return ServerSettings.playTimeMode ? GetPlayTimeRewardPercent(m) : 100;
}

int PartyKillerPercent(int count) {
    // Indexed by member count, as the percent one member gets and not a split of 100: three
    // members at 50 each make 150 in total, six at 37 make 222. Entry 0 equals entry 1, so an
    // empty count acts like a lone player.
    static const int percent[MEMBERS + 1] = {100, 100, 65, 50, 45, 40, 37};
    return count >= 0 && count <= MEMBERS ? percent[count] : 0;
}

int PartyOtherPercent(int count) {
    // From two members up the others get the same percent as the killer; a lone killer has nobody
    // to share with.
    return count <= 1 ? 0 : PartyKillerPercent(count);
}

int64_t LevelGapFactor(int64_t value, int levelGap) {
    // The sign is dropped, so a monster far below the party costs as much as one far above. A gap
    // of 10 still pays in full, 11 pays 85 percent; a value of 1000 at a gap of -25 gives 700.
    const int gap = levelGap < 0 ? -levelGap : levelGap;
    if (gap <= 10) return value;
    if (gap <= 20) return value * 85 / 100;
    if (gap <= 30) return value * 70 / 100;
    return value * 55 / 100;
}

uint64_t MakePartyExpTotalCheck(int32_t monsterSerial, int64_t amount, int64_t total) {
    // The three values are packed without padding, 4 + 8 + 8 bytes, because the check is taken
    // over the raw bytes: another order or width gives another check word.
    uint8_t words[20];
    std::memcpy(words, &monsterSerial, 4);
    std::memcpy(words + 4, &amount, 8);
    std::memcpy(words + 12, &total, 8);
    return MakeCheckWord64(words, sizeof words);
}

int32_t MakePartyGoldCheck(int32_t checksum, uint32_t clock, int32_t goldShared) {
    return MakeGoldGrantCheck(checksum, clock, goldShared);
}

// Neither player's earlier party is looked at here, so a caller must make sure that both are free,
// as TakePartyAccept does. The leader takes slot 0, and SendPartyList fills in the count and the
// average.
int CreateParty(rsPLAYINFO* leader, rsPLAYINFO* other) {
    if (!leader) return 0;
    ClearList(leader);
    leader->bPartyRefresh = 0;
    Join(leader, 0, leader);
    if (other && other != leader) Join(leader, 1, other);
    SendPartyList(leader);
    return 1;
}

int AddPartyMember(rsPLAYINFO* leader, rsPLAYINFO* newcomer) {
    // Someone already listed is refused, so a member can't hold two slots and be paid twice by the
    // share loops.
    if (!leader || !newcomer || SlotOf(leader, newcomer) >= 0) return 0;
    const int slot = SlotOf(leader, nullptr);
    if (slot < 0) return 0;
    Join(leader, slot, newcomer);
    SendPartyList(leader);
    return 1;
}

// The result says whether the request was dealt with, not whether the player got in: a full party
// or a leader who no longer leads also gives 1. It is 0 just for a missing newcomer or one who
// already has a role.
int JoinParty(rsPLAYINFO* newcomer, rsPLAYINFO* leader) {
    if (!newcomer || newcomer->nPartyRole) return 0;
    if (!Connected(leader) || leader->nPartyRole != PARTY_ROLE_LEADER) return 1;
    if (AddPartyMember(leader, newcomer)) {
        NoticeFormat(leader, TEXT_JOINED, newcomer->szName);
    } else {
        // Sent straight to the newcomer: SendPartyNotice walks a party list, and this player is in
        // none.
        uint8_t m[NOTICE_TEXT_MAX_SIZE];
        const int size = MakeNoticeText(m, MSG_NOTICE_TEXT, PARTY_NOTICE_KIND, 0, TEXT_JOIN_REFUSED);
        if (size) Send(newcomer, m, size);
    }
    return 1;
}

// Both sides are cleared before SendPartyList, so the list that goes out no longer has the member,
// who gets the clear message instead. The party isn't ended here when few remain; callers compare
// the count first.
int RemovePartyMember(rsPLAYINFO* leader, rsPLAYINFO* member) {
    if (!leader || !member) return 0;
    const int slot = SlotOf(leader, member);
    if (slot < 0) return 0;
    ClearMembership(member);
    leader->PartyMembers[slot] = nullptr;
    leader->PartyMemberSerials[slot] = 0;
    SendPartyList(leader);
    SendLeft(member, leader->dwSerial);
    return 1;
}

int LeaveParty(rsPLAYINFO* player) {
    // Done before the party checks, so a player without a party also loses the pending invitation.
    if (player) Invitations.erase(player);
    if (!player || !player->pPartyLeader || !player->nPartyRole) return 0;
    // The result isn't needed: after a hand-over player->pPartyLeader names the new leader, after
    // a refusal it still names the player, and the tests below tell the two apart.
    if (player->nPartyRole == PARTY_ROLE_LEADER) ChangePartyLeader(player, nullptr);
    rsPLAYINFO* leader = player->pPartyLeader;
    if (!leader) {
        ClearMembership(player);
        return 1;
    }
    if (leader == player) {
        // Mend: no other member could lead, so the party ends with the one leaving; taken out of
        // its own list instead, the members would still name a record that is gone.
        NoticeFormat(leader, TEXT_LEFT, player->szName);
        DissolveParty(leader);
        return 1;
    }
    NoticeFormat(leader, TEXT_LEFT, player->szName);
    // The count still includes the one leaving: from 3, two stay and the party goes on; from 2,
    // one would be left alone, so it ends. The notice above goes out first, while the list still
    // stands.
    if (leader->nPartyCount > 2)
        RemovePartyMember(leader, player);
    else
        DissolveParty(leader);
    // Whatever the list held, the one gone keeps no party.
    ClearMembership(player);
    ClearList(player);
    return 1;
}

int LeavePartyByRequest(rsPLAYINFO* player) {
    if (!player || !player->nPartyRole) return 0;
    rsPLAYINFO* leader = player->pPartyLeader;
    // Unlike LeaveParty, a request is refused outright while the leader has no connection.
    if (!Connected(leader) || leader->nPartyRole != PARTY_ROLE_LEADER) return 0;
    if (player->nPartyRole == PARTY_ROLE_LEADER) ChangePartyLeader(player, nullptr);
    // Read again because ChangePartyLeader may have moved the lead to another record.
    leader = player->pPartyLeader;
    if (!leader) return 0;
    // Nobody took the lead over: the party ends, as on a disconnect.
    if (leader == player || leader->nPartyCount <= 2) {
        // The notice must precede DissolveParty, which empties the list it is sent through.
        NoticeFormat(leader, TEXT_LEFT, player->szName);
        DissolveParty(leader);
    } else {
        RemovePartyMember(leader, player);
        // Sent after the removal, so those who stay hear it, while the one who left has just had
        // the clear message.
        NoticeFormat(leader, TEXT_LEFT, player->szName);
    }
    return 1;
}

// With newLeader null the first other member in slot order is chosen. On success the list moves to
// the new leader's record and the old one stays in the party as a plain member; on refusal nothing
// has changed.
int ChangePartyLeader(rsPLAYINFO* leader, rsPLAYINFO* newLeader) {
    if (!leader || leader->nPartyRole != PARTY_ROLE_LEADER || newLeader == leader) return 0;
    leader->nPartyRole = PARTY_ROLE_MEMBER;
    if (!newLeader)
        for (rsPLAYINFO* m : leader->PartyMembers)
            if (m && m != leader) {
                newLeader = m;
                break;
            }
    // Mend: only a member of this party takes it over: a stranger named by a client's command would
    // get the list while its own party still names it.
    if (!newLeader || SlotOf(leader, newLeader) < 0 || !Connected(newLeader)) {
        // Mend: refused, the one who led still leads. Left a member of the party it holds, nobody
        // would lead it: no positions, no shares, no joins, and no command could end it.
        leader->nPartyRole = PARTY_ROLE_LEADER;
        return 0;
    }
    // The old leader is in its own list, so this loop redirects its record as well.
    for (rsPLAYINFO* m : leader->PartyMembers)
        if (m) {
            m->pPartyLeader = newLeader;
            m->dwPartyLeaderSerial = newLeader->dwSerial;
        }
    newLeader->nPartyRole = PARTY_ROLE_LEADER;
    // Copied before ClearList empties the source. Slots keep their order, so the new leader may
    // sit in a slot other than 0; OrderedMembers still puts it first in what is sent.
    std::memcpy(newLeader->PartyMembers, leader->PartyMembers, sizeof leader->PartyMembers);
    std::memcpy(newLeader->PartyMemberSerials, leader->PartyMemberSerials, sizeof leader->PartyMemberSerials);
    newLeader->nPartyCount = leader->nPartyCount;
    newLeader->nPartyAvgLevel = leader->nPartyAvgLevel;
    ClearList(leader);
    SendPartyList(newLeader);
    NoticeFormat(newLeader, TEXT_NEW_LEADER, newLeader->szName);
    return 1;
}

int DissolveParty(rsPLAYINFO* leader) {
    // Tests the pointer rather than the role: a plain member, whose pointer names someone else,
    // can't end the party.
    if (!leader || leader->pPartyLeader != leader) return 0;
    // Must come first, as the notice is sent through the list that the loop below empties.
    SendPartyNotice(leader, TEXT_ENDED, PARTY_NOTICE_KIND);
    const int32_t serial = leader->dwSerial;
    leader->nPartyRole = PARTY_ROLE_NONE;
    for (int i = 0; i < MEMBERS; ++i) {
        rsPLAYINFO* m = leader->PartyMembers[i];
        if (!m) continue;
        ClearMembership(m);
        SendLeft(m, serial);
        leader->PartyMembers[i] = nullptr;
        leader->PartyMemberSerials[i] = 0;
    }
    // Repeated for the leader itself, so its record is cleared even if its own list didn't hold
    // it.
    ClearMembership(leader);
    ClearList(leader);
    return 1;
}

// Puts newRecord where oldRecord stood in the party that holder belongs to. No message goes out
// from here, and count and average are left as they were.
int ReplacePartyMember(rsPLAYINFO* holder, rsPLAYINFO* oldRecord, rsPLAYINFO* newRecord) {
    if (!holder || !oldRecord || !newRecord) return 0;
    rsPLAYINFO* leader = holder->pPartyLeader;
    if (!leader) {
        ClearMembership(newRecord);
        return 0;
    }
    if (oldRecord == leader) {
        for (rsPLAYINFO* m : holder->PartyMembers)
            if (m) {
                m->pPartyLeader = newRecord;
                m->dwPartyLeaderSerial = newRecord->dwSerial;
            }
        newRecord->pPartyLeader = newRecord;
        newRecord->dwPartyLeaderSerial = newRecord->dwSerial;
        newRecord->nPartyRole = PARTY_ROLE_LEADER;
        // The list lives on the leader's record: it moves with the lead.
        if (newRecord != leader) {
            std::memcpy(newRecord->PartyMembers, leader->PartyMembers, sizeof leader->PartyMembers);
            std::memcpy(newRecord->PartyMemberSerials, leader->PartyMemberSerials,
                        sizeof leader->PartyMemberSerials);
            newRecord->nPartyCount = leader->nPartyCount;
            newRecord->nPartyAvgLevel = leader->nPartyAvgLevel;
            ClearList(leader);
        }
        // From here the list is on the new record; searching the old one would find nothing after
        // ClearList.
        leader = newRecord;
    }
    const int slot = SlotOf(leader, oldRecord);
    if (slot >= 0) {
        // The slot stays the same. The serial has to change with the pointer, because
        // RebuildPartyFromList adds up the stored serials.
        leader->PartyMembers[slot] = newRecord;
        leader->PartyMemberSerials[slot] = newRecord->dwSerial;
    }
    ClearMembership(oldRecord);
    return 1;
}

// Makes the player's list match the one its client sent, within limits: the player must be in it
// and lead the party or have none, and other rows count just when they name a present member. It
// returns 1 also when nothing had to change, and sends no message.
int RebuildPartyFromList(rsPLAYINFO* player, const void* list, int size) {
    if (!player || !list) return 0;
    sPARTY_POSITIONS positions;
    const int held = ReadPartyPositions(list, size, &positions);
    // A client's count says no more than the six member slots and the rows the message holds.
    const int32_t count = positions.count;
    if (held < 0 || count < 0 || count != held || count > MEMBERS) return 0;
    int32_t serials[MEMBERS];
    int64_t listedSum = 0;
    for (int i = 0; i < count; ++i) {
        serials[i] = positions.rows[i].id;
        listedSum += serials[i];
    }
    bool listsItself = false;
    for (int i = 0; i < count; ++i)
        listsItself = listsItself || serials[i] == player->dwSerial;
    // Mend: the list comes from the client: the one rebuilding leads what it rebuilds, so a list
    // without it changes nothing.
    if (!listsItself || !player->dwSerial) return 0;
    // Mend: a member of another's party rebuilds nothing: it would lead itself while still listed
    // there.
    if (player->nPartyRole && player->pPartyLeader != player) return 0;
    if (player->nPartyRole == PARTY_ROLE_LEADER && player->pPartyLeader == player) {
        int64_t memberSum = 0;
        int members = 0;
        for (int i = 0; i < MEMBERS; ++i)
            if (player->PartyMembers[i]) {
                memberSum += player->PartyMemberSerials[i];
                ++members;
            }
        // The same number of members and the same sum of serials are taken as an unchanged party,
        // whatever the row order: 11, 12, 13 and 13, 11, 12 both give 3 and 36.
        if (members == count && memberSum == listedSum) return 1;
    }
    // Mend: only those already in the player's party may be listed again: a stranger's serial from
    // the client is not a way into someone else's party.
    rsPLAYINFO* old[MEMBERS] = {};
    // The old members are saved before the list is cleared. For a player without a party the array
    // stays null, so the rebuilt party holds that player alone.
    if (player->nPartyRole == PARTY_ROLE_LEADER && player->pPartyLeader == player)
        std::memcpy(old, player->PartyMembers, sizeof old);
    auto wasMember = [&old](const rsPLAYINFO* p) {
        for (const rsPLAYINFO* m : old)
            if (m && m == p) return true;
        return false;
    };
    // Everyone but the player is let go first; those listed again get their role back through
    // Join, and those left out end up without a party.
    for (rsPLAYINFO* m : old)
        if (m && m != player) ClearMembership(m);
    ClearList(player);
    rsPLAYINFO* taken[MEMBERS];
    int n = 0;
    int slot = 0;
    for (int i = 0; i < count; ++i) {
        rsPLAYINFO* p = nullptr;
        if (serials[i] == player->dwSerial) {
            p = player;
        } else {
            p = serials[i] ? FindPlayerBySerial(serials[i]) : nullptr;
            if (!p || !wasMember(p)) continue;
        }
        // A serial listed twice takes one slot.
        if (SlotOf(player, p) >= 0) continue;
        // slot moves on just when someone is taken, so skipped rows leave no gaps in the list.
        Join(player, slot++, p);
        taken[n++] = p;
    }
    // Join doesn't touch these values, and no list is sent here that would refresh them.
    UpdateCountAndLevel(player, taken, n);
    return 1;
}

namespace {

// A member's state as the list and the position update both carry it: serial, level, life and
// its maximum, and where the member stands.
sPARTY_MEMBER_STATE MemberState(const rsPLAYINFO* p) {
    sPARTY_MEMBER_STATE s{};
    s.id = p->dwSerial;
    s.level = p->CharInfo.level;
    s.life = static_cast<int16_t>(p->CharInfo.life);
    s.lifeMax = static_cast<int16_t>(p->CharInfo.lifeMax);
    s.x = p->x;
    s.z = p->z;
    s.value = CombatValuesOf(p)->effects[PARTY_PLAYER_VALUE_EFFECT];
    return s;
}

// A name or model file into a row's field, cut to leave its zero.
template <size_t N> void PutField(char (&field)[N], const char* text, size_t textSize) {
    // The length is bounded on both sides: text need not end in a zero within textSize, and a
    // field of 32 takes at most 31 characters. No zero is written, so the field must be zeroed
    // beforehand.
    const size_t n = strnlen(text, std::min(textSize, N - 1));
    std::memcpy(field, text, n);
}

} // namespace

// Refreshes count and average level before it sends, which makes it the closing step of the
// functions that change membership. The leader id is taken from the record passed in, so callers
// hand in the leader itself, with its own pointer already set.
int SendPartyList(rsPLAYINFO* leader) {
    if (!leader || !leader->pPartyLeader) return 0;
    rsPLAYINFO* head = leader->pPartyLeader;
    rsPLAYINFO* members[MEMBERS];
    const int n = OrderedMembers(head, members);
    UpdateCountAndLevel(head, members, n);
    sPARTY_LIST m = MakeMessage<sPARTY_LIST>(MSG_PARTY_LIST);
    // The size follows the number of rows, so a party of two sends a shorter message than one of
    // six.
    m.head.size = PartyListSize(n);
    m.leaderId = leader->dwSerial;
    m.count = n;
    for (int i = 0; i < n; ++i) {
        const rsPLAYINFO* p = members[i];
        sPARTY_LIST_ROW& row = m.rows[i];
        PutField(row.name, p->CharInfo.szName, sizeof p->CharInfo.szName);
        PutField(row.bodyModel, p->CharInfo.modelFile, sizeof p->CharInfo.modelFile);
        PutField(row.headModel, p->CharInfo.headModelFile, sizeof p->CharInfo.headModelFile);
        row.state = MemberState(p);
    }
    for (int i = 0; i < n; ++i)
        Send(members[i], &m, m.head.size);
    return 1;
}

int SendPartyPositions(rsPLAYINFO* leader) {
    // bPartyRefresh is a one-shot request: it is cleared here, and further calls do nothing until
    // it is set again.
    if (!leader || leader->nPartyRole != PARTY_ROLE_LEADER || !leader->bPartyRefresh) return 0;
    leader->bPartyRefresh = 0;
    rsPLAYINFO* members[MEMBERS];
    const int n = OrderedMembers(leader, members);
    UpdateCountAndLevel(leader, members, n);
    sPARTY_POSITIONS m = MakeMessage<sPARTY_POSITIONS>(MSG_PARTY_UPDATE);
    m.leaderId = leader->dwSerial;
    m.count = n;
    for (int i = 0; i < n; ++i)
        m.rows[i] = MemberState(members[i]);
    // Sent at its fixed size whatever the count; the receiver goes by count.
    for (int i = 0; i < n; ++i)
        Send(members[i], &m, PARTY_POSITIONS_SIZE);
    return 1;
}

int SendPartyNotice(rsPLAYINFO* player, const char* text, int kind) {
    if (!player || !text) return 0;
    // A player without a party falls back to its own list, which is normally empty, so the result
    // is 0. Otherwise it is the number of members the notice was sent to.
    rsPLAYINFO* leader = player->pPartyLeader ? player->pPartyLeader : player;
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    const int size = MakeNoticeText(m, MSG_NOTICE_TEXT, kind, 0, text);
    if (!size) return 0;
    int sent = 0;
    for (rsPLAYINFO* p : leader->PartyMembers)
        if (p && Send(p, m, size)) ++sent;
    return sent;
}

int SendPartyChat(rsPLAYINFO* leader, rsPLAYINFO* speaker) {
    if (!leader || !speaker) return 0;
    uint8_t m[NOTICE_TEXT_MAX_SIZE];
    const int size = MakeNoticeText(m, MSG_NOTICE_TEXT, PARTY_CHAT_KIND, speaker->dwSerial, speaker->szChat);
    if (!size) return 0;
    // Logged once the message could be built, even if nobody else is there to receive it.
    LogChatText("Party", speaker->szChat);
    int sent = 0;
    for (rsPLAYINFO* p : leader->PartyMembers)
        if (p && p != speaker && Send(p, m, size)) ++sent;
    return sent;
}

int SendToPartyMembers(rsPLAYINFO* leader, rsPLAYINFO* except, const void* message) {
    if (!leader || !message) return 0;
    // The message carries its own size in its first four bytes, and that many bytes are sent, so
    // the caller's buffer must really hold them. It is copied out because the pointer has no known
    // alignment.
    int32_t size;
    std::memcpy(&size, message, 4);
    if (size < 8) return 0;
    int sent = 0;
    for (rsPLAYINFO* p : leader->PartyMembers)
        if (p && p != except && Send(p, message, size)) ++sent;
    return sent;
}

int SharePartyExperience(rsPLAYINFO* leader, smUNIT* monster, rsPLAYINFO* killer) {
    if (!leader || leader->nPartyRole != PARTY_ROLE_LEADER || !Connected(leader) || !monster || !killer)
        return 0;
    // Counts the whole party, near or not: the part of a member out of range isn't given to the
    // others.
    const int count = ShareCount(leader);
    const int64_t base =
        LevelGapFactor(monster->monsterInfo.experience, monster->smCharInfo.level - leader->nPartyAvgLevel);
    // With 1000 experience, a level gap of 15 and three members, the base is 850, and killer and
    // others get 425 each before personal bonuses.
    const int64_t killerAmount = base * PartyKillerPercent(count) / 100;
    const int64_t otherAmount = base * PartyOtherPercent(count) / 100;
    int found = 0;
    for (rsPLAYINFO* m : leader->PartyMembers) {
        if (!Connected(m)) continue;
        int64_t amount = 0;
        // The killer is paid at whatever distance; the others are measured from the killer, not
        // from the monster.
        if (m == killer) {
            amount = killerAmount;
            found = 1;
        } else if (InShareRange(m, killer)) {
            amount = otherAmount;
        }
        if (!amount) continue;
        // Play time scales the share before the bonus is taken from it: 425 at 100 percent with a
        // bonus of 30 adds 127 and gives 552.
        amount = amount * PartySharePlayTimePercent(m) / 100;
        const int64_t bonus = PartyShareBonus(m);
        amount =
            static_cast<int64_t>(static_cast<uint64_t>(amount) + static_cast<uint64_t>(amount * bonus / 100));
        m->nPartyExp64 =
            static_cast<int64_t>(static_cast<uint64_t>(m->nPartyExp64) + static_cast<uint64_t>(amount));
        // A save weighs its gain against what this server granted: the share is part of it.
        int64_t& granted =
            m->RecordState
                .nExpGranted[static_cast<uint32_t>(ServerSettings.serverNumber) % RECORD_GRANT_SLOTS];
        // The addition is done unsigned, so it wraps instead of being undefined. The slot index
        // above is unsigned too, which keeps a negative server number from giving a negative
        // index.
        granted = static_cast<int64_t>(static_cast<uint64_t>(granted) + static_cast<uint64_t>(amount));
        sEXP_GAIN msg =
            MakeExpGain(m == killer ? MSG_EXP_GAIN_QUEST : MSG_EXP_GAIN, monster->smCharInfo.serial, amount);
        msg.check = MakeExpGainCheck(&msg);
        // Covers the running total after this share, so nPartyExp64 has to be raised first.
        msg.totalCheck = MakePartyExpTotalCheck(monster->smCharInfo.serial, amount, m->nPartyExp64);
        SendWrapped(m, &msg, sizeof msg);
    }
    // 1 when the killer was among the connected members, whatever was paid to the rest.
    return found;
}

int SharePartyGold(rsPLAYINFO* leader, const sITEMINFO* gold, rsPLAYINFO* killer) {
    if (!leader || leader->nPartyRole != PARTY_ROLE_LEADER || !Connected(leader) || !gold || !killer)
        return 0;
    const int count = ShareCount(leader);
    const int32_t total = gold->reserved204;
    // The killer also takes what the division leaves: 100 gold among three gives 33 each and 34 to
    // the killer. With 2 gold the share is 0 and the killer gets both.
    const int32_t share = total / count;
    const int32_t rest = total - share * count;
    int found = 0;
    for (rsPLAYINFO* m : leader->PartyMembers) {
        if (!Connected(m)) continue;
        int32_t amount = 0;
        if (m == killer) {
            amount = share + rest;
            found = 1;
        } else if (InShareRange(m, killer)) {
            amount = share;
        }
        // Catches members out of range as well as a share that was rounded down to nothing, so no
        // empty gold item is delivered.
        if (amount <= 0) continue;
        sITEMINFO item;
        std::memset(&item, 0, sizeof item);
        item.code = ITEM_CODE_GOLD;
        std::snprintf(item.name, sizeof item.name, "%d Gold", amount);
        item.reserved204 = amount;
        // Stamped once code, name and amount are in place, and before item.checksum goes into the
        // check below.
        StampItemSerial(&item);
        m->nGoldShared =
            static_cast<int32_t>(static_cast<uint32_t>(m->nGoldShared) + static_cast<uint32_t>(amount));
        // A member's share is gold he may rightly hold: his saves keep it.
        m->nMoney =
            static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(m->nMoney) + amount, INT32_MAX));
        rsNoteGoldGranted(m, amount);
        LogItemRuleEvent(m, static_cast<int>(item.code), &item, 0);
        // Read once, so that the delivery and its check carry the same tick.
        const uint32_t clock = dwServerTick;
        const sITEM_DELIVERY msg =
            MakeGoldGrantDelivery(item, clock, MakePartyGoldCheck(item.checksum, clock, m->nGoldShared));
        SendWrapped(m, &msg, ITEM_DELIVERY_SIZE);
    }
    return found;
}

int InviteToParty(rsPLAYINFO* inviter, const char* name) {
    if (!inviter || !name || !name[0] || !PlayerTable) return 0;
    // A plain member can't invite; a leader can, and so can a player without a party, who becomes
    // leader on the accept.
    if (inviter->nPartyRole == PARTY_ROLE_MEMBER) return 0;
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (!p.lpsmSock || !p.bInGame || !p.dwSerial || &p == inviter) continue;
        // Case is ignored, and the first player in game with that name settles the matter: if
        // already in a party, the search ends with 0.
        if (strncasecmp(p.szName, name, sizeof p.szName) != 0) continue;
        if (p.nPartyRole) return 0;
        const sPARTY_INVITE m = MakePartyInvite(inviter->dwSerial, inviter->szName);
        if (!Send(&p, &m, PARTY_INVITE_SIZE)) return 0;
        // Stored after the message was sent, so a failed send leaves nothing to accept. It
        // replaces an earlier invitation, and the latest inviter is the one who counts.
        Invitations[&p] = {p.dwSerial, inviter->dwSerial};
        return 1;
    }
    return 0;
}

int TakePartyAccept(rsPLAYINFO* player, int32_t inviterSerial) {
    if (!player || !inviterSerial || inviterSerial == player->dwSerial || player->nPartyRole) return 0;
    // Only an invitation this player got may be accepted: a serial of the client's choosing is no
    // way to pull another player into a party.
    const auto invitation = Invitations.find(player);
    if (invitation == Invitations.end() || invitation->second.inviteeSerial != player->dwSerial ||
        invitation->second.inviterSerial != inviterSerial)
        return 0;
    // Used up before the inviter is looked at, so an accept that fails below needs a new
    // invitation.
    Invitations.erase(invitation);
    rsPLAYINFO* inviter = FindPlayerBySerial(inviterSerial);
    if (!Connected(inviter) || !inviter->bInGame) return 0;
    // The role is read now and not at the time of inviting: an inviter without a party founds one,
    // a leader takes the player in, and one who has since become a plain member is refused.
    if (inviter->nPartyRole == PARTY_ROLE_NONE) {
        CreateParty(inviter, player);
        NoticeFormat(inviter, TEXT_JOINED, player->szName);
        return 1;
    }
    return inviter->nPartyRole == PARTY_ROLE_LEADER ? JoinParty(player, inviter) : 0;
}

int TakePartyCommand(rsPLAYINFO* player, int command, int32_t memberSerial) {
    if (!player || !player->nPartyRole) return 0;
    rsPLAYINFO* member = memberSerial ? FindPlayerBySerial(memberSerial) : nullptr;
    // Role and pointer must agree before a command that changes the party is obeyed.
    const bool leads = player->nPartyRole == PARTY_ROLE_LEADER && player->pPartyLeader == player;
    switch (command) {
    case PARTY_COMMAND_DISSOLVE:
        return leads ? DissolveParty(player) : 0;
    case PARTY_COMMAND_REMOVE:
        if (!leads || !member || member == player || SlotOf(player, member) < 0) return 0;
        // Removing one of two would leave the leader alone, so the party ends instead.
        if (player->nPartyCount <= 2) {
            NoticeFormat(player, TEXT_LEFT, member->szName);
            return DissolveParty(player);
        }
        // Sent before the removal, so the removed member hears it too.
        NoticeFormat(player, TEXT_LEFT, member->szName);
        return RemovePartyMember(player, member);
    case PARTY_COMMAND_MAKE_LEADER:
        // A serial that finds nobody is stopped here, because ChangePartyLeader would take null as
        // a wish for the first other member. Whether the one named belongs to the party is checked
        // there.
        return leads && member ? ChangePartyLeader(player, member) : 0;
    default:
        // Command values not listed above count as a request to leave.
        return LeavePartyByRequest(player);
    }
}
