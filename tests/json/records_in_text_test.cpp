// A member added at the end of the records inside a reply's text: which
// objects are records, where the member goes, and that every other byte of
// the text stays as it was.
#include "json/records_in_text.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "json/writer.hpp"

namespace qv::json::test {
namespace {

// `text` with "v" added to its records at `members`: "{index of the member}:{id}",
// or "no id" for a record without one.
std::optional<std::string> with_versions(std::string_view text, std::vector<std::string_view> members) {
    // The key "v" goes to the search as well as to the insertion below, since a record that
    // already holds it must stay as it is. "id" names the member whose integer comes back as
    // `r.id`.
    const auto found = find_records(text, members, "v", "id");
    // No result means the text is not one JSON value. A valid text without records, such as `42`,
    // takes the other path: `found` is empty and the text comes back unchanged.
    if (!found) return std::nullopt;
    // Runs parallel to `found`: entry i is the value for record i, so exactly one is appended per
    // record, even for a record that will not take it.
    std::vector<std::optional<Value>> values;
    for (const FoundRecord& r : *found)
        values.emplace_back(r.id ? Value(std::to_string(r.place) + ":" + std::to_string(*r.id)) : Value("no id"));
    // The positions in `found` belong to this very `text`, so both must be passed on together and
    // unaltered.
    return with_member_at_end(text, *found, values, "v");
}

// Each case runs the search and the insertion together and compares whole texts, so a changed
// space, escape or digit fails as surely as a misplaced member. The number before the colon is the
// place in `members`: with {"budget", "items"}, the record with id 2 in `items` gets "1:2". With
// no members named, the whole text is the record or the list of records, and the place is 0.
TEST(RecordsInText, TheMemberGoesAtTheEndOfEachRecordAtTheNamedPlaces) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string_view> members;
        std::string want;
    } cases[] = {
        {"a flat list", R"([{"id":1,"a":"x"},{"b":2,"id":2}])", {}, R"([{"id":1,"a":"x","v":"0:1"},{"b":2,"id":2,"v":"0:2"}])"},
        {"one record", R"({"name":"Cash","id":7})", {}, R"({"name":"Cash","id":7,"v":"0:7"})"},
        {"an empty record", R"({})", {}, R"({"v":"no id"})"},
        {"a record without an id", R"({"name":"x"})", {}, R"({"name":"x","v":"no id"})"},
        {"an empty list", R"([])", {}, R"([])"},
        {"a list member of an object", R"({"total":3,"items":[{"id":4},{"id":5}],"note":"x"})", {"items"},
         R"({"total":3,"items":[{"id":4,"v":"0:4"},{"id":5,"v":"0:5"}],"note":"x"})"},
        {"a record and its lines", R"({"budget":{"id":1,"name":"Plan"},"items":[{"id":2},{"id":3,"budget_id":1}]})",
         {"budget", "items"}, R"({"budget":{"id":1,"name":"Plan","v":"0:1"},"items":[{"id":2,"v":"1:2"},{"id":3,"budget_id":1,"v":"1:3"}]})"},
        {"members not named hold no records", R"({"budget":{"id":1},"other":{"id":9},"items":[{"id":8}]})", {"items"},
         R"({"budget":{"id":1},"other":{"id":9},"items":[{"id":8,"v":"0:8"}]})"},
        {"a named member absent or empty", R"({"items":[],"budget":null})", {"budget", "items"}, R"({"items":[],"budget":null})"},
        {"a record holding the key already", R"([{"id":1,"v":99},{"id":2}])", {}, R"([{"id":1,"v":99},{"id":2,"v":"0:2"}])"},
        {"the key held under an escaped name", R"([{"id":1,"\u0076":99}])", {}, R"([{"id":1,"\u0076":99}])"},
        {"an id under an escaped name", R"([{"\u0069d":6}])", {}, R"([{"\u0069d":6,"v":"0:6"}])"},
        {"the last of a repeated id", R"({"id":1,"id":2})", {}, R"({"id":1,"id":2,"v":"0:2"})"},
        {"elements that are no records", R"([1,"x",null,[{"id":1}],{"id":3},true])", {}, R"([1,"x",null,[{"id":1}],{"id":3,"v":"0:3"},true])"},
        {"a member that is no record", R"({"items":"none","budget":5})", {"budget", "items"}, R"({"items":"none","budget":5})"},
        {"a scalar reply", R"(42)", {}, R"(42)"},
        {"a list where a member is asked for", R"([{"id":1}])", {"items"}, R"([{"id":1}])"},
        {"objects inside a record are part of it", R"([{"id":1,"lines":[{"id":2}],"to":{"id":3}}])", {},
         R"([{"id":1,"lines":[{"id":2}],"to":{"id":3},"v":"0:1"}])"},
        {"texts with brackets, quotes and escapes",
         R"([{"name":"a}b{\"c\\","id":1,"memo":"[\"]\u00e9\ud83d\ude00 caf\u00e9"}])", {},
         R"([{"name":"a}b{\"c\\","id":1,"memo":"[\"]\u00e9\ud83d\ude00 caf\u00e9","v":"0:1"}])"},
        {"texts in UTF-8", "[{\"name\":\"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\",\"id\":2}]", {},
         "[{\"name\":\"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\",\"id\":2,\"v\":\"0:2\"}]"},
        {"numbers as written", R"([{"id":3,"amount":1.50,"big":123456789012345678901234,"e":1E2,"neg":-0}])", {},
         R"([{"id":3,"amount":1.50,"big":123456789012345678901234,"e":1E2,"neg":-0,"v":"0:3"}])"},
        {"the largest ids", R"([{"id":9223372036854775807},{"id":-9223372036854775808}])", {},
         R"([{"id":9223372036854775807,"v":"0:9223372036854775807"},{"id":-9223372036854775808,"v":"0:-9223372036854775808"}])"},
        {"ids that are no 64-bit integers", R"([{"id":9223372036854775808},{"id":2.0},{"id":"3"},{"id":[4]},{"id":null}])",
         {}, R"([{"id":9223372036854775808,"v":"no id"},{"id":2.0,"v":"no id"},{"id":"3","v":"no id"},{"id":[4],"v":"no id"},{"id":null,"v":"no id"}])"},
        {"white space kept", " [ { \"id\" : 1 } ,\n{ } ] \n", {}, " [ { \"id\" : 1 ,\"v\":\"0:1\"} ,\n{ \"v\":\"no id\"} ] \n"},
    };
    // The ASSERT guards the dereference of `got` and ends the whole test, so cases after it do not
    // run; a failed EXPECT lets the remaining cases go on.
    for (const auto& c : cases) {
        const auto got = with_versions(c.text, c.members);
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(*got, c.want) << c.name;
        // Readable as the text it was, with the member added.
        EXPECT_TRUE(parse(*got)) << c.name;
    }
}

