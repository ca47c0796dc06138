// The host's label commands through the remote frame: any signed-in user
// reads the giving and invoice texts; only an administrator changes or
// resets the giving texts.
#include <gtest/gtest.h>

#include <string>

#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// A missing key and a value that isn't a string both come back as "?", so a failed lookup shows up
// as a readable mismatch and not as a null dereference.
std::string label_text(const json::Value& labels, const char* key) {
    const json::Value* v = labels.find(key);
    return v && v->string_if() ? std::string(*v->string_if()) : std::string("?");
}

// The steps share one harness and build on each other: the default title is read first, then
// replaced, and the reset at the end has to bring it back.
TEST(LabelHandlers, EveryoneReadsOnlyAdministratorsChangeGivingLabels) {
    RemoteHarness h;
    const auto nobody = RemoteHarness::user(kNoAreas, kNoAreas);
    const auto admin = RemoteHarness::admin();

    EXPECT_EQ(label_text(h.ok(nobody, "get_giving_labels"), "statement_title"), "STATEMENT OF GIVING");
    EXPECT_NE(h.ok(nobody, "get_invoice_labels").find("title"), nullptr);
    // The caller holds all areas for reading and changing, so the refusal can come only from not
    // being an administrator.
    for (const char* command : {"update_giving_labels", "reset_giving_labels"}) {
        const auto e = h.err(RemoteHarness::user(kAllAreas, kAllAreas), command, R"({"labels":{}})");
        EXPECT_EQ(e.code, "not_permitted") << command;
        EXPECT_EQ(e.message, "Only an administrator can do that.") << command;
    }

    const auto saved = h.ok(admin, "update_giving_labels", R"({"labels":{"statement_title":"GIFTS"}})");
    EXPECT_EQ(label_text(saved, "statement_title"), "GIFTS");
    // The request named statement_title alone, yet the reply also carries the closing text, so a
    // partial update answers with the full set of labels.
    EXPECT_EQ(label_text(saved, "closing"), "With gratitude,");
    EXPECT_EQ(label_text(h.ok(nobody, "get_giving_labels"), "statement_title"), "GIFTS");
    EXPECT_EQ(h.err(admin, "update_giving_labels", "{}").message, "missing field `labels`");
    EXPECT_EQ(label_text(h.ok(admin, "reset_giving_labels"), "statement_title"), "STATEMENT OF GIVING");
    // Reading again as another user shows the reset was stored and not merely returned to the
    // administrator.
    EXPECT_EQ(label_text(h.ok(nobody, "get_giving_labels"), "statement_title"), "STATEMENT OF GIVING");
}

}  // namespace
}  // namespace qv::boundary
