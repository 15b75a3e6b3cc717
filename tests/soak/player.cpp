#include "tests/soak/player.h"

#include "game/field.h"
#include "game/session.h"
#include "shell/commands.h"
#include "shell/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace soak {

namespace {


std::size_t IndexOf(Key key) { return static_cast<std::size_t>(key); }

// Identifiers no menu holds: the program must ignore them.
constexpr std::array<int, 6> UnknownItems = {1, 7, 8, 12, 99, -99};

std::string MenuName(int item) {
    for (const MenuCommand& command : MenuCommands) {
        if (command.identifier == item) return command.scriptName;
    }
    return std::to_string(item);
}

bool Drew(const replay::Presented& frame, const char* text) {
    for (const headless::DrawCall& call : frame.calls) {
        if (call.op == headless::Op::Text && call.text == text) return true;
    }
    return false;
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

Screen ScreenOf(const replay::Presented& frame) {
    if (frame.play) return Screen::Play;
    return test_support::WaitingScreen([&](const char* text) { return Drew(frame, text); });
}

const std::vector<std::string>& HostileTexts() {
    // clang-format off
    static const std::vector<std::string> texts = {
        "",
        std::string(300, 'W'),
        Repeat("Nemo ", 60),
        Repeat("\xC3\xA9", 150),                                    // 300 bytes of e acute
        "\xFF\xFE\xFD",                                             // never UTF-8
        "\x80" "ABC\xBF",                                           // stray continuation bytes
        "\xC0\xAF\xE0\x80\xAF",                                     // overlong forms
        "AB\xE2\x82",                                               // cut short at the end
        "\xED\xA0\x80\xED\xBF\xBF",                                 // surrogates
        "\xF4\x90\x80\x80\xF8\x88\x80\x80\x80",                     // above U+10FFFF
        std::string("A\0B\0C", 5),                                  // NUL inside
        "\x01\x02\x03\x04\x1F",
        "line\nbreak",
        "\r\n\r\n",
        "\t\tTABBED\t",
        "\x1B[31mRED\x1B[0m",
        "\x7F\x7F",
        "\xF0\x9F\x9A\xA2\xE2\x9A\x93",                             // ship, anchor
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",  // joined family
        "\xF0\x9F\x8F\xB4\xE2\x80\x8D\xE2\x98\xA0\xEF\xB8\x8F",     // pirate flag
        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",                         // skin tone
        Repeat("\xF0\x9F\x98\x80", 17),                             // pairs of units beyond the limit
        "ABCDEFGHIJKLMNO\xF0\x9F\x98\x80",                          // a pair split by the cut
        "\xE2\x80\x8F" "CAPTAIN",                                   // right-to-left mark
        "\xE2\x80\xAE" "NIAPTAC\xE2\x80\xAC",                       // right-to-left override
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",  // Hebrew, Arabic
        "\xD8\x9C\xE2\x81\xA6X\xE2\x81\xA9",                        // isolates
        "%s%n",
        "%s%s%s%s%s%s%n%n%n%n",
        "%x%x%x%p%p%99999999d",
        "{0}{1}%1$s\\n\\0",
        "ABCDEFGHIJKLMNOP",                                         // 16, the limit
        "ABCDEFGHIJKLMNOPQ",                                        // one beyond
        "captain nemo",
        "     ",
        "   ACE",
        "e\xCC\x81\xE2\x80\x8B\xEF\xBB\xBF",                        // combining mark, zero width, BOM
        "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3",                     // fullwidth
    };
    // clang-format on
    return texts;
}

std::uint64_t Random::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::size_t Random::Pick(const std::vector<int>& weights) {
    int total = 0;
    for (int w : weights) total += w;
    std::int64_t r = Below(total);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (r < weights[i]) return i;
        r -= weights[i];
    }
    return weights.size() - 1;
}

Player::Player(std::uint64_t seed, Writer write) : random_(seed), write_(std::move(write)) {
    // Half the runs are campaigns: mostly hunting, no restarts asked for,
    // a quarter of an hour of game time or more, which is how the later
    // levels are reached. The others try everything for a few minutes.
    campaign_ = random_.OneIn(2);
    if (campaign_) {
        endAtMs_ = random_.OneIn(2) ? random_.Between(300000, 900000) : random_.Between(900000, 2700000);
    } else {
        endAtMs_ = random_.OneIn(2) ? random_.Between(15000, 90000) : random_.Between(90000, 300000);
    }
    difficulty_ = static_cast<int>(random_.Pick({40, 30, 30}));
}

void Player::WriteAnswers(replay::Script& script) {
    const auto& hostile = HostileTexts();
    const std::vector<std::string> names = {"ACE", "Captain Nemo", "bosun", "B", "LAN THE BRAVE"};
    for (int i = 0; i < 24; ++i) {
        replay::DialogAnswer text;
        text.kind = replay::DialogAnswer::Text;
        switch (random_.Pick({55, 30, 15})) {
            case 0: text.text = random_.Choose(hostile); break;
            case 1: text.text = random_.Choose(names); break;
            default:
                // Any bytes at all.
                for (std::int64_t n = random_.Between(1, 40); n > 0; --n)
                    text.text.push_back(static_cast<char>(random_.Below(256)));
                break;
        }
        script.answers.push_back(text);
        write_("0 " + replay::AnswerTextCommand(text.text));

        replay::DialogAnswer yesNo;
        yesNo.kind = replay::DialogAnswer::YesNo;
        yesNo.yes = random_.Below(100) < 65;
        script.answers.push_back(yesNo);
        write_(yesNo.yes ? "0 answer-yes" : "0 answer-no");

        // The About box: Ok mostly, the other button, and indices no box has.
        replay::DialogAnswer alert;
        alert.kind = replay::DialogAnswer::Alert;
        constexpr std::array<int, 5> Buttons = {0, 1, -1, 2, 1000};
        alert.button = Buttons[random_.Pick({70, 18, 4, 4, 4})];
        script.answers.push_back(alert);
        write_("0 answer-alert " + std::to_string(alert.button));
    }
}

// ---------------------------------------------------------------- sending

void Player::Send(std::int64_t atMs, const headless::RawEvent& event, std::int64_t holdMs) {
    headless::RawEvent e = event;
    e.atMs = atMs;
    headless::Push(e);
    if (holdMs >= 0) headless::PushKey(atMs + holdMs, e.key, false);

    std::string line = std::to_string(atMs) + " ";
    switch (e.kind) {
        case headless::RawKind::KeyDown:
            line += holdMs >= 0 ? "press " : "down ";
            line += KeyNames[IndexOf(e.key)];
            if (holdMs >= 0) line += " " + std::to_string(holdMs);
            break;
        case headless::RawKind::KeyUp: line += std::string("up ") + KeyNames[IndexOf(e.key)]; break;
        case headless::RawKind::Menu: line += "menu " + MenuName(e.item); break;
        case headless::RawKind::Close: line += "close"; break;
        case headless::RawKind::FocusLost: line += "focuslost"; break;
        case headless::RawKind::FocusGained: line += "focusgained"; break;
        case headless::RawKind::Minimise: line += "minimise"; break;
    }
    write_(line);
}

// A key goes down (held, or up again after holdMs when that is not -1) or
// up, now; `held` is whether it stays down.
void Player::SendKey(headless::RawKind kind, Key key, std::int64_t holdMs, bool held) {
    headless::RawEvent e;
    e.kind = kind;
    e.key = key;
    Send(NowMs(), e, holdMs);
    held_[IndexOf(key)] = held;
    upAtMs_[IndexOf(key)] = 0;
}

void Player::Down(Key key) { SendKey(headless::RawKind::KeyDown, key, -1, true); }
void Player::Up(Key key) { SendKey(headless::RawKind::KeyUp, key, -1, false); }
void Player::Tap(Key key, std::int64_t holdMs) { SendKey(headless::RawKind::KeyDown, key, holdMs, false); }

void Player::Menu(int item) {
    headless::RawEvent e;
    e.kind = headless::RawKind::Menu;
    e.item = item;
    Send(NowMs(), e);
}

void Player::Window(headless::RawKind kind) {
    headless::RawEvent e;
    e.kind = kind;
    Send(NowMs(), e);
    // The window lets every key go when it stops being key.
    if (kind == headless::RawKind::FocusLost || kind == headless::RawKind::Minimise) ReleaseAll();
}

void Player::ReleaseAll() {
    held_.fill(false);
    upAtMs_.fill(0);
}

// ---------------------------------------------------------------- deciding

void Player::OnFrame(const replay::Presented& frame) {
    if (closedAtMs_ >= 0) return;
    const std::int64_t now = NowMs();
    if (now >= endAtMs_) {
        Window(headless::RawKind::Close);
        closedAtMs_ = now;
        return;
    }
    // A dialog lets every key go, as another window would.
    if (headless::Dialogs().size() != dialogsSeen_) {
        dialogsSeen_ = headless::Dialogs().size();
        ReleaseAll();
    }
    const Screen screen = ScreenOf(frame);
    if (screen != screen_) {
        screen_ = screen;
        // A player reads a new screen for a moment, mostly a short one.
        actAtMs_ = now + (random_.OneIn(10) ? random_.Between(3000, 12000) : random_.Between(0, 2500));
    }
    Rare(now);
    if (closedAtMs_ >= 0) return;
    for (std::size_t k = 0; k < KeyCount; ++k) {
        if (upAtMs_[k] != 0 && now >= upAtMs_[k]) Up(static_cast<Key>(k));
    }
    if (screen == Screen::Play) {
        OnPlay(now);
    } else {
        OnWaitingScreen(screen, now);
    }
}

// Events that may come at any moment, on any screen.
void Player::Rare(std::int64_t now) {
    if (focusBackAtMs_ >= 0 && now >= focusBackAtMs_) {
        focusBackAtMs_ = -1;
        Window(headless::RawKind::FocusGained);
    }
    // Ways out: each about once in half an hour of game time (a frame is
    // 1/60 s). Only the close button ends the program on every screen
    // (Escape is a key of some, a level summary drops menu items), so it
    // alone ends the player's input.
    if (random_.OneIn(108000)) {
        Window(headless::RawKind::Close);
        closedAtMs_ = now;
        return;
    }
    if (random_.OneIn(108000)) Menu(AppQuitItem);
    if (random_.OneIn(108000)) Tap(Key::Escape, random_.Between(0, 300));
    // Another application, once a minute or so; mostly the game comes back.
    if (focusBackAtMs_ < 0 && random_.OneIn(3600)) {
        Window(headless::RawKind::FocusLost);
        if (!random_.OneIn(20)) focusBackAtMs_ = now + random_.Between(50, 4000);
    }
    if (focusBackAtMs_ < 0 && random_.OneIn(7200)) {
        Window(headless::RawKind::Minimise);
        if (!random_.OneIn(20)) focusBackAtMs_ = now + random_.Between(200, 6000);
    }
    // A menu item every fifteen seconds or so; fewer in a campaign.
    if (random_.OneIn(campaign_ ? 3600 : 900)) RandomMenu();
}

void Player::RandomMenu() {
    // Every item of the menu table (Quit among the ways out above; in a
    // campaign none that starts a new game), and identifiers no menu has.
    std::vector<int> items;
    for (const MenuCommand& command : MenuCommands) {
        const int id = command.identifier;
        const bool restarts = id == NewGameItem || id == EasyItem || id == MediumItem || id == HardItem;
        if (id != AppQuitItem && !(campaign_ && restarts)) items.push_back(id);
    }
    if (random_.OneIn(8)) {
        Menu(random_.Choose(UnknownItems));
    } else {
        Menu(random_.Choose(items));
    }
}

void Player::OnWaitingScreen(Screen screen, std::int64_t now) {
    if (now < actAtMs_) return;
    actAtMs_ = now + random_.Between(300, 3000);
    switch (screen) {
        case Screen::Title:
            if (random_.OneIn(campaign_ ? 30 : 6)) {
                RandomMenu();
                return;
            }
            Tap(Key::Return, random_.Between(10, 400));
            break;
        case Screen::Summary:
        case Screen::Leaderboard: Tap(Key::Return, random_.Between(10, 600)); break;
        case Screen::GameOver:
            switch (random_.Pick({80, 8, 6, 6})) {
                case 0: Tap(Key::Return, random_.Between(10, 600)); break;
                case 1: Menu(ShowLeaderboardItem); break;
                case 2: Menu(ClearHighScoresItem); break;
                default: RandomMenu(); break;
            }
            break;
        case Screen::Pause:
            if (random_.OneIn(5)) {
                Menu(PauseResumeItem);
            } else {
                Tap(Key::P, random_.Between(10, 400));
            }
            break;
        case Screen::Play:
        case Screen::Dialog:
        case Screen::Other: break;
    }
}

void Player::ChooseMood(std::int64_t now) {
    const std::vector<int> weights = campaign_ ? std::vector<int>{88, 5, 6, 1} : std::vector<int>{45, 35, 12, 8};
    mood_ = static_cast<Mood>(random_.Pick(weights));
    const std::int64_t length = mood_ == Mood::Storm  ? random_.Between(300, 2000)
                                : mood_ == Mood::Hunt ? random_.Between(5000, 60000)
                                                      : random_.Between(1000, 12000);
    moodUntilMs_ = now + length;
    // A new mood starts with no key held.
    for (const Key key : {Key::Left, Key::Right, Key::Space}) {
        if (held_[IndexOf(key)]) Up(key);
    }
}

void Player::OnPlay(std::int64_t now) {
    // Every run starts on Easy; the run's difficulty is chosen in the
    // first game (which starts a new one through the title screen).
    if (!difficultyChosen_) {
        difficultyChosen_ = true;
        if (difficulty_ != Easy) {
            Menu(difficulty_ == Medium ? MediumItem : HardItem);
            return;
        }
    }
    if (now >= moodUntilMs_) ChooseMood(now);
    switch (mood_) {
        case Mood::Hunt: Hunt(now); break;
        case Mood::Chaos: Chaos(now); break;
        case Mood::Idle: break;
        case Mood::Storm:
            // Something every frame: keys and menu items in a burst.
            if (random_.OneIn(3)) {
                RandomMenu();
            } else {
                Chaos(now);
                nextChaosMs_ = now;
            }
            break;
    }
}

// Random keys: tapped for random lengths, or held and let go later.
void Player::Chaos(std::int64_t now) {
    if (now < nextChaosMs_) return;
    nextChaosMs_ = now + random_.Between(30, 400);
    // Escape quits: it is among the ways out in Rare.
    const std::vector<int> weights = {3, 0, 8, 8, 8, 2, campaign_ ? 0 : 1, 2};
    const Key key = static_cast<Key>(random_.Pick(weights));
    const std::size_t k = IndexOf(key);
    if (held_[k]) {
        Up(key);
    } else if (random_.OneIn(3)) {
        Down(key);
        upAtMs_[k] = now + random_.Between(1, 5000);
    } else {
        Tap(key, random_.OneIn(10) ? random_.Between(600, 3000) : random_.Between(0, 250));
    }
}

// Plays to win: picks the submarine a charge dropped now would meet, finds
// the spot nearest the one above it where no mine surfaces and no ramming
// submarine comes up in the next two seconds, goes there and drops.
void Player::Hunt(std::int64_t now) {
    const GameSession& s = gSession;
    const float step = s.difficulty == Easy ? 4.0f : 3.0f;
    const float sink = s.depthChargeSinkSpeed > 0 ? s.depthChargeSinkSpeed : 2.0f;
    const float rise = s.mineRiseSpeed > 0 ? s.mineRiseSpeed : 0.2f;
    // The charge's centre lies this far right of the ship's left end.
    constexpr float DropCentre = field::ChargeDropOffset + field::BoxSide / 2.0f;

    // The target: where each submarine will be when a charge reaches its
    // depth (straight on, turning at the sides; a Rammer homes in on the
    // ship), nearest the spot a charge dropped now would fall.
    float targetX = -1, targetY = 0, targetWidth = 0, targetFrames = 0, best = 1e9f;
    for (std::int64_t i = 0; i < gTables.submarineCount && i < MaxSubmarines; ++i) {
        const Submarine& sub = gTables.submarines[static_cast<std::size_t>(i)];
        if (!sub.active || sub.y < field::ShipBottom) continue;
        const float frames = (sub.y - field::ShipBottom) / sink;
        float x = 0;
        if (sub.type == Rammer) {
            const float shipCentre = s.shipX + field::ShipWidth / 2.0f;
            const float centre = sub.x + sub.width / 2;
            const float reach = (sub.speed + 1) * frames;
            x = std::fabs(shipCentre - centre) <= reach ? shipCentre : centre + (shipCentre > centre ? reach : -reach);
        } else {
            const float range = field::Width - sub.width;
            float left = std::fmod(sub.x + static_cast<float>(sub.direction) * sub.speed * frames, 2 * range);
            if (left < 0) left += 2 * range;
            if (left > range) left = 2 * range - left;
            x = left + sub.width / 2;
        }
        // Attacking submarines first: they are coming. Then the near ones:
        // the deeper, the more turns may spoil the aim.
        const float cost = std::fabs(x - (s.shipX + DropCentre)) + 0.5f * frames - (sub.attacking ? 400.0f : 0.0f);
        if (cost < best) best = cost, targetX = x, targetY = sub.y, targetWidth = sub.width, targetFrames = frames;
    }

    // A spot is unsafe when a mine surfaces under it, or a ramming
    // submarine comes up under it, before the ship could leave again.
    const auto unsafe = [&](float x) {
        const float arrive = std::fabs(x - s.shipX) / step;
        for (const Mine& m : gTables.mines) {
            // A margin for overshooting: keys change only so fast.
            if (!m.active || m.x + field::BoxSide < x - 30 || m.x > x + field::ShipWidth + 30) continue;
            if ((m.y - field::MineSurface) / rise < arrive + 120) return true;
        }
        for (std::int64_t i = 0; i < gTables.submarineCount && i < MaxSubmarines; ++i) {
            const Submarine& sub = gTables.submarines[static_cast<std::size_t>(i)];
            const bool ramming = (sub.type == Rammer && sub.attacking) || (sub.type == Heavy && sub.y < 130);
            if (!sub.active || !ramming || sub.y > 200 || sub.type == Rammer) continue;
            if (sub.x + sub.width >= x - 10 && sub.x <= x + field::ShipWidth + 10) return true;
        }
        return false;
    };
    // The way there passes under no mine that surfaces before the ship is
    // past it (one already under the ship is left either way).
    const auto passable = [&](float x) {
        const float low = std::min(x, s.shipX) - 10, high = std::max(x, s.shipX) + field::ShipWidth + 10;
        const float arrive = std::fabs(x - s.shipX) / step;
        for (const Mine& m : gTables.mines) {
            if (!m.active || m.x + field::BoxSide < low || m.x > high) continue;
            if (m.x + field::BoxSide >= s.shipX && m.x <= s.shipX + field::ShipWidth) continue;
            if ((m.y - field::MineSurface) / rise < arrive + 20) return false;
        }
        return true;
    };
    const float want = targetX >= 0 ? std::clamp(targetX - DropCentre, 0.0f, float(field::ShipMaxX)) : s.shipX;
    float goal = s.shipX;
    bool found = false;
    for (float d = 0; d <= field::ShipMaxX && !found; d += 8) {
        for (const float x : {want - d, want + d}) {
            if (x < 0 || x > field::ShipMaxX || unsafe(x) || !passable(x)) continue;
            goal = x;
            found = true;
            break;
        }
    }

    int move = 0;
    if (goal > s.shipX + step / 2) move = 1;
    if (goal < s.shipX - step / 2) move = -1;

    // A mine in the way would take the charge; a charge already falling
    // there is on its way to the same submarine.
    const float dropX = s.shipX + DropCentre;
    bool clear = true;
    for (const DepthCharge& c : gTables.charges) {
        if (c.active && c.y < targetY && std::fabs(c.x + field::BoxSide / 2.0f - dropX) < targetWidth) clear = false;
    }
    for (const Mine& m : gTables.mines) {
        if (m.active && m.y < targetY && std::fabs(m.x + field::BoxSide / 2.0f - dropX) < 2 * field::BoxSide)
            clear = false;
    }
    // The aim must be the closer, the longer the charge falls, and the
    // fewer charges are left.
    const float tolerance = targetWidth / 2 - 4 - targetFrames / 25 - (s.depthCharges <= 3 ? 8.0f : 0.0f);
    const bool fire =
        targetX >= 0 && std::fabs(targetX - dropX) < tolerance && clear && s.depthCharges > 0 && !s.levelGrace;

    // Key changes come no faster than a quick hand.
    if (now >= nextMoveMs_) {
        const bool left = held_[IndexOf(Key::Left)];
        const bool right = held_[IndexOf(Key::Right)];
        if (move <= 0 && right) Up(Key::Right);
        if (move >= 0 && left) Up(Key::Left);
        if (move < 0 && !left) Down(Key::Left);
        if (move > 0 && !right) Down(Key::Right);
        if ((move < 0) != left || (move > 0) != right) nextMoveMs_ = now + random_.Between(15, 60);
    }
    if (fire && now - lastFireMs_ > 320) {
        Tap(Key::Space, random_.Between(15, 90));
        lastFireMs_ = now;
    }
    // Now and then the hunter slips: a short tap of another key.
    if (random_.OneIn(campaign_ ? 2400 : 600)) {
        constexpr std::array<Key, 5> Slips = {Key::Left, Key::Right, Key::Space, Key::P, Key::S};
        Tap(random_.Choose(Slips), random_.Between(0, 250));
    }
}

}  // namespace soak
