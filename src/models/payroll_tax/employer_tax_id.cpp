/*
 * Maps the kept ID and the save argument to JSON; the lists treat state_code and local_tax_id as
 * independent keys and do not express the one-of-two rule.
 */
#include "models/payroll_tax/employer_tax_id.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(EmployerTaxId, field("state_code", &Self::state_code), field("local_tax_id", &Self::local_tax_id),
               field("name", &Self::name), field("employer_id", &Self::employer_id));

QV_JSON_RECORD(EmployerTaxIdArgs, field("state_code", &Self::state_code),
               field("local_tax_id", &Self::local_tax_id), field("employer_id", &Self::employer_id));

}  // namespace qv::models
