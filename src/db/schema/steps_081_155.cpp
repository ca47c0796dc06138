#include "db/schema/step_list.hpp"

namespace qv::db {

// Placeholder until the later steps land.
std::span<const Step> steps_081_155() { return {}; }

}  // namespace qv::db
