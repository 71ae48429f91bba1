#pragma once
// One record: key to text value. Numbers are kept as decimal texts, flags as "true"/"false".

#include "Basic/EncryptKeys.h"
#include "Basic/RecordMap.h"
#include "Basic/RecordPool.h"
#include "Basic/def.h"
#include "Basic/levelData.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Text form of a record: the record text (the one on the wire) or the JSON-like text.
enum BUFFERTYPE : int { BUFFER_TEXT = 1, BUFFER_JSON = 2 };

// The answer of every integer getter when there is no value.
constexpr int LEVELS_NO_VALUE = -10000000;

class Levels : public def {
public:
    // Up to three entries stay inside the record.
    using EntryMap = RecordMap<levelData, 4>;

    // Inline: a packet body makes fifteen of them.
    Levels() : seed_(keys::kValueKey.seed), key_(keys::kValueKey.key) {}
    ~Levels() override = default;
    Levels(const Levels&) = delete;
    Levels& operator=(const Levels&) = delete;

    static void* operator new(std::size_t size) { return RecordPool::allocate(size); }
    static void operator delete(void* block, std::size_t size) {
        RecordPool::deallocate(block, size);
    }

    // 1 after inserting, 0 when the key is present (its value stays). An empty text makes an
    // entry without bytes, which reads back as "".
    int insert(const std::string& key, const std::string& text);
    int insert(const std::string& key, int value);

    // The clear value; "" when absent or empty.
    std::string finds(const std::string& key) const;
    std::string getStrValue(const std::string& key) const;
    // The leading decimal integer of the value, saturated to the int range; LEVELS_NO_VALUE when
    // the key is absent or its value empty; 0 when the value has no leading digits.
    int getIntValue(const std::string& key) const;

    // Existing keys only: 0 when absent, else 1. An empty text keeps the stored value (and
    // still answers 1): senders fill message templates and leave the rest as it was.
    int changeStrValue(const std::string& key, const std::string& text);
    int changeIntValue(const std::string& key, int value);
    int delnode(const std::string& key);

    // Inserts every pair, as clear text, into target through target->insert. False for a null
    // target, for a record that never had an entry, and at the first key already in the target
    // (the pairs copied before stay).
    bool copy_Level(Levels* target) const;
    // Back to a new record: no entries and no map.
    void clear() { entries_.reset(); }

    // Record text writers: headerRoom bytes left unwritten at the front, then the text and a NUL;
    // length counts all of it. The caller frees the array with delete[]. Null when type 1 is
    // asked of a record that never had an entry, for an unknown type, or when JSON fails.
    char* getBuffer(int& length, int headerRoom, BUFFERTYPE type) const;
    char* getBuffer(BUFFERTYPE type) const;
    // Type 1 empties the record and reads the record text; type 2 adds the JSON entries.
    // False on a refusal; what was read before it stays.
    bool setBuffer(const char* text, BUFFERTYPE type);

    // JSON entries, appended to out; false for a record without entries.
    bool ToJson(std::string& out, char separator) const;
    // Reads "key":"value" tokens, adding to what the record holds.
    bool ToLevel(std::string text);

    // New entries take this flag; existing ones keep theirs.
    void setObfuscate(bool on) { obfuscate_ = on ? 1 : 0; }
    bool getObfuscate() const { return obfuscate_ != 0; }
    // Null when the record never had an entry (or was cleared); an emptied record has an empty
    // map. Iteration follows the map's own order.
    const EntryMap* entries() const { return entries_ ? &*entries_ : nullptr; }

private:
    // The manager reader hands each group's part of its text straight to readText.
    friend class LevelManage;

    const levelData* find(std::string_view key) const;
    levelData* find(std::string_view key);
    EntryMap& ensureMap() {
        if (!entries_) {
            entries_.emplace();
        }
        return *entries_;
    }
    int insertValue(std::string_view key, std::string_view text);
    bool readText(std::string_view text);
    // The same with the positions of the text's commas, count of them, found by the caller;
    // readable bytes from the text's start may be read (the text and what follows it).
    bool readTokens(std::string_view text, size_t readable, const uint32_t* commas, size_t count);
    // The same with one bit per comma, the lowest for the text's first byte (texts under 64
    // bytes). Made inside the manager's reader, where a call costs more than a short record.
    __attribute__((always_inline)) inline bool readTokens(std::string_view text, size_t readable,
                                                          uint64_t commas);
    // Either: Commas answers the positions in order (both in RecordCut.h).
    template <class Commas>
    __attribute__((always_inline)) inline bool readPairs(std::string_view text, size_t readable,
                                                         Commas commas);
    // The same for a text with more commas than readText tracks at once.
    bool readTextSlowly(std::string_view text);

    std::optional<EntryMap> entries_;
    uint8_t obfuscate_ = 0;
    int seed_;
    int key_;
};
