// The player's clan record: who the player is to the clan web service, his place in his clan and
// the clan's name, note, chief, dates, flags, mark and members. The record's parsers fill it from
// the web service's replies.
#pragma once

#include <cstdint>

struct smUNIT;
struct IDirect3DTexture9;

// The player's place in a clan (myPos); 0 while a blocking check waits for its answer.
constexpr int CLAN_POS_MEMBER = 100;
constexpr int CLAN_POS_CHIEF = 101;
constexpr int CLAN_POS_NONE = 102;
constexpr int CLAN_POS_UNKNOWN = 103; // the service is off or answered with an error
constexpr int CLAN_POS_SUB_CHIEF = 104;

constexpr int CLAN_MEMBER_MAX = 100;
constexpr int CLAN_MEMBER_NAME_SIZE = 30;
// Member names whose drawn width is kept.
constexpr int CLAN_MEASURED_NAMES = 41;

struct sCLAN_DATA {
    int32_t myPos;
    int32_t money;        // the player's gold, copied with the identity
    int32_t ability;      // always 500000
    char joinUserId[64];  // the user id of a character that accepted an invitation
    char joinChaName[64]; // that character's name
    int32_t joinChaClass, joinChaLevel;
    char inviteClanName[64]; // the clan that invites the player
    char inviterName[64];    // the inviting character
    char name[20];           // "CName="
    char note[128];          // "CNote=", at most 79 bytes once cut
    char stats[2];           // "CStats=", one character
    char sec[30];            // "CSec=", seconds the service counted for the clan, decimal
    char regiDate[50];       // "CRegiD="
    char limitDate[30];      // "CLimitD="
    char delActive[10];      // "CDelActive="
    char gserver[30];        // the server name, sent as "gserver"
    char szID[64];           // the account's user id
    char ChaName[128];       // the character's name
    char clanZang[64];       // the chief's character name ("CZang=")
    char markNumText[64];    // the clan-mark number, decimal ("CIMG=")
    int32_t markNum;         // the same as a number
    int32_t daysLeft;        // 10 - whole days of sec
    int32_t lastDay;         // 1 when sec is 777601 or more
    int32_t minutesLeft, hoursLeft;
    int32_t nCurrentClanWon_Num;                          // "CMCnt="
    char clanWon[CLAN_MEMBER_MAX][CLAN_MEMBER_NAME_SIZE]; // the other members' names
    int32_t clanWonWidth[CLAN_MEASURED_NAMES];            // drawn widths of the first names
    char markFile[52];                                    // the clan-mark image last found on disk
    int32_t listCount;                                    // names in clanWon
    char PFlag[5];                                        // "CPFlag="
    char KFlag[7];                                        // "CKFlag=" as text
    int32_t KFlagValue;                                   // and as a number
    char oldChipName[64];                                 // "COldChipName="
    char subChip[64];                                     // the sub-chief's name ("CSubChip=")
    char oldSubChipName[64];                              // "COldSubChipName="
    char chipFlag[2];               // "0" chief, "1" sub-chief: one character, sent with a new member
    smUNIT* inviteTarget;           // the player InviteToClan was handed
    IDirect3DTexture9* markImage;   // the clan mark, 32 pixels
    IDirect3DTexture9* markImage16; // and 16 pixels
    int32_t NFlag;                  // "CNFlag=" (0 when absent)
};

extern sCLAN_DATA cldata;
// Kept beside the record: the member count of the member and leader menus, the creation cost
// ("CMoney=") and a second copy of NFlag.
extern int memberListCount;
extern int creationCost;
extern int NFlagCopy;
// The member names the member-list notice sends, cleared when the module starts on the
// character-selection screen.
extern char memberNoticeBuffer[CLAN_MEMBER_MAX * CLAN_MEMBER_NAME_SIZE];

class CLANEntity;

// Reply parsers: each reads only the keys it names, and a key the reply lacks leaves its field
// as it was. The full clan data (sets the window's markChanged when the mark number changed, and
// counts the days left).
int ParseClanData(CLANEntity* window, const char* reply);
// Takes the membership page's reply and code: sets the player's clan position and, for a member,
// chief or sub-chief (1, 2, 5), the clan's fields.
int ParseClanMembership(const char* reply, int code);
// The clan name, PFlag and NFlag only.
int ParseClanNameFlags(CLANEntity* window, const char* reply);
// The creation cost ("CMoney=", 0 when absent), kept as creationCost too.
int ParseClanMoney(const char* reply);
// Takes the member names of a clan-data reply, the player's own name left out once.
int ParseClanMemberList(const char* reply);
// The drawn widths of the first member names.
int MeasureClanMemberNames();
// The ".rep" record of the player's own clan, written for the disk cache.
int SaveClanMarkRecord();
// The own clan's ".rep" record: -1 missing, 0 another number (or damaged, or its images missing),
// 1 found; with flag set the record is also copied into the character-select cache.
int LoadOwnClanMarkRecord(int flag);
// Tells the other members' clients to refresh: 0 without members, else 1.
int SendClanMemberNotice();
// The character that accepted an invitation joins the member list.
int AddClanMember();
// Both mark images released and loaded again from the files of the record's mark number.
void ReloadClanMarkImages(IDirect3DTexture9*& image, IDirect3DTexture9*& image16);
// While membership reporting is on, tells the voice-chat bridge the player's clan (none: no name)
// and his place in it.
void ReportClanToVoiceChat(const char* clanName, int markNumber);
// The refresh of the clan record has completed (on the main thread).
int OnClanDataRefreshed();

// The refresh of the record from the clan web service: membership, clan data and mark.
class CUpdateCldata {
  public:
    static int Refresh();
    // Suspends the web worker when no clan dialog runs and no mark was ever requested.
    static int SuspendIfIdle();
};
