// A test's preview surroundings: TMPDIR pointed at a folder of the test,
// XDG_RUNTIME_DIR unset (so the private preview folder is made under TMPDIR),
// and an opener that records the paths it was asked to open (or fails with
// `failure` when set). Restores all three, and removes the preview folder,
// when it goes.
#pragma once

#include <cstdlib>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/documents/pdf_files.hpp"

namespace qv::test {

class PreviewEnv {
public:
    explicit PreviewEnv(const std::string& tmpdir) {
        save("TMPDIR", old_tmpdir_);
        save("XDG_RUNTIME_DIR", old_runtime_);
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        documents::remove_preview_folder();
        documents::install_file_opener([this](const std::string& path) -> std::expected<void, std::string> {
            std::lock_guard lock(mutex_);
            if (!failure.empty()) return std::unexpected(failure);
            opened_.push_back(path);
            return {};
        });
    }
    ~PreviewEnv() {
        documents::install_file_opener({});
        documents::remove_preview_folder();
        restore("TMPDIR", old_tmpdir_);
        restore("XDG_RUNTIME_DIR", old_runtime_);
    }
    PreviewEnv(const PreviewEnv&) = delete;
    PreviewEnv& operator=(const PreviewEnv&) = delete;

    std::vector<std::string> opened() {
        std::lock_guard lock(mutex_);
        return opened_;
    }
    std::string failure;

private:
    static void save(const char* name, std::optional<std::string>& into) {
        if (const char* v = std::getenv(name)) into = v;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    std::optional<std::string> old_tmpdir_, old_runtime_;
    std::mutex mutex_;
    std::vector<std::string> opened_;
};

}  // namespace qv::test
