// The one grant check of the LAN host: whether a caller may read or change
// the rows of one area of the books. The session's command check, the report
// builder's sources (boundary/report_areas.hpp), the dashboard's parts and
// the attachments of a record all ask here, so a report, a summary or a file
// can't answer what the area's own commands would refuse.
#pragma once

#include <optional>

#include "boundary/errors.hpp"
#include "boundary/session_actor.hpp"

namespace qv::boundary {

enum class AreaUse : unsigned char { Read, Change };

// Passes (nothing) or `not_permitted`: reading needs the area in read_areas
// ("You don't have access to {area}."); changing needs it in write_areas
// ("You can look at {area}, but not change it.", or the reading refusal when
// the area is not even readable). An actor with is_local passes everything.
std::optional<BoundaryError> check_area_access(const SessionActor& actor, Area area, AreaUse use);

// Whether the actor may read the area's rows (is_local: always).
bool may_read_area(const SessionActor& actor, Area area);


}  // namespace qv::boundary
