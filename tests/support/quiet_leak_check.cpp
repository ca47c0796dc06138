// After the last case, lets the threads the cases left ending (a LAN host's
// detached sessions and accept loop once it is stopped) be gone, then, in a
// sanitizer build, runs LeakSanitizer's leak check there instead of at exit.
//
// The check stops every thread and reads its stack and thread-local blocks.
// At exit it can run while such threads are still ending, or while the
// static worker pools' threads are being joined, and a run has seen its
// tracer die there ("Tracer caught signal 11") after every case had passed.
// Here the only threads left are the pools' idle workers. The check runs
// once: the one at exit is then skipped.
//
// The wait ends when no thread has ended for 250 ms, or after 10 s. Builds
// without AddressSanitizer have no leak check and leave this out.
#if defined(__SANITIZE_ADDRESS__)
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <sanitizer/lsan_interface.h>

namespace {

// The ids of the process's threads.
std::set<std::string> thread_ids() {
    std::set<std::string> ids;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec))
        ids.insert(entry.path().filename().string());
    return ids;
}

class QuietLeakCheck : public ::testing::Environment {
public:
    void TearDown() override {
        using clock = std::chrono::steady_clock;
        const auto deadline = clock::now() + std::chrono::seconds(10);
        auto last_change = clock::now();
        std::set<std::string> ids = thread_ids();
        while (clock::now() < deadline && clock::now() - last_change < std::chrono::milliseconds(250)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::set<std::string> now = thread_ids();
            if (now != ids) {
                ids = std::move(now);
                last_change = clock::now();
            }
        }
        __lsan_do_leak_check();
    }
};

[[maybe_unused]] ::testing::Environment* const kQuietLeakCheck =
    ::testing::AddGlobalTestEnvironment(new QuietLeakCheck);

}  // namespace
#endif
