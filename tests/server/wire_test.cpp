// The servers' own framing and record text against the game's coder, and the table rules.
#include "CilentComm/SocketClient/MessageIds.h"
#include "RawClient.h"

#include "localserver/Rules.h"
#include "localserver/Wire.h"

#include "Basic/EncryptKeys.h"

#include <gtest/gtest.h>

using namespace localserver;

namespace {

// Carries the game's default seed and key over into the servers' own key type, so that both coders
// in these tests work with the same values.
PacketKey gameKey() {
    return PacketKey{keys::kPacketKeyDefault.seed, keys::kPacketKeyDefault.key};
}

} // namespace

TEST(ServerWire, HeaderOnlyPacketIsTheFixedVector) {
    const std::string bytes =
        encodePacket(Packet{"NULL", MSG_HEARTBEAT_PING, kNoBody, ""}, gameKey());
    // The size is 4 bytes of length, 128 of name, 4 of id and 4 of body type. The length field
    // counts itself: 0x8c is 140.
    ASSERT_EQ(bytes.size(), 140u);
    // The explicit count is needed because the text holds NUL bytes, at which a plain literal
    // would end.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x8c\0\0\0", 4));
    EXPECT_EQ(bytes.substr(4, 5), std::string("NULL\0", 5));
    EXPECT_EQ(bytes.substr(9, 123), std::string(123, '\0'));
    // The id is stored with its lowest byte first, so 9d 86 01 00 reads as 0x1869d.
    EXPECT_EQ(bytes.substr(132, 4), std::string("\x9d\x86\x01\0", 4)); // 99997
    EXPECT_EQ(bytes.substr(136, 4), std::string(4, '\0'));
    // The game's builder makes the same bytes.
    const auto game = servertest::RawClient::bytes(MSG_HEARTBEAT_PING, "NULL", "", 0);
    EXPECT_EQ(std::string(game.begin(), game.end()), bytes);
}

TEST(ServerWire, BodyPacketMatchesTheGameCoderBothWays) {
    const std::string bytes =
        encodePacket(Packet{"abc", MSG_LOGIN, kFieldsBody, "mode,2"}, gameKey());
    // The 140 bytes of header, 6 for mode,2 and 1 for the closing NUL.
    ASSERT_EQ(bytes.size(), 147u);
    const auto game = servertest::RawClient::bytes(MSG_LOGIN, "abc", "mode,2", 3);
    EXPECT_EQ(std::string(game.begin(), game.end()), bytes);

    Packet back;
    std::string why;
    // The decoder takes the packet without its length field, so both the start and the size move
    // by 4.
    ASSERT_TRUE(decodePayload(reinterpret_cast<const unsigned char*>(bytes.data()) + 4,
                              bytes.size() - 4, gameKey(), back, &why))
        << why;
    EXPECT_EQ(back.name, "abc");
    EXPECT_EQ(back.id, MSG_LOGIN);
    EXPECT_EQ(back.bodyType, kFieldsBody);
    EXPECT_EQ(back.body, "mode,2");
}

TEST(ServerWire, EveryBodyFormReadsBackInTheGameRecordTree) {
    const Managers managers{{"m1", {{"g1", {{"a", "1"}, {"b", "x"}}}, {"g2", {{"c", "3"}}}}},
                            {"m2", {{"g", {{"k", "v"}}}}}};
    const std::string text = managersText(managers);
    sLevelManage record;
    // The same text goes through two readers, the game's record tree here and the servers' own
    // parser below, so a change to the writer must suit both.
    ASSERT_TRUE(record.setBuffer(text.c_str(), true));
    EXPECT_EQ(record.getLevels("m1")->getLevels("g1")->getStrValue("b"), "x");
    EXPECT_EQ(record.getLevels("m2")->getLevels("g")->getStrValue("k"), "v");
    Managers parsed;
    ASSERT_TRUE(parseManagers(text, parsed));
    EXPECT_EQ(parsed, managers);

    const Groups groups{{"g1", {{"a", "1"}}}, {"g2", {{"b", "2"}, {"c", "3"}}}};
    Groups groupsBack;
    ASSERT_TRUE(parseGroups(groupsText(groups), groupsBack));
    EXPECT_EQ(groupsBack, groups);
}

