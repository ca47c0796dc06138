// The desktop program's start-up routine.
#pragma once

namespace qv::shell {

// Prepares the process for the web view, finds the data directory and the
// active company, builds the application context on a thread with an 8 MiB
// stack, opens the main window and runs the GTK main loop until it closes.
// Every failure before the loop stops the program with its message on
// standard error. Returns the process's exit status.
//
// Arguments: "--automation" lets WebKitWebDriver drive this run.
int run(int argc, char** argv);

}  // namespace qv::shell
