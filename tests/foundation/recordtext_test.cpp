/*
 * Checks how records, managers of records and managers of managers are read from text and JSON and
 * written back. Tables pin the results for odd and damaged texts, random texts are compared with
 * oracles that cut or scan more simply, and random contents go through writer and reader again.
 * Results are flattened into sorted maps, so the comparisons do not depend on the order in which a
 * record holds its entries. The generators start from fixed seeds, so a failing round comes back
 * on the next run.
 */
#include "Basic/EncryptKeys.h"
#include "Basic/LevelManage.h"
#include "Basic/Levels.h"
#include "Basic/RecordCut.h"
#include "Basic/TextCut.h"
#include "Basic/sLevelManage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Pairs = std::map<std::string, std::string>;

Pairs pairsOf(const Levels& r) {
    Pairs p;
    if (r.entries() != nullptr) {
        for (const auto& e : *r.entries()) {
            p[e.first] = e.second.read();
        }
    }
    return p;
}

std::string textOf(const char* buffer, int headerRoom = 0) {
    return buffer == nullptr ? std::string("<none>") : std::string(buffer + headerRoom);
}

TEST(RecordText, LevelsReaderTable) {
    struct Case {
        const char* text;
        bool ok;
        Pairs pairs;
    };
    // A comma at the start of the remaining text does not separate: the token then takes all that
    // is left. So "a,,b,2" gives the key a, leaves ",b,2" and takes that whole as the value, while
    // ",a,1" is swallowed as one key without a value and refused. A single comma after a complete
    // pair is allowed.
    const Case cases[] = {
        {"a,1,b,2", true, {{"a", "1"}, {"b", "2"}}},
        {"a,1,a,2", false, {{"a", "1"}}},
        {"a,1,b", false, {{"a", "1"}}},
        {"a", false, {}},
        {"", true, {}},
        {"a,1,", true, {{"a", "1"}}},
        {"a,,b,2", true, {{"a", ",b,2"}}},
        {",a,1", false, {}},
        {"a,1,,", false, {{"a", "1"}}},
        {"k,v=w,x,[y]", true, {{"k", "v=w"}, {"x", "[y]"}}},
    };
    for (const Case& c : cases) {
        Levels r;
        r.insert("stale", "x"); // the reader empties the record first
        EXPECT_EQ(c.ok, r.setBuffer(c.text, BUFFER_TEXT)) << c.text;
        // Compared after a refusal too, because the pairs cut before the bad token stay: "a,1,b"
        // answers false and still holds a=1.
        EXPECT_EQ(c.pairs, pairsOf(r)) << c.text;
    }
    // The same behind pairs read before: the reader tracks a few dozen commas at once and goes
    // on token by token in a longer text; both must cut alike.
    for (const int before : {20, 40}) {
        std::string prefix;
        Pairs expected;
        for (int i = 0; i < before; ++i) {
            // The prefix ends in a comma, so the case's text goes on as the next token. The keys
            // p0, p1 and so on occur in no case, so a repeated key can only come from the case
            // itself.
            prefix += "p" + std::to_string(i) + ",v" + std::to_string(i) + ",";
            expected["p" + std::to_string(i)] = "v" + std::to_string(i);
        }
        for (const Case& c : cases) {
            Pairs all = expected;
            all.insert(c.pairs.begin(), c.pairs.end());
            Levels r;
            EXPECT_EQ(c.ok, r.setBuffer((prefix + c.text).c_str(), BUFFER_TEXT)) << c.text;
            EXPECT_EQ(all, pairsOf(r)) << before << " pairs before " << c.text;
        }
    }
    // A text without a whole pair leaves a record without a map, like a new one: its writer
    // answers null, not the empty text.
    for (const char* text : {"a", ",a,1", "abc,"}) {
        Levels r;
        r.insert("stale", "x");
        EXPECT_FALSE(r.setBuffer(text, BUFFER_TEXT)) << text;
        EXPECT_EQ(nullptr, r.entries()) << text;
        int length = 0;
        EXPECT_EQ(nullptr, r.getBuffer(length, 0, BUFFER_TEXT)) << text;
    }
    Levels r;
    EXPECT_TRUE(r.setBuffer("", BUFFER_TEXT));
    EXPECT_EQ(nullptr, r.entries()); // the empty text leaves a new record
    EXPECT_FALSE(r.setBuffer(nullptr, BUFFER_TEXT));
    EXPECT_FALSE(r.setBuffer("a,1", static_cast<BUFFERTYPE>(3)));
}

