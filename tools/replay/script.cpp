// The replay script: one parser for each kind of line (options, key, menu,
// window and dialog-answer lines), chosen by the line's first words.
#include "tools/replay/script.h"

#include "platform/common/codec.h"
#include "shell/commands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>
#include <string_view>

namespace replay {

namespace {

// Lower-cases byte by byte. The lambda takes unsigned char because tolower is undefined for
// negative values other than EOF, which a plain char above 0x7F can be.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A script's numbers: leading zeros and a '+' allowed.
std::optional<std::int64_t> ParseInt(const std::string& word) {
    std::int64_t value = 0;
    if (!common::ParseDecimal(word, value, common::DecimalForm::Lenient)) return std::nullopt;
    return value;
}

// The escapes of answer-text-escaped: \\, \n, \r, \t, and \xHH for any
// other byte that cannot stand in a line (a space at either end of the
// text included). Read leniently: lower-case hex, and any byte as itself.
bool PlainInScript(unsigned char byte, bool atEdge) { return byte >= 0x20 && byte < 0x7F && !(atEdge && byte == ' '); }

constexpr common::EscapeStyle ScriptEscapes{'\\', "x", "\\\\n\nr\rt\t", PlainInScript, false};

// A key by its name, in any case, or by the other names players give it.
std::optional<Key> ParseKey(const std::string& word) {
    const std::string w = Lower(word);
    if (w == "enter") return Key::Return;
    if (w == "esc") return Key::Escape;
    for (std::size_t i = 0; i < KeyCount; ++i) {
        if (w == Lower(KeyNames[i])) return static_cast<Key>(i);
    }
    return std::nullopt;
}

// Carriage returns count as blanks, so a script with CRLF line ends parses like one with LF alone.
// A string of blanks gives an empty one.
std::string Trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// One line being read: its words one by one, or the rest of it whole.
class Line {
public:
    explicit Line(std::string body) : body_(std::move(body)) {}

