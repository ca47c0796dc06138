// The host's reply carrying one trip, for the remote mileage handlers that
// answer with the stored trip (create, update, approve, get).
#pragma once

#include "boundary/handler.hpp"
#include "models/mileage/mileage_entry.hpp"

namespace qv::boundary {

// The trip as its record value (keys in ascending byte order, the status as
// its word). Building a value from a record cannot fail, so the reply is
// always the value; the remote error stays in the signature for handlers
// that pass it on unchanged.
RemoteResult mileage_entry_reply(const models::MileageEntry& entry);

}  // namespace qv::boundary
