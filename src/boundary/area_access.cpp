#include "boundary/area_access.hpp"

namespace qv::boundary {

std::optional<BoundaryError> check_area_access(const SessionActor& actor, Area area, AreaUse use) {
    if (actor.is_local) return std::nullopt;
    if (use == AreaUse::Change && has_area(actor.write_areas, area)) return std::nullopt;
    // Someone who may not even look is not told they may.
    if (!has_area(actor.read_areas, area)) return no_access_error(area_name(area));
    if (use == AreaUse::Read) return std::nullopt;
    return read_only_error(area_name(area));
}

bool may_read_area(const SessionActor& actor, Area area) {
    return !check_area_access(actor, area, AreaUse::Read).has_value();
}

}  // namespace qv::boundary
