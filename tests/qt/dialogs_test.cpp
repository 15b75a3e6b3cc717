// The modal dialogs, answered by the test while they run, and the
// system opener.
#include "tests/qt/qt_fixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// Once a modal dialog is up, hands it to answer (from inside its loop).
void WhenDialogOpens(std::function<void(QWidget*)> answer) {
    // A dialog call blocks in its own event loop, so this must be called before it: the timer then
    // ticks inside that loop. Whatever an answer captures by reference has to live until the
    // dialog has ended.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        // A tick may come before the box is up; returning leaves the timer running for another try
        // 10 ms later.
        if (modal == nullptr || !modal->isVisible()) return;
        // Stopped before the answer runs, because an answer may process events and a further tick
        // would then answer a second time.
        timer->stop();
        // Deleted later, not here: the timer is still emitting, and this running lambda belongs to
        // its connection.
        timer->deleteLater();
        answer(modal);
    });
    timer->start(10);
}

// Matches the label without its mnemonic mark, so "&Yes" is found as "Yes". The first match wins;
// null means that no button has the label.
QPushButton* ButtonNamed(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text().remove(QLatin1Char('&')) == text) return button;
    }
    return nullptr;
}

// The labels stay as they are, mnemonic marks included. Comparing the list with a single label
// checks the number of buttons as well as the wording.
QStringList ButtonTexts(QWidget* dialog) {
    QStringList texts;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) texts << button->text();
    return texts;
}

void Click(QWidget* dialog, const QString& text) {
    QPushButton* button = ButtonNamed(dialog, text);
    // A fatal assertion returns from this function, so a missing button is reported instead of
    // being dereferenced.
    ASSERT_NE(button, nullptr) << text.toStdString();
    button->click();
}

// Keys as a person gives them, to the dialog's focused widget.
void Type(QWidget* dialog, Qt::Key key) {
    // focusWidget() is null when no child of the dialog has taken the focus; the key then goes to
    // the dialog itself.
    QWidget* target = dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, key);
}

class DialogTest : public QtBackendTest {
protected:
    void TearDown() override {
        // The game window is key again after every dialog.
        QMainWindow* window = qtbackend::GameWindowWidget();
        // Activation comes back from the window system some time after a dialog closes. Waiting
        // here keeps a late change of focus out of the next test.
        EXPECT_TRUE(WaitUntil([&] { return window->isActiveWindow(); }));
    }
};

