/*
 * Checks the reply built from one trip as text and by reading it back into a record.
 */
#include <gtest/gtest.h>

#include "boundary/commands/mileage/mileage_entry_reply.hpp"
#include "json/json.hpp"

namespace {

TEST(MileageEntryReply, TheTripAsItsRecordValueWithTheStatusWord) {
    qv::models::MileageEntry trip;
    trip.id = 4;
    trip.entry_date = "2026-03-02";
    trip.distance = 12.5;
    trip.status = qv::models::MileageStatus::Reimbursed;
    auto reply = qv::boundary::mileage_entry_reply(trip);
    ASSERT_TRUE(reply);
    const std::string text = qv::json::write(*reply);
    // Keys are written in alphabetical order, so the unset fields lead as nulls; adding a field
    // that sorts before distance changes this prefix.
    EXPECT_TRUE(text.starts_with(R"({"created_at":null,"customer_id":null,"customer_name":null,"distance":12.5,)")) << text;
    EXPECT_NE(text.find(R"("status":"reimbursed")"), std::string::npos) << text;
    auto back = qv::json::read<qv::models::MileageEntry>(*reply);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, 4);
}

}  // namespace
