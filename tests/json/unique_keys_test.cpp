// Reading with unique keys: a key repeated in any object of the text fails,
// wherever the object stands, while the ordinary reader keeps the last value.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "json/json.hpp"

namespace qv::json {
namespace {

struct UniqueKeysDoc {
    std::int64_t id = 0;
    Value extra;  // defaulted
};
QV_JSON_RECORD_DECLARE(UniqueKeysDoc);

}  // namespace
}  // namespace qv::json

#include "json/record.hpp"

namespace qv::json {
namespace {

QV_JSON_RECORD(UniqueKeysDoc, field("id", &Self::id), field("extra", &Self::extra, defaulted));

TEST(JsonUniqueKeys, RepeatedKeyAnywhereFailsOnlyWhenAsked) {
    struct Case {
        const char* text;
        const char* unique;  // message part, or null: reads
    };
    const Case cases[] = {
        {R"({"id":1,"extra":{"a":1,"b":{"a":2}}})", nullptr},
        {R"({"id":1,"extra":[{"a":1},{"a":1}]})", nullptr},
        {R"({"id":1,"extra":{"a":1,"a":2}})", "duplicate field `a` at line 1 column 27"},
        {R"({"id":1,"extra":[[{"k":{"z":0,"z":0}}]]})", "duplicate field `z`"},
        {R"({"id":1,"skipped":{"q":1,"q":1}})", "duplicate field `q`"},
        {R"({"id":1,"unknown":0,"unknown":0})", "duplicate field `unknown`"},
        {R"({"id":1,"id":1})", "duplicate field `id`"},
        {R"({"id":1,"extra":{"\u0061":1,"a":2}})", "duplicate field `a`"},
    };
    for (const Case& c : cases) {
        auto strict = read_text_unique_keys<UniqueKeysDoc>(c.text);
        if (!c.unique) {
            EXPECT_TRUE(strict) << c.text << ": " << strict.error().message();
        } else {
            ASSERT_FALSE(strict) << c.text;
            EXPECT_NE(strict.error().message().find(c.unique), std::string::npos)
                << c.text << ": " << strict.error().message();
        }
    }
    // The ordinary reader: a Value keeps the last of a repeated key.
    auto lenient = read_text<UniqueKeysDoc>(R"({"id":1,"extra":{"a":1,"a":2}})");
    ASSERT_TRUE(lenient);
    EXPECT_EQ(write(lenient->extra), R"({"a":2})");
    using Counts = std::map<std::string, int>;
    EXPECT_TRUE(read_text<Counts>(R"({"a":1,"a":2})"));
    EXPECT_FALSE(read_text_unique_keys<Counts>(R"({"a":1,"a":2})"));
}

}  // namespace
}  // namespace qv::json
