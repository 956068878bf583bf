/*
 * Shows a refusal in the box it asks for, moves the focus to the control holding its field and
 * hands the refusal to the window's follow-up; runCheck and runSave wrap an action and turn a
 * caught refusal, or for a save a platform::Error, into that display and false.
 */
#include "frame/refusals.h"

#include "platform/error.h"
#include "platform/guard.h"
#include "platform/messagebox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace frame {

void showRefusal(const ledger::Refusal &refusal, const FieldControls &controls, const AfterRefusal &after)
{
    // Plain and Program boxes carry the program's title; other refusals go to showError, with
    // their caption only when they have one.
    if (refusal.box() == ledger::Refusal::Box::Plain)
        platform::messageBox(refusal.text(), platform::applicationTitle(), platform::Icon::None);
    else if (refusal.box() == ledger::Refusal::Box::Program)
        platform::messageBox(refusal.text(), platform::applicationTitle(), platform::Icon::Error);
    else if (!refusal.caption().isEmpty())
        platform::showError(refusal.text(), refusal.caption());
    else
        platform::showError(refusal.text());
    for (const FieldControl &c : controls) {
        // Field::None focuses nothing; only the first matching control with a widget takes the
        // focus.
        if (c.field != refusal.field() || refusal.field() == ledger::Field::None || !c.control)
            continue;
        if (refusal.empties()) {
            if (auto *edit = qobject_cast<QLineEdit *>(c.control))
                edit->clear();
            else if (auto *box = qobject_cast<QComboBox *>(c.control))
                box->clearEditText();
        }
        c.control->setFocus();
        break;
    }
    if (after)
        after(refusal);
}

bool runCheck(const std::function<void()> &check, const FieldControls &controls, const AfterRefusal &after)
{
    try {
        check();
    } catch (const ledger::Refusal &r) {
        showRefusal(r, controls, after);
        return false;
    }
    return true;
}

bool runSave(const std::function<void()> &save, const FieldControls &controls, const AfterRefusal &after)
{
    try {
        save();
    } catch (const ledger::Refusal &r) {
        showRefusal(r, controls, after);
        return false;
    } catch (const platform::Error &e) {
        platform::messageBox(e.text(), platform::applicationTitle(), platform::Icon::None);
        return false;
    }
    return true;
}

} // namespace frame
