// Gameplay operations: what PlayFrame calls, in its order, and what they
// call of one another. Each acts on gSession and gTables; those that draw
// from the shared generator say so, because the order of draws is part of
// the game (a level's opening repeats exactly).
#pragma once

#include "game/session.h"

#include <cstdint>
#include <string>

// ---------------------------------------------------------------- level

// A source of random integers 0..max: rules::RandomInt, the shared
// generator, in the game.
using RandomDraw = std::int64_t (*)(std::int64_t max);

// Sets up the fleet of gSession.level (clamping the level at the cap):
// plays the level-start effect, clears the sea and the particles, then draws
// each submarine's position, kind, direction and two unused numbers.
void StartLevel();
// Places the submarine of the given slot for gSession's level and
// difficulty, from numbers of `draw` in this order: x, kind, the attack
// delay (a Rammer only), direction, then the spare draws. A kind other than
// the Rammer leaves the slot's attackAt and attacking as they were.
void PlaceSubmarine(Submarine& sub, std::int64_t slot, std::int64_t nowMs, RandomDraw draw);
// No submarine and no depth charge left.
bool LevelComplete();
// The ammo bonus, the level-cleared effect, the summary screen (its own
// loop until Return is held), then the next level. Quit when the window was
// closed on the summary (nothing after that is done); GoOn otherwise.
Outcome CompleteLevel();
// "60.00": the accuracy to two decimals, ties to even.
std::string FormatAccuracy(float accuracy);
// "59 seconds", "1 minute(s), 0 seconds", "1 hours, 2 minutes, 5 seconds".
std::string FormatTimeTaken(std::int64_t elapsedMs);

// ---------------------------------------------------------------- ship

// Left, Right and Space held: moves the ship, drops a charge (drop effect),
// or shows "Reloading!" with the out-of-charges effect.
void ShipInput();
// Charges sink; one reaching the floor splashes (effect) and goes.
void SinkDepthCharges();
// With the stock empty: starts the reload wait, or ends it with a full
// stock and the restock effect.
void RunReloadTimer();

// ---------------------------------------------------------------- fleet

// Every active submarine on screen cruises or rams a step. Draws from the
// shared generator: two numbers for the frame, then per submarine by kind.
void MoveSubmarines();

// ---------------------------------------------------------------- attacks

// Whether mines are released this frame (a draw from the shared generator
// by the kind in slot 0, or with the stock empty by chance and then the
// reload timer).
void MineReleaseDecision();
// One mine under a random active submarine, or with the stock empty one
// under every active submarine while mine slots last.
void ReleaseMines();
// Mines rise; one reaching the surface splashes (effect) and goes.
void RiseMines();
void MinesAgainstRammers();
void RammersAndHeaviesAgainstShip();
void MinesAgainstShip();
void MinesAgainstCharges();
// The ship is hit: debris, the wreck starts sinking, a life is lost (the
// last one ends the game).
void HitShip();
void SinkWreck();

// ---------------------------------------------------------------- hits

void ChargesAgainstSubmarines();
// An explosion particle and one of four explosion effects (a draw picks it).
void SpawnExplosion(float x, float y);
// Seven debris particles around x, each with the debris effect.
void SpawnDebris(float x);
void AgeFloatingTexts();
// Particles grow and fade by draws from the shared generator.
void AgeParticles();

// ---------------------------------------------------------------- drawing

// Draws one frame of play (sky, sea, ship or wreck, submarines with their
// labels, charges, mines, status bar, floating texts, particles) without
// presenting it. Two things besides drawing, both part of the game: it ages
// the floating texts a second time each frame (after PlayFrame has aged
// them), and it draws three numbers from the shared generator for the
// colour of every particle on screen.
void DrawWorld();
