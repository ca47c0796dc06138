/*
 * Sets the JSON keys under which the start notice reaches the window.
 */
#include "models/company_files/start_notice.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(StartNotice,
    field("kind", &Self::kind),
    field("text", &Self::text),
    field("can_cancel_restore", &Self::can_cancel_restore));

}  // namespace qv::models