TEST(RecordText, LevelsWriter) {
    for (bool hidden : {false, true}) {
        Levels r;
        r.setObfuscate(hidden);
        int length = -1;
        EXPECT_EQ(nullptr, r.getBuffer(length, 140, BUFFER_TEXT)); // never had an entry
        r.insert("a", "1");
        r.insert("b", "2");
        std::unique_ptr<char[]> buffer(r.getBuffer(length, 140, BUFFER_TEXT));
        ASSERT_NE(nullptr, buffer);
        // 140 bytes of header room, 7 characters of "a,1,b,2" and the closing NUL: the length
        // counts all three.
        EXPECT_EQ(148, length);
        const std::string text = textOf(buffer.get(), 140);
        EXPECT_TRUE(text == "a,1,b,2" || text == "b,2,a,1") << text;
        EXPECT_EQ('\0', buffer[147]);

        // Negative header room counts as none: 7 characters and the NUL make 8.
        buffer.reset(r.getBuffer(length, -5, BUFFER_TEXT));
        EXPECT_EQ(8, length);
        buffer.reset(r.getBuffer(BUFFER_TEXT));
        EXPECT_EQ(text, textOf(buffer.get()));
        EXPECT_EQ(nullptr, r.getBuffer(length, 0, static_cast<BUFFERTYPE>(0)));

        // Deleting every entry leaves the map in place, so the writer now gives an empty text of
        // 10 + 1 bytes instead of the null that a record without a map gives.
        r.delnode("a");
        r.delnode("b");
        buffer.reset(r.getBuffer(length, 10, BUFFER_TEXT));
        ASSERT_NE(nullptr, buffer); // emptied: the empty text
        EXPECT_EQ(11, length);
        EXPECT_EQ("", textOf(buffer.get(), 10));
        EXPECT_EQ(nullptr, r.getBuffer(length, 0, BUFFER_JSON)); // JSON needs entries
    }
}

TEST(RecordText, ManagerReaderTable) {
    using Groups = std::map<std::string, Pairs>;
    struct Case {
        const char* text;
        bool ok;
        Groups groups;
    };
    // A group is cut before the reader asks whether text is left, so even "" gives one group with
    // an empty name. Each round drops the part and two more characters from the front: "xyz" has
    // no bracket, gives the unnamed group, shrinks to "z", gives it again and is refused as a
    // repeat. In "[=a,1]" the "=" stands first and does not separate, so the whole inside becomes
    // the name.
    const Case cases[] = {
        {"[g=a,1][h=b,2]", true, {{"g", {{"a", "1"}}}, {"h", {{"b", "2"}}}}},
        {"[g=a,1][g=b,2]", false, {{"g", {{"a", "1"}}}}},
        {"[g=]", true, {{"g", {}}}},
        {"[g]", true, {{"g", {}}}},
        {"", true, {{"", {}}}},
        {"[g=a,1][h=a]", false, {{"g", {{"a", "1"}}}}},
        {"[]", true, {{"]", {}}}},
        {"[", true, {{"", {}}}},
        // A "]" in front of the "[" lets the part run to the end of the text.
        {"]x[g=a,1]", true, {{"g", {{"a", "1]"}}}, {"", {}}}},
        {"xyz", false, {{"", {}}}},
        {"[=a,1]", true, {{"=a,1", {}}}},
    };
    for (const Case& c : cases) {
        LevelManage m;
        EXPECT_EQ(c.ok, m.setBuffer(c.text, true, BUFFER_TEXT)) << c.text;
        Groups got;
        for (const auto& g : m.groups()) {
            got[g.first] = pairsOf(*g.second);
        }
        EXPECT_EQ(c.groups, got) << c.text;
    }
    LevelManage m;
    EXPECT_FALSE(m.setBuffer(nullptr, true, BUFFER_TEXT));
    EXPECT_FALSE(m.setBuffer("[g=a,1]", true, static_cast<BUFFERTYPE>(7)));
    // Without clearFirst the groups read add to the ones there.
    ASSERT_TRUE(m.setBuffer("[g=a,1]", true, BUFFER_TEXT));
    EXPECT_TRUE(m.setBuffer("[h=b,2]", false, BUFFER_TEXT));
    EXPECT_EQ(2u, m.groups().size());
    // The manager already holds h from the call before, and a name may not repeat across calls
    // either.
    EXPECT_FALSE(m.setBuffer("[h=c,3]", false, BUFFER_TEXT));
}