// Being refused is different from finding no records: the result must be empty, not an empty list.
TEST(RecordsInText, TextThatIsNotOneValueFindsNothing) {
    // In order: no text, an unclosed list, a bracket too many, a trailing comma, a leading zero, a
    // raw control character in a string, a number beyond the range of a double, a UTF-8 sequence
    // cut short, and a second value after the first.
    for (const std::string_view bad : {"", "[{\"id\":1}", "[{\"id\":1}]]", "{\"id\":1,}", "[{\"id\":01}]", "{\"a\":\"\x01\"}",
                                       "[{\"id\":1e999}]", "{\"a\":\"\xc3\"}", "[1] 2"}) {
        EXPECT_FALSE(find_records(bad, {}, "v", "id")) << bad;
        // Naming a member that none of these texts has must not hide the error: `{"id":1,}` holds
        // no "items", yet it has to be refused, so parts outside the named members are checked
        // too.
        const std::string_view items[] = {"items"};
        EXPECT_FALSE(find_records(bad, items, "v", "id")) << bad;
    }
}

// One search result serves all three insertions, which works because each starts again from the
// unchanged `text`.
TEST(RecordsInText, OnlyTheRecordsGivenAValueChange) {
    const std::string text = R"([{"id":1},{"id":2},{"id":3}])";
    const auto found = find_records(text, {}, "row_version", "id");
    ASSERT_TRUE(found);
    // The arrays below are matched to the records by index, so the count has to hold before they
    // mean anything.
    ASSERT_EQ(found->size(), 3u);
    // Only the middle record has a value. The number has sixteen digits and must appear in the
    // text digit for digit, with no exponent or fraction.
    const std::optional<Value> values[] = {std::nullopt, Value(std::uint64_t{9007199254740991}), std::nullopt};
    EXPECT_EQ(with_member_at_end(text, *found, values, "row_version"),
              R"([{"id":1},{"id":2,"row_version":9007199254740991},{"id":3}])");
    // Fewer values than records: the others as they are.
    EXPECT_EQ(with_member_at_end(text, *found, std::span(values, 1), "row_version"), text);
    // A key and a value that need escapes are written escaped.
    const std::optional<Value> texts[] = {Value("a\"b"), std::nullopt, std::nullopt};
    // The key written here is not the one the search was given; it is the insertion that has to
    // escape both the key and the value.
    EXPECT_EQ(with_member_at_end(text, *found, texts, "k\"ey"), R"([{"id":1,"k\"ey":"a\"b"},{"id":2},{"id":3}])");
}

