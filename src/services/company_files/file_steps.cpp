/*
 * Holds one process-wide atomic hook; each step loads it once, so the null check and the call see
 * the same pointer.
 */
#include "services/company_files/file_steps.hpp"

#include <atomic>

namespace qv::company_files {

namespace {
std::atomic<FileStepHook> g_hook{nullptr};
}  // namespace

void reached_file_step(std::string_view step) {
    if (const FileStepHook hook = g_hook.load()) hook(step);
}

void set_file_step_hook_for_tests(FileStepHook hook) { g_hook.store(hook); }

}  // namespace qv::company_files
