#include <gtest/gtest.h>

#include "repositories/attachments/attachment_rows.hpp"
#include "support/company_db.hpp"

namespace {

using namespace qv::attachments;

class AttachmentRows : public ::testing::Test {
protected:
    void SetUp() override {
        company.exec(
            "INSERT INTO attachments (id, entity_type, entity_id, file_name, original_name, file_path, file_size, "
            "mime_type, description, is_encrypted, uploaded_by, created_at) VALUES "
            "(1, 'invoice', 7, 'a1.pdf', 'quote.pdf', '/c/attachments/a1.pdf', 1200, 'application/pdf', "
            " 'signed quote', 0, 'pat', '2026-01-02 10:00:00'),"
            "(2, 'invoice', 7, 'a2.png', 'photo.png', '/c/attachments/a2.png', 50, NULL, NULL, 2, NULL, "
            " '2026-03-01 09:00:00'),"
            "(3, 'Invoice', 7, 'a3.txt', 'other.txt', '/c/attachments/a3.txt', 1, NULL, NULL, 0, NULL, "
            " '2026-04-01 09:00:00'),"
            "(4, 'invoice', 8, 'a4.txt', 'x.txt', '/c/attachments/a4.txt', 1, NULL, NULL, 0, NULL, "
            " '2026-05-01 09:00:00')");
    }
    qv::test::CompanyDb company;
};

TEST_F(AttachmentRows, LoadsOneWholeRowOrNone) {
    auto a = load_attachment(company.db(), 1);
    ASSERT_TRUE(a) << a.error();
    ASSERT_TRUE(*a);
    const AttachmentRow expected{1,  "invoice",        7,       "a1.pdf",  "quote.pdf", "/c/attachments/a1.pdf",
                                 1200, "application/pdf", "signed quote", false, "pat", "2026-01-02 10:00:00"};
    EXPECT_EQ(**a, expected);

    auto two = load_attachment(company.db(), 2);
    ASSERT_TRUE(two && *two);
    EXPECT_TRUE((*two)->is_encrypted) << "any non-zero value";
    EXPECT_FALSE((*two)->mime_type);

    auto none = load_attachment(company.db(), 99);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

TEST_F(AttachmentRows, UnreadableRowGivesTheDatabaseText) {
    company.exec("UPDATE attachments SET is_encrypted = NULL WHERE id = 1");
    auto a = load_attachment(company.db(), 1);
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error(), "Invalid column type Null at index: 9, name: is_encrypted");

    company.exec("UPDATE attachments SET created_at = NULL WHERE id = 2");
    auto l = list_attachments(company.db(), "invoice", 7);
    ASSERT_FALSE(l);
    EXPECT_EQ(l.error(), "Invalid column type Null at index: 5, name: created_at");
}

TEST_F(AttachmentRows, ListsOneRecordsAttachmentsNewestFirst) {
    auto l = list_attachments(company.db(), "invoice", 7);
    ASSERT_TRUE(l) << l.error();
    const std::vector<AttachmentSummary> expected = {
        {2, "photo.png", 50, std::nullopt, std::nullopt, "2026-03-01 09:00:00"},
        {1, "quote.pdf", 1200, "application/pdf", "signed quote", "2026-01-02 10:00:00"},
    };
    EXPECT_EQ(*l, expected) << "entity type compared case-sensitively";

    auto empty = list_attachments(company.db(), "bill", 7);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

}  // namespace
