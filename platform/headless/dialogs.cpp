// Modal dialogs of the headless backend, answered from queues.
#include "platform/headless/internal.h"

#include <algorithm>

using namespace headless::detail;

namespace {

// A modal dialog: the window stops being key while it is up, and the
// program fetches the focus loss afterwards, as on the desktop. Without a
// scripted answer it may wait for a controller.
template <typename Answer>
Answer RunDialog(headless::DialogRecord record, Answer (*take)(), bool scripted) {
    State& s = S();
    record.atMs = headless::service::NowMs();
    s.dialogs.push_back(record);
    s.key = false;
    QueuedRaw lost;
    lost.event.atMs = headless::service::NowMs();
    lost.event.kind = headless::RawKind::FocusLost;
    lost.fromDialog = true;
    InsertRaw(lost);
    auto hook = s.dialogHook;
    if (hook) hook(s.dialogs.back());
    if (!scripted) WaitForControllerInDialog();
    Answer answer = take();
    S().key = true;
    return answer;
}

bool TakeYesNo() {
    auto& q = S().yesNoAnswers;
    // With no answer queued the question counts as declined, so an unscripted run does not block.
    if (q.empty()) return false;
    bool answer = q.front();
    q.pop_front();
    return answer;
}

std::string TakeText() {
    auto& q = S().textAnswers;
    if (q.empty()) return {};
    std::string answer = q.front();
    q.pop_front();
    return answer;
}

int TakeAlert() {
    auto& q = S().alertAnswers;
    // Without a queued answer the first button is taken.
    if (q.empty()) return 0;
    int answer = q.front();
    q.pop_front();
    return answer;
}

}  // namespace

// ---------------------------------------------------------------- controls

namespace headless {

void AnswerYesNo(bool yes) { S().yesNoAnswers.push_back(yes); }
void AnswerText(const std::string& text) { S().textAnswers.push_back(text); }
void AnswerAlert(int buttonIndex) { S().alertAnswers.push_back(buttonIndex); }
const std::vector<DialogRecord>& Dialogs() { return S().dialogs; }
void OnDialog(std::function<void(const DialogRecord&)> hook) { S().dialogHook = std::move(hook); }

}  // namespace headless

namespace headless::service {

// ---------------------------------------------------------------- dialogs

bool AskYesNo(const std::string& title, const std::string& text) {
    headless::DialogRecord r;
    r.kind = "yesno";
    r.title = title;
    r.text = text;
    return RunDialog(r, &TakeYesNo, !S().yesNoAnswers.empty());
}

void ShowNotice(const std::string& title, const std::string& text) {
    headless::DialogRecord r;
    r.kind = "notice";
    r.title = title;
    r.text = text;
    RunDialog(r, +[]() { return 0; }, false);
}

std::string AskForText(const std::string& title, const std::string& prompt, const std::string&) {
    headless::DialogRecord r;
    r.kind = "text";
    r.title = title;
    r.text = prompt;
    return RunDialog(r, &TakeText, !S().textAnswers.empty());
}

int ShowAlert(const std::string& message, const std::string& details,
              const std::vector<std::string>& buttons) {
    headless::DialogRecord r;
    r.kind = "alert";
    r.title = message;
    r.text = details;
    r.buttons = buttons;
    int answer = RunDialog(r, &TakeAlert, !S().alertAnswers.empty());
    // A real alert can only be closed by one of its buttons.
    int last = buttons.empty() ? 0 : static_cast<int>(buttons.size()) - 1;
    return std::clamp(answer, 0, last);
}

}  // namespace headless::service
