// Runs the screen tour (screen_tour.h) in a process of its own, so that
// it starts with nothing drawn before, and writes its frames:
//
//   zv_qt_screen_tour --cache on|off --out FILE [--shown WxH] [--reshaped WxH] [--text-budget BYTES]
//
// After every present with the field shown whole in the window, checks
// that the window shows the frame, and says so on standard error when it
// does not (exit status 1). Exit status 2 for bad usage or no window.
#include "platform/qt/qt_backend.h"
#include "tests/qt/screen_tour.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool ReadSize(const char* text, QSize& size) {
    int width = 0, height = 0;
    if (std::sscanf(text, "%dx%d", &width, &height) != 2 || width < 0 || height < 0) return false;
    size = QSize(width, height);
    return true;
}

struct Options {
    bool cache = true;
    QString out;
    tour::Scaling scaling{QSize(), QSize(1440, 1080)};
    std::size_t textBudget = 0;
};

bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--cache" && (std::strcmp(value, "on") == 0 || std::strcmp(value, "off") == 0)) {
            options.cache = std::strcmp(value, "on") == 0;
        } else if (name == "--out") {
            options.out = QString::fromLocal8Bit(value);
        } else if (name == "--shown" ? !ReadSize(value, options.scaling.shown)
                                      : name == "--reshaped" ? !ReadSize(value, options.scaling.reshaped)
                                                             : name != "--text-budget") {
            return false;
        } else if (name == "--text-budget") {
            options.textBudget = std::strtoull(value, nullptr, 10);
        }
    }
    return argc % 2 == 1 && !options.out.isEmpty();
}

// Qt's offscreen platform grabs a window of a device pixel ratio other than
// 1 in mixed units (a part of it, at the wrong size), so the window is
// compared there only at ratio 1; qt_frames_in_x_2 compares it at ratio 2 in
// a real X window.
bool GrabShowsTheWindow() {
    return QGuiApplication::platformName() != QStringLiteral("offscreen") ||
           qtbackend::GameViewWidget()->devicePixelRatio() == 1.0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fputs("usage: zv_qt_screen_tour --cache on|off --out FILE [--shown WxH] [--reshaped WxH] "
                   "[--text-budget BYTES]\n", stderr);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!tour::OpenWindow()) {
        std::fputs("zv_qt_screen_tour: the game window did not open\n", stderr);
        return 2;
    }
    qtbackend::SetDrawingCache(options.cache);
    qtbackend::SetTextImagesBudget(options.textBudget);
    std::vector<tour::Frame> frames;
    int wrong = 0;
    const bool compareWindow = GrabShowsTheWindow();
    tour::Run(options.scaling, [&](const std::string& step, int index, bool inWindow) {
        frames.push_back({step, index, tour::KeptFrame(qtbackend::BackBuffer())});
        if (!inWindow || !compareWindow) return;
        if (const std::optional<QPoint> at = tour::WindowDiffersFromFrame()) {
            std::fprintf(stderr, "%s, frame %d: the window differs from the frame at %d,%d\n", step.c_str(), index,
                         at->x(), at->y());
            ++wrong;
        }
    });
    if (!tour::Write(options.out, frames)) {
        std::fprintf(stderr, "zv_qt_screen_tour: cannot write %s\n", qPrintable(options.out));
        return 2;
    }
    return wrong == 0 ? 0 : 1;
}
