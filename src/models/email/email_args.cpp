/*
 * Both argument records expect their payload nested under one "request" key.
 */
#include "models/email/email_args.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(EntityEmailArgs, field("request", &Self::request));
QV_JSON_RECORD(TestArgs, field("request", &Self::request));

}  // namespace qv::models
