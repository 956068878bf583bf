#pragma once

// Creates, in order, the dialogs that live for the whole run, each held by the
// global of its form name.
void createRunLongDialogs();

// Frees them again (tests; the program keeps them to its end).
void destroyRunLongDialogs();
