/*
 * Ties the party search's arguments and its answers to JSON.
 */
#include "models/sales/party_choice.hpp"

#include "json/record.hpp"

namespace qv::models {

// Without `is_active` a party reads as active.
QV_JSON_RECORD(PartyChoice, field("id", &Self::id), field("name", &Self::name),
               field("is_active", &Self::is_active, defaulted));

// All four may be left off; [null, null, 7] asks for party 7.
QV_JSON_RECORD(PartyChoiceArgs, field("text", &Self::text, defaulted), field("limit", &Self::limit, defaulted),
               field("id", &Self::id, defaulted), field("owing", &Self::owing, defaulted));

}  // namespace qv::models