TEST(ServerWire, RefusesTextTheClientWouldRefuse) {
    Fields f;
    Groups g;
    Managers m;
    // In order: a key without a value, a key given twice, an empty value, an empty key, and a
    // comma with nothing after it.
    for (const char* bad : {"key", "a,1,a,2", "a,,b,2", ",1", "a,1,"})
        EXPECT_FALSE(parseFields(bad, f)) << bad;
    // In order: a key without a value, text after the last group, a missing closing bracket, an
    // empty group name, a group given twice, and a missing opening bracket.
    for (const char* bad :
         {"[g=a]", "[g=a,1][g=b,2]x", "[g=a,1", "[=a,1]", "[g=a,1][g=b,2]", "g=a,1]"})
        EXPECT_FALSE(parseGroups(bad, g)) << bad;
    // In order: a manager that is not closed, a broken group inside one, a manager given twice,
    // and a plain bracket where the [^ form is needed.
    for (const char* bad : {"[^m=[g=a,1]", "[^m=[g=a]^]", "[^m=[g=a,1]^][^m=[g=b,2]^]", "[m=x]"})
        EXPECT_FALSE(parseManagers(bad, m)) << bad;
    // What the malformed hook sends is unreadable to the game's coder as well.
    cPack coder;
    for (int type : {kManagersBody, kGroupsBody, kFieldsBody}) {
        const std::string bytes =
            encodePacket(Packet{"x", 1, type, unreadableBody(type)}, gameKey());
        int id = 0, bodyType = 0;
        std::string name;
        // The unpacked record belongs to the caller, so it goes straight into a unique_ptr in case
        // one is returned.
        std::unique_ptr<def> record(coder.autoUnPack(
            bytes.data() + 4, static_cast<int>(bytes.size()) - 4, id, bodyType, name, true));
        EXPECT_EQ(record, nullptr) << type;
        // The body type is still reported when no record comes back: the header was readable and
        // only the body failed.
        EXPECT_EQ(bodyType, type);
    }
}

