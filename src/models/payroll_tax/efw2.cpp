/*
 * Binds the submitter options and the answer of a save to their JSON keys.
 */
#include "models/payroll_tax/efw2.hpp"

#include "json/record.hpp"

namespace qv::models {

// Only the two resubmission keys are defaulted, so a request that leaves both out reads as a first
// filing.
QV_JSON_RECORD(Efw2Options,
               field("user_id", &Self::user_id),
               field("employment_code", &Self::employment_code),
               field("contact_name", &Self::contact_name),
               field("contact_phone", &Self::contact_phone),
               field("contact_email", &Self::contact_email),
               field("resubmit", &Self::resubmit, defaulted),
               field("resub_wfid", &Self::resub_wfid, defaulted));

// total_wages is the one dollar amount and so the only money field; the counts and the filing id
// are plain integers.
QV_JSON_RECORD(Efw2FileResult,
               field("employee_count", &Self::employee_count),
               field("record_count", &Self::record_count),
               field("total_wages", &Self::total_wages, money),
               field("file_sha256", &Self::file_sha256),
               field("warnings", &Self::warnings),
               field("filing_id", &Self::filing_id));

}  // namespace qv::models
