/*
 * Starts a thread that loads EGL at run time and initializes one display, and joins it on
 * destruction. Each missing piece ends the thread quietly.
 */
#include "shell/gl_warmup.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

namespace qv::shell {
namespace {

void load_driver() {
    // Through dlopen, so the program needs no EGL of its own to link with.
    void* egl = ::dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (egl == nullptr) return;
    auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYPROC>(::dlsym(egl, "eglGetPlatformDisplay"));
    auto initialize = reinterpret_cast<PFNEGLINITIALIZEPROC>(::dlsym(egl, "eglInitialize"));
    if (get_display == nullptr || initialize == nullptr) return;
    EGLDisplay display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return;
    EGLint major = 0;
    EGLint minor = 0;
    // The result is not looked at: the call matters for what it loads. Neither the display nor the
    // library handle is closed.
    initialize(display, &major, &minor);
}

}  // namespace

GlWarmup::GlWarmup() : thread_(load_driver) {}

GlWarmup::~GlWarmup() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace qv::shell
