// Small checks shared by the record tests: a record's keys in declaration
// order, and the error text of reading one from a value or from text (empty
// when the reading succeeds).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "json/record.hpp"

namespace qv::test {

inline std::vector<std::string_view> keys_of(const json::RecordDesc& d) {
    std::vector<std::string_view> out;
    for (const json::FieldDesc& f : d.fields) out.push_back(f.key);
    return out;
}

template <class T>
std::string value_error(std::string_view text) {
    auto v = json::parse(text);
    if (!v) return "(unparsable test text)";
    auto r = json::read<T>(*v);
    return r ? std::string() : r.error().message();
}

template <class T>
std::string text_error(std::string_view text) {
    auto r = json::read_text<T>(text);
    return r ? std::string() : r.error().message();
}

}  // namespace qv::test
