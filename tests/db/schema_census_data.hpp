// The expected company schema after every step, as data for the census test.
//
// One line per column, in the table's final column order:
//   name TYPE [PK | PK1 PK2 ...] [AI] [CK] [NN] [UQ] [-> table [CASCADE | SETNULL]] [= default]
// PK: the primary key (PKn: part n of a composite key); AI: AUTOINCREMENT;
// CK: CHECK (id = 1); NN: NOT NULL; UQ: a UNIQUE column; "->": a declared
// reference to that table's id with its ON DELETE rule; "= x": the default as
// SQLite reports it (text in single quotes, datetime('now')).
// A line "UNIQUE a,b" is a unique constraint over several columns.
//
// Index lines: name table col[:DESC | :COLLATION],... [UNIQUE] [PARTIAL]
// (PARTIAL: "WHERE col IS NOT NULL" on the first column).
#pragma once

#include <span>
#include <string_view>

namespace qv::test {

struct CensusTable {
    std::string_view name;
    std::string_view columns;
};

// Settings, ledger, tracking, currency, budget and sales tax tables.
std::span<const CensusTable> census_tables_a();
// Customer, sales document, receivables, credit and deposit tables.
std::span<const CensusTable> census_tables_b();
// Vendor, item, purchase, bill and banking tables.
std::span<const CensusTable> census_tables_c();
// Employee, pay run and paycheck tables.
std::span<const CensusTable> census_tables_d();
// Payroll tax, project, time, mileage, sharing, file and mail tables.
std::span<const CensusTable> census_tables_e();

// The 172 named indexes, one per line.
std::string_view census_indexes();

}  // namespace qv::test
