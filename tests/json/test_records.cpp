/*
 * Ties the enumerators and data members of the test types to their JSON texts and keys, with flags
 * for fields that follow special rules. The round-trip test walks the registered records, fills
 * each with samples and reads back what was written. Field order matters: that test builds the
 * array form in the order listed here, so moving a line changes which element belongs to which
 * member.
 */
#include "json/test_records.hpp"

#include "json/record.hpp"

namespace qv::json::test {

QV_JSON_ENUM(One, {Self::Only, "only"});
QV_JSON_ENUM(Two, {Self::Left, "left"}, {Self::Right, "right"});
QV_JSON_ENUM(Color, {Self::Red, "red"}, {Self::Green, "green"}, {Self::Blue, "blue"});
// The values behind these names are -5 and 40, so a name cannot be found by using the value as an
// index from zero.
QV_JSON_ENUM(Sparse, {Self::Low, "low"}, {Self::High, "high"});

// `memo` may be absent because its type is optional, whereas `color` and `tags` may be absent
// because of their flag.
QV_JSON_RECORD(Line,
    field("id", &Self::id),
    field("description", &Self::description),
    field("memo", &Self::memo),
    field("quantity", &Self::quantity),
    field("color", &Self::color, defaulted),
    field("tags", &Self::tags, defaulted));

// With `c` left out, the array form has two elements, such as `[1,"x"]`; with it, three. Its
// initial value of 7 can be told apart from a zeroed member.
QV_JSON_RECORD(Trio,
    field("a", &Self::a),
    field("b", &Self::b),
    field("c", &Self::c, defaulted));

// An absent `b` has to keep its place in the array form, or `c` would be read as `b`: with `a` 1
// and `c` "x" the array is `[1,null,"x"]`.
QV_JSON_RECORD(Gap,
    field("a", &Self::a),
    field("b", &Self::b),
    field("c", &Self::c, defaulted));

// `u64` and `usize` have the same C++ type, so only the `count` flag tells them apart;
// `maybe_count` carries it on an optional.
QV_JSON_RECORD(Widths,
    field("i8", &Self::i8),
    field("i16", &Self::i16),
    field("i32", &Self::i32),
    field("i64", &Self::i64),
    field("u8", &Self::u8),
    field("u16", &Self::u16),
    field("u32", &Self::u32),
    field("u64", &Self::u64),
    field("usize", &Self::usize, count),
    field("f64", &Self::f64),
    field("flag", &Self::flag),
    field("maybe_count", &Self::maybe_count, count));

QV_JSON_RECORD(Figures,
    field("amount", &Self::amount, money),
    field("maybe_amount", &Self::maybe_amount, money),
    field("rate", &Self::rate));

// The flag is set on the field as a whole, here a list and a map of lists, while `rates` has the
// same type as `amounts` without it.
QV_JSON_RECORD(FigureLists,
    field("amounts", &Self::amounts, money),
    field("by_key", &Self::by_key, money),
    field("rates", &Self::rates));

// Two keys differ from their member names because C++ allows neither a hyphen nor the keyword
// `template` as an identifier.
QV_JSON_RECORD(Holder,
    field("one", &Self::one),
    field("two", &Self::two),
    field("color", &Self::color),
    field("sparse", &Self::sparse),
    field("line", &Self::line),
    field("lines", &Self::lines),
    field("trio", &Self::trio),
    field("counts", &Self::counts, defaulted),
    field("extra", &Self::extra, defaulted),
    field("balance-date", &Self::balance_date, defaulted),
    field("template", &Self::template_text, defaulted),
    field("grid", &Self::grid, defaulted),
    field("maybe_color", &Self::maybe_color));

// `secret` needs both flags: it is missing from written text, so reading that text back works only
// if it may be absent. As a field that is read but not written, it also makes the round-trip test
// skip the array form for this record.
QV_JSON_RECORD(Partial,
    field("id", &Self::id),
    field("computed", &Self::computed, not_read),
    field("secret", &Self::secret, not_written | defaulted));

// Seventy fields: `f0` to `f63` fill one 64-bit word, and `f64` to `f69` need a second.
QV_JSON_RECORD(Wide,
    field("f0", &Self::f0),
    field("f1", &Self::f1),
    field("f2", &Self::f2),
    field("f3", &Self::f3),
    field("f4", &Self::f4),
    field("f5", &Self::f5),
    field("f6", &Self::f6),
    field("f7", &Self::f7),
    field("f8", &Self::f8),
    field("f9", &Self::f9),
    field("f10", &Self::f10),
    field("f11", &Self::f11),
    field("f12", &Self::f12),
    field("f13", &Self::f13),
    field("f14", &Self::f14),
    field("f15", &Self::f15),
    field("f16", &Self::f16),
    field("f17", &Self::f17),
    field("f18", &Self::f18),
    field("f19", &Self::f19),
    field("f20", &Self::f20),
    field("f21", &Self::f21),
    field("f22", &Self::f22),
    field("f23", &Self::f23),
    field("f24", &Self::f24),
    field("f25", &Self::f25),
    field("f26", &Self::f26),
    field("f27", &Self::f27),
    field("f28", &Self::f28),
    field("f29", &Self::f29),
    field("f30", &Self::f30),
    field("f31", &Self::f31),
    field("f32", &Self::f32),
    field("f33", &Self::f33),
    field("f34", &Self::f34),
    field("f35", &Self::f35),
    field("f36", &Self::f36),
    field("f37", &Self::f37),
    field("f38", &Self::f38),
    field("f39", &Self::f39),
    field("f40", &Self::f40),
    field("f41", &Self::f41),
    field("f42", &Self::f42),
    field("f43", &Self::f43),
    field("f44", &Self::f44),
    field("f45", &Self::f45),
    field("f46", &Self::f46),
    field("f47", &Self::f47),
    field("f48", &Self::f48),
    field("f49", &Self::f49),
    field("f50", &Self::f50),
    field("f51", &Self::f51),
    field("f52", &Self::f52),
    field("f53", &Self::f53),
    field("f54", &Self::f54),
    field("f55", &Self::f55),
    field("f56", &Self::f56),
    field("f57", &Self::f57),
    field("f58", &Self::f58),
    field("f59", &Self::f59),
    field("f60", &Self::f60),
    field("f61", &Self::f61),
    field("f62", &Self::f62),
    field("f63", &Self::f63),
    field("f64", &Self::f64),
    field("f65", &Self::f65),
    field("f66", &Self::f66),
    field("f67", &Self::f67),
    field("f68", &Self::f68),
    field("f69", &Self::f69));

// With no fields to walk, the array form built by the round-trip test is an empty array.
QV_JSON_RECORD(Empty);

// `children` holds the record's own type; a leaf, with an empty list, ends the nesting and may
// leave the key out.
QV_JSON_RECORD(Tree,
    field("name", &Self::name),
    field("children", &Self::children, defaulted));

}  // namespace qv::json::test
