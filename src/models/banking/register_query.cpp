/*
 * Binds the register screen's query to its JSON keys.
 */
#include "models/banking/register_query.hpp"

#include "json/record.hpp"

namespace qv::models {

// With every field defaulted, {} reads as show "all", sort "date" and dir "desc", with no search
// or date bounds.
QV_JSON_RECORD(RegisterQuery,
               field("search", &Self::search, defaulted),
               field("from", &Self::from, defaulted),
               field("to", &Self::to, defaulted),
               field("show", &Self::show, defaulted),
               field("sort", &Self::sort, defaulted),
               field("dir", &Self::dir, defaulted));

}  // namespace qv::models