// Each way of answering runs in a dialog of its own. Return and Escape must both give false, as a
// click on No does.
TEST_F(DialogTest, AskYesNoAnswers) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> answer;
        bool expected;
    };
    const Case cases[] = {
        {"Yes", [](QWidget* d) { Click(d, "Yes"); }, true},
        {"No", [](QWidget* d) { Click(d, "No"); }, false},
        // No is the default: a Return pressed by reflex keeps the scores.
        {"Return", [](QWidget* d) { Type(d, Qt::Key_Return); }, false},
        {"Escape", [](QWidget* d) { Type(d, Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        QString title, text, defaultButton;
        // Runs inside AskYesNo, so the strings captured by reference are filled by the time that
        // call returns and the checks below read them.
        WhenDialogOpens([&](QWidget* dialog) {
            auto* box = static_cast<QMessageBox*>(dialog);
            title = box->windowTitle();
            text = box->text();
            // Everything is read from the box before c.answer, which ends the dialog.
            defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
            c.answer(dialog);
        });
        // Returns only once the answer armed above has closed the box.
        EXPECT_EQ(AskYesNo("Clear High Scores", "Are you sure you want to clear all high scores?"), c.expected)
            << c.name;
        EXPECT_EQ(title, QStringLiteral("Clear High Scores"));
        EXPECT_EQ(text, QStringLiteral("Are you sure you want to clear all high scores?"));
        EXPECT_EQ(defaultButton, QStringLiteral("No"));
    }
}

TEST_F(DialogTest, ShowNoticeHasOneOkButton) {
    QStringList buttons;
    QString text;
    WhenDialogOpens([&](QWidget* dialog) {
        // Collected while the box is still open; the Return below dismisses it.
        buttons = ButtonTexts(dialog);
        text = static_cast<QMessageBox*>(dialog)->text();
        Type(dialog, Qt::Key_Return);
    });
    ShowNotice("Clear High Scores", "High scores have been cleared!");
    EXPECT_EQ(buttons, QStringList{"OK"});
    EXPECT_EQ(text, QStringLiteral("High scores have been cleared!"));
}

// A dialog takes the key window: the game hears FocusLost afterwards.
TEST_F(DialogTest, OpeningADialogIsAFocusLoss) {
    WhenDialogOpens([](QWidget* dialog) { Click(dialog, "OK"); });
    ShowNotice("t", "x");
    // Set when any drained event is a FocusLost. The loop looks at all of them, since other events
    // may come before or after it.
    bool focusLost = false;
    for (const ShellEvent& event : DrainEvents()) focusLost |= event.kind == ShellEventKind::FocusLost;
    EXPECT_TRUE(focusLost);
}

TEST_F(DialogTest, AskForTextHasOneOkButtonNoCloseButtonAndTheTextSelected) {
    QStringList buttons;
    QString selected, title, prompt;
    // Starts as true so that the last check fails unless the handler has really read the window
    // flags.
    bool closeButton = true;
    WhenDialogOpens([&](QWidget* dialog) {
        buttons = ButtonTexts(dialog);
        title = dialog->windowTitle();
        prompt = dialog->findChild<QLabel*>()->text();
        closeButton = dialog->windowFlags() & Qt::WindowCloseButtonHint;
        auto* field = dialog->findChild<QLineEdit*>();
        selected = field->selectedText();
        // Type sends Return to the focused widget, so this also confirms that the key below
        // reaches the text field.
        EXPECT_EQ(dialog->focusWidget(), field);
        // With "CAPTAIN" selected, the first key removes it and the result is "NEMO"; without the
        // selection the old name would remain beside the new one.
        QTest::keyClicks(field, "NEMO");  // replaces the selection
        Type(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(AskForText("High Score!", "Enter your name for the leaderboard:", "CAPTAIN"), "NEMO");
    EXPECT_EQ(buttons, QStringList{"OK"});
    EXPECT_EQ(title, QStringLiteral("High Score!"));
    EXPECT_EQ(prompt, QStringLiteral("Enter your name for the leaderboard:"));
    EXPECT_EQ(selected, QStringLiteral("CAPTAIN"));
    EXPECT_FALSE(closeButton);
}

// An empty result has two sources: OK on an empty field, and a dialog ended without OK. The last
// case starts with "TYPED" to show that the field's text is dropped then.
TEST_F(DialogTest, AskForTextResults) {
    struct Case {
        const char* name;
        std::string initial;
        std::function<void(QWidget*)> answer;
        std::string expected;
    };
    const Case cases[] = {
        {"Return keeps the initial text", "ABC", [](QWidget* d) { Type(d, Qt::Key_Return); }, "ABC"},
        {"OK with an empty field", "", [](QWidget* d) { Click(d, "OK"); }, ""},
        {"UTF-8 text", "", [](QWidget* d) {
             // Set directly instead of typed. The bytes become a QString here and must come back
             // from AskForText as the same UTF-8 bytes.
             d->findChild<QLineEdit*>()->setText(QString::fromUtf8("Jos\xC3\xA9 \xE2\x9A\x93"));
             Click(d, "OK");
         }, "Jos\xC3\xA9 \xE2\x9A\x93"},
        // Escape does not dismiss the box; Return afterwards does.
        {"Escape is ignored", "X", [](QWidget* d) {
             Type(d, Qt::Key_Escape);
             // Checked between the two keys: without it, an Escape that accepted the box would
             // also return "X" and go unnoticed.
             EXPECT_TRUE(d->isVisible());
             Type(d, Qt::Key_Return);
         }, "X"},
        // Ended without OK (by the window manager): empty.
        {"closed otherwise", "TYPED", [](QWidget* d) { d->close(); }, ""},
    };
    for (const Case& c : cases) {
        WhenDialogOpens(c.answer);
        EXPECT_EQ(AskForText("High Score!", "Enter your name for the leaderboard:", c.initial), c.expected)
            << c.name;
    }
}

// The first button is the default, and the one the close button and
// Escape choose.
TEST_F(DialogTest, ShowAlertButtonsInOrderTheFirstTheDefault) {
    // ShowAlert returns a position in this list: 0 for "Ok", 1 for "See My Other Apps".
    const std::vector<std::string> buttons = {"Ok", "See My Other Apps"};
    struct Case {
        const char* name;
        std::function<void(QWidget*)> answer;
        int expected;
    };
    const Case cases[] = {
        {"first", [](QWidget* d) { Click(d, "Ok"); }, 0},
        {"second", [](QWidget* d) { Click(d, "See My Other Apps"); }, 1},
        {"Return", [](QWidget* d) { Type(d, Qt::Key_Return); }, 0},
        {"Escape", [](QWidget* d) { Type(d, Qt::Key_Escape); }, 0},
        // The window manager's close button; a box that ignored it is then
        // answered with the second button.
        {"close button", [](QWidget* d) {
             d->close();
             // A box still open after close() would block the test for good. Answering it with the
             // second button returns 1 where 0 is expected, so the case fails and the run goes on.
             if (d->isVisible()) Click(d, "See My Other Apps");
         }, 0},
    };
    for (const Case& c : cases) {
        QString title, text, details, defaultButton;
        WhenDialogOpens([&](QWidget* dialog) {
            auto* box = static_cast<QMessageBox*>(dialog);
            title = box->windowTitle();
            text = box->text();
            details = box->informativeText();
            defaultButton = box->defaultButton()->text();
            c.answer(dialog);
        });
        // The title is not an argument, so the one checked below comes from the backend. The first
        // text goes to the main text, the second to the informative text.
        EXPECT_EQ(ShowAlert("ZORVANDER v1.02\n(Intel)", "\nA retro arcade game\n\rby someone\n", buttons), c.expected)
            << c.name;
        EXPECT_EQ(title, QStringLiteral("About ZORVANDER"));
        EXPECT_EQ(text, QStringLiteral("ZORVANDER v1.02\n(Intel)"));
        EXPECT_EQ(defaultButton, QStringLiteral("Ok"));
        // Only the presence of the line is required, which leaves open what happens to the
        // newlines around it. The carriage return inside the message must be gone.
        EXPECT_TRUE(details.contains(QStringLiteral("A retro arcade game")));
        EXPECT_FALSE(details.contains(QLatin1Char('\r')));
    }
}

// Needs Q_OBJECT and a slot because the desktop services call the handler by its method name,
// "open". That is also why the generated moc file is included at the end.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST_F(QtBackendTest, OpenWithSystemHandsTheAddressToTheDesktop) {
    UrlCatcher catcher;
    // Takes over this one scheme only, so the address arrives at the catcher and no real program
    // is started.
    QDesktopServices::setUrlHandler(QStringLiteral("zvtest"), &catcher, "open");
    OpenWithSystem("zvtest://catalogue.example/apps?list=all");
    OpenWithSystem("");
    // Removed before the assertion below can return early and before the catcher is destroyed, so
    // that no later test meets this handler.
    QDesktopServices::unsetUrlHandler(QStringLiteral("zvtest"));
    // Two calls were made, one with an empty address; a count of one shows that the empty one
    // brought the catcher nothing.
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl(QStringLiteral("zvtest://catalogue.example/apps?list=all")));
}

}  // namespace

#include "dialogs_test.moc"
