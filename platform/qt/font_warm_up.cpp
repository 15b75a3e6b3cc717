// Fonts made ready on a thread of their own while the application starts.
// The menu bar needs a font before the window can be sized and shown, and
// the first font Qt resolves makes it load fontconfig's configuration and
// caches and register every installed font: work that needs nothing from
// the main thread. So a thread starts before the application object is
// made and loads fontconfig (alongside the making of the application), then,
// once the application exists, fills Qt's font database and loads the menu
// bar's font (alongside the making of the window and its menu bar). Qt's
// font database serves any thread, one at a time: a font the main thread
// asks for meanwhile waits for the warm-up's work instead of repeating it.
#include "platform/qt/internal.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>

#include <dlfcn.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace qtbackend {

namespace {

struct WarmUp {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable signal;
    bool applicationMade = false;  // guarded by mutex
    bool abandoned = false;        // no application will come; guarded by mutex
};

// Never destroyed: a program that ends without ShutDownWindow (a test) must
// not run the destructor of a thread that was never joined.
WarmUp& warmUp = *new WarmUp;

// Qt's font library on Linux, loaded as Qt itself loads it; nothing when
// it is not there (another platform's fonts).
void LoadFontconfig() {
    void* library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return;
    using Init = int (*)();
    if (auto init = reinterpret_cast<Init>(::dlsym(library, "FcInit"))) init();
    ::dlclose(library);
}

void Run() {
    LoadFontconfig();
    {
        std::unique_lock<std::mutex> lock(warmUp.mutex);
        warmUp.signal.wait(lock, [] { return warmUp.applicationMade || warmUp.abandoned; });
        if (warmUp.abandoned) return;
    }
    QFontDatabase::hasFamily(QStringLiteral("Inter"));
    QFontMetricsF(QApplication::font("QMenuBar")).height();
}

}  // namespace

void StartFontWarmUp() {
    if (warmUp.thread.joinable()) return;
    warmUp.applicationMade = warmUp.abandoned = false;
    try {
        warmUp.thread = std::thread(Run);
    } catch (const std::system_error&) {
        // No thread: the fonts load when they are first needed.
    }
}

void FontWarmUpMayUseApplication(bool made) {
    {
        std::lock_guard<std::mutex> lock(warmUp.mutex);
        warmUp.applicationMade = made;
        warmUp.abandoned = !made;
    }
    warmUp.signal.notify_all();
}

void FinishFontWarmUp() {
    if (!warmUp.thread.joinable()) return;
    FontWarmUpMayUseApplication(false);
    warmUp.thread.join();
}

}  // namespace qtbackend
