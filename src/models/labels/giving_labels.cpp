#include "models/labels/giving_labels.hpp"

#include "json/record.hpp"

namespace qv::models {

GivingLabels default_giving_labels() { return GivingLabels{}; }

QV_JSON_RECORD(GivingLabels,
               field("statement_title", &Self::statement_title, defaulted),
               field("receipt_title", &Self::receipt_title, defaulted),
               field("donor", &Self::donor, defaulted),
               field("intro", &Self::intro, defaulted),
               field("acknowledgment", &Self::acknowledgment, defaulted),
               field("closing", &Self::closing, defaulted));

}  // namespace qv::models
