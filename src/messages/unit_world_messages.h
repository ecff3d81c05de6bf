// The dispatcher's handlers of the unit, world and field messages: units are created from the
// server's bundles and fed their position streams, ground items are kept, the player is warped,
// and the castle state that rides with the bundles is applied. Each takes a message at least as
// long as its code's minimum size; 0 when it found the message malformed and changed nothing.
#pragma once

#include "net/message_checks.h"
#include "units/unit_messages.h"

#include <cstdint>

class MessageReader;
struct smCONNECTION;

// A bundle creates at most this many units (this many more when they are packed streams).
constexpr int UNIT_BUNDLE_CREATE_MAX = 8;
constexpr int UNIT_BUNDLE_CREATE_PACKED_MAX = 16;
// Sub-messages a bundle may hold.
constexpr int UNIT_BUNDLE_COUNT_MAX = 1024;
constexpr int UNIT_CONTROLLER_NETWORK = 99;
// A played ring may lag its records by at most this much after a message.
constexpr int UNIT_RING_LAG_MAX = 70;
constexpr int FIELD_NUMBER_MAX = 255;

// The word MSG_CLIENT_FLAG stores.
extern int32_t ClientFlagWord;

// Link kind of a message's connection: 1 Main (and any other plain link), 2 User, 3 Extend; in
// area mode 11 and 12 for the two area links of the pair.
int GetLinkKind(const smCONNECTION* link, bool extendAsMain);

int OnUnitStateMessage(const MessageReader& message);
int OnAttackResult(const MessageReader& message);
int OnUnitInfoBundle(const MessageReader& message);
int OnUnitInfoFull(const MessageReader& message);
int OnRequestCharInfo(const MessageReader& message);
int OnShortUnitInfo(const MessageReader& message);
int OnWarpField(const MessageReader& message);
int OnGroundItems(const MessageReader& message);
int OnGroundItemGone(const MessageReader& message);
int OnEffectAt(const MessageReader& message);
int OnUnitFlag(const MessageReader& message);
int OnClientFlag(const MessageReader& message);
int OnAppearance(const MessageReader& message);
int OnAreaServer(const MessageReader& message);