// The manager reader as the string functions spell it out, the oracle for the reader's own
// cutting: groups read before a refusal stay, the refused one does not.
bool referenceRead(std::string rest, std::map<std::string, Pairs>& groups) {
    for (;;) {
        const std::string part = mid(rest, '[', ']', true);
        std::string inside = part;
        // jumpString returns what stands before the separator and leaves what follows it in its
        // argument. Without a separator it returns everything and leaves nothing, so "[g]" names a
        // group g and skips the pair loop.
        const std::string name = jumpString(inside, '=');
        Pairs pairs;
        while (!inside.empty()) {
            const std::string key = jumpString(inside, ',');
            // An empty rest is the sign of a missing value, so "k," is refused just like "k".
            if (inside.empty()) {
                return false;
            }
            const std::string value = jumpString(inside, ',');
            if (!pairs.emplace(key, value).second) {
                return false;
            }
        }
        // The pairs are collected apart and enter groups only when the whole group has been cut,
        // so a refusal above leaves no half-read group behind.
        if (!groups.emplace(name, pairs).second) {
            return false;
        }
        // The 2 stands for the brackets but is counted from the front of rest, wherever the "["
        // was: "x[g=a,1]" has a part of 5, loses 7 characters and leaves "]", which makes one more
        // unnamed group. The limit covers a shorter rest, such as "[" alone.
        rest.erase(0, std::min(part.size() + 2, rest.size()));
        if (rest.empty()) {
            return true;
        }
    }
}

// Packet-like texts and damaged ones: groups of every length around the reader's sixteen-byte
// blocks, names with commas, '=' first, missing or early brackets, more commas than it tracks at
// once, keys and values too long to stay inline.
TEST(RecordText, ManagerReaderCutsAsTheStringFunctions) {
    std::mt19937 random(11);
    // Gives 0 to n - 1, so n must be above zero.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* const pieces[] = {
        "[", "]",   "=", ",", ",", "a", "k", "7", "PokerPoint", "g1", "a-value-longer-than-sixteen",
        "",  "x,y", "]["};
    std::vector<std::string> texts = {"[g=a,1]",   "[g=a,1]]", "[[g=a,1]",       "[g=,a,1]",
                                      "[g,h=a,1]", "[g==a,1]", "[g=a,1][g=b,2]", "x[g=a,1][h=b,2]"};
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        if (i % 2 == 0) {
            for (int g = pick(20); g > 0; --g) {
                text += "[G" + std::to_string(pick(30)) + "=";
                // Every tenth round allows up to 79 pairs in a group, which is 158 commas; the
                // others stay at 4 pairs or fewer.
                for (int e = pick(i % 10 == 0 ? 80 : 5); e > 0; --e) {
                    // The value may be empty, and then two commas meet: from "k1,,k2,v" the reader
                    // must take ",k2,v" as the value of k1.
                    text += "k" + std::to_string(pick(90)) + "," + std::string(pick(24), 'v') + ",";
                }
                if (!text.empty() && text.back() == ',' && pick(4) != 0) {
                    text.pop_back();
                }
                if (pick(12) != 0) {
                    text += "]";
                }
            }
        } else {
            for (int n = pick(30); n > 0; --n) {
                text += pieces[pick(static_cast<int>(sizeof pieces / sizeof *pieces))];
            }
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        std::map<std::string, Pairs> expected;
        const bool expectedOk = referenceRead(text, expected);
        for (const bool hidden : {false, true}) {
            LevelManage m;
            m.setObfuscate(hidden);
            ASSERT_EQ(expectedOk, m.setBuffer(text.c_str(), true, BUFFER_TEXT)) << text;
            std::map<std::string, Pairs> got;
            for (const auto& g : m.groups()) {
                got[g.first] = pairsOf(*g.second);
            }
            ASSERT_EQ(expected, got) << text;
        }
    }
}

