/*
 * Writes a presented frame as one line of JSON, joined up as text: the game's state for a frame of
 * play, the drawn texts for another screen. IsPlayFrame tells the present hook which of the two
 * applies. The state is read from gSession and gTables at the moment of the call, so a line is
 * right only while they still belong to that frame. The ZV_GAME_STATE list drives the output: each
 * expansion handles some kinds of entry and skips the rest, so a field added there appears here
 * without an edit if a Json overload takes its type.
 */
#include "tools/replay/state_json.h"

#include "game/field.h"
#include "game/session.h"
#include "sound/effects.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace replay {

namespace {

// Shortest text that reads back as the same float, so a replay shows every
// bit of a position.
std::string Num(float v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc()) return "null";
    // to_chars writes no terminating zero, so the string is built from the range. 0.1f gives 0.1,
    // not 0.100000001.
    std::string s(buffer, end);
    // JSON has no number for these, so they go out as quoted strings.
    if (s == "inf" || s == "-inf" || s == "nan" || s == "-nan") return "\"" + s + "\"";
    return s;
}

// With only float and 64-bit overloads, a plain int would be ambiguous, hence the casts at the
// callers.
std::string Num(std::int64_t v) { return std::to_string(v); }
std::string Bool(bool v) { return v ? "true" : "false"; }

class Obj {
public:
    // The value must already be JSON, quotes included, and the name is written without escaping.
    // Returning the object lets calls be chained.
    Obj& Field(const char* name, const std::string& json) {
        text_ += first_ ? "" : ",";
        first_ = false;
        text_ += "\"";
        text_ += name;
        text_ += "\":";
        text_ += json;
        return *this;
    }
    std::string Done() const { return "{" + text_ + "}"; }

private:
    std::string text_;
    bool first_ = true;
};

std::string Hex(Colour c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\"%08x\"", static_cast<unsigned>(c));
    return buffer;
}

// A field's value by its type.
std::string Json(bool v) { return Bool(v); }
std::string Json(int v) { return Num(static_cast<std::int64_t>(v)); }
std::string Json(std::int64_t v) { return Num(v); }
std::string Json(float v) { return Num(v); }
std::string Json(SubmarineType v) { return Num(static_cast<std::int64_t>(v)); }
std::string Json(Colour v) { return Hex(v); }  // the one unsigned 32-bit field
std::string Json(const std::string& text) { return JsonString(text); }
std::string Json(const Point2f& p) { return Obj().Field("x", Num(p.x)).Field("y", Num(p.y)).Done(); }

// The sound switch, and the field of GameSession the JSON shows it after.
#define ZV_SOUND_JSON(name, shownAfter)                                           \
    constexpr std::string_view SoundShownAfter = #shownAfter;                     \
    void AddSoundSwitch(Obj& o) { o.Field(#name, Json(SoundOn())); }
// The list must hold exactly one sound entry: none would leave SoundShownAfter undeclared, and two
// would define it twice.
ZV_GAME_STATE(ZV_SKIP, ZV_SOUND_JSON, ZV_SKIP, ZV_SKIP, ZV_SKIP)

// Every field of GameSession in the list's order, with the sound switch.
std::string SessionJson() {
    const GameSession& s = gSession;
    Obj o;
// The names are compared at compile time. If the field named by shownAfter is renamed, that
// argument must follow, or no field matches and the switch drops out of the output.
#define ZV_SESSION_FIELD(type, name, start)                          \
    o.Field(#name, Json(s.name));                                    \
    if constexpr (std::string_view(#name) == SoundShownAfter) AddSoundSwitch(o);
    ZV_GAME_STATE(ZV_SESSION_FIELD, ZV_SKIP, ZV_SKIP, ZV_SKIP, ZV_SKIP)
    return o.Done();
}

// One active slot: its number, then every field of the record but `active`.
#define ZV_SLOT_FIELD(type, name, start) \
    if constexpr (std::string_view(#name) != "active") o.Field(#name, Json(slot.name));
// The trailing arguments are ignored, so one macro serves both tables and fleets. Each entry
// defines a Describe for its Record, so a Record can stand in one entry only.
#define ZV_DESCRIBE_SLOT(Record, ...) \
    void Describe(Obj& o, const Record& slot) { ZV_FIELDS_OF(Record)(ZV_SLOT_FIELD) }
ZV_GAME_STATE(ZV_SKIP, ZV_SKIP, ZV_DESCRIBE_SLOT, ZV_DESCRIBE_SLOT, ZV_SKIP)

// Every active slot of the table: a slot left active beyond the level's
// count would be a fault worth seeing.
template <typename Table>
std::string Slots(const Table& table) {
    std::string out = "[";
    bool first = true;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!table[i].active) continue;
        out += first ? "" : ",";
        first = false;
        Obj o;
        // The index is written because skipped slots leave gaps: with slots 0 and 3 active, the
        // array has two objects, numbered 0 and 3.
        o.Field("slot", Num(static_cast<std::int64_t>(i)));
        Describe(o, table[i]);
        out += o.Done();
    }
    return out + "]";
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string PlayFrameJson(std::int64_t frame, std::int64_t present, std::int64_t nowMs) {
    const EntityTables& t = gTables;
    Obj o;
    o.Field("frame", Num(frame)).Field("present", Num(present)).Field("nowMs", Num(nowMs));
    o.Field("session", SessionJson());
#define ZV_TABLE_JSON(Record, name, slots) o.Field(#name, Slots(t.name));
// The count is shown beside the slots but does not limit them, so a mismatch between the two can
// be seen.
#define ZV_FLEET_JSON(Record, name, slots, count) o.Field(#count, Num(t.count)).Field(#name, Slots(t.name));
    ZV_GAME_STATE(ZV_SKIP, ZV_SKIP, ZV_TABLE_JSON, ZV_FLEET_JSON, ZV_SKIP)
    return o.Done();
}

// Place, size and colour must all match, so a change to how play draws its sky has to be made here
// too. Otherwise SeeFrame counts no frames of play, the frame limit does not end the run and
// inputs timed by frame are not queued.
bool IsPlayFrame(const std::vector<headless::DrawCall>& calls) {
    for (const auto& c : calls) {
        // The sky, drawn by play alone.
        if (c.op == headless::Op::Rect && c.x == 0 && c.y == 0 && c.w == field::Width && c.h == field::SkyHeight &&
            c.colour == SkyBlue) {
            return true;
        }
    }
    return false;
}

std::string ScreenFrameJson(const std::vector<headless::DrawCall>& calls, std::int64_t present,
                            std::int64_t nowMs) {
    // Texts keep their drawing order, and a screen without text gives an empty array.
    std::string texts = "[";
    bool first = true;
    for (const auto& c : calls) {
        if (c.op != headless::Op::Text) continue;
        texts += first ? "" : ",";
        first = false;
        texts += Obj()
                     .Field("text", JsonString(c.text))
                     .Field("x", Num(static_cast<std::int64_t>(c.x)))
                     .Field("y", Num(static_cast<std::int64_t>(c.y)))
                     .Field("font", Num(static_cast<std::int64_t>(c.font)))
                     .Done();
    }
    texts += "]";
    return Obj().Field("present", Num(present)).Field("nowMs", Num(nowMs)).Field("screenTexts", texts).Done();
}

}  // namespace replay
