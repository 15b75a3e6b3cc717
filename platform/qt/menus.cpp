// The menu bar: the application menu "ZORVANDER" (About, Quit) and the
// program's menus. A chosen item becomes a raw event; check marks change
// only when the program sets them. The keyboard belongs to the game view:
// the bar never takes it, and an open menu holds the program until it
// closes.
#include "platform/qt/internal.h"
#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>

#include <algorithm>

namespace qtbackend {

namespace {

// Menu texts are shown as given: '&' is not a mnemonic.
QString MenuText(const std::string& text) {
    return QString::fromUtf8(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A title of the bar as given, with a mnemonic (Alt and the letter opens
// the menu) on its first letter that no title before it has taken.
QString TitleText(const std::string& title) {
    QString text = MenuText(title);
    QList<QKeySequence> taken;
    for (QAction* action : State().menuBar->actions()) taken << QKeySequence::mnemonic(action->text());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLetterOrNumber()) continue;
        QString marked = text;
        marked.insert(i, QLatin1Char('&'));
        const QKeySequence mnemonic = QKeySequence::mnemonic(marked);
        if (!mnemonic.isEmpty() && !taken.contains(mnemonic)) return marked;
    }
    return text;
}

// Alt and the title's letter opens its menu while full screen hides the
// bar, whose own mnemonics then do not work: an action of the window with
// that shortcut, which Qt matches as the bar's, also by the letter of a
// Latin layout beside one without Latin letters. Only while the bar is
// hidden (FollowBarShown): the same shortcut twice would be ambiguous.
void AddTitleOpener(QMenu* menu) {
    Backend& s = State();
    const QKeySequence mnemonic = QKeySequence::mnemonic(menu->title());
    if (mnemonic.isEmpty()) return;
    auto* opener = new QAction(s.window);
    opener->setShortcut(mnemonic);
    opener->setShortcutContext(Qt::WindowShortcut);
    opener->setEnabled(s.menuBar->isHidden());
    QAction* title = menu->menuAction();
    QObject::connect(opener, &QAction::triggered, opener, [title] { OpenBarMenu(title); });
    s.window->addAction(opener);
    s.titleOpeners.push_back(opener);
}

// A menu of the bar with its title, and its opener.
QMenu* AddBarMenu(const std::string& title) {
    QMenu* menu = State().menuBar->addMenu(TitleText(title));
    AddTitleOpener(menu);
    return menu;
}

void SendOnTrigger(QAction* action, int identifier) {
    QObject::connect(action, &QAction::triggered, action, [identifier] {
        PushRaw({RawKind::Menu, Key::Return, identifier});
    });
}

// Neither Alt alone nor Escape out of a menu puts the bar into keyboard
// navigation, which would keep the keys from the game.
class BarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

}  // namespace

void CreateMenuBar() {
    Backend& s = State();
    s.menuBar = s.window->menuBar();
    s.menuBar->setNativeMenuBar(false);
    auto* style = new BarStyle();
    style->setParent(s.menuBar);
    s.menuBar->setStyle(style);

    QMenu* appMenu = AddBarMenu(ApplicationMenuTitle);
    s.menus.push_back(appMenu);
    s.aboutAction = appMenu->addAction(QString::fromUtf8(AboutItemText));
    s.aboutAction->setMenuRole(QAction::AboutRole);
    s.aboutAction->setEnabled(false);
    SendOnTrigger(s.aboutAction, AppAboutItem);
    appMenu->addSeparator();
    s.quitAction = appMenu->addAction(QStringLiteral("Quit"));
    s.quitAction->setMenuRole(QAction::QuitRole);
    s.quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    s.quitAction->setShortcutContext(Qt::ApplicationShortcut);
    // On the window too: Qt takes a shortcut only from an action on a
    // visible widget, and full screen hides the bar.
    s.window->addAction(s.quitAction);
    SendOnTrigger(s.quitAction, AppQuitItem);
}

bool QuitAsked() {
    const Backend& s = State();
    return s.quitSignalled || std::any_of(s.raw.begin(), s.raw.end(), [](const RawEvent& raw) {
               return raw.kind == RawKind::Menu && raw.item == AppQuitItem;
           });
}

void HoldWhileMenuOpen() {
    while (QApplication::activePopupWidget() != nullptr && !QuitAsked()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // Closed for a quit (a menu may have opened a submenu).
    for (int i = 0; i < 8 && QApplication::activePopupWidget() != nullptr; ++i) {
        QApplication::activePopupWidget()->close();
    }
    HideBarInFullScreen();
}

void FollowBarShown() {
    const Backend& s = State();
    if (s.menuBar == nullptr) return;
    for (QAction* opener : s.titleOpeners) opener->setEnabled(s.menuBar->isHidden());
}

void KeepKeyboardOnView() {
    Backend& s = State();
    if (s.view == nullptr || s.view->hasFocus() || QApplication::activePopupWidget() != nullptr) return;
    if (!s.window->isActiveWindow()) return;
    s.view->setFocus(Qt::OtherFocusReason);
}

QMenuBar* MenuBarWidget() { return State().menuBar; }
QAction* AboutAction() { return State().aboutAction; }
QAction* QuitAction() { return State().quitAction; }

QAction* FindMenuAction(int identifier) {
    for (const MenuItem& item : State().items) {
        if (item.identifier == identifier) return item.action;
    }
    return nullptr;
}

}  // namespace qtbackend

namespace qtbackend::service {

// The application menu exists with the window; this only reports it.
bool BuildMenuBar() { return State().menuBar != nullptr; }

void AddMenu(const std::string& title) {
    Backend& s = State();
    if (s.menuBar == nullptr) return;
    s.menus.push_back(AddBarMenu(title));
}

void AddMenuItem(int identifier, const std::string& text) {
    Backend& s = State();
    if (s.menuBar == nullptr) return;
    if (identifier == AppAboutItem) {
        s.aboutAction->setEnabled(true);
        return;
    }
    QAction* action = s.menus.back()->addAction(MenuText(text));
    action->setMenuRole(QAction::NoRole);
    // A checkable action flips its own mark when chosen; put back the one
    // the program set, so only CheckMenuItem changes it.
    QObject::connect(action, &QAction::triggered, action, [action] {
        if (!action->isCheckable()) return;
        for (const MenuItem& item : State().items) {
            if (item.action == action) action->setChecked(item.checked);
        }
    });
    SendOnTrigger(action, identifier);
    s.items.push_back({identifier, action, false});
}

void AddMenuSeparator() {
    Backend& s = State();
    if (s.menuBar == nullptr) return;
    s.menus.back()->addSeparator();
}

void CheckMenuItem(int identifier, bool on) {
    for (MenuItem& item : State().items) {
        if (item.identifier != identifier) continue;
        item.checked = on;
        item.action->setCheckable(true);
        item.action->setChecked(on);
    }
}

void RenameMenuItem(int identifier, const std::string& text) {
    for (MenuItem& item : State().items) {
        if (item.identifier == identifier) item.action->setText(MenuText(text));
    }
}

}  // namespace qtbackend::service
