// The scripted test peer as a program: listens on 127.0.0.1 (port 23789 unless --port N is given;
// 0 takes any free port), greets each connection with a data state and answers the login and the
// keep-alive messages with the recorded replies, acknowledges the saves, and lays a pack of sample
// monsters around the player's first position, which it announces as he moves, logging every
// message, until interrupted. Its character is a sample Fighter with two learned skills on the
// forest field (or, with --class N or PEER_CLASS=N, the same body as a character of class N with
// all its skills learned), sent as a character record ahead of the game start. Beside it runs a
// local clan web service on a free loopback port, with a sample clan whose chief is the sample
// character and five other members (so that the chief's menu can banish, hand over and name a sub-chief); the
// server list names it, with the account's ticket, in its clan row. Test equipment for running the
// client on its own; it is not a game server.
//
// A trainer (a non-player character) stands on the sample town's square, by its first start point;
// talking to him is answered with the class master's message that opens the skill
// panel for training. A second character, a trader, stands beside him: he accepts a trade the
// player asks of him, offers one sample item, checks, and finishes (the peer relays both sides'
// messages as a server would).
//
// Three answers let the client show what it does:
//   - the chat command "/peer_skill <class> <skill> [level]" (typed in the game's chat) relays a
//     party skill of that class onto the player as the server's skill-cast message does, for
//     example "/peer_skill 8 43 3" for Holy Reflection at level 3; "/peer fx [name]" relays the
//     buffs other players give (Force of Nature, Power Enhancement, Holy Valor, ..., Alas) onto
//     the player, the named one or the next in turn; "/peer castle" makes the sample
//     clan the castle's owner in a running siege of 30 minutes and opens the castle menu;
//   - the chat command "/peer notice" names the clan web service's notice page, which the client
//     then fetches and shows in its notice box; "/peer board" opens the clan notice board, whose
//     pages the clan web service answers with the sample clan managing the castle; "/peer tax 10"
//     reports a castle tax of 10 %; "/peer fireworks [number]" has the first monster of the pack
//     show the four fireworks of the number (by default rows 0, 6, 11 and 16), one after another;
//   - the first monster of the pack is stunned on and off (ten seconds, then a short rest), as a
//     server reports a stun in the monster's status stream;
//   - the second carries a weapon-enchant state, fire, ice and lightning in turn, as a server
//     reports it in the same stream; so does a character holding a sword beside the player's
//     first position, whose weapon shows the enchant's aura;
//   - a shop keeper stands beside the pack: a click on him opens his shop (two lists of sample
//     items), whose purchases and sales the peer answers; and the player is given one sample item
//     when the pack is laid, taken once the client's acknowledgement is confirmed;
//   - "/peer socket", "/peer runes" and "/peer compound" open the socket, rune-stone and rune
//     compound windows, whose requests the peer answers with a success; "/peer mix", "/peer aging",
//     "/peer smelting", "/peer manufacture" and "/peer reset" open the craft, aging, smelting,
//     manufacture and item-reset windows: mixes and agings are answered by the server's own rules,
//     the other requests with a success that hands back the made (or reset) item.
#include "clan/web/clan_web_client.h"
#include "messages/attack_messages.h"
#include "messages/chat_input.h"
#include "messages/item_throw.h"
#include "net/login_request.h"
#include "net/message_codes.h"
#include "protocol/item_processing.h"
#include "protocol/socket_messages.h"
#include "protocol/unit_info_messages.h"
#include "protocol/unit_streams.h"
#include "support/clan_web_service.h"
#include "support/peer_chat.h"
#include "support/peer_effects.h"
#include "support/peer_monsters.h"
#include "support/peer_processing.h"
#include "support/peer_trader.h"
#include "support/peer_trainer.h"
#include "support/peer_shop.h"
#include "messages/request_senders.h"
#include "messages/trade_requests.h"
#include "support/sample_character.h"
#include "support/scripted_peer.h"
#include "win32.h"
#include "world/char_record.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

