// Loading the GL driver ahead of the web view.
#pragma once

#include <thread>

namespace qv::shell {

// A thread that opens and initializes a surfaceless EGL display, which loads
// the GL driver the web view is about to load: the engine's own first EGL
// display (on the main thread, as the page's load starts) then finds the
// driver's libraries in memory. The display stays open for the life of the
// process (closing it would unload the driver). Without EGL, or when the
// display cannot be had, the thread just ends. Nothing waits for it but the
// destructor, so that the process never exits while the driver is loading.
class GlWarmup {
public:
    GlWarmup();
    GlWarmup(const GlWarmup&) = delete;
    GlWarmup& operator=(const GlWarmup&) = delete;
    ~GlWarmup();

private:
    std::thread thread_;
};

}  // namespace qv::shell
