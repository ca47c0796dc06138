// What the commands may know of the program's window, behind a small
// interface the window shell fills at start (tests install their own): the
// window's native X11 id, its current title, and printing what its web view
// shows into a PDF file. Without a window (headless runs) there is none, and
// commands that need one are refused with kNoWindowText.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qv::lib {

// The refusal of a command that needs the window when the call did not come
// from the window's own web view.
inline constexpr const char* kNoWindowText = "This command needs the program's window.";

class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The window's X11 id; none under Wayland. Any thread.
    virtual std::optional<std::uint64_t> x11_window_id() const = 0;
    // The window's current title ("" when it cannot be read). Any thread; the
    // shell reads it on the main thread.
    virtual std::string title() const = 0;

    // How a render ends: none on success, else the engine's message.
    using RenderDone = std::function<void(std::optional<std::string> failure)>;
    // Starts printing the web view's page into the PDF file at `output_uri`
    // (a percent-encoded file URI) on the main thread, without a dialog, and
    // returns at once; `done` is called on the main thread when the render
    // ends, at most once (never when the render is dropped). The text of the
    // failure when the work cannot be handed to the main thread.
    virtual std::expected<void, std::string> render_view_to_pdf(const std::string& output_uri, RenderDone done) = 0;
};

// Installs (or, with null, removes) the window; thread-safe.
void install_window_host(std::shared_ptr<WindowHost> host);
// The installed window; null without one.
std::shared_ptr<WindowHost> window_host();

}  // namespace qv::lib