// Keys and values of every length around the sixteen bytes kept inside an entry, empty tokens and
// repeated keys, read alone and as a group at the front, in the middle and at the very end of a
// manager's text (where less follows a token to copy from): all cut as the string functions cut.
TEST(RecordText, RecordReaderCutsAsTheStringFunctions) {
    std::mt19937 random(23);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 4000; ++i) {
        std::string text;
        for (int t = pick(12); t > 0; --t) {
            // About one token in six is empty, the others have 1 to 20 characters, so both sides
            // of the sixteen-byte limit are hit.
            const int length = pick(6) == 0 ? 0 : 1 + pick(20);
            text += std::string(static_cast<size_t>(length), static_cast<char>('a' + pick(3)));
            if (t > 1 || pick(5) == 0) {
                text += ",";
            }
        }
        Pairs expected;
        bool expectedOk = true;
        for (std::string rest = text; !rest.empty();) {
            const std::string key = jumpString(rest, ',');
            if (rest.empty()) {
                expectedOk = false;
                break;
            }
            if (!expected.emplace(key, jumpString(rest, ',')).second) {
                expectedOk = false;
                break;
            }
        }
        for (const bool hidden : {false, true}) {
            Levels r;
            r.setObfuscate(hidden);
            ASSERT_EQ(expectedOk, r.setBuffer(text.c_str(), BUFFER_TEXT)) << text;
            ASSERT_EQ(expected, pairsOf(r)) << text;
            // No pair read, no map.
            ASSERT_EQ(expected.empty(), r.entries() == nullptr) << text;
            if (text.find_first_of("[]=") != std::string::npos) {
                continue;
            }
            // The % marks where the group under test goes. The neighbours are sound and named
            // otherwise, so the verdict on the whole text depends on this group alone.
            for (const char* around : {"%", "[x=1,2]%", "%[y=3,4]", "[x=1,2]%[y=3,4]"}) {
                std::string managerText = around;
                managerText.replace(managerText.find('%'), 1, "[g=" + text + "]");
                LevelManage m;
                m.setObfuscate(hidden);
                ASSERT_EQ(expectedOk, m.setBuffer(managerText.c_str(), true, BUFFER_TEXT))
                    << managerText;
                // A refused group is not kept.
                const Levels* g = m.getLevels("g");
                ASSERT_EQ(expectedOk, g != nullptr) << managerText;
                if (g != nullptr) {
                    ASSERT_EQ(expected, pairsOf(*g)) << managerText;
                }
            }
        }
    }
}

// The sixteen-byte scanning and the word scanning find the same bytes.
TEST(RecordText, WideAndWordScanningAgree) {
    std::mt19937 random(5);
    for (int i = 0; i < 2000; ++i) {
        // Lengths from 16 to 85 give each text at least one whole sixteen-byte block and, for most
        // lengths, a shorter tail.
        std::string text(16 + random() % 70, 'a');
        for (char& c : text) {
            c = "a,]=["[random() % 5];
        }
        for (const char c : {',', ']', '='}) {
            std::vector<size_t> wide;
            std::vector<size_t> narrow;
            recordcut::detail::eachNarrow(text, c, [&](size_t at) {
                narrow.push_back(at);
                return true;
            });
            if (!recordcut::detail::kWide) {
                continue;
            }
            recordcut::detail::eachWide(text, c, [&](size_t at) {
                wide.push_back(at);
                return true;
            });
            ASSERT_EQ(narrow, wide) << text;
            ASSERT_EQ(narrow.size(), recordcut::count(text, c)) << text;
            // find reports a missing character as the size of the text, not as npos.
            ASSERT_EQ(narrow.empty() ? text.size() : narrow[0], recordcut::find(text, c)) << text;
        }
    }
}

TEST(RecordText, ManagerWriter) {
    LevelManage m;
    int length = 0;
    EXPECT_EQ(nullptr, m.getBuffer(length, 140, BUFFER_TEXT));
    // A record that never had an entry is left out, yet the manager does have a group, so the
    // result is an empty text of 140 + 1 bytes instead of null.
    m.insert("never", new Levels);
    std::unique_ptr<char[]> buffer(m.getBuffer(length, 140, BUFFER_TEXT));
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(141, length);
    EXPECT_EQ("", textOf(buffer.get(), 140));

    // "[g=]" reads as a group that never had an entry, which the writer leaves out.
    LevelManage read;
    ASSERT_TRUE(read.setBuffer("[g=][h=b,2]", true, BUFFER_TEXT));
    buffer.reset(read.getBuffer(length, 0, BUFFER_TEXT));
    EXPECT_EQ("[h=b,2]", textOf(buffer.get()));
    // h keeps its emptied map and is therefore written as "[h=]". Read back, that text gives a
    // group without a map, which the next write would leave out.
    read.getLevels("h")->delnode("b");
    buffer.reset(read.getBuffer(length, 0, BUFFER_TEXT));
    EXPECT_EQ("[h=]", textOf(buffer.get()));
}

