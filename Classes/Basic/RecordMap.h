#pragma once
// The hash map of the record tree: text key to a value held in its slot (a record's values) or to
// an owned child (a manager's records, which callers hold by pointer). Open addressing with linear
// probing in one block from the record pool (hashes, then slots), so a record read from a packet
// costs one block for its whole map, keys and values included; iteration runs over the slots,
// that is in hash order.

#include "Basic/RecordKey.h"
#include "Basic/RecordPool.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

template <class V, std::size_t RoomSlots = 0>
class RecordMap {
    static_assert((RoomSlots & (RoomSlots - 1)) == 0, "map capacities are powers of two");

    template <class P>
    struct Owning : std::false_type {};
    template <class C>
    struct Owning<std::unique_ptr<C>> : std::true_type {
        using Child = C;
    };

public:
    using key_type = RecordKey;
    using mapped_type = V;
    // Handed out as const only: a key never changes in place.
    struct value_type {
        template <class... Args>
        explicit value_type(std::string_view key, Args&&... args)
            : first(key), second(std::forward<Args>(args)...) {}
        template <class... Args>
        explicit value_type(recordkey::Padded key, Args&&... args)
            : first(key), second(std::forward<Args>(args)...) {}
        value_type(value_type&& other) noexcept
            : first(std::move(other.first)), second(std::move(other.second)) {}

        RecordKey first;
        V second;
    };
    using size_type = std::size_t;

    class const_iterator {
    public:
        using value_type = RecordMap::value_type;
        using reference = const value_type&;
        using pointer = const value_type*;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;

        const_iterator() = default;
        reference operator*() const { return map_->slots_[at_]; }
        pointer operator->() const { return &map_->slots_[at_]; }
        const_iterator& operator++() {
            at_ = map_->nextUsed(at_ + 1);
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        friend class RecordMap;
        const_iterator(const RecordMap* map, size_type at) : map_(map), at_(at) {}

        const RecordMap* map_ = nullptr;
        size_type at_ = 0;
    };
    using iterator = const_iterator;

    // Not defaulted: a value-initialised map would zero its room first.
    RecordMap() noexcept {}
    // With room for count entries.
    explicit RecordMap(size_type count) {
        // A record read from a packet mostly fits the map's own room: set up here, without the
        // call, in the capacity grow would choose.
        if constexpr (RoomSlots >= 4) {
            if (count <= maxLoad(4)) {
                useRoom(count <= maxLoad(kSmallest) ? kSmallest : 4);
                return;
            }
        }
        grow(count);
    }
    ~RecordMap() { release(); }
    RecordMap(const RecordMap&) = delete;
    RecordMap& operator=(const RecordMap&) = delete;
    RecordMap(RecordMap&& other) noexcept { take(other); }
    RecordMap& operator=(RecordMap&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }

    size_type size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const_iterator begin() const { return const_iterator(this, nextUsed(0)); }
    const_iterator end() const { return const_iterator(this, capacity()); }

    const_iterator find(std::string_view key) const {
        const size_type at = slotOf(key, hashOf(key));
        return at == kNone ? end() : const_iterator(this, at);
    }
    size_type count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
    const V& at(std::string_view key) const {
        const size_type slot = slotOf(key, hashOf(key));
        if (slot == kNone) {
            throw std::out_of_range("RecordMap::at");
        }
        return slots_[slot].second;
    }
    // The value under key, or null.
    V* value(std::string_view key) {
        const size_type at = slotOf(key, hashOf(key));
        return at == kNone ? nullptr : &slots_[at].second;
    }
    const V* value(std::string_view key) const {
        const size_type at = slotOf(key, hashOf(key));
        return at == kNone ? nullptr : &slots_[at].second;
    }
    // The child under key, or null (maps of owned children).
    template <class P = V, class C = typename Owning<P>::Child>
    C* get(std::string_view key) const {
        const V* held = value(key);
        return held == nullptr ? nullptr : held->get();
    }

