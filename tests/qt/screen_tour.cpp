#include "tests/qt/screen_tour.h"

#include "bench/scene.h"
#include "game/game.h"
#include "game/play.h"
#include "game/session.h"
#include "platform/platform.h"
#include "platform/qt/qt_backend.h"
#include "platform/services.h"
#include "records/leaderboard.h"
#include "records/records.h"
#include "shell/settings.h"
#include "shell/shell_internal.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <string>

namespace tour {

namespace {

// ---------------------------------------------------------------- the script

// What the program's clock and keys say. A present lasts a refresh.
struct Script {
    std::int64_t clock = 0;
    int presents = 0;
    int returnFrom = -1;  // Return is held from this present on; -1: never
    std::function<void()> afterPresent;
};
Script script;

std::int64_t ScriptNow() { return script.clock; }
void ScriptSleep(std::int64_t ms) { script.clock += std::max<std::int64_t>(ms, 0); }
void ScriptPresent() {
    BackendServices().presentFrame();
    ++script.presents;
    script.clock += 17;
    if (script.afterPresent) script.afterPresent();
}
bool ScriptHeld(Key key) { return key == Key::Return && script.returnFrom >= 0 && script.presents >= script.returnFrom; }
bool ScriptReleased(Key) { return false; }
// Qt's events are let through; the program is handed none.
ShellEvent ScriptEvent() {
    BackendServices().nextWindowEvent();
    return {};
}

// The backend with the script's clock, keys and events, while it lives.
class ScriptedServices {
public:
    ScriptedServices() {
        table_ = BackendServices();
        table_.nowMs = &ScriptNow;
        table_.sleepMs = &ScriptSleep;
        table_.presentFrame = &ScriptPresent;
        table_.isKeyHeld = &ScriptHeld;
        table_.wasKeyReleased = &ScriptReleased;
        table_.nextWindowEvent = &ScriptEvent;
        UsePlatformServices(&table_);
    }
    ~ScriptedServices() { UsePlatformServices(nullptr); }
    ScriptedServices(const ScriptedServices&) = delete;
    ScriptedServices& operator=(const ScriptedServices&) = delete;

private:
    PlatformServices table_{};
};

// ---------------------------------------------------------------- the steps

void Title(int passes) {
    script.returnFrom = script.presents + passes;
    RunTitleScreen();
    script.returnFrom = -1;
}

void Play(int frames) {
    for (int i = 0; i < frames; ++i) {
        PlayFrame();
        PresentFrame();
    }
}

// A frame of every font the game uses, boxed and transparent, over bands
// of colour, some texts half off the surface. moved: one text a pixel to
// the right and another in another colour.
void DrawTextsFrame(bool moved) {
    struct Line {
        int font;
        const char* text;
        int x, y;
    };
    static const Line lines[] = {
        {0, "ZORVANDER", 40, 10},
        {1, "Press Return to Play", 100, 150},
        {2, "GAME OVER", 300, 200},
        {2, "\u26B0\uFE0F", 700, 180},
        {3, "Use \u2190 \u2192 to move, space to fire", 20, 300},
        {4, "Score: 1250", -20, 340},
        {5, "Depth Charges: 17", 730, 360},
        {5, "150", 400, 590},
    };
    if (!BeginDrawing()) return;
    ClearFrame(Black);
    for (int band = 0; band < 12; ++band) FillRect(0, band * 50, ScreenWidth, 25, band % 2 ? SeaBlue : Purple);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) SetTextTransparent();
        for (const Line& line : lines) {
            UseFont(line.font);
            const int x = line.x + (moved && &line == &lines[0] ? 1 : 0) + pass * 13;
            const Colour colour = moved && &line == &lines[4] ? Cyan : Yellow;
            DrawString(line.text, x, line.y + pass * 37, colour, Navy);
        }
    }
    EndDrawing();
}

