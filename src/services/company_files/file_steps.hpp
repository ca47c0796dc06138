// The named steps of the program's multi-step file changes (a rebuild into a
// new file, staging a backup for restore, the restore's swap at start). Each
// change calls reached_file_step as it passes a step, so that a test can stop
// the process there, as a crash or a kill would, and check what the next
// start finds and says.
#pragma once

#include <string_view>

namespace qv::company_files {

// Calls the hook a test has set, if any; otherwise does nothing.
void reached_file_step(std::string_view step);

using FileStepHook = void (*)(std::string_view step);
// Tests only: the hook called at every step; nullptr removes it.
void set_file_step_hook_for_tests(FileStepHook hook);

}  // namespace qv::company_files
