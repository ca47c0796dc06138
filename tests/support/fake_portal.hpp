// A private session bus with the stand-in portal of fake_portal/fake_portal.py
// for the dialog and print tests. The bus (`dbus-daemon --session`) and the
// portal are started by the fixture and stopped with it; while it lives,
// DBUS_SESSION_BUS_ADDRESS names the private bus. `with_portal` false keeps
// the bus empty (no portal service on it).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/support_dir.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace qv::test {

// Start order matters: the bus comes up first, because the portal takes the bus address from the
// environment it inherits. `dir_` is the meeting point with the portal, which gets its path as an
// argument.
class FakePortal {
public:
    explicit FakePortal(bool with_portal = true) {
        // An unset variable leaves `old_address_` empty, and the destructor then unsets it again
        // instead of restoring a value.
        if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS")) old_address_ = a;
        const std::string log = (dir_ / "bus-address").string();
        // `--nofork` keeps the daemon as the direct child, so `bus_` is the pid to signal and wait
        // for.
        bus_ = spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1", "--address=unix:tmpdir=/tmp"},
                     log);
        wait_for([&] {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            const std::string all = text.str();
            // The file may be read before the daemon has written its address; the newline shows
            // that the line is complete.
            if (all.find('\n') == std::string::npos) return false;
            address_ = all.substr(0, all.find('\n'));
            return !address_.empty();
        });
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        if (with_portal) {
            const std::string script =
                qv::test::support_dir() + "/fake_portal/fake_portal.py";
            portal_ = spawn({"/usr/bin/python3", script, dir_.path().string()}, (dir_ / "portal.log").string());
            ready_ = wait_for([&] { return std::filesystem::exists(dir_ / "ready"); });
        } else {
            ready_ = !address_.empty();
        }
    }
    ~FakePortal() {
        // The portal is stopped before the bus it is connected to. The check for a positive pid
        // matters: kill() with -1 would signal every process the user may signal, and 0 the test's
        // own process group.
        for (pid_t pid : {portal_, bus_}) {
            if (pid <= 0) continue;
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        if (old_address_.empty()) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        else ::setenv("DBUS_SESSION_BUS_ADDRESS", old_address_.c_str(), 1);
    }
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    bool ready() const { return ready_; }
    // The answers of the next calls, as JSON: [{"code":0,"uris":[...]}, ...].
    void script(const std::string& json) { std::ofstream(dir_ / "script.json") << json; }
    // One JSON line per call received so far.
    std::vector<std::string> calls() const {
        // A missing file reads as no calls.
        std::vector<std::string> out;
        std::ifstream in(dir_ / "calls.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    const TempDir& dir() const { return dir_; }

private:
    // Takes `args` by value because argv points into these strings, which must live until
    // posix_spawnp returns. Gives -1 when the program can't be started.
    static pid_t spawn(std::vector<std::string> args, const std::string& out_file) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Runs after the open above, so stderr joins stdout in `out_file`; in the other order it
        // would go to the test's own stdout.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    template <class F>
    static bool wait_for(F done) {
        // Polls every 20 ms for up to 20 seconds, on the steady clock so that a change of the
        // system time can't shorten or stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Destroyed after the destructor's body, when both children have already been waited for.
    TempDir dir_;
    std::string old_address_, address_;
    pid_t bus_ = -1, portal_ = -1;
    bool ready_ = false;
};

}  // namespace qv::test
