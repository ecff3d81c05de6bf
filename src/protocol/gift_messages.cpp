/*
 * Fills the answer to an input box from the caller's two words.
 */
#include "protocol/gift_messages.h"

sINPUT_BOX_ANSWER MakeInputBoxAnswer(int32_t textHash, int32_t value) {
    sINPUT_BOX_ANSWER m = MakeMessage<sINPUT_BOX_ANSWER>(MSG_INPUT_BOX_ANSWER);
    m.textHash = textHash;
    m.value = value;
    return m;
}
