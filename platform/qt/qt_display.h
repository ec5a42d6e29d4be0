// Start-up guard for the Qt back end: tells whether Qt can reach a display before
// QApplication is constructed, and turns Qt's fatal "cannot connect" into a clear message
// and a plain exit status instead of an abort with a core dump.
// Deliberately left out: probing an X server or compositor for reachability.
#pragma once
#include <string>

namespace platform::qt {

// How to run without a display; printed by main and by the fatal-message guard.
const char* NoDisplayHint();

// Installs the message handler that catches the platform plug-in's fatal start-up errors.
void InstallStartupGuard();

}  // namespace platform::qt
