// The column-mapped import's outcome in its written form.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "models/import/import_result.hpp"

namespace qv::models {
namespace {

// Builds two results by position and compares their written text exactly, which fixes the key
// order and shows that an empty error list is written as `[]`.
TEST(ImportResultRecords, WrittenInKeyOrderWithErrorsNeverNull) {
    ImportResult none{"customers", 3, 3, 0, {}};
    EXPECT_EQ(json::write(none), R"({"entity_type":"customers","total_rows":3,"imported":3,"skipped":0,"errors":[]})");
    // The counts are written as given: 0 imported and 1 skipped do not add up to 2 rows, and
    // nothing adjusts them.
    ImportResult some{"bills", 2, 0, 1, {{4, "Vendor is required"}}};
    EXPECT_EQ(json::write(some), R"({"entity_type":"bills","total_rows":2,"imported":0,"skipped":1,)"
                                 R"("errors":[{"row":4,"message":"Vendor is required"}]})");
}

}  // namespace
}  // namespace qv::models
