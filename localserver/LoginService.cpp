// Accounts, the login server's messages, and the hall requests every server answers.
#include "localserver/ServerCore.h"

#include "Basic/CMD5Checksum.h"
#include "hostkit/base/Log.h"

#include <cctype>

namespace localserver {

namespace {

std::string digestOf(const std::string& account, const std::string& password) {
    const std::string text = account + "\n" + password;
    return CMD5Checksum::GetMD5(reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<unsigned>(text.size()));
}

bool allDigits(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) == 0)
            return false;
    return true;
}

// A nickname the record text and the screens can carry.
bool acceptableNickname(const std::string& name) {
    return !name.empty() && name.size() <= 24 && name != "0" &&
           name.find_first_of(",[]=^:}") == std::string::npos;
}

Packet bare(int id, const std::string& name = "") {
    return Packet{name, id, kNoBody, ""};
}

} // namespace

Account* LocalServers::Impl::findAccount(const std::string& name) {
    auto it = accounts_.find(name);
    return it == accounts_.end() ? nullptr : &it->second;
}

Account& LocalServers::Impl::createAccount(const AccountInfo& info) {
    Account& account = accounts_[info.account];
    account.info = info;
    account.info.password.clear();
    account.passDigest = digestOf(info.account, info.password);
    if (account.info.userId.empty())
        account.info.userId = std::to_string(nextUserId_++);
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

AccountInfo LocalServers::Impl::infoOf(const Account& account) const {
    AccountInfo info = account.info;
    info.roomNumber = "0";
    info.seat = -1;
    for (const auto& entry : rooms_) {
        for (const auto& seat : entry.second.seats) {
            if (seat && seat->account == account.info.account) {
                info.roomNumber = entry.first;
                info.seat = static_cast<int>(&seat - entry.second.seats.data());
            }
        }
    }
    return info;
}

Fields LocalServers::Impl::userdbFields(const Account& account) const {
    const AccountInfo info = infoOf(account);
    int roomMode = 0;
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

Fields LocalServers::Impl::serverRecord(int server, int mode) const {
    const std::string prefix = LocalServers::roomPrefix(server, mode);
    const uint16_t port = listeners_[static_cast<size_t>(server) + 1]->port;
    return {{"IPv4", "127.0.0.1"},
            {"PORT", std::to_string(port)},
            {"GameType", "G13_Corvell_" + std::to_string(mode - 1)},
            {"GameRoom", prefix + "0001"}};
}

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

void LocalServers::Impl::handleLogin(const ConnectionPtr& conn, const Packet& packet) {
    Fields f;
    parseFields(packet.body, f);
    switch (packet.id) {
    case 1000: {
        const std::string name = fieldOf(f, "name");
        const std::string pass = fieldOf(f, "pass");
        if (options_.maintenance) {
            sendTo(conn, bare(1005, name));
            return;
        }
        if (name.empty() || pass.empty() || name.size() >= static_cast<size_t>(kNameField)) {
            sendTo(conn, bare(1001, name));
            return;
        }
        Account* account = findAccount(name);
        if (account == nullptr) {
            if (!options_.openRegistration) {
                sendTo(conn, bare(1001, name));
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
            sendTo(conn, bare(1001, name));
            return;
        }
        if (account->info.blocked) {
            sendTo(conn, bare(1006, name));
            return;
        }
        conn->account = name;
        conn->token = "T" + std::to_string(nextToken_++);
        conn->named = !account->info.nickname.empty();
        sessions_[{kLoginServer, name}] = conn;
        Managers answer;
        answer.emplace_back(
            "playerdb",
            Groups{{"playerdb",
                    {{"name", name}, {"pass", pass}, {"binding", account->info.binding}}}});
        if (conn->named)
            answer.emplace_back("userdb", Groups{{"userdb", userdbFields(*account)}});
        sendTo(conn, Packet{conn->token, 1002, kManagersBody, managersText(answer)});
        return;
    }
    case 1100: {
        Account* account = findAccount(conn->account);
        if (account == nullptr)
            return;
        const std::string nickname = fieldOf(f, "pid");
        if (!acceptableNickname(nickname)) {
            sendTo(conn, bare(1102, conn->account));
            return;
        }
        for (const auto& entry : accounts_) {
            if (entry.first != conn->account && entry.second.info.nickname == nickname) {
                sendTo(conn, bare(1103, conn->account));
                return;
            }
        }
        account->info.nickname = nickname;
        conn->named = true;
        conn->token = "T" + std::to_string(nextToken_++);
        sendTo(conn, Packet{conn->token, 1101, kGroupsBody,
                            groupsText({{"userdb", userdbFields(*account)}})});
        return;
    }
    case 1003:
        if (conn->named)
            sendTo(conn, Packet{conn->account, 1004, kManagersBody, gameTable()});
        else
            hostkit::logText("localserver: 1003 before a named login; ignored");
        return;
    case 1200: {
        if (conn->account.empty())
            return;
        const std::string type = fieldOf(f, "GameType");
        const std::string stem = "G13_Corvell_";
        const std::string number =
            type.compare(0, stem.size(), stem) == 0 ? type.substr(stem.size()) : "";
        const int mode =
            number.size() == 1 && number[0] >= '1' && number[0] <= '3' ? number[0] - '0' + 1 : 0;
        if (mode == 0) {
            sendTo(conn, bare(1202, conn->account));
            return;
        }
        // The server with the fewest rooms of that size.
        int best = 0;
        int fewest = -1;
        for (int server = 0; server < options_.gameServers; ++server) {
            int count = 0;
            for (const auto& entry : rooms_)
                count += entry.second.server == server && entry.second.mode == mode ? 1 : 0;
            if (count < options_.maxRoomsPerServer && (fewest < 0 || count < fewest)) {
                fewest = count;
                best = server;
            }
        }
        if (fewest < 0)
            sendTo(conn, bare(1202, conn->account));
        else
            sendTo(conn,
                   Packet{conn->account, 1201, kFieldsBody, fieldsText(serverRecord(best, mode))});
        return;
    }
    case 99996: {
        Account* account = findAccount(conn->account);
        if (account == nullptr)
            return;
        if (Room* room = roomOf(conn->account)) {
            sendTo(conn, Packet{conn->account, 99995, kFieldsBody,
                                fieldsText(serverRecord(room->server, room->mode))});
        } else if (!account->lastRoom.empty() && account->lastRoom != "0") {
            sendTo(conn, bare(10310, conn->account));
        } else {
            sendTo(conn, bare(99994, conn->account));
        }
        return;
    }
    default:
        hostkit::logText("localserver: the login server ignores message " +
                         std::to_string(packet.id));
        return;
    }
}

bool LocalServers::Impl::handleCommon(const ConnectionPtr& conn, const Packet& packet) {
    switch (packet.id) {
    case 1400000:
        sendTo(conn, bare(1400001, packet.name));
        return true;
    case 99997:
        return true;
    case 103000:
    case 102000: {
        Account* account = findAccount(conn->account);
        if (account == nullptr)
            return true;
        const int base = packet.id == 103000 ? 103000 : 102000;
        if (account->info.pendingCredit > 0) {
            const int credit = account->info.pendingCredit;
            account->info.pendingCredit = 0;
            account->info.gold += credit;
            sendTo(conn, Packet{conn->account, base + 1, kFieldsBody,
                                fieldsText({{"recharge", std::to_string(credit)}})});
        } else {
            sendTo(conn, bare(base + 2, conn->account));
        }
        return true;
    }
    case 101000: {
        Account* account = findAccount(conn->account);
        if (account == nullptr)
            return true;
        Fields f;
        parseFields(packet.body, f);
        const std::string code = fieldOf(f, "binding");
        if (account->info.binding != "0" || code == account->info.userId) {
            sendTo(conn, bare(101004, conn->account));
            return true;
        }
        const Account* referrer = nullptr;
        if (allDigits(code) && code.size() <= 6)
            for (const auto& entry : accounts_)
                if (entry.second.info.userId == code)
                    referrer = &entry.second;
        if (referrer == nullptr) {
            sendTo(conn, bare(101002, conn->account));
            return true;
        }
        account->info.binding = code;
        account->info.cards += options_.inviteGift;
        sendTo(conn, bare(101001, conn->account));
        return true;
    }
    default:
        return false;
    }
}

} // namespace localserver
