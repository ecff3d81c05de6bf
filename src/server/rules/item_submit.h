// An item handed in for a change: the client hands in a worn item whose maturing count reached its
// end, and the server answers with the block that ends the maturing; the client puts it in place
// of the carried item of the same code and keys.
#pragma once

class MessageReader;
struct rsPLAYINFO;
struct sITEMINFO;

// 1 when the block may finish maturing: an item the player carries, whose block verifies, that
// matures and whose count reached its length. The block made, whose identity and keys are the
// old ones (the maturing words are outside the checksum), into *done.
int FinishMaturing(const rsPLAYINFO* player, const sITEMINFO& item, sITEMINFO* done);

// The intake's row: always answered, so that the client's next submit may go out; a refused item
// is answered with an empty block, which names no item the client carries.
int TakeItemSubmit(rsPLAYINFO* player, const MessageReader& message);
