/*
 * Maps the arguments of the currency commands from JSON keys to struct members, leaving their text
 * unchanged.
 */
#include "models/ledger/remote_currency_args.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(CodeArgs, field("code", &Self::code));
QV_JSON_RECORD(RateForDateArgs, field("from_code", &Self::from_code), field("to_code", &Self::to_code),
               field("date", &Self::date));

}  // namespace qv::models