TEST(ServerWire, DecodeRefusesBrokenPayloads) {
    const std::string good = encodePacket(Packet{"a", 5, kFieldsBody, "k,v"}, gameKey());
    // Cuts off the length field, so offsets in the cases are 4 less than in the whole packet: the
    // name is at 0 to 127, the id at 128 and the body type at 132.
    auto payload = [](const std::string& bytes) {
        return std::vector<unsigned char>(bytes.begin() + 4, bytes.end());
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    // A payload without a body has 136 bytes, so 100 cannot even hold the header.
    cases.push_back({"too short", std::vector<unsigned char>(100, 0)});
    auto noNul = payload(good);
    std::fill(noNul.begin(), noNul.begin() + 128, 'x');
    cases.push_back({"name without NUL", noNul});
    auto badType = payload(good);
    badType[132] = 7;
    cases.push_back({"unknown body type", badType});
    auto garbage = payload(good);
    garbage.back() ^= 0x5a; // the NUL unscrambles to something else
    cases.push_back({"unterminated body", garbage});
    auto typeWithoutBody = payload(encodePacket(Packet{"a", 5, kNoBody, ""}, gameKey()));
    // The type now promises fields, but the payload ends right after the header.
    typeWithoutBody[132] = kFieldsBody;
    cases.push_back({"body type without body", typeWithoutBody});
    for (const Case& c : cases) {
        Packet out;
        std::string why;
        EXPECT_FALSE(decodePayload(c.bytes.data(), c.bytes.size(), gameKey(), out, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

namespace {

std::vector<Card> cards(std::initializer_list<std::pair<int, int>> list) {
    std::vector<Card> out;
    for (auto [point, suit] : list)
        out.push_back(Card{point, suit});
    return out;
}

// Joins the rows into one hand, front first, without checking their order. The scoring cases below
// rely on that: the first one lays a pair of aces before a pair of fives.
Arranged rows(std::vector<Card> front, std::vector<Card> middle, std::vector<Card> back,
              int special = 0) {
    Arranged a;
    a.cards = front;
    a.cards.insert(a.cards.end(), middle.begin(), middle.end());
    a.cards.insert(a.cards.end(), back.begin(), back.end());
    a.special = special;
    return a;
}

// Strong and weak rows, mixed into hands below.
const auto kPairFront = cards({{14, 4}, {14, 3}, {2, 1}});
const auto kHighFront = cards({{9, 4}, {7, 3}, {3, 1}});
const auto kTripsMiddle = cards({{8, 4}, {8, 3}, {8, 2}, {3, 3}, {4, 1}});
const auto kPairMiddle = cards({{5, 4}, {5, 3}, {9, 2}, {10, 3}, {11, 1}});
// All of suit 2, so it beats the straight from 3 to 7 below, as the trips beat the pair in the
// middle rows.
const auto kFlushBack = cards({{2, 2}, {6, 2}, {9, 2}, {11, 2}, {13, 2}});
const auto kStraightBack = cards({{3, 4}, {4, 3}, {5, 2}, {6, 3}, {7, 1}});

} // namespace

TEST(ServerRules, PairsCompareRowByRowAndASweepDoubles) {
    struct Case {
        const char* what;
        std::vector<Arranged> hands;
        std::vector<int> totals;
        std::vector<int> fronts;
    };
    // Each row won is 1 point. In the first case that is 1 - 1 + 1 = 1; a sweep gives 3, doubled
    // to 6. A special hand takes 3 from each opponent without comparing rows, so its front counts
    // 0. With three players the first wins 6 and pays 3, the second loses 6 and 3, and the third
    // gets 3 twice.
    const std::vector<Case> cases = {
        {"two rows to one",
         {rows(kPairFront, kPairMiddle, kFlushBack), rows(kHighFront, kTripsMiddle, kStraightBack)},
         {1, -1},
         {1, -1}},
        {"a sweep counts twice",
         {rows(kPairFront, kTripsMiddle, kFlushBack), rows(kHighFront, kPairMiddle, kStraightBack)},
         {6, -6},
         {1, -1}},
        {"a special hand takes the bonus",
         {rows(kHighFront, kPairMiddle, kStraightBack, 3),
          rows(kPairFront, kTripsMiddle, kFlushBack)},
         {3, -3},
         {0, 0}},
        {"three players",
         {rows(kPairFront, kTripsMiddle, kFlushBack), rows(kHighFront, kPairMiddle, kStraightBack),
          rows(kHighFront, kPairMiddle, kStraightBack, 1)},
         {6 - 3, -6 - 3, 6},
         {1, -1, 0}},
    };
    for (const Case& c : cases) {
        // The 3 is the bonus for a special hand. It is the same for special 3 and special 1 in the
        // cases above.
        const auto scores = scoreRound(c.hands, 3);
        int sum = 0;
        for (size_t i = 0; i < scores.size(); ++i) {
            EXPECT_EQ(scores[i].total, c.totals[i]) << c.what << " player " << i;
            EXPECT_EQ(scores[i].rows[0], c.fronts[i]) << c.what << " player " << i;
            sum += scores[i].total;
        }
        EXPECT_EQ(sum, 0) << c.what;
    }
}

TEST(ServerRules, BotArrangementsAreLegalForManyDeals) {
    // The fixed seed brings the same deals on each run, so the deal number in a failure message
    // can be found again.
    std::mt19937 rng(7);
    for (int deal = 0; deal < 40; ++deal) {
        const std::vector<Card> deck = shuffledDeck(rng);
        const std::vector<Card> hand(deck.begin(), deck.begin() + 13);
        const std::vector<Card> laid = botArrangement(hand, 0);
        // An ASSERT, because the slices below count on exactly 13 cards, split 3, 5 and 5.
        ASSERT_TRUE(sameCards(laid, hand));
        EXPECT_TRUE(rowsInOrder({laid.begin(), laid.begin() + 3},
                                {laid.begin() + 3, laid.begin() + 8},
                                {laid.begin() + 8, laid.end()}))
            << "deal " << deal;
    }
    EXPECT_TRUE(rowsInOrder(kPairFront, kTripsMiddle, kFlushBack));
    EXPECT_FALSE(rowsInOrder(kPairFront, kPairMiddle, kFlushBack));  // aces before fives
    EXPECT_FALSE(rowsInOrder(kHighFront, kFlushBack, kTripsMiddle)); // flush before trips
}

TEST(ServerRules, ShuffledDeckHoldsEveryCardOnce) {
    std::mt19937 rng(1);
    const auto deck = shuffledDeck(rng);
    std::vector<Card> ordered;
    for (int suit = 1; suit <= 4; ++suit)
        for (int point = 2; point <= 14; ++point)
            ordered.push_back(Card{point, suit});
    // The deck is shuffled and the list is sorted, so sameCards has to ignore the order. With 52
    // different cards in the list, a missing or doubled card would show.
    EXPECT_TRUE(sameCards(deck, ordered));
    // The counter-check: two hands of equal size from different parts of the deck must differ, or
    // the match above would prove nothing.
    EXPECT_FALSE(sameCards(std::vector<Card>(deck.begin(), deck.begin() + 13),
                           std::vector<Card>(deck.begin() + 13, deck.begin() + 26)));
}
