// Modal dialogs. Each runs Qt's own modal loop; the game window becomes
// the key window again when it closes.
#include "platform/qt/internal.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace qtbackend;

namespace {

QString Text(const std::string& text) { return QString::fromUtf8(text); }

// A lone carriage return starts a new line, as a line feed does.
QString Lines(const std::string& text) {
    QString lines = Text(text);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

QWidget* DialogParent() { return State().window; }

// A dialog asked for after a quit request, before the program has taken
// the Quit command, ends at once as closed without OK.
int RunModal(QDialog& dialog) {
    if (QuitAsked()) return QDialog::Rejected;
    const int result = ExecWithControllers(dialog);
    ReactivateGameWindow();
    return result;
}

// The name box: a field and one OK button, no close button, and Escape
// does not dismiss it.
class TextDialog : public QDialog {
public:
    TextDialog(const QString& title, const QString& prompt, const QString& initial)
        : QDialog(DialogParent(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(prompt, this);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        field = new QLineEdit(initial, this);
        layout->addWidget(field);
        auto* buttons = new QDialogButtonBox(this);
        QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        ok->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        layout->addWidget(buttons);
        field->selectAll();
        field->setFocus();
    }

    QLineEdit* field = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

}  // namespace

namespace qtbackend::service {

bool AskYesNo(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::Question, Text(title), Text(text), QMessageBox::Yes | QMessageBox::No,
                    DialogParent());
    box.setTextFormat(Qt::PlainText);
    // No is the default: a Return pressed by reflex changes nothing.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    RunModal(box);
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

void ShowNotice(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::Information, Text(title), Text(text), QMessageBox::NoButton,
                    DialogParent());
    box.setTextFormat(Qt::PlainText);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    RunModal(box);
}

// The field's text when closed with OK; empty when the box ends otherwise.
std::string AskForText(const std::string& title, const std::string& prompt, const std::string& initial) {
    TextDialog dialog(Text(title), Text(prompt), Text(initial));
    if (RunModal(dialog) != QDialog::Accepted) return {};
    return dialog.field->text().toStdString();
}

int ShowAlert(const std::string& message, const std::string& details,
              const std::vector<std::string>& buttons) {
    QMessageBox box(DialogParent());
    box.setWindowTitle(QString::fromUtf8(AboutItemText));
    box.setTextFormat(Qt::PlainText);
    box.setText(Lines(message));
    box.setInformativeText(Lines(details));
    std::vector<QAbstractButton*> made;
    for (const std::string& title : buttons) {
        made.push_back(box.addButton(Text(title), QMessageBox::AcceptRole));
    }
    if (made.empty()) made.push_back(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    // The first button is the default, and the window's close button (and
    // Escape) choose it too: without an escape button the box would ignore
    // them.
    box.setDefaultButton(static_cast<QPushButton*>(made.front()));
    box.setEscapeButton(made.front());
    RunModal(box);
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (box.clickedButton() == made[i]) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace qtbackend::service
