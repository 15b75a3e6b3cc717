// The modelled menu bar of the headless backend.
#include "platform/headless/internal.h"

using namespace headless::detail;

namespace {

// Models the menu bar as two flat lists in the shared state: titles, and entries that each hold
// the index of their title, or -1 for the application menu. BuildMenuBar has to succeed first,
// since the calls that add or change menus do nothing before it, and ordinary items and separators
// also need an earlier AddMenu. Tests read the result back through the functions in the headless
// namespace.
MenuEntry* FindEntry(int identifier) {
    for (auto& entry : S().menuItems) {
        if (!entry.separator && entry.state.identifier == identifier) return &entry;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- controls

namespace headless {

void FailMenuBar(bool fail) { S().failMenuBar = fail; }
bool MenuBarBuilt() { return S().menuBarBuilt; }
bool AboutItemActive() { return S().aboutActive; }
std::vector<std::string> MenuTitles() { return S().menuTitles; }
std::vector<MenuItemState> MenuItems() {
    std::vector<MenuItemState> items;
    for (const auto& entry : S().menuItems) items.push_back(entry.state);
    return items;
}
// The pointer leads into the menuItems vector, so adding another entry may invalidate it; copy the
// state to keep it longer.
const MenuItemState* FindMenuItem(int identifier) {
    MenuEntry* entry = FindEntry(identifier);
    return entry ? &entry->state : nullptr;
}

}  // namespace headless

namespace headless::service {

// ---------------------------------------------------------------- menus

bool BuildMenuBar() {
    State& s = S();
    if (s.failMenuBar) return false;
    // A repeated call succeeds without adding About and Quit a second time.
    if (s.menuBarBuilt) return true;
    s.menuBarBuilt = true;
    s.aboutActive = false;
    MenuEntry about;
    about.state.menu = -1;
    about.state.identifier = AppAboutItem;
    about.state.text = "About";
    MenuEntry quit;
    quit.state.menu = -1;
    quit.state.identifier = AppQuitItem;
    quit.state.text = "Quit";
    s.menuItems.push_back(about);
    s.menuItems.push_back(quit);
    return true;
}

void AddMenu(const std::string& title) {
    State& s = S();
    if (!s.menuBarBuilt) return;
    s.menuTitles.push_back(title);
}

void AddMenuItem(int identifier, const std::string& text) {
    State& s = S();
    if (!s.menuBarBuilt) return;
    // BuildMenuBar already made this entry, so it is activated and renamed in place, even when no
    // menu has been added yet.
    if (identifier == AppAboutItem) {
        s.aboutActive = true;
        if (MenuEntry* about = FindEntry(AppAboutItem)) about->state.text = text;
        return;
    }
    if (s.menuTitles.empty()) return;
    MenuEntry entry;
    // Items join the newest menu: with two titles the index is 2 - 1 = 1.
    entry.state.menu = static_cast<int>(s.menuTitles.size()) - 1;
    entry.state.identifier = identifier;
    entry.state.text = text;
    s.menuItems.push_back(entry);
}

void AddMenuSeparator() {
    State& s = S();
    if (!s.menuBarBuilt || s.menuTitles.empty()) return;
    MenuEntry entry;
    entry.state.menu = static_cast<int>(s.menuTitles.size()) - 1;
    entry.state.text = "-";
    // The identifier stays 0, so this flag keeps lookups for item 0 from matching a separator.
    entry.separator = true;
    s.menuItems.push_back(entry);
}

void CheckMenuItem(int identifier, bool on) {
    if (!S().menuBarBuilt) return;
    // Updates every entry sharing the identifier, whereas FindEntry stops at the first.
    for (auto& entry : S().menuItems) {
        if (!entry.separator && entry.state.identifier == identifier) entry.state.checked = on;
    }
}

void RenameMenuItem(int identifier, const std::string& text) {
    if (!S().menuBarBuilt) return;
    for (auto& entry : S().menuItems) {
        if (!entry.separator && entry.state.identifier == identifier) entry.state.text = text;
    }
}

}  // namespace headless::service
