/*
 * Binds the bridge's institution entry, the setup token and the conversion arguments to the exact
 * keys their senders use.
 */
#include "models/banking/feed_args.hpp"

#include "json/record.hpp"

namespace qv::models {

// The key "sfin-url" has a hyphen, which no C++ member name can hold, so key and member differ
// here.
QV_JSON_RECORD(SimplefinOrganization,
               field("domain", &Self::domain),
               field("name", &Self::name),
               field("sfin-url", &Self::sfin_url),
               field("url", &Self::url),
               field("id", &Self::id));

QV_JSON_RECORD(TokenArgs, field("setup_token", &Self::setup_token));

QV_JSON_RECORD(ConvertArgs,
               field("from_code", &Self::from_code),
               field("to_code", &Self::to_code),
               field("amount", &Self::amount, money),
               field("date", &Self::date));

}  // namespace qv::models
