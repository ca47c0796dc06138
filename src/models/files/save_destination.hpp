// Where a file the user saves goes: the path the desktop's file chooser gave,
// or, when the desktop has no file chooser service, the path the program chose
// in the user's documents folder (`in_documents`). No path: nothing to save
// (the dialog was cancelled, or no path could be made).
#pragma once

#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

struct SaveDestination {
    std::optional<std::string> path;
    bool in_documents = false;
};
QV_JSON_RECORD_DECLARE(SaveDestination);

}  // namespace qv::models