// A random text of a small alphabet that needs escapes and UTF-8.
std::string random_text(std::mt19937& rng) {
    // Each multi-byte piece is a complete UTF-8 character, so the pieces joined in any order are
    // still valid UTF-8. The last two put the texts of the real keys inside names and strings,
    // where they must not be taken for members.
    static const char* const pieces[] = {"a", "Z", " ", "\"", "\\", "}", "{", "]", ",", ":", "\n", "\x01",
                                         "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "row_version", "id"};
    std::string s;
    // Zero to seven pieces, so the empty string comes up as well.
    const int n = static_cast<int>(rng() % 8);
    for (int i = 0; i < n; ++i) s += pieces[rng() % std::size(pieces)];
    return s;
}

// Random lists of records written by the writer: the text with the member
// added is the text the writer gives for the same records with the member as
// their last key, and the records that had the key keep theirs.
TEST(RecordsInText, RandomListsGainExactlyTheMembersTheWriterWouldWrite) {
    // A fixed seed and plain remainders, without library distributions, give the same lists on
    // every run, so a failing round can be repeated.
    std::mt19937 rng(163);
    for (int round = 0; round < 300; ++round) {
        std::string text, want;
        // `in` builds the input and `out` the expected result. They must receive the same calls in
        // the same order, apart from the added member.
        Writer in(text), out(want);
        in.begin_array();
        out.begin_array();
        // Zero to five records; zero leaves an empty list, which must come back unchanged.
        const int records = static_cast<int>(rng() % 6);
        std::vector<std::optional<Value>> values;
        for (int r = 0; r < records; ++r) {
            in.begin_object();
            out.begin_object();
            const bool with_id = rng() % 4 != 0;
            const bool has_key = rng() % 5 == 0;
            const std::int64_t id = static_cast<std::int64_t>(rng() % 100000) - 50;
            // The loop below includes its upper bound, so this gives one to five members, never an
            // empty record.
            const int fields = static_cast<int>(rng() % 5);
            for (int f = 0; f <= fields; ++f) {
                // The id sits at the middle index: with `fields` 4 it is member 2, with 0 it is
                // the sole member. Other names end in "_" and their index, so they cannot repeat
                // within a record or equal "id" or "row_version".
                const std::string name = f == fields / 2 && with_id ? "id" : random_text(rng) + "_" + std::to_string(f);
                // Drawn before the loop over the two writers; drawing inside it would give each
                // writer different contents.
                const std::string words = random_text(rng);
                const double amount = static_cast<double>(rng() % 100000) / 100.0;
                for (Writer* w : {&in, &out}) {
                    w->key(name);
                    if (name == "id") w->i64(id);
                    else if (f % 3 == 0) w->string(words);
                    else if (f % 3 == 1) w->f64(amount);
                    else {
                        // The nested object has an "id" of its own but is not a record. When it is
                        // the last member the text ends in `}}`, and the new member belongs
                        // between the two braces.
                        w->begin_object();
                        w->key("id");
                        w->i64(id + 1);
                        w->end_object();
                    }
                }
            }
            // Both texts get the existing 5, so the expected result keeps it rather than the new
            // version.
            if (has_key) {
                for (Writer* w : {&in, &out}) {
                    w->key("row_version");
                    w->i64(5);
                }
            }
            const std::int64_t version = id * 3;
            // A value is supplied even when the record already has the key, which leaves it to the
            // insertion to pass that record over. An id of 7 gives 21; a record without an id gets
            // no value.
            values.emplace_back(with_id ? std::optional<Value>(Value(version)) : std::nullopt);
            if (with_id && !has_key) {
                out.key("row_version");
                out.i64(version);
            }
            in.end_object();
            out.end_object();
        }
        in.end_array();
        out.end_array();
        const auto found = find_records(text, {}, "row_version", "id");
        ASSERT_TRUE(found) << text;
        // Records without an id and records that already have the key count too; if either were
        // left out, later values would land on the wrong records.
        ASSERT_EQ(found->size(), static_cast<std::size_t>(records)) << text;
        EXPECT_EQ(with_member_at_end(text, *found, values, "row_version"), want) << text;
    }
}

}  // namespace
}  // namespace qv::json::test