TEST(RecordText, SuperManagerReaderAndWriter) {
    sLevelManage all;
    ASSERT_TRUE(all.setBuffer("[^m=[g=a,1]^]", true));
    ASSERT_NE(nullptr, all.getLevels("m"));
    ASSERT_NE(nullptr, all.getLevels("m")->getLevels("g"));
    EXPECT_EQ("1", all.getLevels("m")->getLevels("g")->finds("a"));

    int length = 0;
    std::unique_ptr<char[]> buffer(all.getBuffer(length, 140));
    EXPECT_EQ("[^m=[g=a,1]^]", textOf(buffer.get(), 140));
    EXPECT_EQ(140 + 13 + 1, length);

    struct Case {
        const char* text;
        bool ok;
        size_t managers;
    };
    // A manager is kept only if all of its groups can be read: in the third case the first g is
    // fine, but the second refuses the whole manager and none remains. Even "" yields one manager,
    // as it yields one group in a LevelManage.
    const Case cases[] = {
        {"[^m=[g=a,1]^][^n=[h=b,2][i=c,3]^]", true, 2},
        {"[^m=[g=a,1]^][^m=[h=b,2]^]", false, 1},
        {"[^m=[g=a,1][g=b,2]^]", false, 0},
        {"[^", true, 1},
        {"^]", true, 1},
        {"^]xx[^m=a^]", false, 0},
        {"", true, 1},
    };
    for (const Case& c : cases) {
        sLevelManage s;
        EXPECT_EQ(c.ok, s.setBuffer(c.text, true)) << c.text;
        EXPECT_EQ(c.managers, s.managers().size()) << c.text;
    }
    sLevelManage empty;
    EXPECT_EQ(nullptr, empty.getBuffer(length, 0));
    empty.insert("m", new LevelManage); // no groups: left out
    buffer.reset(empty.getBuffer(length, 0));
    EXPECT_EQ("", textOf(buffer.get()));
    EXPECT_FALSE(empty.setBuffer(nullptr, true));
}

// Keys and values free of the structure characters, values never empty.
std::string word(std::mt19937& gen, bool allowEmpty) {
    static const char alphabet[] = "abcXYZ019 _-.:#!\xE4\xB8\x80";
    // An empty value would leave two commas side by side, and the reader would take the rest of
    // the record as that value.
    const size_t size = (allowEmpty ? 0 : 1) + gen() % 8;
    std::string w;
    for (size_t i = 0; i < size; ++i) {
        // The bytes are drawn one by one, so the three-byte character may be torn apart; such
        // bytes have to pass through unchanged. The - 1 leaves out the literal's closing NUL.
        w += alphabet[gen() % (sizeof alphabet - 1)];
    }
    return w;
}

// The flag takes no part in drawing numbers, so two generators in the same state give the same
// content with hidden on or off. There is at least one group and each has at least one pair, so
// the text writer returns a buffer and leaves no group out.
std::unique_ptr<LevelManage> randomManager(std::mt19937& gen, bool hidden) {
    auto m = std::make_unique<LevelManage>();
    m->setObfuscate(hidden);
    const int groups = 1 + static_cast<int>(gen() % 5);
    for (int g = 0; g < groups; ++g) {
        auto* r = new Levels;
        r->setObfuscate(hidden);
        const int pairs = 1 + static_cast<int>(gen() % 6);
        for (int p = 0; p < pairs; ++p) {
            r->insert(word(gen, false), word(gen, false));
        }
        // insert answers 0 for a name that is already there and then leaves the record to the
        // caller; otherwise the manager owns it.
        if (m->insert(word(gen, false), r) == 0) {
            delete r;
        }
    }
    return m;
}

std::map<std::string, Pairs> contentOf(const LevelManage& m) {
    std::map<std::string, Pairs> c;
    for (const auto& g : m.groups()) {
        c[g.first] = pairsOf(*g.second);
    }
    return c;
}

