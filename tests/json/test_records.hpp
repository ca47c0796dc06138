// Records used by the JSON layer's own tests: one of each field type and rule.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "json/value.hpp"

namespace qv::json::test {

enum class One { Only };
enum class Two { Left, Right };
enum class Color { Red, Green, Blue };
enum class Sparse { Low = -5, High = 40 };
QV_JSON_ENUM_DECLARE(One);
QV_JSON_ENUM_DECLARE(Two);
QV_JSON_ENUM_DECLARE(Color);
QV_JSON_ENUM_DECLARE(Sparse);

// Required, optional and defaulted fields of every common kind.
struct Line {
    std::int64_t id = 0;
    std::string description;
    std::optional<std::string> memo;
    double quantity = 0.0;
    Color color = Color::Green;  // defaulted
    std::vector<std::int64_t> tags;  // defaulted
};
QV_JSON_RECORD_DECLARE(Line);

// Three fields, the last defaulted: short and long array forms.
struct Trio {
    std::int64_t a = 0;
    std::string b;
    std::int32_t c = 7;  // defaulted
};
QV_JSON_RECORD_DECLARE(Trio);

// Optional element in the middle, required after it.
struct Gap {
    std::int64_t a = 0;
    std::optional<std::int64_t> b;
    std::optional<std::string> c;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(Gap);

struct Widths {
    std::int8_t i8 = 0;
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    std::uint64_t u64 = 0;
    std::uint64_t usize = 0;  // flagged count
    double f64 = 0.0;
    bool flag = false;
    std::optional<std::uint64_t> maybe_count;  // flagged count
};
QV_JSON_RECORD_DECLARE(Widths);

// Amounts beside a rate: `amount` and `maybe_amount` flagged money.
struct Figures {
    double amount = 0.0;
    std::optional<double> maybe_amount;
    double rate = 0.0;
};
QV_JSON_RECORD_DECLARE(Figures);

// Lists of amounts flagged money beside a list of rates.
struct FigureLists {
    std::vector<double> amounts;
    std::map<std::string, std::vector<double>> by_key;
    std::vector<double> rates;
};
QV_JSON_RECORD_DECLARE(FigureLists);

// Enumerations, nesting, maps, raw values, odd keys.
struct Holder {
    One one = One::Only;
    Two two = Two::Left;
    Color color = Color::Red;
    Sparse sparse = Sparse::High;
    Line line;
    std::vector<Line> lines;
    std::optional<Trio> trio;
    std::map<std::string, std::int64_t> counts;
    Value extra;
    std::string balance_date;     // key "balance-date"
    std::string template_text;    // key "template"
    std::vector<std::vector<double>> grid;
    std::optional<Color> maybe_color;
};
QV_JSON_RECORD_DECLARE(Holder);

// Written but not read, read but not written.
struct Partial {
    std::int64_t id = 0;
    std::string computed = "derived";  // not read
    std::string secret = "keep";       // not written
};
QV_JSON_RECORD_DECLARE(Partial);

// More fields than one 64-bit word of the seen-set.
struct Wide {
    std::int64_t f0 = 0;
    std::int64_t f1 = 1;
    std::int64_t f2 = 2;
    std::int64_t f3 = 3;
    std::int64_t f4 = 4;
    std::int64_t f5 = 5;
    std::int64_t f6 = 6;
    std::int64_t f7 = 7;
    std::int64_t f8 = 8;
    std::int64_t f9 = 9;
    std::int64_t f10 = 10;
    std::int64_t f11 = 11;
    std::int64_t f12 = 12;
    std::int64_t f13 = 13;
    std::int64_t f14 = 14;
    std::int64_t f15 = 15;
    std::int64_t f16 = 16;
    std::int64_t f17 = 17;
    std::int64_t f18 = 18;
    std::int64_t f19 = 19;
    std::int64_t f20 = 20;
    std::int64_t f21 = 21;
    std::int64_t f22 = 22;
    std::int64_t f23 = 23;
    std::int64_t f24 = 24;
    std::int64_t f25 = 25;
    std::int64_t f26 = 26;
    std::int64_t f27 = 27;
    std::int64_t f28 = 28;
    std::int64_t f29 = 29;
    std::int64_t f30 = 30;
    std::int64_t f31 = 31;
    std::int64_t f32 = 32;
    std::int64_t f33 = 33;
    std::int64_t f34 = 34;
    std::int64_t f35 = 35;
    std::int64_t f36 = 36;
    std::int64_t f37 = 37;
    std::int64_t f38 = 38;
    std::int64_t f39 = 39;
    std::int64_t f40 = 40;
    std::int64_t f41 = 41;
    std::int64_t f42 = 42;
    std::int64_t f43 = 43;
    std::int64_t f44 = 44;
    std::int64_t f45 = 45;
    std::int64_t f46 = 46;
    std::int64_t f47 = 47;
    std::int64_t f48 = 48;
    std::int64_t f49 = 49;
    std::int64_t f50 = 50;
    std::int64_t f51 = 51;
    std::int64_t f52 = 52;
    std::int64_t f53 = 53;
    std::int64_t f54 = 54;
    std::int64_t f55 = 55;
    std::int64_t f56 = 56;
    std::int64_t f57 = 57;
    std::int64_t f58 = 58;
    std::int64_t f59 = 59;
    std::int64_t f60 = 60;
    std::int64_t f61 = 61;
    std::int64_t f62 = 62;
    std::int64_t f63 = 63;
    std::int64_t f64 = 64;
    std::int64_t f65 = 65;
    std::int64_t f66 = 66;
    std::int64_t f67 = 67;
    std::int64_t f68 = 68;
    std::int64_t f69 = 69;
};
QV_JSON_RECORD_DECLARE(Wide);

struct Empty {};
QV_JSON_RECORD_DECLARE(Empty);

// A record that nests itself through a list.
struct Tree {
    std::string name;
    std::vector<Tree> children;  // defaulted
};
QV_JSON_RECORD_DECLARE(Tree);

}  // namespace qv::json::test
