// The window that says why the books were not opened, shown instead of the
// main window: the refusal's title and text, a button for each offer and
// "Quit". Runs its own loop until the user answers or closes it.
#pragma once

#include <optional>
#include <string>

#include "lib/open_books.hpp"

namespace qv::shell {

// The offer the user took (its index in refusal.offers), or none for Quit or
// a closed window. Needs an initialised GTK.
std::optional<std::size_t> ask_about_refusal(const lib::StartRefusal& refusal);

// A plain message window with one "Close" button (a failed offer).
void tell_start_failure(const std::string& title, const std::string& text);

}  // namespace qv::shell
