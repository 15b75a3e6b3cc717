/*
 * Writes the state of play, or the texts of another screen, as one line of JSON built by hand.
 * PlayFrameJson reads the globals gSession and gTables at the moment of the call, so it has to run
 * while they still hold the frame being reported. ScreenFrameJson and IsPlayFrame look only at the
 * drawing calls passed to them. Values are first turned into JSON text by Num, Bool, Hex, Point or
 * JsonString, then joined by Obj, with Slots making an array from each entity table.
 */
#include "tools/replay/state_json.h"

#include "game/field.h"
#include "game/session.h"
#include "sound/effects.h"

#include <charconv>
#include <cstdio>

namespace replay {

namespace {

// Shortest text that reads back as the same float, so a replay shows every
// bit of a position.
std::string Num(float v) {
    // The shortest form of a float, sign and exponent included, fits easily in 32 characters.
    // to_chars adds no terminator, so the string is built from the end it returns.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc()) return "null";
    std::string s(buffer, end);
    // JSON has no number for infinity or NaN, so these go out as strings and the line still
    // parses.
    if (s == "inf" || s == "-inf" || s == "nan" || s == "-nan") return "\"" + s + "\"";
    return s;
}

// With a float and a 64-bit overload side by side, a plain int or a size_t would be ambiguous.
// That is why enums, indices and the like are cast to std::int64_t before they are passed.
std::string Num(std::int64_t v) { return std::to_string(v); }
std::string Bool(bool v) { return v ? "true" : "false"; }

// Collects the members of one JSON object in the order of the calls. Field returns the object
// itself so that calls can be chained, even on a temporary, because Done hands back a string of
// its own.
class Obj {
public:
    // The value must already be valid JSON: it is inserted as it stands, so raw text has to pass
    // through JsonString first. The name is not escaped either and should be a plain identifier.
    Obj& Field(const char* name, const std::string& json) {
        text_ += first_ ? "" : ",";
        first_ = false;
        text_ += "\"";
        text_ += name;
        text_ += "\":";
        text_ += json;
        return *this;
    }
    // Adds the braces around what has been collected; with no fields the result is "{}".
    std::string Done() const { return "{" + text_ + "}"; }

private:
    std::string text_;
    bool first_ = true;
};

std::string Point(const Point2f& p) { return Obj().Field("x", Num(p.x)).Field("y", Num(p.y)).Done(); }

// A colour as a quoted string of eight hex digits, padded with zeros, since JSON has no hex
// numbers: 0xFF00 becomes "0000ff00". With quotes and terminator that takes 11 of the 16 bytes.
std::string Hex(Colour c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\"%08x\"", static_cast<unsigned>(c));
    return buffer;
}

// The fields are listed by hand, so one added to GameSession appears in the output only when it is
// added here too. soundOn is the exception: it comes from SoundOn() and not from the session.
std::string SessionJson() {
    const GameSession& s = gSession;
    return Obj()
        .Field("showLeaderboard", Bool(s.showLeaderboard))
        .Field("paused", Bool(s.paused))
        .Field("gameOver", Bool(s.gameOver))
        .Field("soundOn", Bool(SoundOn()))
        .Field("difficulty", Num(static_cast<std::int64_t>(s.difficulty)))
        .Field("frameStart", Num(s.frameStart))
        .Field("shipX", Num(s.shipX))
        .Field("score", Num(s.score))
        .Field("level", Num(s.level))
        .Field("lives", Num(s.lives))
        .Field("depthCharges", Num(s.depthCharges))
        .Field("chargesDropped", Num(s.chargesDropped))
        .Field("subsDestroyed", Num(s.subsDestroyed))
        .Field("levelStartTime", Num(s.levelStartTime))
        .Field("lastFireTime", Num(s.lastFireTime))
        .Field("levelGrace", Bool(s.levelGrace))
        .Field("levelGraceStart", Num(s.levelGraceStart))
        .Field("restockStartTime", Num(s.restockStartTime))
        .Field("sinking", Bool(s.sinking))
        .Field("sinkStartTime", Num(s.sinkStartTime))
        .Field("wreckLeft", Point(s.wreckLeft))
        .Field("wreckRight", Point(s.wreckRight))
        .Field("depthChargeSinkSpeed", Num(s.depthChargeSinkSpeed))
        .Field("spawnSpeedBase", Num(s.spawnSpeedBase))
        .Field("mineRiseSpeed", Num(s.mineRiseSpeed))
        .Done();
}

// Makes an array of the active entries among the first count slots, and never reads past the table
// even if count is larger. Inactive slots are left out, so each object starts with its slot
// number: with slots 0 and 3 active, the array has two objects, with "slot":0 and "slot":3. The
// describe function then adds the fields of its own kind of entity. No active slot gives "[]".
template <typename Table, typename Describe>
std::string Slots(const Table& table, std::size_t count, Describe describe) {
    std::string out = "[";
    bool first = true;
    for (std::size_t i = 0; i < count && i < table.size(); ++i) {
        if (!table[i].active) continue;
        out += first ? "" : ",";
        first = false;
        Obj o;
        o.Field("slot", Num(static_cast<std::int64_t>(i)));
        describe(o, table[i]);
        out += o.Done();
    }
    return out + "]";
}

}  // namespace

