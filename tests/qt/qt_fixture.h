// The game window on Qt's offscreen platform, opened once per test
// process, and helpers to read what the backend did.
#pragma once

#include "platform/platform.h"
#include "platform/qt/qt_backend.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QRect>

#include <functional>
#include <set>
#include <utility>

// Opens the game window once per test process (a later call does nothing).
void OpenTestWindow();
// The window key, nothing pending and the key table empty.
void ReadyTestWindow();

class QtBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OpenTestWindow(); }
    // Starts every test with the window key, nothing pending and the key
    // table empty.
    void SetUp() override { ReadyTestWindow(); }
};

// Lets Qt deliver what is pending until the condition holds (events go to
// the backend's raw queue, the key table is not touched).
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// Hands over every pending raw event; returns the program events seen.
std::vector<ShellEvent> DrainEvents();

// The colour of surface pixel (x, y) of the back buffer.
QColor Pixel(int x, int y);
// The surface pixels of the area whose colour differs from background.
std::set<std::pair<int, int>> PaintedPixels(const QRect& area, const QColor& background);
