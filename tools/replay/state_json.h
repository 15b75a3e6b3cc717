// The game state as one line of JSON.
#pragma once

#include "platform/headless/headless.h"

#include <cstdint>
#include <string>
#include <vector>

namespace replay {

// Every GameSession field and every active slot of every entity table
// (with its slot number), after play frame `frame`, the `present`-th frame
// presented in the run.
std::string PlayFrameJson(std::int64_t frame, std::int64_t present, std::int64_t nowMs);

// A frame of another screen: its name (from what it drew) and its texts.
std::string ScreenFrameJson(const std::vector<headless::DrawCall>& calls, std::int64_t present,
                            std::int64_t nowMs);

// True when the frame painted the play field (the sky band).
bool IsPlayFrame(const std::vector<headless::DrawCall>& calls);

std::string JsonString(const std::string& text);

}  // namespace replay
