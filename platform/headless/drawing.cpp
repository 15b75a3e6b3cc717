// Drawing of the headless backend: every call recorded, fixed text metrics,
// presenting moves the virtual clock to the next refresh.
#include "platform/headless/internal.h"

#include <cmath>

using namespace headless::detail;

namespace {

void TrimRecording() {
    State& s = S();
    // A limit of 0 means unlimited. Otherwise the oldest calls go: 250 recorded calls with a limit
    // of 100 lose the first 150.
    if (s.recordingLimit != 0 && s.recording.size() > s.recordingLimit) {
        auto drop = static_cast<std::ptrdiff_t>(s.recording.size() - s.recordingLimit);
        s.recording.erase(s.recording.begin(), s.recording.begin() + drop);
    }
}

void Record(const headless::DrawCall& call) {
    State& s = S();
    s.recording.push_back(call);
    // The frame copy is not trimmed, so the present hook gets the whole frame even when the
    // recording limit is smaller.
    s.frame.push_back(call);
    // Trim in batches so a long replay stays linear; Recording() trims the rest.
    if (s.recordingLimit != 0 && s.recording.size() >= 2 * s.recordingLimit) TrimRecording();
}

headless::DrawCall Call(headless::Op op) {
    headless::DrawCall call;
    call.op = op;
    return call;
}

// Rect and Line: x y w h; Circle: x y and the radius in w.
void RecordShape(headless::Op op, int x, int y, int w, int h, Colour colour) {
    auto call = Call(op);
    call.x = x;
    call.y = y;
    call.w = w;
    call.h = h;
    call.colour = colour;
    Record(call);
}

const FontInfo& Font(int number) {
    // One shared default serves all unknown numbers, so the returned reference stays valid and
    // looking up a font does not add it to the map.
    static const FontInfo unprepared;
    auto it = S().fonts.find(number);
    return it == S().fonts.end() ? unprepared : it->second;
}

std::size_t CodePoints(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text) {
        // UTF-8 continuation bytes have the top bits 10 and are skipped, so a two-byte letter such
        // as C3 A9 counts once.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

// ---------------------------------------------------------------- controls

namespace headless {

const std::vector<DrawCall>& Recording() {
    // Record lets the list grow to nearly twice the limit, so it is cut here before a caller sees
    // it. The caller gets a reference to the live list, which later drawing changes.
    TrimRecording();
    return S().recording;
}
void ClearRecording() { S().recording.clear(); }
void LimitRecording(std::size_t maxCalls) {
    S().recordingLimit = maxCalls;
    TrimRecording();
}
void OnPresent(std::function<void(const std::vector<DrawCall>&)> hook) { S().presentHook = std::move(hook); }
std::int64_t PresentCount() { return S().presents; }
void FailDrawing(bool fail) { S().failDrawing = fail; }

double FontSize(int number) { return Font(number).size; }
bool FontBold(int number) { return Font(number).bold; }

}  // namespace headless

namespace headless::service {

// ---------------------------------------------------------------- drawing

bool BeginDrawing() {
    State& s = S();
    // On failure nothing is recorded and the box setting stays as it was. On success boxes are
    // switched on again, so SetTextTransparent lasts only until the next BeginDrawing.
    if (s.failDrawing) return false;
    s.boxesOn = true;
    Record(Call(headless::Op::Begin));
    return true;
}

void EndDrawing() { Record(Call(headless::Op::End)); }

void PresentFrame() {
    State& s = S();
    // Recorded before the frame is taken out below, so Present is the last call the hook sees in
    // it.
    Record(Call(headless::Op::Present));
    ++s.presents;
    // Next refresh of a 60 Hz display strictly after now.
    std::int64_t k = s.micros * RefreshRate / MicrosPerSecond;
    while (k * MicrosPerSecond / RefreshRate <= s.micros) ++k;
    s.micros = k * MicrosPerSecond / RefreshRate;
    std::vector<headless::DrawCall> frame;
    // Swapping leaves an empty frame in the state before the hooks run, so anything a hook draws
    // belongs to the next frame.
    frame.swap(s.frame);
    ClockMoved();
    auto hook = S().presentHook;
    if (hook) hook(frame);
}

void ClearFrame(Colour colour) {
    auto call = Call(headless::Op::Clear);
    call.colour = colour;
    Record(call);
}

void FillRect(int x, int y, int width, int height, Colour colour) {
    RecordShape(headless::Op::Rect, x, y, width, height, colour);
}

void FillCircle(int x, int y, int radius, Colour colour) {
    RecordShape(headless::Op::Circle, x, y, radius, 0, colour);
}

void DrawLine(int x, int y, int width, int height, Colour colour) {
    RecordShape(headless::Op::Line, x, y, width, height, colour);
}

void DrawString(const std::string& text, int x, int y, Colour colour, Colour background) {
    auto call = Call(headless::Op::Text);
    call.x = x;
    call.y = y;
    // The measured box, rounded to whole pixels (halves to even).
    call.w = static_cast<int>(std::nearbyint(MeasureTextWidth(text)));
    // At font size 10 the height 12.5 becomes 12, and at size 14 the height 17.5 becomes 18.
    call.h = static_cast<int>(std::nearbyint(MeasureTextHeight(text)));
    call.colour = colour;
    call.background = background;
    call.boxFilled = S().boxesOn;
    call.text = text;
    call.font = S().currentFont;
    Record(call);
}

void SetTextTransparent() {
    S().boxesOn = false;
    Record(Call(headless::Op::Transparent));
}

double MeasureTextWidth(const std::string& text) {
    // Each code point is half the font size wide: three of them at size 20 give 30.
    return static_cast<double>(CodePoints(text)) * Font(S().currentFont).size / 2.0;
}

double MeasureTextHeight(const std::string&) { return Font(S().currentFont).size * 1.25; }

void PrepareFont(int number, const std::string&, int size, bool bold) {
    // The family is dropped, since the metrics depend on size alone. Preparing does not select the
    // font, but doing it again for the current number changes its measurements at once.
    S().fonts[number] = FontInfo{static_cast<double>(size), bold};
}

void UseFont(int number) {
    S().currentFont = number;
    auto call = Call(headless::Op::Font);
    call.font = number;
    Record(call);
}

}  // namespace headless::service
