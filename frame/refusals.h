#pragma once
#include "ledger/refusal.h"

#include <functional>
#include <vector>

class QWidget;

// How every window shows what keeps an action from being done: a refusal of
// the books (its text, box, and the focus on the field it names) or a failed
// save (the error's own text).
namespace frame {

// The control that holds one field of the books' input in a window.
struct FieldControl {
    ledger::Field field;
    QWidget *control;
};
using FieldControls = std::vector<FieldControl>;

// What a window does for a refusal besides the focus: select the grid line,
// disable the save until the card is looked up again.
using AfterRefusal = std::function<void(const ledger::Refusal &)>;

// The refusal's box; then its field's control is emptied (when the refusal
// asks) and takes the focus.
void showRefusal(const ledger::Refusal &refusal, const FieldControls &controls = {},
                 const AfterRefusal &after = {});

// Runs a check before the window's prompts, or a step of the books whose
// other failures the program's default error message shows. A refusal is
// shown and gives false; any other error goes on to the handler's guard.
bool runCheck(const std::function<void()> &check, const FieldControls &controls = {},
              const AfterRefusal &after = {});

// Runs a save. A refusal, or a failed save (platform::Error: its own text in a
// plain box under the program's title), is shown once the save's transaction
// is rolled back (a box left open under the write lock would hold up the SMS
// gateway), and gives false.
bool runSave(const std::function<void()> &save, const FieldControls &controls = {}, const AfterRefusal &after = {});

} // namespace frame
