// Keeps the main window's size, position, maximised, full-screen, visible and
// decorated state in ".window-state.json" in the shell's configuration folder
// ($XDG_CONFIG_HOME/<identifier>), and restores it when the window opens.
//
// File: {"main":{"width":W,"height":H,"x":X,"y":Y,"maximized":B,"visible":B,
//        "decorated":B,"fullscreen":B}}. A missing or unreadable file means
// the window opens with its configured defaults.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "json/declare.hpp"

typedef struct _GtkWindow GtkWindow;

namespace qv::shell {

struct WindowState {
    int width = 0;
    int height = 0;
    std::optional<int> x;
    std::optional<int> y;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
};
QV_JSON_RECORD_DECLARE(WindowState);

inline constexpr const char* kWindowStateFile = ".window-state.json";

std::filesystem::path window_state_path(std::string_view identifier);

std::optional<WindowState> load_window_state(const std::filesystem::path& file, std::string_view label);
// Replaces the window's entry, keeping those of other windows (the file is
// written beside the old one first, then renamed). Errors are
// written to standard error; the window state is a convenience, never fatal.
void save_window_state(const std::filesystem::path& file, std::string_view label, const WindowState& state);

// Restores `state` on `window` (before it is shown) and keeps tracking the
// window's changes; the state is written when the window is closed.
void track_window_state(GtkWindow* window, std::filesystem::path file, std::string label, int min_width,
                        int min_height);

}  // namespace qv::shell
