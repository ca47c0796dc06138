// libFuzzer target for the JSON text reader. For any input:
//  - reading never crashes, hangs or reads out of bounds (sanitizers);
//  - a failure message ends with " at line L column C" inside the text;
//  - text that parses writes back to text that parses to the same value,
//    compact and indented alike;
//  - a record read from text writes back to text that reads to the same
//    record, and the parsed value of the same text never crashes the reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/io.hpp"
#include "json/record.hpp"

namespace fuzz {

enum class Kind { Alpha, Beta, Gamma };
QV_JSON_ENUM_DECLARE(Kind);

struct Item {
    std::int64_t id = 0;
    std::optional<std::string> name;
    double amount = 0;
    std::vector<std::uint32_t> codes;  // defaulted
};
QV_JSON_RECORD_DECLARE(Item);

struct Doc {
    std::string title;
    std::optional<Kind> kind;
    std::vector<Item> items;                  // defaulted
    std::map<std::string, bool> flags;        // defaulted
    qv::json::Value extra;                    // defaulted
    std::optional<std::int8_t> small;
    std::uint64_t count = 0;                  // defaulted
};
QV_JSON_RECORD_DECLARE(Doc);

QV_JSON_ENUM(Kind, {Self::Alpha, "alpha"}, {Self::Beta, "beta"}, {Self::Gamma, "gamma"});
QV_JSON_RECORD(Item,
    field("id", &Self::id),
    field("name", &Self::name),
    field("amount", &Self::amount),
    field("codes", &Self::codes, defaulted));
QV_JSON_RECORD(Doc,
    field("title", &Self::title),
    field("kind", &Self::kind),
    field("items", &Self::items, defaulted),
    field("flags", &Self::flags, defaulted),
    field("extra", &Self::extra, defaulted),
    field("small", &Self::small),
    field("count", &Self::count, defaulted | count));

[[noreturn]] void violated(const char* what, std::string_view detail) {
    std::fprintf(stderr, "fuzz check failed: %s\n%.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

void check_position(std::string_view text, const std::string& error) {
    const auto at = error.rfind(" at line ");
    if (at == std::string::npos) violated("message without position", error);
    unsigned long line = 0, column = 0;
    if (std::sscanf(error.c_str() + at, " at line %lu column %lu", &line, &column) != 2) violated("bad position", error);
    unsigned long lines = 1;
    for (char c : text) lines += c == '\n';
    if (line < 1 || line > lines || column > text.size()) violated("position outside the text", error);
}

template <class T>
std::string write(const T& x, bool indented = false) {
    std::string out;
    qv::json::detail::write_with(out, qv::json::codec_ops<T>, &x, indented);
    return out;
}

template <class T>
bool read(std::string_view text, T& out, std::string& error) {
    out = T{};
    return qv::json::detail::read_from_text(text, qv::json::codec_ops<T>, &out, error);
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;

    qv::json::Value v;
    if (read(text, v, error)) {
        const std::string compact = write(v);
        qv::json::Value again;
        if (!read(compact, again, error)) violated("written value does not parse", compact);
        if (!(again == v) || write(again) != compact) violated("value changed on the way back", compact);
        const std::string indented = write(v, true);
        if (!read(indented, again, error) || !(again == v)) violated("indented value changed", indented);
        Doc from_value;
        std::string ignored;
        (void)qv::json::detail::read_from_value(v, qv::json::codec_ops<Doc>, &from_value, ignored);
    } else {
        check_position(text, error);
    }

    Doc doc;
    if (read(text, doc, error)) {
        const std::string compact = write(doc);
        Doc again;
        if (!read(compact, again, error)) violated("written record does not read", compact + "\n" + error);
        if (write(again) != compact) violated("record changed on the way back", compact);
    } else {
        check_position(text, error);
    }
    return 0;
}
