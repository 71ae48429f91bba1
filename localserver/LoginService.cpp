// Accounts, the login server's messages, and the hall requests every server answers.
#include "localserver/ServerCore.h"

#include "CilentComm/SocketClient/MessageIds.h"

#include "Basic/CMD5Checksum.h"
#include "hostkit/base/Log.h"

namespace localserver {

namespace {

// The newline keeps the two parts apart: account "ab" with password "c" and account "a" with
// password "bc" would otherwise give the same text. Because the account is part of the digest,
// changing an account's name or this layout makes every stored passDigest stop matching.
std::string digestOf(const std::string& account, const std::string& password) {
    const std::string text = account + "\n" + password;
    return CMD5Checksum::GetMD5(reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<unsigned>(text.size()));
}

// Names go into record texts other players read (as keys, group and manager names) and into
// the room's result text "account:nickname:points}".
bool fitsRecordText(const std::string& name) {
    return name.find_first_of(",[]=^:}") == std::string::npos;
}

// A nickname the record text and the screens can carry.
bool acceptableNickname(const std::string& name) {
    // The limit of 24 counts bytes, not characters, so a nickname in a multi-byte encoding reaches
    // it sooner. "0" is refused as a name of its own, beside the characters that fitsRecordText
    // rules out.
    return !name.empty() && name.size() <= 24 && name != "0" && fitsRecordText(name);
}

} // namespace

// The pointer leads into accounts_, so changes made through it change the stored account. Null
// means no such account, and the handlers below use that to drop requests from a connection whose
// account is not known.
Account* LocalServers::Impl::findAccount(const std::string& name) {
    auto it = accounts_.find(name);
    return it == accounts_.end() ? nullptr : &it->second;
}

// An existing entry of the same name would be overwritten, so handleLogin looks the name up first.
// The digest is taken from the parameter, since the stored copy has just had its password cleared
// and keeps only the digest.
Account& LocalServers::Impl::createAccount(const AccountInfo& info) {
    Account& account = accounts_[info.account];
    account.info = info;
    account.info.password.clear();
    account.passDigest = digestOf(info.account, info.password);
    if (account.info.userId.empty())
        account.info.userId = std::to_string(nextUserId_++);
    // "0" stands for no invite code entered yet. MSG_INVITE_CODE compares with exactly that text,
    // so an empty binding would count as one already used.
    if (account.info.binding.empty())
        account.info.binding = "0";
    if (account.info.totalRoundPoint.empty())
        account.info.totalRoundPoint = "0";
    return account;
}

bool LocalServers::Impl::passwordMatches(const Account& account,
                                         const std::string& password) const {
    return account.passDigest == digestOf(account.info.account, password);
}

// Room and seat are worked out from rooms_ on each call, so what the stored info says about them
// is overwritten in the copy. An account that sits nowhere gets room "0" and seat -1.
AccountInfo LocalServers::Impl::infoOf(const Account& account) const {
    AccountInfo info = account.info;
    info.roomNumber = "0";
    info.seat = -1;
    for (const auto& entry : rooms_) {
        for (const auto& seat : entry.second.seats) {
            if (seat && seat->account == account.info.account) {
                info.roomNumber = entry.first;
                info.seat = seat->index;
            }
        }
    }
    return info;
}

Fields LocalServers::Impl::userdbFields(const Account& account) const {
    const AccountInfo info = infoOf(account);
    int roomMode = 0;
    // The record's mode is one less than the room's, the same shift as in the game type names: a
    // room of mode 3 gives 2. Without a room the value stays 0.
    if (auto it = rooms_.find(info.roomNumber); it != rooms_.end())
        roomMode = it->second.mode - 1;
    return {{"name", info.account},
            {"pid", info.nickname.empty() ? info.account : info.nickname},
            {"Id", info.userId},
            {"Gold", std::to_string(info.gold)},
            {"Card", std::to_string(info.cards)},
            {"TotalPoint", std::to_string(info.totalPoint)},
            {"SeatPos", std::to_string(info.seat)},
            {"roomNumber", info.roomNumber},
            {"RoomMode", std::to_string(roomMode)},
            {"roomPassword", "0"},
            {"TotalRoundPoint", info.totalRoundPoint}};
}

// Describes one game server for rooms of one mode. The GameRoom value is only the prefix with
// "0001" behind it, not a room that must exist, so MSG_JOIN_SERVER puts the real number in its
// place.
Fields LocalServers::Impl::serverRecord(int server, int mode) const {
    const std::string prefix = LocalServers::roomPrefix(server, mode);
    // Game servers are numbered from 0 but their listeners start at entry 1, so server 0 uses
    // listeners_[1]. The listener must exist before a record is built.
    const uint16_t port = listeners_[static_cast<size_t>(server) + 1]->port;
    return {{"IPv4", "127.0.0.1"},
            {"PORT", std::to_string(port)},
            {"GameType", "G13_Corvell_" + std::to_string(mode - 1)},
            {"GameRoom", prefix + "0001"}};
}

// Nests one manager per mode, one group per game server in it, and that server's record as the
// fields. Modes 2 to 4 become G13_Corvell_1 to G13_Corvell_3, so two game servers give three
// managers of two groups each.
std::string LocalServers::Impl::gameTable() const {
    Managers table;
    for (int mode = 2; mode <= 4; ++mode) {
        Groups groups;
        for (int server = 0; server < options_.gameServers; ++server)
            groups.emplace_back(LocalServers::roomPrefix(server, mode), serverRecord(server, mode));
        table.emplace_back("G13_Corvell_" + std::to_string(mode - 1), std::move(groups));
    }
    return managersText(table);
}

// The messages build on state kept in the connection: MSG_LOGIN sets account, token and named, and
// MSG_NICKNAME sets named for an account that had no nickname. The server table needs named, while
// the room requests only need an account. Requests that come too early get no reply.
void LocalServers::Impl::handleLogin(const ConnectionPtr& conn, const Packet& packet) {
    Fields f;
    parseFields(packet.body, f);
    switch (packet.id) {
    case MSG_LOGIN: {
        const std::string name = fieldOf(f, "name");
        const std::string pass = fieldOf(f, "pass");
        // Tested before anything else, so during maintenance even a wrong password gets the halt
        // answer and no account is created.
        if (options_.maintenance) {
            sendTo(conn, bare(MSG_LOGIN_REFUSED_HALT, name));
            return;
        }
        // These checks come before the lookup because an unknown name may become an account below.
        // A name whose length equals kNameField is already too long.
        if (name.empty() || pass.empty() || name.size() >= static_cast<size_t>(kNameField) ||
            !fitsRecordText(name)) {
            sendTo(conn, bare(MSG_LOGIN_REFUSED, name));
            return;
        }
        Account* account = findAccount(name);
        if (account == nullptr) {
            // With open registration the first login under a new name creates the account with the
            // password just typed, so the password check below passes for it.
            if (!options_.openRegistration) {
                sendTo(conn, bare(MSG_LOGIN_REFUSED, name));
                return;
            }
            AccountInfo info;
            info.account = name;
            info.password = pass;
            info.gold = options_.startGold;
            info.cards = options_.startCards;
            account = &createAccount(info);
        }
        if (!passwordMatches(*account, pass)) {
            sendTo(conn, bare(MSG_LOGIN_REFUSED, name));
            return;
        }
        // Checked after the password, so a wrong password on a blocked account gets the plain
        // refusal and only the right one learns of the block.
        if (account->info.blocked) {
            sendTo(conn, bare(MSG_LOGIN_REFUSED_OTHER, name));
            return;
        }
        // Reached only after every refusal has returned, so a failed login leaves the connection
        // and sessions_ as they were. A later login under the same name takes over the session
        // entry.
        conn->account = name;
        conn->token = "T" + std::to_string(nextToken_++);
        conn->named = !account->info.nickname.empty();
        sessions_[{kLoginServer, name}] = conn;
        // The password is echoed from the request, as the account keeps only its digest. An
        // account without a nickname gets playerdb alone; its userdb record follows with
        // MSG_NICKNAME_OK.
        Managers answer;
        answer.emplace_back(
            "playerdb",
            Groups{{"playerdb",
                    {{"name", name}, {"pass", pass}, {"binding", account->info.binding}}}});
        if (conn->named)
            answer.emplace_back("userdb", Groups{{"userdb", userdbFields(*account)}});
        sendTo(conn, Packet{conn->token, MSG_LOGIN_OK, kManagersBody, managersText(answer)});
        return;
    }
    case MSG_NICKNAME: {
        Account* account = findAccount(conn->account);
        if (account == nullptr)
            return;
        const std::string nickname = fieldOf(f, "pid");
        if (!acceptableNickname(nickname)) {
            sendTo(conn, bare(MSG_NICKNAME_REFUSED, conn->account));
            return;
        }
        // The player's own entry is skipped, so sending the present nickname again is accepted.
        // The comparison is exact, so names that differ only in case count as different.
        for (const auto& entry : accounts_) {
            if (entry.first != conn->account && entry.second.info.nickname == nickname) {
                sendTo(conn, bare(MSG_NICKNAME_REFUSED_OTHER, conn->account));
                return;
            }
        }
        account->info.nickname = nickname;
        conn->named = true;
        // A new token replaces the one from the login and travels in the reply's first field,
        // where most other answers carry the account name. Both places draw on nextToken_, so the
        // numbers do not repeat between them.
        conn->token = "T" + std::to_string(nextToken_++);
        sendTo(conn, Packet{conn->token, MSG_NICKNAME_OK, kGroupsBody,
                            groupsText({{"userdb", userdbFields(*account)}})});
        return;
    }
    case MSG_SERVER_TABLE:
        if (conn->named)
            sendTo(conn,
                   Packet{conn->account, MSG_SERVER_TABLE_ANSWER, kManagersBody, gameTable()});
        else
            hostkit::logText("localserver: 1003 before a named login; ignored");
        return;
    case MSG_CREATE_SERVER: {
        if (conn->account.empty())
            return;
        const std::string type = fieldOf(f, "GameType");
        const std::string stem = "G13_Corvell_";
        const std::string number =
            type.compare(0, stem.size(), stem) == 0 ? type.substr(stem.size()) : "";
        // Only a single digit from 1 to 3 passes: "G13_Corvell_2" leaves "2", which gives mode 3.
        // A missing prefix, a longer number or another digit gives 0, which is refused below.
        const int mode =
            number.size() == 1 && number[0] >= '1' && number[0] <= '3' ? number[0] - '0' + 1 : 0;
        if (mode == 0) {
            sendTo(conn, bare(MSG_CREATE_SERVER_NONE, conn->account));
            return;
        }
        // The server with the fewest rooms of that size.
        int best = 0;
        // -1 means no server with space has been found yet, and it is still -1 at the end when all
        // are full.
        int fewest = -1;
        for (int server = 0; server < options_.gameServers; ++server) {
            int count = 0;
            for (const auto& entry : rooms_)
                count += entry.second.server == server && entry.second.mode == mode ? 1 : 0;
            // The limit applies to rooms of the requested mode, not to the server's total. The
            // strict comparison keeps the lower number on a tie: counts of 3, 1 and 1 choose
            // server 1.
            if (count < options_.maxRoomsPerServer && (fewest < 0 || count < fewest)) {
                fewest = count;
                best = server;
            }
        }
        if (fewest < 0)
            sendTo(conn, bare(MSG_CREATE_SERVER_NONE, conn->account));
        else
            sendTo(conn, Packet{conn->account, MSG_CREATE_SERVER_OK, kFieldsBody,
                                fieldsText(serverRecord(best, mode))});
        return;
    }
    case MSG_JOIN_SERVER: {
        if (conn->account.empty())
            return;
        const Room* room = findRoom(fieldOf(f, "Room"));
        if (room == nullptr) {
            sendTo(conn, bare(MSG_JOIN_SERVER_NONE, conn->account));
            return;
        }
        Fields record = serverRecord(room->server, room->mode);
        for (auto& [key, value] : record)
            if (key == "GameRoom")
                value = room->number;
        sendTo(conn, Packet{conn->account, MSG_JOIN_SERVER_OK, kFieldsBody, fieldsText(record)});
        return;
    }
    // Three outcomes: a room the player still holds gives its server's record, a remembered
    // lastRoom without a held room reports that the room is gone, and neither gives the plain none
    // answer.
    case MSG_HELD_ROOM_SERVER: {
        Account* account = findAccount(conn->account);
        if (account == nullptr)
            return;
        if (Room* room = roomOf(conn->account)) {
            sendTo(conn, Packet{conn->account, MSG_HELD_ROOM_SERVER_OK, kFieldsBody,
                                fieldsText(serverRecord(room->server, room->mode))});
        } else if (!account->lastRoom.empty() && account->lastRoom != "0") {
            sendTo(conn, bare(MSG_RESUME_ROOM_GONE, conn->account));
        } else {
            sendTo(conn, bare(MSG_HELD_ROOM_SERVER_NONE, conn->account));
        }
        return;
    }
    default:
        hostkit::logText("localserver: the login server ignores message " +
                         std::to_string(packet.id));
        return;
    }
}

// True means the message is dealt with, even if nothing was sent; false leaves it to the caller.
// An account that cannot be found therefore still returns true.
bool LocalServers::Impl::handleCommon(const ConnectionPtr& conn, const Packet& packet) {
    switch (packet.id) {
    case MSG_PING:
        sendTo(conn, bare(MSG_PING_ANSWER, packet.name));
        return true;
    case MSG_HEARTBEAT_PING:
        return true;
    case MSG_CREDIT_CHECK:
    case MSG_PAY_CHECK: {
        Account* account = findAccount(conn->account);
        if (account == nullptr)
            return true;
        const bool pending = packet.id == MSG_CREDIT_CHECK;
        // The credit is copied before it is cleared because the reply must name the amount. With
        // 50 pending and 100 gold the account ends at 150, the reply says 50, and the next check
        // of either kind finds nothing.
        if (account->info.pendingCredit > 0) {
            const int credit = account->info.pendingCredit;
            account->info.pendingCredit = 0;
            account->info.gold += credit;
            sendTo(conn, Packet{conn->account,
                                pending ? MSG_CREDIT_CHECK_CREDITED : MSG_PAY_CHECK_CREDITED,
                                kFieldsBody, fieldsText({{"recharge", std::to_string(credit)}})});
        } else {
            sendTo(conn, bare(pending ? MSG_CREDIT_CHECK_NONE : MSG_PAY_CHECK_NONE, conn->account));
        }
        return true;
    }
    case MSG_INVITE_CODE: {
        Account* account = findAccount(conn->account);
        if (account == nullptr)
            return true;
        Fields f;
        parseFields(packet.body, f);
        const std::string code = fieldOf(f, "binding");
        // A code can be entered once per account, and the player's own user id is refused.
        if (account->info.binding != "0" || code == account->info.userId) {
            sendTo(conn, bare(MSG_INVITE_CODE_REFUSED, conn->account));
            return true;
        }
        // The referrer is looked up only to prove that the code belongs to some account; its
        // record is not changed.
        const Account* referrer = nullptr;
        if (allDigits(code) && code.size() <= 6)
            for (const auto& entry : accounts_)
                if (entry.second.info.userId == code)
                    referrer = &entry.second;
        if (referrer == nullptr) {
            sendTo(conn, bare(MSG_INVITE_CODE_UNKNOWN, conn->account));
            return true;
        }
        // Storing the code is what blocks a second gift, so it must go together with the added
        // cards.
        account->info.binding = code;
        account->info.cards += options_.inviteGift;
        sendTo(conn, bare(MSG_INVITE_CODE_OK, conn->account));
        return true;
    }
    default:
        return false;
    }
}

} // namespace localserver