    // Skips blanks, then takes everything up to the next blank. Once the line is used up it
    // returns "" however often it is called, and callers read that as a missing word.
    std::string Word() {
        const auto begin = body_.find_first_not_of(" \t", pos_);
        if (begin == std::string::npos) {
            pos_ = body_.size();
            return {};
        }
        // For the last word find_first_of gives npos, the largest value there is, so min turns it
        // into the end of the body.
        const auto end = std::min(body_.find_first_of(" \t", begin), body_.size());
        pos_ = end;
        return body_.substr(begin, end - begin);
    }
    // The rest of the line as written, trimmed ('#' included).
    std::string Rest() {
        std::string rest = Trim(body_.substr(pos_));
        pos_ = body_.size();
        return rest;
    }
    // From here on a '#' starts a comment.
    void EndAtComment() {
        // The search starts at pos_, so words already taken stay as they were and pos_ never ends
        // up beyond the shortened body. Each parser has to call this itself, before its first
        // Word, because the text answers must keep their '#'.
        const auto hash = body_.find('#', pos_);
        if (hash != std::string::npos) body_.resize(hash);
    }
    // Empty when every word has been taken, else the first one left over.
    std::string Leftover() { return Word(); }

private:
    std::string body_;
    // Index of the first character not yet taken; it only moves forward and is at most
    // body_.size().
    std::size_t pos_ = 0;
};

// What a parser fills in: the script, and the timed input of its line (for
// the kinds that have one).
struct Target {
    // Both are references to objects that outlive the parser call: the caller's script and the
    // input local to ParseLine, which already holds the line's time.
    Script& script;
    TimedInput& input;
};

// A parser reads the words after its command and returns an error, or ""
// when the line is good.
using Parser = std::string (*)(const std::string& command, Line& line, Target& target);

// Takes the next word to find out whether there is one, so it belongs at the end of a parser,
// after the words that parser wants.
std::string NoMore(Line& line) {
    const std::string extra = line.Leftover();
    return extra.empty() ? std::string() : "unexpected '" + extra + "'";
}

// The line's input goes into the script when nothing is left over.
std::string Keep(Line& line, Target& target) {
    std::string error = NoMore(line);
    // Stores a copy, since the input itself ends with ParseLine. Inputs stay in the order of the
    // script's lines; they are not sorted by time here.
    if (error.empty()) target.script.inputs.push_back(target.input);
    return error;
}

// Handles the four lines without a time. A repeated option overwrites the earlier value, and
// nothing is stored unless the whole line is good.
std::string ParseOption(const std::string& command, Line& line, Target& target) {
    line.EndAtComment();
    const std::string n = line.Word();
    if (command == "screens") {
        if (!n.empty()) return "screens takes no argument";
        target.script.screens = true;
        return {};
    }
    const auto value = ParseInt(n);
    // "frames 0" is a valid limit, while "from" counts play frames starting at 1 and "every" is a
    // step, so 0 is refused for both.
    const std::int64_t least = command == "frames" ? 0 : 1;
    if (!value || *value < least || !line.Leftover().empty()) return command + " needs one count";
    if (command == "frames") target.script.frames = *value;
    if (command == "from") target.script.from = *value;
    if (command == "every") target.script.every = *value;
    return {};
}

// Serves down, up and press. For example "500 press left" becomes a KeyDown of Left at 500 ms with
// holdMs 100, and "500 press left 250" the same with holdMs 250.
std::string ParseKeyLine(const std::string& command, Line& line, Target& target) {
    line.EndAtComment();
    const std::string keyWord = line.Word();
    const auto key = ParseKey(keyWord);
    if (!key) return "unknown key '" + keyWord + "'";
    headless::RawEvent& e = target.input.event;
    e.key = *key;
    e.kind = command == "up" ? headless::RawKind::KeyUp : headless::RawKind::KeyDown;
    // Only press reads a hold time. For down and up holdMs stays -1, and a further word is left
    // for Keep to refuse, as in "500 down left 200".
    if (command == "press") {
        const std::string hold = line.Word();
        // A missing hold time means 100 ms. A hold of 0 is accepted; a negative one is not, which
        // keeps -1 free to mean that there is no hold.
        const auto value = hold.empty() ? std::optional<std::int64_t>(100) : ParseInt(hold);
        if (!value || *value < 0) return "bad hold time '" + hold + "'";
        target.input.holdMs = *value;
    }
    return Keep(line, target);
}

// The command name is not needed, as a single table row leads here. The item may be a name or a
// number; ParseMenuItem decides.
std::string ParseMenuLine(const std::string&, Line& line, Target& target) {
    line.EndAtComment();
    const std::string item = line.Word();
    const auto value = ParseMenuItem(item);
    if (!value) return "unknown menu item '" + item + "'";
    target.input.event.kind = headless::RawKind::Menu;
    target.input.event.item = *value;
    return Keep(line, target);
}

std::string ParseWindowLine(const std::string& command, Line& line, Target& target) {
    line.EndAtComment();
    // Close is the starting value, so the "close" command needs no test of its own. A new window
    // command needs one here as well as a row in LineKinds, or it would be queued as Close.
    headless::RawKind kind = headless::RawKind::Close;
    if (command == "focuslost") kind = headless::RawKind::FocusLost;
    if (command == "focusgained") kind = headless::RawKind::FocusGained;
    if (command == "minimise") kind = headless::RawKind::Minimise;
    target.input.event.kind = kind;
    return Keep(line, target);
}

std::string ParseAnswerLine(const std::string& command, Line& line, Target& target) {
    DialogAnswer answer;
    if (command == "answer-text") {
        // The text keeps everything up to the end of the line.
        answer.kind = DialogAnswer::Text;
        answer.text = line.Rest();
    } else if (command == "answer-text-escaped") {
        answer.kind = DialogAnswer::Text;
        if (std::string error = common::Unescape(line.Rest(), answer.text, ScriptEscapes); !error.empty()) {
            return error;
        }
    } else if (command == "answer-alert") {
        line.EndAtComment();
        const auto value = ParseInt(line.Word());
        if (!value || !line.Leftover().empty()) return "answer-alert needs one button index";
        answer.kind = DialogAnswer::Alert;
        answer.button = static_cast<int>(*value);
    } else {
        line.EndAtComment();
        answer.kind = DialogAnswer::YesNo;
        answer.yes = command == "answer-yes";
        if (std::string error = NoMore(line); !error.empty()) return error;
    }
    target.script.answers.push_back(answer);
    return {};
}

// One row of the dispatch table: the word, where it stands on the line, and the parser that
// receives the rest.
struct LineKind {
    std::string_view command;
    bool timed;  // written after a time
    Parser parse;
};

// Names are in lower case because ParseLine lowers a timed command before the lookup. Options are
// looked up as typed, so "Frames 10" is not recognised as one.
constexpr std::array<LineKind, 15> LineKinds = {{
    {"frames", false, ParseOption},
    {"from", false, ParseOption},
    {"every", false, ParseOption},
    {"screens", false, ParseOption},
    {"down", true, ParseKeyLine},
    {"up", true, ParseKeyLine},
    {"press", true, ParseKeyLine},
    {"menu", true, ParseMenuLine},
    {"close", true, ParseWindowLine},
    {"focuslost", true, ParseWindowLine},
    {"focusgained", true, ParseWindowLine},
    {"minimise", true, ParseWindowLine},
    {"answer-yes", true, ParseAnswerLine},
    {"answer-no", true, ParseAnswerLine},
    {"answer-alert", true, ParseAnswerLine},
}};

// The timed flag must match too, so "frames" after a time, or "press" without one, is not found.
// Null means no such command.
const LineKind* FindKind(const std::string& command, bool timed) {
    if (timed && (command == "answer-text" || command == "answer-text-escaped")) {
        // Both text commands share this entry. That works because ParseLine passes on the command
        // it read, not the entry's name, and ParseAnswerLine tells the two apart by it. It is
        // static so that the returned pointer stays valid.
        static constexpr LineKind text{"answer-text", true, ParseAnswerLine};
        return &text;
    }
    for (const LineKind& kind : LineKinds) {
        if (kind.timed == timed && kind.command == command) return &kind;
    }
    return nullptr;
}

// A time in ms, or f<N>: after play frame N.
std::string ParseWhen(const std::string& word, TimedInput& input) {
    // The word is never empty here, since ParseScript skips blank lines. "f120" sets afterFrame to
    // 120 and "1500" sets atMs to 1500, so one line never sets both.
    if (word[0] == 'f') {
        const auto frame = ParseInt(word.substr(1));
        if (!frame || *frame < 0) return "bad frame number '" + word + "'";
        input.afterFrame = *frame;
        return {};
    }
    const auto ms = ParseInt(word);
    if (!ms || *ms < 0) return "expected a time in ms or f<frame>, got '" + word + "'";
    input.atMs = *ms;
    return {};
}

// A line is either an option with its value, or a time, a command and its words. Returns the
// reason when it is bad, without the line number, which ParseScript adds.
std::string ParseLine(const std::string& body, Script& script) {
    Line line(body);
    TimedInput input;
    Target target{script, input};
    const std::string first = line.Word();
    // Options must be tried before times: "frames" and "from" start with 'f' and would otherwise
    // be refused as bad frame numbers.
    if (const LineKind* option = FindKind(first, false)) return option->parse(first, line, target);
    if (std::string error = ParseWhen(first, input); !error.empty()) return error;
    const std::string command = Lower(line.Word());
    if (command.empty() || command[0] == '#') return "missing command";
    const LineKind* kind = FindKind(command, true);
    if (!kind) return "unknown command '" + command + "'";
    return kind->parse(command, line, target);
}

}  // namespace

// The name is tried first and in any case; a word that is no name may still be a whole number,
// which is returned without looking it up among the commands.
std::optional<int> ParseMenuItem(const std::string& word) {
    if (const MenuCommand* command = FindMenuCommand(Lower(word))) return command->identifier;
    if (auto n = ParseInt(word)) return static_cast<int>(*n);
    return std::nullopt;
}

std::string AnswerTextCommand(const std::string& text) {
    // Printable ASCII reads back as written unless a space at either end
    // would be trimmed; anything else is escaped.
    bool plain = text.empty() || (text.front() != ' ' && text.back() != ' ');
    for (const char c : text) plain = plain && c >= 0x20 && c < 0x7F;
    if (plain) return "answer-text " + text;

    std::string written = "answer-text-escaped ";
    common::AppendEscaped(written, text, ScriptEscapes);
    return written;
}

// Adds to the script it is given without clearing it, and stops at the first bad line. Lines
// before that one have already been stored, so after false the script is only partly filled.
bool ParseScript(const std::string& text, Script& script, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so the number in the error matches
        // the line in the text.
        ++number;
        const std::string body = Trim(raw);
        if (body.empty() || body[0] == '#') continue;
        if (std::string reason = ParseLine(body, script); !reason.empty()) {
            error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}

}  // namespace replay