    // Makes the value from args under key and answers it; null when key is present (the map is
    // unchanged then, and when making the value throws).
    template <class... Args>
    V* emplace(std::string_view key, Args&&... args) {
        return emplaceKey(key, std::forward<Args>(args)...);
    }
    // A key with 16 readable bytes is copied as one block.
    template <class... Args>
    V* emplace(recordkey::Padded key, Args&&... args) {
        return emplaceKey(key, std::forward<Args>(args)...);
    }
    // emplace into a map whose room reserve made: it never grows here.
    // Key is a string_view or a recordkey::Padded.
    template <class K, class... Args>
    V* emplaceInRoom(K key, Args&&... args) {
        assert(slots_ != nullptr && size_ + 1 <= maxLoad(capacity()));
        const uint32_t hash = hashOf(key);
        size_type at = hash & mask_;
        for (; hashes_[at] != 0; at = (at + 1) & mask_) {
            if (hashes_[at] == hash && sameKey(slots_[at].first, key)) {
                return nullptr;
            }
        }
        new (&slots_[at]) value_type(key, std::forward<Args>(args)...);
        hashes_[at] = hash;
        ++size_;
        return &slots_[at].second;
    }

    // Maps of owned children: takes value and answers true when key is absent; otherwise (or
    // when the map cannot grow) value stays with the caller and the map is unchanged.
    template <class P = V, class = typename Owning<P>::Child>
    bool tryEmplace(std::string_view key, V& value) {
        V* held = emplace(key);
        if (held == nullptr) {
            return false;
        }
        *held = std::move(value);
        return true;
    }

    // Room for count entries without growing.
    void reserve(size_type count) {
        if (count > maxLoad(capacity())) {
            grow(count);
        }
    }

    size_type erase(std::string_view key) {
        size_type hole = slotOf(key, hashOf(key));
        if (hole == kNone) {
            return 0;
        }
        slots_[hole].~value_type();
        hashes_[hole] = 0;
        --size_;
        // Backward shift: an entry further on moves into the hole when the hole lies between
        // its home slot and where it stands, so every probe still ends at the first empty slot.
        for (size_type next = (hole + 1) & mask_; hashes_[next] != 0; next = (next + 1) & mask_) {
            const size_type home = hashes_[next] & mask_;
            if (((next - home) & mask_) >= ((next - hole) & mask_)) {
                new (&slots_[hole]) value_type(std::move(slots_[next]));
                slots_[next].~value_type();
                hashes_[hole] = hashes_[next];
                hashes_[next] = 0;
                hole = next;
            }
        }
        return 1;
    }

    // Destroys every value; the map keeps its room.
    void clear() {
        if (size_ == 0) {
            return;
        }
        for (size_type at = 0; at < capacity(); ++at) {
            if (hashes_[at] != 0) {
                slots_[at].~value_type();
                hashes_[at] = 0;
            }
        }
        size_ = 0;
    }

