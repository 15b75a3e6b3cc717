/*
 * Hashes the game state part by part, each part from a fresh Hash, so a change in one leaves the
 * results of the others alone. HashGameState reads the shared session, tables and generator and
 * writes its results by position: single values first, then the entity tables, then the generator.
 * That order has to match StateFieldNames, so a new field needs its place in both.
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
    Hash& Add(std::uint64_t word) {
        // The rotation brings the well-mixed high bits down, where the next multiplication spreads
        // them again. Each step builds on the last, so the order of the words matters.
        h_ = std::rotl((h_ ^ word) * 0x9E3779B97F4A7C15ull, 29);
        return *this;
    }
    Hash& Add(std::int64_t v) { return Add(static_cast<std::uint64_t>(v)); }
    // Widening with the sign first makes an int hash like an int64_t of the same value, -1
    // included.
    Hash& Add(int v) { return Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    Hash& Add(bool v) { return Add(std::uint64_t{v ? 1u : 0u}); }
    // Taking the bits tells 0.0 from -0.0, although they compare equal.
    Hash& Add(float v) { return Add(std::uint64_t{std::bit_cast<std::uint32_t>(v)}); }
    Hash& Add(const std::string& text) {
        // The length keeps neighbouring texts apart: "ab" then "c" would otherwise feed the same
        // words as "a" then "bc".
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

}  // namespace

// The caller provides room for 31 words: 25 single values, five tables and the generator.
void HashGameState(std::uint64_t* hashes) {
    const GameSession& s = gSession;
    const EntityTables& t = gTables;
    std::size_t i = 0;
    for (const std::uint64_t h :
         {Of(s.showLeaderboard), Of(s.paused), Of(s.gameOver), Of(s.difficulty), Of(s.frameStart), Of(SoundOn()),
          Of(s.shipX), Of(s.score), Of(s.level), Of(s.lives), Of(s.depthCharges), Of(s.chargesDropped),
          Of(s.subsDestroyed), Of(s.levelStartTime), Of(s.lastFireTime), Of(s.levelGrace), Of(s.levelGraceStart),
          Of(s.restockStartTime), Of(s.sinking), Of(s.sinkStartTime), Of(s.wreckLeft), Of(s.wreckRight),
          Of(s.depthChargeSinkSpeed), Of(s.spawnSpeedBase), Of(s.mineRiseSpeed)}) {
        hashes[i++] = h;
    }
    Hash subs;
    subs.Add(t.submarineCount);
    for (const Submarine& m : t.submarines) {
        // Adding member by member keeps padding bytes, whose content is unspecified, out of the
        // hash.
        subs.Add(m.x).Add(m.y).Add(m.speed).Add(m.direction).Add(m.hitPoints).Add(static_cast<std::int64_t>(m.type));
        subs.Add(m.active).Add(m.width).Add(m.attackAt).Add(m.attacking);
    }
    hashes[i++] = subs.Done();
    Hash charges;
    for (const DepthCharge& c : t.charges) charges.Add(c.x).Add(c.y).Add(c.active);
    hashes[i++] = charges.Done();
    Hash mines;
    for (const Mine& m : t.mines) mines.Add(m.x).Add(m.y).Add(m.active);
    hashes[i++] = mines.Done();
    Hash particles;
    for (const Particle& p : t.particles) particles.Add(p.x).Add(p.y).Add(p.radius).Add(p.alpha).Add(p.life).Add(p.active);
    hashes[i++] = particles.Done();
    Hash texts;
    for (const FloatingText& f : t.texts) {
        texts.Add(f.x).Add(f.y).Add(f.text).Add(f.alpha).Add(f.active).Add(std::uint64_t{f.colour});
    }
    hashes[i++] = texts.Done();
    Hash random;
    for (const std::uint32_t w : gRandom.ringA) random.Add(std::uint64_t{w});
    for (const std::uint32_t w : gRandom.ringB) random.Add(std::uint64_t{w});
    // The positions count too: equal rings read from different places would go on to give
    // different numbers.
    random.Add(std::int64_t{gRandom.writeIndex}).Add(std::int64_t{gRandom.readIndex}).Add(gRandom.initialised);
    hashes[i++] = random.Done();
}
