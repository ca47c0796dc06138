// The printing commands' test hook: how long print_view waits for the web
// view's render (30 s unless a test shortens it; zero or less restores it).
#pragma once

#include <chrono>

namespace qv::commands {

void set_print_render_deadline(std::chrono::milliseconds deadline);

}  // namespace qv::commands
