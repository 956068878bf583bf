#pragma once

class QApplication;

// The program's look: fonts of the original names mapped to installed CJK
// fonts, and a warm till-like palette.
void applyProgramLook(QApplication &app);
