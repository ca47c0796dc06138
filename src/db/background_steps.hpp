// Work an open company does in the background, a step at a time: each step
// runs on a thread of the company's own under one hold of the connection
// lock, and between steps the thread lets go of the lock and pauses, so that
// commands waiting for it go first and a command waits at most one step.
// The thread waits for the lock in turn with the commands (a short wait at a
// time, looking between waits whether the company is closing), so the work
// goes on while commands follow one another; it never holds the lock while
// it waits for anything else.
//
// Work that should not come between the commands of a burst (the several
// calls of one screen) starts its steps after a rest instead: once the pause
// is over it waits until no one has held the lock or waited for it for the
// pause's length, but at most 100 ms, so behind commands back to back the
// work still goes on.
//
// Keep one per open company as a shared state: a type derived from this one,
// default-made, naming its step (Database::shared_state<T>()).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qv::db {

class Connection;
class Database;

class BackgroundSteps {
public:
    // One step on the connection, its lock held: true when more is left to
    // do (the next step follows the pause), false when the work is done or
    // failed (the thread ends until the next wake). `waited` tells whether a
    // command waits for the lock meanwhile (a step may end early for it),
    // once the step has run as long as it waited for its own turn (up to
    // 60 ms): behind long commands back to back the work still goes on.
    using Waited = std::function<bool()>;
    using Step = std::function<bool(Connection&, const Waited& waited)>;
    // The same told of its turn, for a step that plans where it ends:
    // `waited` as above; `asked` whether a command waits for the lock now,
    // before the step's share has run out as after; `share_ends` when that
    // share runs out (from then on a waiting command makes `waited` true).
    struct Turn {
        Waited waited;
        Waited asked;
        std::chrono::steady_clock::time_point share_ends;
    };
    using TurnStep = std::function<bool(Connection&, const Turn& turn)>;

    // When a step may start: after the pause, or after the pause once the
    // lock has rested as long (see above).
    enum class Start { AfterPause, AfterRest };

    BackgroundSteps(TurnStep step, std::chrono::milliseconds pause, Start start = Start::AfterPause)
        : step_(std::move(step)), pause_(pause), start_(start) {}
    BackgroundSteps(Step step, std::chrono::milliseconds pause, Start start = Start::AfterPause)
        : BackgroundSteps([step = std::move(step)](Connection& conn, const Turn& turn) { return step(conn, turn.waited); },
                          pause, start) {}
    // A step that runs to its end whoever waits.
    BackgroundSteps(std::function<bool(Connection&)> step, std::chrono::milliseconds pause,
                    Start start = Start::AfterPause)
        : BackgroundSteps([step = std::move(step)](Connection& conn, const Waited&) { return step(conn); }, pause,
                          start) {}
    BackgroundSteps(const BackgroundSteps&) = delete;
    BackgroundSteps& operator=(const BackgroundSteps&) = delete;
    // Stops after the step under way (the company is closing).
    ~BackgroundSteps();

    // Work the thread does each time it starts, before it asks for the lock
    // for its first step, without the lock (it must not wait long: the
    // company's close waits for it). Set before the first wake.
    void before_steps(std::function<void(Database&)> work) { before_ = std::move(work); }

    // Starts the steps, unless they are running (they then take one more
    // look when they run out). `db` must outlive this state (it does: the
    // state is its own). Thread-safe; call with the connection lock or
    // without it.
    void wake(Database& db);

private:
    void run(Database& db);
    // Waits for the lock's rest (Start::AfterRest); false when the company
    // is closing meanwhile.
    bool await_rest(Database& db);

    TurnStep step_;
    std::function<void(Database&)> before_;
    std::chrono::milliseconds pause_;
    Start start_;
    std::mutex mutex_;
    std::condition_variable woken_;
    std::thread thread_;
    bool running_ = false;
    bool wanted_ = false;
    bool stop_ = false;
};

}  // namespace qv::db
