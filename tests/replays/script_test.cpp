// The replay script parser: times, commands, options, answers and errors.
#include "tools/replay/script.h"

#include "shell/shell.h"

#include <gtest/gtest.h>

namespace {

using headless::RawKind;
using replay::DialogAnswer;
using replay::ParseScript;
using replay::Script;

// Feeds script text to ParseScript and checks the Script it fills: timed inputs in one list,
// dialog answers in another, and the run options in their own fields. Failing scripts must return
// false with a message that names the line. The last two tests cover answer texts in both
// directions: AnswerTextCommand picks a plain or an escaped line, and the parser must turn it back
// into the same bytes. A time has to be put before such a command, since the writer does not
// supply one.
TEST(ReplayScript, ReadsTimedInputsOptionsAndAnswers) {
    const std::string text =
        "# a comment line\n"
        "\n"
        "0 press Return 50   # leave the title\n"
        "  120 down space\n"
        "f30 up SPACE\n"
        "f0 menu pause\n"
        "200 menu 11\n"
        "210 press P\n"
        "300 close\n"
        "310 focuslost\n"
        "320 focusgained\n"
        "330 minimise\n"
        "0 answer-text  Captain # Nemo \n"
        "0 answer-yes\n"
        "0 answer-alert 1 # See My Other Apps\n"
        "frames 500\n"
        "from 20\n"
        "every 5\n"
        "screens\n";
    Script s;
    std::string error;
    ASSERT_TRUE(ParseScript(text, s, error)) << error;
    // Ten lines are inputs. Comments and blank lines add nothing, and the three answer lines go to
    // their own list although they also start with a time.
    ASSERT_EQ(s.inputs.size(), 10u);

    EXPECT_EQ(*s.inputs[0].atMs, 0);
    EXPECT_EQ(s.inputs[0].event.kind, RawKind::KeyDown);
    EXPECT_EQ(s.inputs[0].event.key, Key::Return);
    // A press is stored as one KeyDown with a hold time, not as two events.
    EXPECT_EQ(s.inputs[0].holdMs, 50);

    EXPECT_EQ(*s.inputs[1].atMs, 120);
    EXPECT_EQ(s.inputs[1].event.key, Key::Space);
    // -1 marks a key that goes down without a hold time, unlike press, which falls back to 100.
    EXPECT_EQ(s.inputs[1].holdMs, -1);

    // An f before the number counts frames instead of milliseconds. Only one of the two optionals
    // is set, so test it before reading the value.
    EXPECT_FALSE(s.inputs[2].atMs.has_value());
    EXPECT_EQ(*s.inputs[2].afterFrame, 30);
    EXPECT_EQ(s.inputs[2].event.kind, RawKind::KeyUp);

    EXPECT_EQ(*s.inputs[3].afterFrame, 0);
    EXPECT_EQ(s.inputs[3].event.kind, RawKind::Menu);
    // The menu command takes a name, as here, or a bare number, as in the next check where 11
    // gives HardItem.
    EXPECT_EQ(s.inputs[3].event.item, PauseResumeItem);
    EXPECT_EQ(s.inputs[4].event.item, HardItem);
    EXPECT_EQ(s.inputs[5].holdMs, 100);  // the default hold
    EXPECT_EQ(s.inputs[6].event.kind, RawKind::Close);
    EXPECT_EQ(s.inputs[7].event.kind, RawKind::FocusLost);
    EXPECT_EQ(s.inputs[8].event.kind, RawKind::FocusGained);
    EXPECT_EQ(s.inputs[9].event.kind, RawKind::Minimise);

    ASSERT_EQ(s.answers.size(), 3u);
    EXPECT_EQ(s.answers[0].kind, DialogAnswer::Text);
    EXPECT_EQ(s.answers[0].text, "Captain # Nemo");  // the rest of the line, trimmed
    EXPECT_EQ(s.answers[1].kind, DialogAnswer::YesNo);
    EXPECT_TRUE(s.answers[1].yes);
    EXPECT_EQ(s.answers[2].kind, DialogAnswer::Alert);
    // After answer-alert the # starts a comment again, whereas in answer-text it belongs to the
    // text.
    EXPECT_EQ(s.answers[2].button, 1);

    EXPECT_EQ(*s.frames, 500);
    EXPECT_EQ(s.from, 20);
    EXPECT_EQ(s.every, 5);
    EXPECT_TRUE(s.screens);
}

TEST(ReplayScript, MenuItemsByName) {
    EXPECT_EQ(replay::ParseMenuItem("new-game"), NewGameItem);
    EXPECT_EQ(replay::ParseMenuItem("Leaderboard"), ShowLeaderboardItem);
    EXPECT_EQ(replay::ParseMenuItem("sound"), SoundItem);
    EXPECT_EQ(replay::ParseMenuItem("clear-scores"), ClearHighScoresItem);
    EXPECT_EQ(replay::ParseMenuItem("easy"), EasyItem);
    EXPECT_EQ(replay::ParseMenuItem("medium"), MediumItem);
    EXPECT_EQ(replay::ParseMenuItem("about"), AppAboutItem);
    EXPECT_EQ(replay::ParseMenuItem("quit"), AppQuitItem);
    // Numbers may be negative; -4 and quit give the same item. An unknown name gives an empty
    // optional, not a default item.
    EXPECT_EQ(replay::ParseMenuItem("-4"), AppQuitItem);
    EXPECT_FALSE(replay::ParseMenuItem("restart").has_value());
}

TEST(ReplayScript, BadLinesAreReportedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The first case has a good line before the bad one, and the frames case has two blank lines,
    // so both show that every line is counted. Entries that end after the colon fix the line
    // number and leave the wording open.
    const Case cases[] = {
        {"0 press Return 50\nsoon down Left\n", "line 2: "},
        {"-5 down Left\n", "line 1: "},
        {"fx down Left\n", "line 1: "},
        {"10 down Shift\n", "line 1: unknown key 'Shift'"},
        {"10 press Left -3\n", "line 1: "},
        {"10 jump\n", "line 1: unknown command 'jump'"},
        {"10\n", "line 1: missing command"},
        {"10 menu restart\n", "line 1: unknown menu item 'restart'"},
        {"10 close now\n", "line 1: unexpected 'now'"},
        {"\n\nframes\n", "line 3: "},
        {"every 0\n", "line 1: "},
        {"0 answer-alert\n", "line 1: "},
        {"0 answer-text-escaped A\\qB\n", "line 1: unknown escape '\\q'"},
        {"0 answer-text-escaped A\\x4\n", "line 1: \\x needs two hex digits"},
        {"0 answer-text-escaped A\\xG0\n", "line 1: \\x needs two hex digits"},
        {"0 answer-text-escaped A\\\n", "line 1: '\\' at the end of the text"},
    };
    for (const Case& c : cases) {
        Script s;
        std::string error;
        EXPECT_FALSE(ParseScript(c.text, s, error)) << c.text;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}

// Any bytes typed into a text box survive the trip through a script line:
// plain when the line holds them as written, escaped otherwise. A plain
// answer-text line keeps backslashes as written.
TEST(ReplayScript, AnswerTextsOfAnyBytesReadBack) {
    struct Case {
        std::string text;
        bool plain;
    };
    // The length 10 is given because the text would otherwise end at its NUL byte. The literal
    // before abc is split because C++ would read those letters as more hex digits. Outer spaces
    // need escaping since a plain answer is trimmed, while backslashes alone do not, as plain text
    // is not decoded.
    const Case cases[] = {
        {"ACE", true},
        {"", true},
        {"Captain # Nemo", true},
        {"C:\\path\\x41", true},
        {"%s%n%x%p", true},
        {std::string(300, 'W'), true},
        {" lead", false},
        {"trail ", false},
        {" ", false},
        {"line\nbreak", false},
        {"tab\there\r", false},
        {std::string("nul\0inside", 10), false},
        {"\x01\x1f\x7f", false},
        {"\xff\xfe\x80\xc0\xaf", false},            // not UTF-8
        {"\xf0\x9f\x9a\xa2 ship", false},           // emoji
        {"\xe2\x80\x8f" "abc\xe2\x80\xae", false},  // right-to-left marks
        {"back\\slash\n", false},
    };
    for (const Case& c : cases) {
        const std::string line = replay::AnswerTextCommand(c.text);
        // The space after each command name matters: without it the plain prefix would also match
        // the escaped command.
        EXPECT_EQ(line.rfind(c.plain ? "answer-text " : "answer-text-escaped ", 0), 0u) << line;
        // A raw newline would break the answer into two script lines.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        Script s;
        std::string error;
        ASSERT_TRUE(ParseScript("0 " + line + "\n", s, error)) << line << ": " << error;
        ASSERT_EQ(s.answers.size(), 1u);
        EXPECT_EQ(s.answers[0].kind, DialogAnswer::Text);
        EXPECT_EQ(s.answers[0].text, c.text) << line;
    }
}

// A script reads leniently what its writer never writes: lower-case hex,
// escapes of bytes that need none, and any byte as itself.
TEST(ReplayScript, EscapedTextsReadLeniently) {
    // An \x escape takes exactly two digits, so \x41B is A followed by a plain B, and the space
    // written as \x20 survives at the end of the line. Decoding runs from left to right: a doubled
    // backslash gives one backslash, the n after it stays a letter, and only the following \n
    // becomes a newline.
    const struct {
        std::string line;
        std::string text;
    } cases[] = {
        {"answer-text-escaped \\xe2\\x98\\xA0", "\xE2\x98\xA0"},
        {"answer-text-escaped \\x41B\\x20", "AB "},
        {"answer-text-escaped tab\there \xFF", "tab\there \xFF"},
        {"answer-text-escaped \\\\n\\n", "\\n\n"},
    };
    for (const auto& c : cases) {
        Script s;
        std::string error;
        ASSERT_TRUE(ParseScript("0 " + c.line + "\n", s, error)) << c.line << ": " << error;
        ASSERT_EQ(s.answers.size(), 1u);
        EXPECT_EQ(s.answers[0].text, c.text) << c.line;
    }
}

}  // namespace
