/*
 * Field tables for the health check, rebuild, table count and spreadsheet row records. A rebuild
 * report writes its `damaged` list through the DamagedTable table, so both change together.
 */
#include "models/company_files/maintenance_records.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(DatabaseHealthReport,
    field("ok", &Self::ok),
    field("messages", &Self::messages),
    field("repairable_by_reindex", &Self::repairable_by_reindex),
    field("depth", &Self::depth));

QV_JSON_RECORD(DamagedTable,
    field("table", &Self::table),
    field("rows_copied", &Self::rows_copied),
    field("damaged_ranges", &Self::damaged_ranges));

QV_JSON_RECORD(RebuildReport,
    field("path", &Self::path),
    field("tables_copied", &Self::tables_copied),
    field("rows_copied", &Self::rows_copied),
    field("damaged", &Self::damaged),
    field("integrity_ok", &Self::integrity_ok),
    field("integrity_messages", &Self::integrity_messages));

QV_JSON_RECORD(TableSummary,
    field("name", &Self::name),
    field("row_count", &Self::row_count));

// `defaulted` lets a plain row such as {"cells": ["a"]} arrive without "bold", which then stays
// false.
QV_JSON_RECORD(OdsRow,
    field("cells", &Self::cells),
    field("bold", &Self::bold, defaulted));

}  // namespace qv::models
