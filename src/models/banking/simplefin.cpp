/*
 * Binds the bank-feed connection to its JSON keys; access_url is included, so JSON written from
 * this record carries the credential.
 */
#include "models/banking/simplefin.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(SimplefinConnection,
               field("access_url", &Self::access_url),
               field("is_active", &Self::is_active),
               field("last_synced_at", &Self::last_synced_at),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at));

}  // namespace qv::models
