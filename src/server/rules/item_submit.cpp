/*
 * Ends the maturing of an item the client hands in. The sent block is checked first, then its
 * maturing words are cleared in a copy that goes back as the answer, and the server's kept block
 * gets the same change.
 */
#include "server/rules/item_submit.h"

#include "gamedata/item_info.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/item_throw_messages.h"
#include "server/core/player_info.h"
#include "server/rules/given_items.h"
#include "server/rules/item_lists.h"
#include "server/rules/processed_items.h"
#include "world/item_serial.h"

int FinishMaturing(const rsPLAYINFO* player, const sITEMINFO& item, sITEMINFO* done) {
    // Only -1 refuses here, so an item whose code the lists do not follow passes.
    if (item.code == 0 || !VerifyItemChecksum(&item) ||
        FindCarriedItem(player, item.code, item.serial, item.checksum) == -1)
        return 0;
    // With a length of 100, a count of 99 is refused and 100 passes; a length of 0 would otherwise
    // count as reached at once.
    if (item.maturingState == 0 || item.maturingMax <= 0 || item.maturingCount < item.maturingMax) return 0;
    *done = item;
    done->maturingState = 0;
    done->maturingCount = 0;
    done->maturingMax = 0;
    return 1;
}

int TakeItemSubmit(rsPLAYINFO* player, const MessageReader& m) {
    sITEM_MESSAGE message;
    if (!m.Copy(0, ITEM_MESSAGE_SIZE, &message)) return 0;
    sITEMINFO done{};
    if (!FinishMaturing(player, message.info, &done)) {
        RefuseProcess(player, "item submitted", PROCESS_NOT_HELD);
        done = sITEMINFO{};
    } else {
        // The block the server keeps of the item ends its maturing too: the aging reads that
        // block, and refuses an item it holds for still maturing.
        sITEMINFO known;
        // When no block is kept, the answer still goes out.
        if (FindKnownItemBlock(player, done.code, done.serial, done.checksum, &known)) {
            // The kept block is edited, not replaced by the sent one, so no other value from the
            // client enters it.
            known.maturingState = 0;
            known.maturingCount = 0;
            known.maturingMax = 0;
            KeepGivenBlock(player, &known);
        }
    }
    const sITEM_MESSAGE answer = MakeItemMessage(MSG_ITEM_SUBMIT, done, 0, 0, 0);
    if (player->lpsmSock) player->lpsmSock->Send(&answer, ITEM_MESSAGE_SIZE, 1);
    return 1;
}
