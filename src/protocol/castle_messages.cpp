/*
 * Fills the castle's tax query and siege data from the caller's values.
 */
#include "protocol/castle_messages.h"

#include <algorithm>

sCASTLE_TAX_QUERY MakeCastleTaxQuery(int32_t percent) {
    sCASTLE_TAX_QUERY m = MakeMessage<sCASTLE_TAX_QUERY>(MSG_CASTLE_SETTINGS);
    m.kind = CASTLE_SETTINGS_TAX_QUERY;
    m.percent = percent;
    return m;
}

sSIEGE_DATA MakeSiegeData(int32_t unitId, const int32_t* ids, int n) {
    sSIEGE_DATA m = MakeMessage<sSIEGE_DATA>(MSG_SIEGE_DATA);
    // A null list or negative n gives 0 and 50 gives 42, so the loop stays inside ids.
    n = ids ? std::clamp(n, 0, SIEGE_DATA_IDS) : 0;
    m.unitId = unitId;
    m.count = n;
    for (int i = 0; i < n; ++i)
        m.ids[i] = ids[i];
    return m;
}
