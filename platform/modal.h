#pragma once
#include <functional>

class QDialog;
class QWidget;

namespace platform {

// Shows one of our dialogs modally and returns its result (QDialog::Accepted...).
int runModal(QDialog *dialog);

// Test seam: when set, the hook takes the dialog instead of exec(); it fills it,
// presses its buttons and returns the result.
using ModalHook = std::function<int(QDialog *)>;
void setModalHook(ModalHook hook);

// For dialogs that ask the window manager for no minimise box (a close box
// only, or none): some managers keep one on every dialog (openbox does), and
// a modal dialog minimised without a taskbar to bring it back leaves the
// program blocked behind nothing. Such a dialog comes straight back.
void keepFromMinimising(QWidget *dialog);

} // namespace platform
