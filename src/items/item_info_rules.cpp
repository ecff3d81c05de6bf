#include "items/item_info_rules.h"

#include "gamedata/job_table.h"

int ItemInfoRules::ClassOfMask(int32_t mask) {
    // Mend: a mask that is a job's own code names that job's class. Taken by shared bits alone,
    // the codes that overlap later rows (0x5 holds 0x1 and 0x4, 0x50000 holds 0x10000 and 0x40000)
    // named another class for 29 of the 55 codes: a Mechanician's armour (0x1) read as an
    // Assassin's, so Metal Armor never found the armour specialised for its class.
    int exact = 0, shared = 0;
    for (const sJOB_DATA& job : JobTable) {
        if (job.jobCode == 0) break;
        if (job.jobCode == mask) exact = job.classNumber;
        if (job.jobCode & mask) shared = job.classNumber;
    }
    return exact ? exact : shared;
}
