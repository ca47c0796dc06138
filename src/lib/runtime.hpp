// The asynchronous runtime: one fixed pool of worker threads per process, and
// the hook through which work finished on a worker is handed back to the main
// thread.
//
// WORKER POOL
//   Created on the first `spawn` (at the latest by the first asynchronous
//   command) and kept until the process ends. Its size is fixed at creation:
//   the machine's hardware threads, at least 2 and at most 8. Tasks run in the
//   order they were spawned as workers become free; side by side, so they
//   finish in any order. A task is detached: nothing waits for it or cancels
//   it. At the program's end (`end_workers`, before the states the tasks use
//   are destroyed; else at process exit) the pool stops taking tasks, drops
//   the ones not yet started, and joins the workers once their running tasks
//   end.
//
// MAIN-THREAD POSTER
//   The web view may only be touched on the main thread, so asynchronous
//   commands settle their replies through `post_to_main`. The window shell
//   installs its poster once, before the first command is dispatched:
//
//     qv::lib::set_main_thread_poster([](std::function<void()> fn) {
//         auto* heap = new std::function<void()>(std::move(fn));
//         g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer p) -> gboolean {
//             (*static_cast<std::function<void()>*>(p))();
//             return G_SOURCE_REMOVE;
//         }, heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
//     });
//
//   The poster is called on a worker thread and must queue `fn` to run exactly
//   once on the main thread (it must not run it in place). Without a poster
//   (headless: tests, the import tool) `post_to_main` runs `fn` at once on the
//   calling thread, so replies of asynchronous commands settle on the worker.
//   Installing is thread-safe; an empty function removes the poster again.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace qv::lib {

using MainThreadTask = std::function<void()>;
using MainThreadPoster = std::function<void(MainThreadTask)>;

// Installs (or, with an empty function, removes) the main-thread poster.
void set_main_thread_poster(MainThreadPoster poster);

// Hands `fn` to the main thread through the installed poster, or runs it here
// when none is installed.
void post_to_main(MainThreadTask fn);

// Queues `task` on the worker pool, creating the pool on first use.
void spawn(std::function<void()> task);

// Ends the pool for the rest of the process: no task starts any more (those
// waiting are dropped: their replies never settle, and a later spawn drops
// its task), and the running ones are waited for, `limit` at most. True when
// none runs any more (the workers are then joined), also when the pool was
// never made; false when some still ran at the limit (they go on: the
// states they use must then outlive them).
bool end_workers(std::chrono::milliseconds limit);

// The number of worker threads (creates the pool when it does not exist yet).
std::size_t worker_count();

}  // namespace qv::lib
