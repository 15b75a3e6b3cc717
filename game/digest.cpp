/*
 * Turns each row of ZV_GAME_STATE into one 64-bit hash, reading the globals gSession, gTables and
 * gRandom without changing them. The row list is expanded twice: first to generate an AddRecord
 * overload per entity record, then in HashGameState to write one result per row. Every result
 * starts from a fresh Hash, so a change in one part leaves the hashes of the others alone.
 */
#include "game/digest.h"

#include "game/session.h"
#include "sound/effects.h"
#include "sound/random.h"

#include <bit>
#include <string>

namespace {

class Hash {
public:
    // Multiplying carries differences only towards the high bits; the rotation brings them back
    // down for the next word. Order counts: adding 1 then 2 differs from 2 then 1.
    Hash& Add(std::uint64_t word) {
        h_ = std::rotl((h_ ^ word) * 0x9E3779B97F4A7C15ull, 29);
        return *this;
    }
    Hash& Add(std::int64_t v) { return Add(static_cast<std::uint64_t>(v)); }
    // Sign-extended first, so an int of -1 hashes like a 64-bit -1.
    Hash& Add(int v) { return Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    Hash& Add(bool v) { return Add(std::uint64_t{v ? 1u : 0u}); }
    // Compares bits, not values: 0.0f and -0.0f hash differently.
    Hash& Add(float v) { return Add(std::uint64_t{std::bit_cast<std::uint32_t>(v)}); }
    Hash& Add(std::uint32_t v) { return Add(std::uint64_t{v}); }  // a Colour
    Hash& Add(SubmarineType v) { return Add(static_cast<std::int64_t>(v)); }
    Hash& Add(const std::string& text) {
        // The length goes first, so "ab" then "c" cannot feed the same words as "a" then "bc".
        Add(static_cast<std::uint64_t>(text.size()));
        for (const char c : text) Add(std::uint64_t{static_cast<unsigned char>(c)});
        return *this;
    }
    Hash& Add(const Point2f& p) { return Add(p.x).Add(p.y); }
    // Mixed so that every bit of the result depends on every input bit.
    std::uint64_t Done() const {
        std::uint64_t z = h_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t h_ = 0x243F6A8885A308D3ull;
};

template <typename T>
std::uint64_t Of(const T& value) {
    return Hash().Add(value).Done();
}

// One slot of an entity table: every field, in the record's order.
#define ZV_ADD_FIELD(type, name, start) h.Add(slot.name);
#define ZV_ADD_RECORD(Record, ...) \
    void AddRecord(Hash& h, const Record& slot) { ZV_FIELDS_OF(Record)(ZV_ADD_FIELD) }
ZV_GAME_STATE(ZV_SKIP, ZV_SKIP, ZV_ADD_RECORD, ZV_ADD_RECORD, ZV_SKIP)

// Every slot of a table, active or not, after what comes before it.
template <typename Table>
std::uint64_t OfSlots(Hash h, const Table& table) {
    for (const auto& slot : table) AddRecord(h, slot);
    return h.Done();
}

std::uint64_t OfRandom() {
    Hash random;
    for (const std::uint32_t w : gRandom.ringA) random.Add(std::uint64_t{w});
    for (const std::uint32_t w : gRandom.ringB) random.Add(std::uint64_t{w});
    random.Add(std::int64_t{gRandom.writeIndex}).Add(std::int64_t{gRandom.readIndex}).Add(gRandom.initialised);
    return random.Done();
}

}  // namespace

// The caller provides room for StateFieldNames.size() values; nothing here checks it.
void HashGameState(std::uint64_t* hashes) {
    const GameSession& s = gSession;
    const EntityTables& t = gTables;
    std::size_t i = 0;
#define ZV_HASH_FIELD(type, name, start) hashes[i++] = Of(s.name);
#define ZV_HASH_SOUND(name, shownAfter) hashes[i++] = Of(SoundOn());
#define ZV_HASH_TABLE(Record, name, slots) hashes[i++] = OfSlots(Hash(), t.name);
// The count seeds the hash ahead of the slots, so a changed count shows even when every slot is
// equal.
#define ZV_HASH_FLEET(Record, name, slots, count) hashes[i++] = OfSlots(Hash().Add(t.count), t.name);
#define ZV_HASH_RANDOM(name) hashes[i++] = OfRandom();
    ZV_GAME_STATE(ZV_HASH_FIELD, ZV_HASH_SOUND, ZV_HASH_TABLE, ZV_HASH_FLEET, ZV_HASH_RANDOM)
}
