// Every part of the game state, once. The records of game/session.h, the
// hashes that recorded games keep (game/digest.h) and the replay tool's JSON
// are all generated from these lists, so a new field is one row.
//
// A list is a macro that takes one macro per kind of row; a user passes
// ZV_SKIP for the kinds it leaves out.
#pragma once

#define ZV_SKIP(...)

// The parts of the state, in the order of the digest. Recorded games carry
// one hash per part in this order, so a part keeps its name, place and type.
//
//   FIELD(type, name, start)          a field of GameSession, its value at
//                                     start-up
//   SOUND(name, shownAfter)           the sound switch, which the sound keeps
//                                     (SoundOn); the replay JSON shows it
//                                     after the field shownAfter
//   TABLE(Record, name, slots)        an entity table of EntityTables
//   FLEET(Record, name, slots, count) the same, with the number of slots in
//                                     use this level, hashed with the table
//   RANDOM(name)                      the shared generator
//
// Flags of the gameplay are held as they are laid out in the game's records:
// bool in GameSession, 0 or 1 in a 64-bit integer in the entity records.
#define ZV_GAME_STATE(FIELD, SOUND, TABLE, FLEET, RANDOM)       \
    /* Control fields. */                                       \
    FIELD(bool, showLeaderboard, false)                         \
    FIELD(bool, paused, false)                                  \
    FIELD(bool, gameOver, false)                                \
    FIELD(int, difficulty, Easy)                                \
    FIELD(std::int64_t, frameStart, 0)                          \
    SOUND(soundOn, gameOver)                                    \
    /* Gameplay fields. */                                      \
    FIELD(float, shipX, 0)                                      \
    FIELD(std::int64_t, score, 0)                               \
    FIELD(std::int64_t, level, 0)                               \
    FIELD(std::int64_t, lives, 0)                               \
    FIELD(std::int64_t, depthCharges, 20)                       \
    FIELD(std::int64_t, chargesDropped, 0)                      \
    FIELD(std::int64_t, subsDestroyed, 0)                       \
    FIELD(std::int64_t, levelStartTime, 0)                      \
    FIELD(std::int64_t, lastFireTime, 0)                        \
    FIELD(bool, levelGrace, false)                              \
    FIELD(std::int64_t, levelGraceStart, 0)                     \
    FIELD(std::int64_t, restockStartTime, 0)                    \
    FIELD(bool, sinking, false)                                 \
    FIELD(std::int64_t, sinkStartTime, 0)                       \
    FIELD(Point2f, wreckLeft, {})                               \
    FIELD(Point2f, wreckRight, {})                              \
    FIELD(float, depthChargeSinkSpeed, 2.0f)                    \
    FIELD(float, spawnSpeedBase, 0)                             \
    FIELD(float, mineRiseSpeed, 0.2f)                           \
    /* The entity tables. */                                    \
    FLEET(Submarine, submarines, MaxSubmarines, submarineCount) \
    TABLE(DepthCharge, charges, DepthChargeSlots)               \
    TABLE(Mine, mines, MineSlots)                               \
    TABLE(Particle, particles, ParticleSlots)                   \
    TABLE(FloatingText, texts, FloatingTextSlots)               \
    RANDOM(random)

// The fields of each entity record, in their order: FIELD(type, name, start).
// The digest hashes every field of every slot; the JSON shows the active
// slots with every field but `active`. Records alike in shape (a mine and
// a depth charge) are each listed whole: a record's fields are its own.
#define ZV_FIELDS_Submarine(FIELD)               \
    FIELD(float, x, 0)                           \
    FIELD(float, y, 0)                           \
    FIELD(float, speed, 0)                       \
    FIELD(std::int64_t, direction, 0)            \
    FIELD(std::int64_t, hitPoints, 0)            \
    FIELD(SubmarineType, type, Standard)         \
    FIELD(std::int64_t, active, 0)               \
    FIELD(float, width, 0)                       \
    FIELD(std::int64_t, attackAt, 0)             \
    FIELD(std::int64_t, attacking, 0)

#define ZV_FIELDS_DepthCharge(FIELD) \
    FIELD(float, x, 0)               \
    FIELD(float, y, 0)               \
    FIELD(std::int64_t, active, 0)

#define ZV_FIELDS_Mine(FIELD) \
    FIELD(float, x, 0)        \
    FIELD(float, y, 0)        \
    FIELD(std::int64_t, active, 0)

#define ZV_FIELDS_Particle(FIELD)  \
    FIELD(float, x, 0)             \
    FIELD(float, y, 0)             \
    FIELD(float, radius, 0)        \
    FIELD(float, alpha, 0)         \
    FIELD(std::int64_t, life, 0)   \
    FIELD(std::int64_t, active, 0)

#define ZV_FIELDS_FloatingText(FIELD) \
    FIELD(float, x, 0)                \
    FIELD(float, y, 0)                \
    FIELD(std::string, text, {})      \
    FIELD(float, alpha, 0)            \
    FIELD(std::int64_t, active, 0)    \
    FIELD(Colour, colour, 0)

// The fields of a record by its name: ZV_FIELDS_OF(Mine)(FIELD).
#define ZV_FIELDS_OF(Record) ZV_FIELDS_##Record
