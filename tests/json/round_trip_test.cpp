// Round trip over every record declared with QV_JSON_RECORD in the linked
// program: filled with sample values, each record written compact, indented,
// built as a value and given in the array form reads back to the same text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "json/json.hpp"
#include "json/record.hpp"
#include "json/sources.hpp"

namespace qv::json {
namespace {

struct Holder {
    const detail::RegisteredRecord& r;
    void* p;
    explicit Holder(const detail::RegisteredRecord& rr) : r(rr), p(rr.create()) {}
    ~Holder() { r.destroy(p); }
};

std::string compact(const detail::RegisteredRecord& r, const void* p) {
    std::string out;
    detail::write_with(out, *r.ops, p, false);
    return out;
}

TEST(JsonRoundTrip, EveryDeclaredRecord) {
    const auto& records = detail::registered_records();
    ASSERT_GE(records.size(), 8u);
    for (const auto& r : records) {
        const RecordDesc& d = r.desc();
        for (std::uint64_t seed = 0; seed < 40; ++seed) {
            Holder x(r);
            Sampler sm(seed);
            r.ops->sample(sm, x.p);
            const std::string text = compact(r, x.p);

            Holder from_text(r);
            std::string error;
            ASSERT_TRUE(detail::read_from_text(text, *r.ops, from_text.p, error)) << d.name << ": " << error << "\n" << text;
            EXPECT_EQ(compact(r, from_text.p), text) << d.name;

            std::string indented;
            detail::write_with(indented, *r.ops, x.p, true);
            Holder from_indented(r);
            ASSERT_TRUE(detail::read_from_text(indented, *r.ops, from_indented.p, error)) << d.name << ": " << error;
            EXPECT_EQ(compact(r, from_indented.p), text) << d.name;

            Value built;
            r.ops->build(built, x.p);
            Holder from_value(r);
            ASSERT_TRUE(detail::read_from_value(built, *r.ops, from_value.p, error)) << d.name << ": " << error;
            EXPECT_EQ(compact(r, from_value.p), text) << d.name;

            // The array form: the built members in declaration order (only
            // when every read field is also written).
            bool all_written = true;
            Value array = Value::array();
            for (const FieldDesc& f : d.fields) {
                if (!f.read) continue;
                if (!f.written) {
                    all_written = false;
                    break;
                }
                // A field omitted while absent stands as null in the array form.
                const Value* member = built.find(f.key);
                EXPECT_TRUE(member || f.absent) << d.name << "." << f.key;
                array.push_back(member ? *member : Value());
            }
            if (!all_written) continue;
            Holder from_array(r);
            ASSERT_TRUE(detail::read_from_value(array, *r.ops, from_array.p, error)) << d.name << ": " << error;
            EXPECT_EQ(compact(r, from_array.p), text) << d.name;
            Holder from_array_text(r);
            ASSERT_TRUE(detail::read_from_text(write(array), *r.ops, from_array_text.p, error)) << d.name << ": " << error;
            EXPECT_EQ(compact(r, from_array_text.p), text) << d.name;
        }
    }
}

}  // namespace
}  // namespace qv::json
