// The failures of reading one column of a result row, with the texts the user
// reads (after the database-error mapper puts "Database error: " before them).
// They are raised by the row-reading layer, not by SQLite: code SQLITE_ERROR,
// `reported_by_sqlite` false, so they are never taken for a damaged file.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/db_error.hpp"
#include "db/statement.hpp"

namespace qv::rows {

// "Null", "Integer", "Real", "Text" or "Blob".
std::string_view storage_class_name(db::ColumnType t);

// "Invalid column index: {index}"
DbError invalid_column_index(int index);
// "Invalid column name: {name}" (the name as requested)
DbError invalid_column_name(std::string_view name);
// "Invalid column type {type} at index: {index}, name: {name}" ({name} as SQLite reports it)
DbError invalid_column_type(db::ColumnType type, int index, std::string_view column_name);
// "Integer {value} out of range at index {index}"
DbError integer_out_of_range(std::int64_t value, int index);
// "Conversion error from type {type} at index: {index}, {description}"
DbError conversion_error(db::ColumnType type, int index, std::string_view description);

}  // namespace qv::rows
