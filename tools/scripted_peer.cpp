// The scripted test peer as a program: listens on 127.0.0.1 (port 23789 unless --port N is given;
// 0 takes any free port), greets each connection with a data state and answers the login and the
// keep-alive messages with the recorded replies, acknowledges the saves, and lays a pack of sample
// monsters around the player's first position, which it announces as he moves, logging every
// message, until interrupted. Test equipment for running the client on its own; it is not a game
// server.
//
// Two answers let the effects be seen in the client:
//   - the chat command "/peer_skill <class> <skill> [level]" (typed in the game's chat) relays a
//     party skill of that class onto the player as the server's skill-cast message does, for
//     example "/peer_skill 8 43 3" for Holy Reflection at level 3;
//   - the first monster of the pack is stunned on and off (ten seconds, then a short rest), as a
//     server reports a stun in the monster's status stream.
#include "net/chat_input.h"
#include "support/peer_chat.h"
#include "support/peer_monsters.h"
#include "support/scripted_peer.h"
#include "world/char_record.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

int main(int argc, char** argv) {
    int port = 23789;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--port N]\n", argv[0]);
            return 2;
        }
    }
    if (port < 0 || port > 65535) { // 0: any free port
        std::fprintf(stderr, "scripted_peer: %d is not a port\n", port);
        return 2;
    }
    // The serving thread must not take the stop signals: main waits for them.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    // Made before the peer, so that it outlives the serving thread that calls it.
    net_test::MonsterPack monsters;
    net_test::ScriptedPeer peer(port);
    if (!peer.ok()) {
        std::fprintf(stderr, "scripted_peer: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    monsters.ServeOn(peer);
    monsters.StunOnAndOff(net_test::MonsterPack::kFirstId);
    peer.Respond(MSG_CHAT, net_test::AnswerPeerChatCommand);
    peer.Respond(MSG_RECORD_DATA, net_test::AcknowledgeSave);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    peer.SetLog(stdout);
    monsters.SetLog(stdout);
    std::printf("scripted_peer: listening on 127.0.0.1:%d\n", peer.port());
    int signal = 0;
    sigwait(&stops, &signal);
    std::printf("scripted_peer: stopped\n");
    return 0;
}
