// The clan windows the module runs, one instance each for the process.
#include "clan/clan_dialogs.h"

CLANEntity_IsClanMember ClanMembershipWindow;
CLANEntity_report ClanReportWindow;
CLANEntity_make ClanMakeWindow;
CLANEntity_chip ClanChipWindow;
CLANEntity_user ClanUserWindow;
CLANEntity_JOIN ClanJoinWindow;
CLANEntity_Notice ClanNoticeWindow;