namespace {

// The class the sample character is offered as: --class N, else the PEER_CLASS variable, else the
// Fighter. Any code outside 1..11 gives the Fighter.
int SampleClass(const char* given) {
    if (!given) given = std::getenv("PEER_CLASS");
    const int code = given ? std::atoi(given) : 1;
    return code >= 1 && code <= net_test::SAMPLE_CLASSES ? code : 1;
}

} // namespace

int main(int argc, char** argv) {
    int port = 23789;
    const char* sampleClass = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--class") == 0 && i + 1 < argc) {
            sampleClass = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--class 1..11]\n", argv[0]);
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

    // Made before the peer, so that they outlive the serving thread that calls them.
    net_test::MonsterPack monsters;
    net_test::TownTrainer trainer;
    net_test::PeerTrader trader;
    net_test::PeerShop shop;
    // "/peer fx" relays the buffs of other players onto the player, one after another; only the
    // serving thread answers chat, so the turn needs no lock.
    net_test::PeerEffectRelays effectRelays;
    net_test::PeerArmedCharacter armed;
    // The clan web service: every account that logs in owns the sample character, chief of the
    // sample clan, and gets the one ticket the server list names.
    constexpr int32_t CLAN_WEB_TICKET = 2741;
    testing_support::ClanWebService clanWeb(DEFAULT_SUB_CHIEF_TICKET);
    testing_support::ClanWebClan clan;
    clan.name = "HarborWatch";
    clan.note = "We keep the harbour lights";
    clan.chief = net_test::SampleCharacterName();
    clan.markNumber = "1024000777";
    clan.members = {"Corvin", "Dell", "Esk", "Fenn", "Gale"};
    clanWeb.AddClan(clan);
    testing_support::ClanWebBoard board;
    board.managingClan = clan.name;
    board.income = 1250000;
    board.tax = 3;
    board.total = 4800000;
    board.reward = 600000;
    board.ranking = {clan.name};
    clanWeb.SetBoard(board);
    net_test::ScriptedPeer peer(port);
    if (!peer.ok()) {
        std::fprintf(stderr, "scripted_peer: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    monsters.AddShopKeeper(&shop);
    monsters.ServeOn(peer);
    // The trainer shares the monsters' messages: a position brings both (each its own bundle), an
    // information request or an attack that names him is his.
    peer.Respond(MSG_UNIT_STATE_PACKED,
                 [&monsters, &trainer, &trader, &armed](const net_test::PeerMessage& m) {
                     net_test::PeerReplies replies = monsters.OnPosition(m);
                     for (std::vector<BYTE>& r : trainer.OnPosition(m))
                         replies.push_back(std::move(r));
                     for (std::vector<BYTE>& r : trader.OnPosition(m))
                         replies.push_back(std::move(r));
                     for (std::vector<BYTE>& r : armed.OnPosition(m))
                         replies.push_back(std::move(r));
                     return replies;
                 });
    peer.Respond(MSG_REQUEST_CHAR_INFO,
                 [&monsters, &trainer, &trader, &armed](const net_test::PeerMessage& m) {
                     net_test::PeerReplies replies = trainer.OnInfoRequest(m);
                     if (replies.empty()) replies = trader.OnInfoRequest(m);
                     if (replies.empty()) replies = armed.OnInfoRequest(m);
                     return replies.empty() ? monsters.OnInfoRequest(m) : replies;
                 });
    peer.Respond(MSG_TRADE_REQUEST,
                 [&trader](const net_test::PeerMessage& m) { return trader.OnTradeRequest(m); });
    peer.Respond(MSG_TRADE_ITEMS,
                 [&trader](const net_test::PeerMessage& m) { return trader.OnTradeItems(m); });
    peer.Respond(MSG_TRADE_FINISH,
                 [&trader](const net_test::PeerMessage& m) { return trader.OnTradeReady(m); });
    peer.Respond(MSG_TRADE_OFFER_CHECK,
                 [&trader](const net_test::PeerMessage& m) { return trader.OnTradeKeys(m); });
    peer.Respond(MSG_PSHOP_SIGN,
                 [&trader](const net_test::PeerMessage& m) { return trader.OnShopSignRequest(m); });
    peer.Respond(MSG_PSHOP_VIEW, [&trader](const net_test::PeerMessage& m) { return trader.OnShopView(m); });
    peer.Respond(MSG_PSHOP_BUY,
                 [&trader](const net_test::PeerMessage& m) { return trader.OnShopPurchase(m); });
    peer.Respond(MSG_ATTACK, [&monsters, &trainer](const net_test::PeerMessage& m) {
        net_test::PeerReplies replies = trainer.OnTalk(m);
        return replies.empty() ? monsters.OnAttack(m) : replies;
    });
    shop.ServeOn(peer);
    monsters.StunOnAndOff(net_test::MonsterPack::kFirstId);
    monsters.EnchantInTurns(net_test::MonsterPack::kFirstId + 1);
    monsters.AttackInTurns();
    // "/peer notice" names the clan web service's notice page.
    const std::string noticeUrl =
        "http://" + clanWeb.host() + "/" + testing_support::ClanWebService::NOTICE_PAGE;
    peer.Respond(MSG_CHAT, [noticeUrl, &effectRelays](const net_test::PeerMessage& chat) {
        net_test::PeerReplies replies = net_test::AnswerPeerChatCommand(chat, noticeUrl);
        if (replies.empty() && chat.bytes.size() > static_cast<size_t>(CHAT_MESSAGE_HEADER)) {
            const char* text = reinterpret_cast<const char*>(chat.bytes.data()) + CHAT_MESSAGE_HEADER;
            const std::string line(text, strnlen(text, chat.bytes.size() - CHAT_MESSAGE_HEADER));
            replies = effectRelays.Answer(line, net_test::SampleCharacterId());
            if (!replies.empty()) std::printf("peer: relays \"%s\"\n", line.c_str());
            if (replies.empty()) replies = net_test::AnswerProcessingChat(line);
        }
        return replies;
    });
    peer.Respond(MSG_SOCKET_REQUEST, net_test::AnswerSocketRequest);
    peer.Respond(MSG_COMPOUND_REQUEST, net_test::AnswerCompoundRequest);
    net_test::AnswerProcessingRequests(peer);
    peer.Respond(MSG_RECORD_DATA, net_test::AcknowledgeSave);
    peer.Respond(MSG_ITEM_THROW_NOTICE, net_test::AnswerItemThrow);
    // The sample character's record goes ahead of the character's id and the game start. Built
    // here, before the serving thread answers anything.
    const int classCode = SampleClass(sampleClass);
    const net_test::PeerReplies record = net_test::MakeClassSampleRecordParts(classCode);
    peer.Respond(MSG_CLIENT_VERSION, [record](const net_test::PeerMessage& request) {
        net_test::PeerReplies replies = record;
        for (std::vector<BYTE>& m : net_test::RecordedReplies(request, 0, GetTickCount()))
            replies.push_back(std::move(m));
        return replies;
    });

    net_test::ClanWebRow row{clanWeb.host(), clanWeb.port(), clanWeb.host(), clanWeb.port(), CLAN_WEB_TICKET};
    const int ownPort = peer.port();
    peer.Respond(MSG_LOGIN_REQUEST, [&clanWeb, row, ownPort, classCode](const net_test::PeerMessage& login) {
        net_test::PeerReplies replies = net_test::RecordedReplies(login, ownPort, 0);
        const std::string account = net_test::AccountOf(login);
        if (replies.size() == 2 && !account.empty()) {
            clanWeb.AddAccount(account, row.ticket);
            clanWeb.AddCharacter(account, net_test::SampleCharacterName());
            replies[0] = net_test::MakeSampleCharList(account.c_str(), classCode);
            replies[1] = net_test::PeerServerList(account.c_str(), "127.0.0.1", ownPort, &row);
        }
        return replies;
    });

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    peer.SetLog(stdout);
    monsters.SetLog(stdout);
    clanWeb.SetLog(stdout);
    std::printf("scripted_peer: listening on 127.0.0.1:%d\n", peer.port());
    std::printf("scripted_peer: clan web service on %s\n", clanWeb.host().c_str());
    int signal = 0;
    sigwait(&stops, &signal);
    std::printf("scripted_peer: stopped\n");
    return 0;
}
