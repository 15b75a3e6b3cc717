// The replay script: timed raw input for the headless backend, dialog
// answers and run options. The format is described in README.md.
#pragma once

#include "platform/headless/headless.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace replay {

struct TimedInput {
    // Exactly one of the two is set: a clock time in ms, or the number of
    // the play frame after whose presentation the input is queued.
    std::optional<std::int64_t> atMs;
    std::optional<std::int64_t> afterFrame;
    headless::RawEvent event;  // atMs of the event is filled in when queued
    std::int64_t holdMs = -1;  // press: the key goes up this much later
};

struct DialogAnswer {
    enum Kind { YesNo, Text, Alert } kind = YesNo;
    bool yes = false;
    std::string text;
    int button = 0;
};

struct Script {
    std::vector<TimedInput> inputs;
    std::vector<DialogAnswer> answers;
    std::optional<std::int64_t> frames;  // stop after this many play frames
    bool screens = false;                // also report frames of other screens
    std::int64_t from = 1;               // first play frame printed
    std::int64_t every = 1;              // then every this many frames
};

// Parses the whole text. On a bad line returns false and sets error to
// "line N: reason".
bool ParseScript(const std::string& text, Script& script, std::string& error);

// A menu item by name ("new-game", "easy", ...) or number.
std::optional<int> ParseMenuItem(const std::string& word);

// The command and argument of a line (without its time) that answers a text
// box with exactly these bytes: "answer-text TEXT" when such a line reads
// back as the text, otherwise "answer-text-escaped" with the bytes a line
// cannot hold written as escapes.
std::string AnswerTextCommand(const std::string& text);

}  // namespace replay