    // A short-string hash over whole words: record keys are mostly under 16 bytes. Never 0,
    // which marks an empty slot.
    static uint32_t hashOf(std::string_view key) {
        const auto* p = reinterpret_cast<const unsigned char*>(key.data());
        size_type n = key.size();
        uint64_t h = static_cast<uint64_t>(n) * 0x9E3779B97F4A7C15ull;
        // Laid out for the short key, the common one.
        if (__builtin_expect(n > 16, 0)) {
            do {
                h = rotl(h ^ (load64(p) * 0xA0761D6478BD642Full), 29) * 0xE7037ED1A0B428DBull;
                p += 8;
                n -= 8;
            } while (n > 16);
        }
        uint64_t a = 0;
        uint64_t b = 0;
        if (n >= 8) {
            a = load64(p);
            b = load64(p + n - 8);
        } else if (n >= 4) {
            a = load32(p);
            b = load32(p + n - 4);
        } else if (n > 0) {
            a = (uint64_t{p[0]} << 16) | (uint64_t{p[n >> 1]} << 8) | p[n - 1];
        }
        h ^= (a * 0xC2B2AE3D27D4EB4Full) ^ rotl(b * 0x165667B19E3779F9ull, 32);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        const auto folded = static_cast<uint32_t>(h);
        return folded == 0 ? 1 : folded;
    }

private:
    // Key is a string_view or a recordkey::Padded.
    template <class K, class... Args>
    V* emplaceKey(K key, Args&&... args) {
        const uint32_t hash = hashOf(key);
        // One probe finds the key or the empty slot that ends its run; a full map grows and
        // probes its new room for an empty slot.
        size_type at = 0;
        if (slots_ != nullptr) {
            for (at = hash & mask_; hashes_[at] != 0; at = (at + 1) & mask_) {
                if (hashes_[at] == hash && sameKey(slots_[at].first, key)) {
                    return nullptr;
                }
            }
        }
        if (size_ + 1 > maxLoad(capacity())) {
            grow(size_ + 1);
            for (at = hash & mask_; hashes_[at] != 0; at = (at + 1) & mask_) {
            }
        }
        new (&slots_[at]) value_type(key, std::forward<Args>(args)...);
        hashes_[at] = hash;
        ++size_;
        return &slots_[at].second;
    }

    static constexpr size_type kNone = ~size_type{0};
    static constexpr size_type kSmallest = 2;