// A large title, then (withNew) a text whose glyphs nothing else draws, in
// the title's face: Qt draws text that large as outlines, which FreeType
// loads with the sub-pixel offset of the last glyph it rendered in that
// face, so the next title drawn may differ from the last.
void DrawTitleAndNewGlyphs(bool withNew) {
    if (!BeginDrawing()) return;
    ClearFrame(Midnight);
    UseFont(0);
    DrawString("ZORVANDER", 37, 19, Green, Midnight);
    UseFont(2);
    DrawString("GAME OVER", 205, 300, Red, Midnight);
    if (withNew) {
        UseFont(3);
        DrawString("#&%@!?$", 333, 500, White, Midnight);
    }
    EndDrawing();
}

// Lets Qt run until done() or a few seconds have passed.
void WaitFor(const std::function<bool()>& done) {
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// Counts the paints of a widget.
class Paints : public QObject {
public:
    explicit Paints(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~Paints() override { widget_->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }

private:
    QWidget* widget_;
};

// On X, another window over the view for a while: when it goes, the window
// system exposes the game window, which must show the frame again (the
// view painted), not older pixels Qt kept. Nothing elsewhere.
void CoverTheView() {
    QWidget* view = qtbackend::GameViewWidget();
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || view == nullptr) return;
    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    cover.setGeometry(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
    cover.show();
    WaitFor([&] { return cover.windowHandle() != nullptr && cover.windowHandle()->isExposed(); });
    const Paints paints(view);
    cover.hide();
    WaitFor([&] { return paints.count > 0; });
}

// Texts over the last frame: what they paint depends on it.
void DrawOverLastFrame() {
    if (!BeginDrawing()) return;
    SetTextTransparent();
    UseFont(1);
    DrawString("GAME PAUSED", 200, 420, White);
    EndDrawing();
}

// The watching's caption over the frame just drawn: a pass of its own
// that does not cover the field, its text changing now and then.
void DrawCaption(int seconds) {
    if (!BeginDrawing()) return;
    UseFont(5);
    FillRect(640, 6, 154, 20, Charcoal);
    DrawString("0:" + std::to_string(10 + seconds) + " / 2:00", 646, 9, LightGrey, Charcoal);
    EndDrawing();
}

struct Step {
    const char* name;
    std::function<void()> run;
};

// Every screen in turn, each over several frames, and the changes between
// them.
std::vector<Step> Steps(const Scaling& scaling, bool& inWindow) {
    return {
        {"title", [] {
             titleColourIndex = 3;
             titleFrameCounter = 7;
             Title(16);  // three colours, the wrap to the first among them
         }},
        {"play in the grace period", [] {
             script.clock = 150;
             NewGame();
             Play(8);
         }},
        {"play", [] {
             gSession.levelGrace = false;
             Play(10);
         }},
        {"play under a caption, then without it", [] {
             for (int i = 0; i < 8; ++i) {
                 PlayFrame();
                 if (i < 6) DrawCaption(i / 3);
                 PresentFrame();
             }
         }},
        {"play, another window over the view for a while", [] {
             Play(2);
             CoverTheView();
             Play(3);
         }},
        {"busy play, the ship hit", [] {
             bench::Restore(bench::WorstScene());
             Play(8);
         }},
        {"pause", [] {
             for (int i = 0; i < 4; ++i) PauseStep();
         }},
        {"leaderboard, then pause", [] {
             for (int i = 0; i < 3; ++i) LeaderboardStep();
             for (int i = 0; i < 2; ++i) PauseStep();
         }},
        {"level summary", [] {
             script.returnFrom = script.presents + 4;
             CompleteLevel();
             script.returnFrom = -1;
         }},
        {"game over", [] {
             for (int i = 0; i < 4; ++i) GameOverStep(123456);
         }},
        {"texts in every font", [] {
             for (const bool moved : {false, false, true, false}) {
                 DrawTextsFrame(moved);
                 PresentFrame();
             }
             for (int i = 0; i < 2; ++i) {
                 DrawOverLastFrame();
                 PresentFrame();
             }
         }},
        {"large text after new glyphs", [] {
             for (const bool withNew : {false, false, true, true, true}) {
                 DrawTitleAndNewGlyphs(withNew);
                 PresentFrame();
             }
         }},
        {"another scale, and back", [&scaling, &inWindow] {
             inWindow = false;
             qtbackend::SetShownSize(scaling.reshaped.width(), scaling.reshaped.height());
             Title(2);
             qtbackend::SetShownSize(scaling.shown.width(), scaling.shown.height());
             inWindow = scaling.shown.isEmpty();
             Title(2);
         }},
    };
}

}  // namespace

// ---------------------------------------------------------------- frames

KeptFrame::KeptFrame(const QImage& image) : size(image.size()), ratio(image.devicePixelRatio()) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (!runs.empty() && runs.back().first == row[x]) {
                ++runs.back().second;
            } else {
                runs.emplace_back(row[x], 1);
            }
        }
    }
}

