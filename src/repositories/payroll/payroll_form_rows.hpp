// Row readers of the payroll form queries. Each stops at the first column
// that cannot be read as its type (a NULL in a required column, a text where
// a number belongs) and returns that error, which fails the calling query.
#pragma once

#include "db/db_error.hpp"
#include "models/payroll/payroll_form_pieces.hpp"

namespace qv::db {
class Stmt;
}

namespace qv::repo {

// By position: the pay date text, then one or more summed tax columns of
// that day; the liability is their sum.
DbResult<models::LiabilityDay> read_liability_day_row(const db::Stmt& st);

// By position: id, form_type, tax_year, channel, status, file_name,
// record_count, total_wages, generated_at, marked_submitted_at.
DbResult<models::PayrollFilingEntry> read_filing_row(const db::Stmt& st);

}  // namespace qv::repo
