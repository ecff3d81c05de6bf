// The party, chat and notice messages of the server: chat lines and notices into the chat log and
// speech balloons, the party list and its updates, the invitation prompt, the skill-state and
// item-effect notices, and the party skills and relayed skills of other players. Every handler
// reads through MessageReader and clamps what the server counts to what the message holds.
#pragma once

#include "messages/skill_requests.h" // MSG_ITEM_EFFECT
#include "net/message_codes.h"
#include "protocol/chat_messages.h" // MSG_NOTICE_TEXT
#include "protocol/party_layouts.h"

#include <cstdint>

class MessageReader;

constexpr uint32_t MSG_EFFECT_EVENT = 0x43550016;

constexpr int EFFECT_EVENT_SIZE = 44;
constexpr int EFFECT_EVENT_MAX_STARTS = 16;   // a server count above this starts the effect this often
constexpr uint32_t NOTICE_SPEECH_TIME = 5000; // ms a notice stays above the unit that says it
constexpr int WHISPER_SOUND = 8;
constexpr int WHISPER_SOUND_VOLUME = 360;
constexpr int DENY_LIST_CHECKED = 15;       // deny-list names a whisper is checked against
constexpr uint32_t DELAYED_EVENT_DUE = 500; // ms after arrival
constexpr uint32_t TALARIA_SKILL = 0x06100001;

// The life of a party member in percent; 0 when the maximum is not above 0.
int PartyLifePercent(int life, int maximum);
// Keeps a name out of a whisper line ("From> name: text" or "To> name: text"), blanks skipped:
// 1 and the name (at most 31 bytes, terminated) when the line has that form; otherwise 0.
int WhisperNameOf(const char* text, const char* prefix, char* name, int nameSize);
// The party skill another player cast on the group, and the skills the server relays.
void OnPartySkill(const MessageReader& message);
void OnRelayedSkill(const MessageReader& message);
// The whisper filter of a notice line: 1 when the line may be shown, 0 when it was refused (the
// sender is on the deny list; the sender is told so).
int FilterIncomingWhisper(const char* text, int type);