QImage KeptFrame::Image() const {
    QImage image(size, QImage::Format_RGB32);
    auto* pixel = reinterpret_cast<QRgb*>(image.bits());
    for (const auto& [colour, count] : runs) pixel = std::fill_n(pixel, count, colour);
    image.setDevicePixelRatio(ratio);
    return image;
}

std::optional<QPoint> KeptFrame::FirstDifference(const KeptFrame& other) const {
    if (other.size != size || other.ratio != ratio) return QPoint(-1, -1);
    if (other.runs == runs) return std::nullopt;
    const QImage a = Image();
    const QImage b = other.Image();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

// As the game starts: the window and its screen, the keyboard, the menu
// bar with the game's menus, the fonts.
bool OpenWindow() {
    if (!SetUpApplication() || !OpenGameWindow(GameTitle) || !PrepareDrawingSystem() || !OpenGameScreen()) {
        return false;
    }
    StartKeyboard();
    BuildGameMenus();
    PrepareGameFonts();
    return true;
}

void Run(const Scaling& scaling, const std::function<void(const std::string&, int, bool)>& frame) {
    const ScriptedServices services;
    qtbackend::SetShownSize(scaling.shown.width(), scaling.shown.height());
    InitGameState();
    seedGenerator(11);
    // Scores the game over cannot beat: no name is asked for.
    for (LeaderboardEntry& row : gLeaderboard) row = {"CAPTAIN", 999999};
    ClearGameOverMarks();
    script = {};
    std::string step;
    int index = 0;
    bool inWindow = scaling.shown.isEmpty();
    script.afterPresent = [&] { frame(step, index++, inWindow); };
    for (const Step& s : Steps(scaling, inWindow)) {
        step = s.name;
        index = 0;
        s.run();
    }
    script = {};
}

std::optional<QPoint> WindowDiffersFromFrame() {
    QWidget* view = qtbackend::GameViewWidget();
    QWindow* window = qtbackend::GameWindowWidget()->windowHandle();
    const QPoint origin = view->mapTo(view->window(), QPoint(0, 0));
    const QImage shown =
        window->screen()->grabWindow(window->winId(), origin.x(), origin.y(), view->width(), view->height()).toImage();
    QImage expected;
    qtbackend::PaintShownFrame(expected);
    expected.setDevicePixelRatio(shown.devicePixelRatio());
    return KeptFrame(expected).FirstDifference(KeptFrame(shown));
}

// ---------------------------------------------------------------- files

bool Write(const QString& path, const std::vector<Frame>& frames) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QDataStream out(&file);
    out << quint32(frames.size());
    for (const Frame& f : frames) {
        out << QString::fromStdString(f.step) << qint32(f.index) << f.pixels.size << f.pixels.ratio
            << quint64(f.pixels.runs.size());
        for (const auto& [colour, count] : f.pixels.runs) out << colour << count;
    }
    return out.status() == QDataStream::Ok && file.flush();
}

std::optional<std::vector<Frame>> Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QDataStream in(&file);
    quint32 count = 0;
    in >> count;
    std::vector<Frame> frames(count);
    for (Frame& f : frames) {
        QString step;
        qint32 index = 0;
        quint64 runs = 0;
        in >> step >> index >> f.pixels.size >> f.pixels.ratio >> runs;
        if (in.status() != QDataStream::Ok) return std::nullopt;
        f.step = step.toStdString();
        f.index = index;
        f.pixels.runs.resize(runs);
        for (auto& [colour, n] : f.pixels.runs) in >> colour >> n;
    }
    if (in.status() != QDataStream::Ok) return std::nullopt;
    return frames;
}

}  // namespace tour
