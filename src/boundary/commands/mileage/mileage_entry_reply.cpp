/*
 * Wraps one trip in a successful reply through record_result.
 */
#include "boundary/commands/mileage/mileage_entry_reply.hpp"

namespace qv::boundary {

RemoteResult mileage_entry_reply(const models::MileageEntry& entry) { return record_result(entry); }

}  // namespace qv::boundary
