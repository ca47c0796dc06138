// The signals that ask the program to end: SIGTERM (what a system shutdown
// sends first), SIGINT and SIGHUP. A program that must finish or undo its
// work first installs these handlers; each handler only records the first
// signal in an atomic and writes one byte to a self-pipe (both
// async-signal-safe), and the program acts on them where it is safe to: a
// loop that polls stop_signal_fd(), or a check of stop_signal().
//
// The desktop program uses its main loop's own signal sources instead
// (g_unix_signal_add), which work the same way.
#pragma once

#include <string>

namespace qv::lib {

// Installs the handlers (idempotent). False when the self-pipe cannot be
// made; nothing is installed then.
bool install_stop_signals();
// Puts the default handlers back and forgets a recorded signal.
void remove_stop_signals();

// The first stop signal received since install, or 0.
int stop_signal();
// The self-pipe's read end: readable once a stop signal came; -1 when the
// handlers are not installed.
int stop_signal_fd();

// "SIGTERM", "SIGINT", "SIGHUP"; "signal {n}" for any other.
std::string stop_signal_name(int signo);

}  // namespace qv::lib
