// Classes: the tree of tracking labels (departments, programs, funds) that
// lines, time entries and budget items can carry, with the list filter and
// the list row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// One class. `name` and `is_active` are required; the rest may be absent.
struct Class {
    std::optional<std::int64_t> id;          // absent when creating
    std::string name;                        // required; names need not be unique
    std::optional<std::string> description;
    std::optional<std::int64_t> parent_id;   // absent for a top-level class
    bool is_active = true;                   // required
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a read so that the edit form can
    // send it back as expectedRowVersion; never stored from a record.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(Class);

// The class list filter; an absent field does not filter. `search` matches
// name or description (LIKE with "%" around it, wildcards not escaped);
// `parent_id` keeps the direct children of that class only.
struct ClassFilter {
    std::optional<std::string> search;
    std::optional<bool> is_active;
    std::optional<std::int64_t> parent_id;
};
QV_JSON_RECORD_DECLARE(ClassFilter);

// Remote get_classes: a missing filter has every field absent.
struct ClassListArgs {
    ClassFilter filter;  // defaults to an empty filter
};
QV_JSON_RECORD_DECLARE(ClassListArgs);

// One line of the class list (written only): `depth` counts the ancestors (0
// at the top), `full_name` joins the names from the top ancestor down to the
// class with " > ".
struct ClassListEntry {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::int64_t> parent_id;
    std::optional<std::string> parent_name;
    bool is_active = false;
    std::int32_t depth = 0;
    std::string full_name;
    std::int64_t row_version = 0;  // the stored edit version the edit dialog sends back
};
QV_JSON_RECORD_DECLARE(ClassListEntry);

}  // namespace qv::models
