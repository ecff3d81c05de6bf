// Players in the game together on a running test server: each with his own client socket, the
// messages built by the client's own definitions and sent through the server's intake, and what
// each client read back.
#pragma once

#include "net/message_codes.h"
#include "protocol/chat_messages.h"
#include "server/core/client_intake.h"
#include "server/core/player_info.h"
#include "server/server_fixture.h"
#include "support/message_bytes.h"
#include "support/scripted_client.h"

#include <cstring>
#include <string>
#include <vector>

namespace server_test {

using Message = std::vector<BYTE>;
using net_test::CodeOf;

inline int32_t WordOf(const Message& m, int offset) {
    int32_t v = 0;
    if (offset >= 0 && static_cast<size_t>(offset) + 4 <= m.size()) std::memcpy(&v, m.data() + offset, 4);
    return v;
}
inline std::vector<Message> WithCode(const std::vector<Message>& got, uint32_t code) {
    std::vector<Message> out;
    for (const Message& m : got)
        if (CodeOf(m) == code) out.push_back(m);
    return out;
}
template <class T> Message MessageOf(const T& m) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&m);
    return Message(p, p + sizeof m);
}

// A notice as the client's chat log takes it.
struct Notice {
    int kind;
    int32_t unit;
    std::string text;
    bool operator==(const Notice&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Notice& n) {
    return os << "{" << n.kind << ", " << n.unit << ", \"" << n.text << "\"}";
}
inline std::vector<Notice> NoticesOf(const std::vector<Message>& got) {
    std::vector<Notice> out;
    for (const Message& m : WithCode(got, MSG_NOTICE_TEXT)) {
        const char* text = reinterpret_cast<const char*>(m.data() + NOTICE_TEXT_OFFSET);
        out.push_back(
            {WordOf(m, 8), WordOf(m, 12), std::string(text, strnlen(text, m.size() - NOTICE_TEXT_OFFSET))});
    }
    return out;
}

class TogetherTest : public ServerTest {
  protected:
    struct Member {
        Client cl;
        rsPLAYINFO* p = nullptr;
    };

    // n players in the game as serials 11, 12, ... in field 0 at (x, 0) map units, `gap` apart.
    void Enter(int n, int gap = 50) {
        for (int i = 0; i < n; ++i) {
            Member m;
            m.p = EnterAt(&m.cl, 11 + i, i * gap, 0);
            ASSERT_NE(m.p, nullptr);
            std::snprintf(m.p->CharInfo.szName, sizeof m.p->CharInfo.szName, "%s", m.p->szName);
            members.push_back(m);
        }
    }

    rsPLAYINFO* P(int i) { return members[static_cast<size_t>(i)].p; }
    std::vector<Message> Got(int i) { return Drain(members[static_cast<size_t>(i)].cl); }
    void DrainAll() {
        for (size_t i = 0; i < members.size(); ++i)
            Got(static_cast<int>(i));
    }

    // Sends the message from player i's client, plain or wrapped as the client's link sends it,
    // and waits until the intake took or dropped it: true when taken.
    bool SendFrom(int i, const Message& m, bool plain = false) {
        testing_support::ScriptedClient& c = clients_[i];
        if (c.socket() == INVALID_SOCKET)
            c = testing_support::ScriptedClient(members[static_cast<size_t>(i)].cl.s);
        const int handled = nHandledClientMessages, dropped = nDroppedClientMessages;
        EXPECT_TRUE(plain ? c.SendPlain(m) : c.SendWrapped(m));
        EXPECT_TRUE(
            Pump([&] { return nHandledClientMessages != handled || nDroppedClientMessages != dropped; }));
        return nHandledClientMessages == handled + 1;
    }

    // A chat line as the client's chat input sends it.
    bool Say(int i, const char* line) {
        uint8_t m[CHAT_LINE_MAX_SIZE];
        const int size = MakeChatLine(m, MSG_CHAT, line);
        return SendFrom(i, Message(m, m + size), true);
    }

    // The player's link closes; the server has let him go when it returns.
    void Disconnect(int i) {
        Member& m = members[static_cast<size_t>(i)];
        EnterServerUpdate();
        ClosePlayerConnection(m.cl.c);
        LeaveServerUpdate();
        EXPECT_TRUE(Pump([&] { return m.p->lpsmSock == nullptr; }));
    }

    std::vector<Member> members;
    testing_support::ScriptedClient clients_[8];
};

} // namespace server_test
