#pragma once
#include <functional>

class QDialog;

namespace platform {

// Shows one of our dialogs modally and returns its result (QDialog::Accepted...).
int runModal(QDialog *dialog);

// Test seam: when set, the hook takes the dialog instead of exec(); it fills it,
// presses its buttons and returns the result.
using ModalHook = std::function<int(QDialog *)>;
void setModalHook(ModalHook hook);

} // namespace platform
