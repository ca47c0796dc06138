/*
 * Checks the helpers that turn plain results and file bytes into JSON and read file bytes back,
 * from base64 text or, where the caller's flag permits, from an array of numbers.
 */
#include "boundary/handler.hpp"

#include <gtest/gtest.h>

namespace qv::boundary {
namespace {

TEST(RemoteHandlerHelpers, PlainResultsAndFileBytes) {
    EXPECT_EQ(json::write(integer_result(-42)), "-42");
    EXPECT_EQ(json::write(to_json_result(std::string("a\"b"))), R"("a\"b")");
    EXPECT_EQ(json::write(to_json_result(std::vector<std::string>{"x", "y"})), R"(["x","y"])");
    const std::uint8_t pdf[] = {37, 80, 68, 70};
    EXPECT_EQ(json::write(pdf_result_json(pdf)), R"("JVBERg==")");

    auto ok = bytes_from_json(json::Value("JVBERg=="), "file_data_base64", false);
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, (std::vector<std::uint8_t>{37, 80, 68, 70}));
    json::Value array = json::Value::array();
    for (int b : {0, 255}) array.push_back(b);
    auto from_array = bytes_from_json(array, "file_data", true);
    ASSERT_TRUE(from_array);
    EXPECT_EQ(*from_array, (std::vector<std::uint8_t>{0, 255}));

    // Strict base64 only: no white space, no stray bits, no array where none is allowed.
    for (const char* bad : {"JVBE Rg==", "JVBERg==\n", "JVBERh==", "JVBERg=", "JVB?"}) {
        // The last 4 bits before == carry no data and must be zero: g stands for 100000 and h for
        // 100001, so JVBERh== is refused although its data bits are those of JVBERg==.
        auto r = bytes_from_json(json::Value(bad), "file_data_base64", true);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().code, "invalid_args");
    }
    json::Value too_big = json::Value::array();
    too_big.push_back(256);
    EXPECT_FALSE(bytes_from_json(too_big, "file_data", true));
    // This array was read without trouble above; only the false flag refuses it.
    EXPECT_FALSE(bytes_from_json(array, "file_data_base64", false));
    EXPECT_FALSE(bytes_from_json(json::Value(7), "file_data_base64", true));
}

}  // namespace
}  // namespace qv::boundary
