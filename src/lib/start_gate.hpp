// The page's calls that arrive before the start has finished. The window
// starts loading the page while the setup hook opens the books, and a
// question the hook asks (another copy holds the books: open them read-only?)
// runs the window's event loop, which delivers the page's first calls; they
// must not run on a program without its books (they would be told "The
// company database is not open." and the page would show a lock screen).
// While the gate is closed every call is kept; opening it runs the kept calls
// in the order they came, then lets later ones through at once. A gate never
// closed (tests, tools) lets every call through.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace qv::lib {

class StartGate {
public:
    // From now on calls wait for open().
    void close();
    // Runs `call` now when the gate is open; else keeps it for open().
    void pass(std::function<void()> call);
    // Runs the kept calls on this thread, in arrival order (calls passed
    // meanwhile wait their turn behind them), then opens the gate.
    void open();
    bool closed() const;

private:
    mutable std::mutex mutex_;
    bool closed_ = false;
    std::vector<std::function<void()>> kept_;
};

}  // namespace qv::lib
