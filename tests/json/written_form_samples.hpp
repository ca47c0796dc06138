// The values the written-form test writes: for each business record one
// value with every field set and one with every optional field empty (and
// every list empty), each written compact and built as a value tree, with the
// record's reader; and the values of each enumeration written in order.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "json/record.hpp"

namespace qv::json::test {

// One record of the table: its two values written both ways, and its reader.
struct WrittenRow {
    std::string_view form;
    std::string record_name;    // the name the record's reader gives in its messages
    std::size_t field_count = 0;
    struct Written {
        std::string text;  // compact
        Value tree;        // built
    } full, empty;
    // Reads the record from text or from a tree and writes it compact again;
    // the error is the reader's message.
    std::function<std::expected<std::string, std::string>(std::string_view)> reread_text;
    std::function<std::expected<std::string, std::string>(const Value&)> reread_tree;
};

template <class T>
WrittenRow written_row(std::string_view form, const T& full, const T& empty) {
    WrittenRow r;
    r.form = form;
    r.record_name = record_desc<T>().name;
    r.field_count = record_desc<T>().fields.size();
    r.full = {write(full), build(full)};
    r.empty = {write(empty), build(empty)};
    r.reread_text = [](std::string_view text) -> std::expected<std::string, std::string> {
        auto x = read_text<T>(text);
        if (!x) return std::unexpected(x.error().message());
        return write(*x);
    };
    r.reread_tree = [](const Value& v) -> std::expected<std::string, std::string> {
        auto x = read<T>(v);
        if (!x) return std::unexpected(x.error().message());
        return write(*x);
    };
    return r;
}

// One enumeration: the texts its values are written as, in value order, and
// its reader.
struct EnumRow {
    std::string_view form;
    std::vector<std::string> written;  // each value written compact
    std::function<std::expected<std::string, std::string>(std::string_view)> reread_text;
};

template <DeclaredEnum E>
EnumRow enum_row(std::string_view form) {
    EnumRow r;
    r.form = form;
    const std::size_t n = enum_desc<E>().names.size();
    for (std::size_t i = 0; i < n; ++i) r.written.push_back(write(static_cast<E>(i)));
    r.reread_text = [](std::string_view text) -> std::expected<std::string, std::string> {
        auto e = read_text<E>(text);
        if (!e) return std::unexpected(e.error().message());
        return write(*e);
    };
    return r;
}

}  // namespace qv::json::test

namespace qv::models {

// One row per record of the test's table of forms, one per enumeration.
std::vector<json::test::WrittenRow> written_form_rows();
std::vector<json::test::EnumRow> written_enum_rows();

}  // namespace qv::models
