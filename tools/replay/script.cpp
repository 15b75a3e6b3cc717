#include "tools/replay/script.h"

#include "shell/commands.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace replay {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::optional<std::int64_t> ParseInt(const std::string& word) {
    std::int64_t value = 0;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
    return value;
}

std::optional<Key> ParseKey(const std::string& word) {
    const std::string w = Lower(word);
    if (w == "return" || w == "enter") return Key::Return;
    if (w == "escape" || w == "esc") return Key::Escape;
    if (w == "left") return Key::Left;
    if (w == "right") return Key::Right;
    if (w == "space") return Key::Space;
    if (w == "p") return Key::P;
    if (w == "q") return Key::Q;
    if (w == "s") return Key::S;
    return std::nullopt;
}

std::string Trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

}  // namespace

std::optional<int> ParseMenuItem(const std::string& word) {
    if (const MenuCommand* command = FindMenuCommand(Lower(word))) return command->identifier;
    if (auto n = ParseInt(word)) return static_cast<int>(*n);
    return std::nullopt;
}

bool ParseScript(const std::string& text, Script& script, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& reason) {
        error = "line " + std::to_string(number) + ": " + reason;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        const std::string body = Trim(line);
        if (body.empty() || body[0] == '#') continue;
        // Words are taken one by one so that answer-text can keep the rest
        // of its line as written ('#' included).
        std::size_t pos = 0;
        auto nextWord = [&]() {
            const auto begin = body.find_first_not_of(" \t", pos);
            if (begin == std::string::npos) {
                pos = body.size();
                return std::string();
            }
            const auto end = std::min(body.find_first_of(" \t", begin), body.size());
            pos = end;
            return body.substr(begin, end - begin);
        };
        const std::string first = nextWord();

        // Options without a time.
        if (first == "frames" || first == "screens" || first == "from" || first == "every") {
            std::istringstream words(body.substr(pos, body.find('#', pos) - pos));
            std::string n, extra;
            words >> n;
            if (first == "screens") {
                if (!n.empty()) return fail("screens takes no argument");
                script.screens = true;
                continue;
            }
            auto value = ParseInt(n);
            const std::int64_t least = first == "frames" ? 0 : 1;
            if (!value || *value < least || (words >> extra)) return fail(first + " needs one count");
            if (first == "frames") script.frames = *value;
            if (first == "from") script.from = *value;
            if (first == "every") script.every = *value;
            continue;
        }

        TimedInput input;
        if (first[0] == 'f') {
            auto frame = ParseInt(first.substr(1));
            if (!frame || *frame < 0) return fail("bad frame number '" + first + "'");
            input.afterFrame = *frame;
        } else {
            auto ms = ParseInt(first);
            if (!ms || *ms < 0) return fail("expected a time in ms or f<frame>, got '" + first + "'");
            input.atMs = *ms;
        }

        const std::string command = Lower(nextWord());
        if (command.empty() || command[0] == '#') return fail("missing command");

        if (command == "answer-text") {
            DialogAnswer answer;
            answer.kind = DialogAnswer::Text;
            answer.text = Trim(body.substr(pos));
            script.answers.push_back(answer);
            continue;
        }
        // Everything else ends at a comment.
        std::istringstream words(body.substr(pos, body.find('#', pos) - pos));
        if (command == "answer-yes" || command == "answer-no") {
            DialogAnswer answer;
            answer.kind = DialogAnswer::YesNo;
            answer.yes = command == "answer-yes";
            script.answers.push_back(answer);
            std::string extra;
            if (words >> extra) return fail("unexpected '" + extra + "'");
            continue;
        }
        if (command == "answer-alert") {
            std::string n, extra;
            words >> n;
            auto value = ParseInt(n);
            if (!value || (words >> extra)) return fail("answer-alert needs one button index");
            DialogAnswer answer;
            answer.kind = DialogAnswer::Alert;
            answer.button = static_cast<int>(*value);
            script.answers.push_back(answer);
            continue;
        }

        headless::RawEvent& e = input.event;
        if (command == "down" || command == "up" || command == "press") {
            std::string keyWord;
            words >> keyWord;
            auto key = ParseKey(keyWord);
            if (!key) return fail("unknown key '" + keyWord + "'");
            e.key = *key;
            e.kind = command == "up" ? headless::RawKind::KeyUp : headless::RawKind::KeyDown;
            if (command == "press") {
                std::string hold;
                words >> hold;
                auto value = hold.empty() ? std::optional<std::int64_t>(100) : ParseInt(hold);
                if (!value || *value < 0) return fail("bad hold time '" + hold + "'");
                input.holdMs = *value;
            }
        } else if (command == "menu") {
            std::string item;
            words >> item;
            auto value = ParseMenuItem(item);
            if (!value) return fail("unknown menu item '" + item + "'");
            e.kind = headless::RawKind::Menu;
            e.item = *value;
        } else if (command == "close") {
            e.kind = headless::RawKind::Close;
        } else if (command == "focuslost") {
            e.kind = headless::RawKind::FocusLost;
        } else if (command == "focusgained") {
            e.kind = headless::RawKind::FocusGained;
        } else if (command == "minimise") {
            e.kind = headless::RawKind::Minimise;
        } else {
            return fail("unknown command '" + command + "'");
        }
        std::string extra;
        if (words >> extra) return fail("unexpected '" + extra + "'");
        script.inputs.push_back(input);
    }
    return true;
}

}  // namespace replay
