/*
 * Builds the errors for a column that cannot be read: each public builder composes a message, and
 * layer_error gives them all the same code and flag, so only the text tells one from another.
 */
#include "repositories/rows/row_errors.hpp"

#include <string>

namespace qv::rows {

namespace {
constexpr int kSqliteError = 1;

DbError layer_error(std::string text) { return DbError{kSqliteError, std::move(text), false}; }
}  // namespace

std::string_view storage_class_name(db::ColumnType t) {
    switch (t) {
        case db::ColumnType::Integer: return "Integer";
        case db::ColumnType::Float: return "Real";
        case db::ColumnType::Text: return "Text";
        case db::ColumnType::Blob: return "Blob";
        case db::ColumnType::Null: return "Null";
    }
    // Reached only for a value outside the enumerators above; with no default in the switch, a
    // compiler can warn when a new enumerator is not handled.
    return "Null";
}

DbError invalid_column_index(int index) { return layer_error("Invalid column index: " + std::to_string(index)); }

DbError invalid_column_name(std::string_view name) {
    return layer_error("Invalid column name: " + std::string(name));
}

// A text value in column 2 called total gives "Invalid column type Text at index: 2, name: total".
DbError invalid_column_type(db::ColumnType type, int index, std::string_view column_name) {
    std::string m = "Invalid column type ";
    m += storage_class_name(type);
    m += " at index: " + std::to_string(index) + ", name: ";
    m += column_name;
    return layer_error(std::move(m));
}

DbError integer_out_of_range(std::int64_t value, int index) {
    return layer_error("Integer " + std::to_string(value) + " out of range at index " + std::to_string(index));
}

DbError conversion_error(db::ColumnType type, int index, std::string_view description) {
    std::string m = "Conversion error from type ";
    m += storage_class_name(type);
    m += " at index: " + std::to_string(index) + ", ";
    m += description;
    return layer_error(std::move(m));
}

}  // namespace qv::rows