// Quotes the text and escapes what JSON does not allow inside a string. Bytes from 0x20 up, other
// than the quote and the backslash, pass unchanged, so UTF-8 text stays as it is.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // The loop variable is unsigned so that a byte above 0x7F does not turn negative and fall into
    // the control character branch.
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

// The two counts and the time are written as the caller gives them; nothing here reads a clock or
// counts frames.
std::string PlayFrameJson(std::int64_t frame, std::int64_t present, std::int64_t nowMs) {
    const EntityTables& t = gTables;
    // Every slot of the table, the level's count or not: a slot left active
    // beyond the count would be a fault worth seeing.
    const std::string subs = Slots(t.submarines, t.submarines.size(), [](Obj& o, const Submarine& s) {
        o.Field("x", Num(s.x))
            .Field("y", Num(s.y))
            .Field("speed", Num(s.speed))
            .Field("direction", Num(s.direction))
            .Field("hitPoints", Num(s.hitPoints))
            .Field("type", Num(static_cast<std::int64_t>(s.type)))
            .Field("width", Num(s.width))
            .Field("attackAt", Num(s.attackAt))
            .Field("attacking", Num(s.attacking));
    });
    // A charge has only its position to report; Slots adds the slot number, which tells charges
    // apart within a frame.
    const std::string charges = Slots(t.charges, t.charges.size(), [](Obj& o, const DepthCharge& c) {
        o.Field("x", Num(c.x)).Field("y", Num(c.y));
    });
    const std::string mines = Slots(t.mines, t.mines.size(), [](Obj& o, const Mine& m) {
        o.Field("x", Num(m.x)).Field("y", Num(m.y));
    });
    const std::string particles = Slots(t.particles, t.particles.size(), [](Obj& o, const Particle& p) {
        o.Field("x", Num(p.x))
            .Field("y", Num(p.y))
            .Field("radius", Num(p.radius))
            .Field("alpha", Num(p.alpha))
            .Field("life", Num(p.life));
    });
    const std::string texts = Slots(t.texts, t.texts.size(), [](Obj& o, const FloatingText& f) {
        // The text goes through JsonString, unlike the numbers around it, because Field would
        // insert it without quotes or escapes.
        o.Field("x", Num(f.x))
            .Field("y", Num(f.y))
            .Field("text", JsonString(f.text))
            .Field("alpha", Num(f.alpha))
            .Field("colour", Hex(f.colour));
    });
    // The five arrays are finished JSON by now, so they go in as they are, without another round
    // of quoting.
    return Obj()
        .Field("frame", Num(frame))
        .Field("present", Num(present))
        .Field("nowMs", Num(nowMs))
        .Field("session", SessionJson())
        .Field("submarineCount", Num(t.submarineCount))
        .Field("submarines", subs)
        .Field("charges", charges)
        .Field("mines", mines)
        .Field("particles", particles)
        .Field("texts", texts)
        .Done();
}

// Recognises play by a single rectangle, which may come anywhere among the calls. Place, size and
// colour must all match exactly, so a change to how the sky is drawn has to be made here as well,
// or frames of play will no longer be recognised.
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

// Lists the texts in the order they were drawn and passes over the other drawing calls. A screen
// without text still gives a full line, with an empty array.
std::string ScreenFrameJson(const std::vector<headless::DrawCall>& calls, std::int64_t present,
                            std::int64_t nowMs) {
    std::string texts = "[";
    bool first = true;
    for (const auto& c : calls) {
        if (c.op != headless::Op::Text) continue;
        // The comma goes before every element but the first. Obj handles commas only inside an
        // object, so the array keeps a flag of its own.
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
