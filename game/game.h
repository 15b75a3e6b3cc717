// Gameplay operations called by PlayFrame and by one another.
#pragma once

#include "game/session.h"

#include <cstdint>
#include <string>

// Submarine kinds: points, body colour, hit points.
std::int64_t SubmarinePoints(std::int64_t type);
Colour SubmarineColour(std::int64_t type);

// Level set-up and the fleet.
void StartLevel();
void MoveSubmarines();

// Ship and depth charges.
void ShipInput();
void SinkDepthCharges();
void RunReloadTimer();

// Enemy attacks and ship hits.
void MineReleaseDecision();  // step 3: single mines, or barrage + reload timer
void ReleaseMines();
void RiseMines();
void MinesAgainstRammers();
void RammersAndHeaviesAgainstShip();
void MinesAgainstShip();
void MinesAgainstCharges();
void HitShip();
void SinkWreck();

// Hits, explosions and scoring.
void ChargesAgainstSubmarines();
void SpawnExplosion(float x, float y);
void SpawnDebris(float x);
void AgeFloatingTexts();
void AgeParticles();

// Level completion and summary.
bool LevelComplete();
void CompleteLevel();
// "60.00": the float's exact value to two decimals, ties to even.
std::string FormatAccuracy(float accuracy);
// "59 seconds", "1 minute(s), 0 seconds", "1 hours, 2 minutes, 5 seconds".
std::string FormatTimeTaken(std::int64_t elapsedMs);

// Drawing of play.
void DrawWorld();