TEST(RecordText, RoundTripsAtEveryLevelPlainAndObfuscated) {
    std::mt19937 gen(42);
    for (int round = 0; round < 200; ++round) {
        const bool hidden = round % 2 == 1;
        // Both generators start from this one seed, so the second manager further down repeats the
        // content of the first.
        const unsigned seed = static_cast<unsigned>(gen());
        std::mt19937 again(seed);
        std::mt19937 same(seed);
        auto m = randomManager(again, hidden);
        int length = 0;
        std::unique_ptr<char[]> text(m->getBuffer(length, 0, BUFFER_TEXT));
        ASSERT_NE(nullptr, text);
        LevelManage back;
        back.setObfuscate(!hidden);
        ASSERT_TRUE(back.setBuffer(text.get(), true, BUFFER_TEXT)) << text.get();
        EXPECT_EQ(contentOf(*m), contentOf(back));

        // The same content built the same way writes the very same text, obfuscated or not.
        auto plain = randomManager(same, !hidden);
        std::unique_ptr<char[]> plainText(plain->getBuffer(length, 0, BUFFER_TEXT));
        EXPECT_STREQ(text.get(), plainText.get());

        const Levels* first = m->groups().begin()->second.get();
        std::unique_ptr<char[]> one(first->getBuffer(BUFFER_TEXT));
        Levels r;
        ASSERT_TRUE(r.setBuffer(one.get(), BUFFER_TEXT));
        EXPECT_EQ(pairsOf(*first), pairsOf(r));

        sLevelManage all;
        all.setObfuscate(hidden);
        all.insertCopy("one", m.get());
        all.insertCopy("two", m.get());
        std::unique_ptr<char[]> allText(all.getBuffer(length, 0));
        sLevelManage allBack;
        ASSERT_TRUE(allBack.setBuffer(allText.get(), true));
        ASSERT_EQ(2u, allBack.managers().size());
        EXPECT_EQ(contentOf(*m), contentOf(*allBack.getLevels("two")));
    }
}

TEST(RecordJson, WritersAndReaders) {
    Levels r;
    r.insert("a", "1");
    std::string out = "x";
    ASSERT_TRUE(r.ToJson(out, ':'));
    EXPECT_EQ("x\"a\":\"1\"\r\n", out);
    r.insert("b", "2");
    out.clear();
    r.ToJson(out, ':');
    EXPECT_TRUE(out == "\"a\":\"1\",\r\n\"b\":\"2\"\r\n" ||
                out == "\"b\":\"2\",\r\n\"a\":\"1\"\r\n")
        << out;

    Levels in;
    in.insert("old", "x");
    EXPECT_TRUE(in.ToLevel("\"k\":\"v\","));
    EXPECT_EQ((Pairs{{"old", "x"}, {"k", "v"}}), pairsOf(in)); // adds, does not empty
    EXPECT_FALSE(in.ToLevel("\"k\":\"w\""));
    EXPECT_FALSE(in.ToLevel("\"lonely\""));
    EXPECT_TRUE(in.setBuffer("\"m\":\"3\"", BUFFER_JSON));
    EXPECT_EQ("3", in.finds("m"));

    LevelManage m;
    m.insertCopy("g", &r);
    std::string json;
    ASSERT_TRUE(m.ToJson(json));
    EXPECT_EQ(0u, json.find("{\r\n\"g\":{\r\n"));
    EXPECT_EQ("}\r\n}", json.substr(json.size() - 4));
    int length = 0;
    std::unique_ptr<char[]> buffer(m.getBuffer(length, 2, BUFFER_JSON));
    EXPECT_EQ(json, textOf(buffer.get(), 2));
    buffer.reset(m.getBuffer(length, 0, static_cast<BUFFERTYPE>(3))); // any other type: JSON
    EXPECT_EQ(json, textOf(buffer.get()));
    // One group without entries makes the JSON of the whole manager fail, while the text writer
    // leaves such a group out.
    m.insert("never", new Levels);
    EXPECT_FALSE(m.ToJson(json));
    EXPECT_EQ(nullptr, m.getBuffer(length, 0, BUFFER_JSON));
}

TEST(RecordJson, ManagerReaderTakesTheScrambledText) {
    LevelManage m;
    Levels a;
    a.insert("k", "v");
    a.insert("n", "5");
    m.insertCopy("g", &a);
    m.insertCopy("h", &a);
    std::string json;
    ASSERT_TRUE(m.ToJson(json));
    // ToLevel on a manager expects bytes scrambled with the file key and undoes that itself, so
    // the JSON is scrambled in place first. The size goes along because scrambled bytes may
    // contain zeros.
    tool::EncryptData key = keys::fileKey();
    tool::aEncryptChar(reinterpret_cast<unsigned char*>(&json[0]), static_cast<int>(json.size()),
                       &key);
    LevelManage back;
    ASSERT_TRUE(back.ToLevel(hostkit::Data(json.data(), json.size())));
    EXPECT_EQ(contentOf(m), contentOf(back));
    EXPECT_FALSE(back.ToLevel(hostkit::Data()));
}

} // namespace