    static uint64_t load64(const unsigned char* p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static uint64_t load32(const unsigned char* p) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static uint64_t rotl(uint64_t v, unsigned bits) { return (v << bits) | (v >> (64 - bits)); }

    // At most three quarters full, so a probe always meets an empty slot.
    static size_type maxLoad(size_type capacity) { return capacity * 3 / 4; }
    size_type capacity() const { return slots_ == nullptr ? 0 : mask_ + 1; }

    static size_type slotsOffset(size_type capacity) {
        const size_type bytes = capacity * sizeof(uint32_t);
        return (bytes + alignof(value_type) - 1) / alignof(value_type) * alignof(value_type);
    }
    static size_type blockSize(size_type capacity) {
        return slotsOffset(capacity) + capacity * sizeof(value_type);
    }
    // The block of a map's first RoomSlots slots lives in the map itself: a small record then
    // costs no block of its own.
    bool inRoom() const {
        return RoomSlots != 0 &&
               static_cast<const void*>(hashes_) == static_cast<const void*>(room_);
    }
    void freeBlock() {
        if (!inRoom()) {
            RecordPool::deallocate(hashes_, blockSize(capacity()));
        }
    }
    // Takes other's entries and leaves it empty; entries in other's room move one by one to the
    // same slots in this map's room.
    void take(RecordMap& other) noexcept {
        if (!other.inRoom()) {
            hashes_ = std::exchange(other.hashes_, nullptr);
            slots_ = std::exchange(other.slots_, nullptr);
            mask_ = std::exchange(other.mask_, 0);
            size_ = std::exchange(other.size_, 0);
            return;
        }
        const size_type capacity = other.capacity();
        hashes_ = reinterpret_cast<uint32_t*>(room_);
        slots_ = reinterpret_cast<value_type*>(room_ + slotsOffset(capacity));
        mask_ = other.mask_;
        size_ = other.size_;
        for (size_type at = 0; at < capacity; ++at) {
            hashes_[at] = other.hashes_[at];
            if (hashes_[at] != 0) {
                new (&slots_[at]) value_type(std::move(other.slots_[at]));
                other.slots_[at].~value_type();
            }
        }
        other.hashes_ = nullptr;
        other.slots_ = nullptr;
        other.mask_ = 0;
        other.size_ = 0;
    }

    size_type slotOf(std::string_view key, uint32_t hash) const {
        if (size_ == 0) {
            return kNone;
        }
        for (size_type at = hash & mask_;; at = (at + 1) & mask_) {
            const uint32_t stored = hashes_[at];
            if (stored == 0) {
                return kNone;
            }
            if (stored == hash && sameKey(slots_[at].first, key)) {
                return at;
            }
        }
    }

    static bool sameKey(const RecordKey& candidate, std::string_view key) {
        return candidate.size() == key.size() &&
               (key.empty() || std::memcmp(candidate.data(), key.data(), key.size()) == 0);
    }

    size_type nextUsed(size_type at) const {
        const size_type end = capacity();
        while (at < end && hashes_[at] == 0) {
            ++at;
        }
        return at;
    }

    // An empty map's first block of capacity slots, up to 4, in its room.
    void useRoom(size_type capacity) {
        auto* hashes = reinterpret_cast<uint32_t*>(room_);
        std::memset(hashes, 0, 16);
        hashes_ = hashes;
        slots_ = reinterpret_cast<value_type*>(room_ + slotsOffset(capacity));
        mask_ = capacity - 1;
    }

    void grow(size_type count) {
        // The smallest power of two from kSmallest on whose three quarters hold count.
        size_type capacity = kSmallest;
        if (count > maxLoad(kSmallest)) {
            const size_type least = (count * 4 + 2) / 3;
            capacity = size_type{1} << (64 - __builtin_clzll(static_cast<uint64_t>(least - 1)));
        }
        // The room serves a map's first block only: a block the map grows from is still in use.
        void* block = capacity <= RoomSlots && slots_ == nullptr
                          ? static_cast<void*>(room_)
                          : RecordPool::allocate(blockSize(capacity));
        auto* hashes = static_cast<uint32_t*>(block);
        if (capacity <= 4) {
            // A record's map is mostly this small, where the call costs more than the stores;
            // the block always holds 16 bytes, and those past the hashes are slots not made yet.
            std::memset(hashes, 0, 16);
        } else if (capacity <= 8) {
            std::memset(hashes, 0, 32);
        } else {
            std::memset(hashes, 0, capacity * sizeof(uint32_t));
        }
        auto* slots =
            reinterpret_cast<value_type*>(static_cast<char*>(block) + slotsOffset(capacity));
        const size_type mask = capacity - 1;
        for (size_type from = 0; from < this->capacity(); ++from) {
            if (hashes_[from] == 0) {
                continue;
            }
            size_type to = hashes_[from] & mask;
            while (hashes[to] != 0) {
                to = (to + 1) & mask;
            }
            new (&slots[to]) value_type(std::move(slots_[from]));
            slots_[from].~value_type();
            hashes[to] = hashes_[from];
        }
        if (slots_ != nullptr) {
            freeBlock();
        }
        hashes_ = hashes;
        slots_ = slots;
        mask_ = mask;
    }

    void release() {
        if (slots_ == nullptr) {
            return;
        }
        // The block goes back whole: its hashes need no clearing. Counted in locals, which a
        // value's destructor cannot touch, so the loop keeps them in registers.
        const uint32_t* const hashes = hashes_;
        value_type* const slots = slots_;
        for (size_type at = 0, left = size_; left != 0; ++at) {
            if (hashes[at] != 0) {
                slots[at].~value_type();
                --left;
            }
        }
        size_ = 0;
        freeBlock();
        hashes_ = nullptr;
        slots_ = nullptr;
        mask_ = 0;
    }

    uint32_t* hashes_ = nullptr;
    value_type* slots_ = nullptr;
    size_type mask_ = 0;
    size_type size_ = 0;
    static constexpr size_type kRoomBytes =
        (RoomSlots * sizeof(uint32_t) + alignof(value_type) - 1) / alignof(value_type) *
            alignof(value_type) +
        RoomSlots * sizeof(value_type);
    alignas(value_type) unsigned char room_[RoomSlots == 0 ? 1 : kRoomBytes];
};
