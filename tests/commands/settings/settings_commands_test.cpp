/*
 * Runs the company and app settings commands and compares their replies, refusals and stored rows.
 * Most tests read the full settings as JSON, change a few keys and send the whole object back, the
 * way a form would, since the update takes a complete record and not a set of changes. Refusals
 * are followed by a fresh read to show that nothing was stored. The logo preview test is apart
 * from this: it calls its function directly on files in a temporary folder.
 */
#include "commands/settings/settings_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "models/settings/nonprofit_wording.hpp"
#include "support/company_db.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_dir.hpp"

namespace qv::commands {
namespace {

class SettingsCommandsTest : public test::CompanyCommandsTest {
protected:
    // Gives the current settings as JSON that a test can alter and send back. If the read fails,
    // the failure is recorded and an empty value returned, so callers need no check of their own.
    json::Value settings_json() {
        auto r = call("get_company_settings");
        EXPECT_TRUE(r.ok) << r.body;
        auto v = json::parse(r.body);
        EXPECT_TRUE(v);
        return v ? *v : json::Value();
    }

    // Answers -1 when the query fails, so a failed read cannot pass for a count of zero. The
    // connection lock is released on return, leaving the next command free to run.
    std::int64_t audit_rows() {
        auto g = db::lock_connection(company.db());
        auto n = g->query_row("SELECT COUNT(*) FROM audit_log WHERE table_name = 'company_settings'",
                              [](db::Stmt& st) { return db::read_int64(st, 0); });
        EXPECT_TRUE(n);
        return n ? *n : -1;
    }
};

TEST_F(SettingsCommandsTest, UpdateKeepsCountersAndAnswersTheStoredRow) {
    // Puts in a counter and a timestamp with known values, so that the reply shows which of them
    // the save touched: the counter must stay, the timestamp must move.
    company.exec("UPDATE company_settings SET next_invoice_number = 1050, updated_at = '2001-01-01 00:00:00'");
    json::Value s = settings_json();
    ASSERT_NE(s.find("next_invoice_number"), nullptr);
    ASSERT_EQ(*s.find("next_invoice_number")->unsigned_if(), 1050u);
    s.set("company_name", json::Value("Acme Widgets LLC"));
    // Stands for a form opened before more invoices were made. If the 7 were stored, numbering
    // would fall back from 1050 and numbers already given out would come round again.
    s.set("next_invoice_number", json::Value(7));
    // This field may be left out and then reads as "percent". The currency_code removed further
    // down may not, and its absence refuses the save.
    s.erase("late_fee_type");
    json::Value args = json::Value::object();
    args.set("settings", s);
    auto r = call("update_company_settings", json::write(args));
    ASSERT_TRUE(r.ok) << r.body;
    auto stored = json::read_text<models::CompanySettings>(r.body);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->company_name, "Acme Widgets LLC");
    EXPECT_EQ(stored->next_invoice_number, 1050);
    EXPECT_EQ(stored->late_fee_type, "percent");
    EXPECT_NE(stored->updated_at, std::optional<std::string>("2001-01-01 00:00:00"));
    EXPECT_EQ(audit_rows(), 0);  // only the entity type is audited

    s.erase("currency_code");
    args.set("settings", s);
    auto refused = call("update_company_settings", json::write(args));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.body,
              "invalid args `settings` for command `update_company_settings`: missing field `currency_code`");
}

TEST_F(SettingsCommandsTest, RefusesValuesNoRuleCanUse) {
    // The starting point for the cases below. Each one changes a single key of it, so a refusal
    // can only come from that key.
    const json::Value stored = settings_json();
    // One settings key, the bad value to put there and the exact refusal. The value is a
    // json::Value because the cases mix text and numbers.
    struct Case {
        const char* key;
        json::Value value;
        const char* refusal;
    };
    const Case cases[] = {
        {"company_name", json::Value(" "), "Validation error: Company name cannot be empty"},
        {"fiscal_year_start_month", json::Value(0),
         "Validation error: Fiscal year start month must be a month from 1 (January) to 12 (December)"},
        {"fiscal_year_start_month", json::Value(13),
         "Validation error: Fiscal year start month must be a month from 1 (January) to 12 (December)"},
        // Values the program reads as rules: words it knows, counts from 0 up.
        {"entity_type", json::Value("bogus"),
         "Validation error: Entity type must be one of: sole_proprietorship, llc, llc_s_corp, llc_c_corp, s_corp, "
         "c_corp, partnership, nonprofit"},
        {"default_reporting_basis", json::Value("weekly"),
         "Validation error: Default reporting basis must be one of: accrual, cash"},
        {"federal_depositor_status", json::Value("yearly"),
         "Validation error: Federal depositor status must be one of: under_2500, monthly, semiweekly"},
        {"late_fee_type", json::Value("sometimes"), "Validation error: Late fee type must be one of: percent, flat"},
        {"late_fee_value", json::Value(-5), "Validation error: Late fee amount cannot be negative"},
        {"late_fee_value", json::Value(150), "Validation error: Late fee percentage must be between 0 and 100"},
        {"late_fee_grace_days", json::Value(-4), "Validation error: Late fee grace days cannot be negative"},
        {"late_fee_repeat_days", json::Value(-1), "Validation error: Days between repeated late fees cannot be negative"},
        {"default_payment_terms", json::Value(-30), "Validation error: Default payment terms cannot be negative"},
        {"reminder_days_before_due", json::Value(-3),
         "Validation error: Reminder days before the due date cannot be negative"},
        {"next_invoice_number", json::Value(-1),
         "Validation error: The next invoice and estimate numbers cannot be negative"},
        {"reminder_days_after_due", json::Value("soon, later"),
         "Validation error: Reminder days after the due date must be whole numbers of days separated by commas, "
         "such as 1,7,14"},
        {"reminder_days_after_due", json::Value("-7"),
         "Validation error: Reminder days after the due date must be whole numbers of days separated by commas, "
         "such as 1,7,14"},
    };
    // The stored settings are copied afresh for each case, so a bad value does not carry over into
    // the next one.
    for (const auto& c : cases) {
        json::Value s = stored;
        s.set(c.key, c.value);
        json::Value args = json::Value::object();
        args.set("settings", s);
        auto r = call("update_company_settings", json::write(args));
        EXPECT_FALSE(r.ok) << c.key;
        EXPECT_EQ(r.body, c.refusal);
    }
    // The two texts are compared whole, so a refused save that altered even one field, the update
    // time included, would show.
    EXPECT_EQ(json::write(settings_json()), json::write(stored));
    // What the form offers is taken: a flat fee above 100, reminders " 1, 7 ,30" (an empty place
    // between commas passed over, as the reminders read it) or none.
    for (const char* days : {" 1, 7 ,30", "1, 7,,14", ""}) {
        // The table above refuses a late fee of 150 as a percentage. Here the type is flat in the
        // same save, so the same 150 is taken: the limit depends on the type sent with it.
        json::Value s = stored;
        s.set("late_fee_type", json::Value("flat"));
        s.set("late_fee_value", json::Value(150));
        s.set("reminder_days_after_due", json::Value(days));
        // A null depositor status is accepted, although an unknown word in that field is refused.
        s.set("federal_depositor_status", json::Value());
        json::Value args = json::Value::object();
        args.set("settings", s);
        auto r = call("update_company_settings", json::write(args));
        EXPECT_TRUE(r.ok) << days << ": " << r.body;
    }
    // A month already stored out of range still reads as it is.
    company.exec("UPDATE company_settings SET fiscal_year_start_month = 13, company_name = ''");
    // The empty company name, which a save would refuse, is also read without complaint: the rules
    // are applied when saving, not when loading.
    auto r = call("get_company_settings");
    EXPECT_TRUE(r.ok) << r.body;
}

// An EIN is nine digits (one hyphen among them allowed); a refused one leaves the stored settings as they were.
TEST_F(SettingsCommandsTest, TheEinIsNineDigitsOrEmpty) {
    const json::Value stored = settings_json();
    const char* const ein_refusal = "Validation error: Enter the EIN as nine digits, such as 12-3456789, or leave it empty";
    // The flag says whether the save must succeed. The hyphen may not come first or last or appear
    // twice, and 12-34567890 fails for its tenth digit. Spaces around the number are accepted,
    // spaces inside it are not.
    const std::pair<const char*, bool> eins[] = {
        {"12345", false}, {"12-34567890", false}, {"12-345-6789", false}, {"-123456789", false}, {"123456789-", false},
        {"12 3456789", false}, {"AB-3456789", false}, {"12-3456789", true}, {"123456789", true}, {" 98-7654321 ", true},
        {"", true},
    };
    // The accepted numbers are really saved as the loop goes on, but each round starts again from
    // the settings read before it.
    for (const auto& [ein, fine] : eins) {
        json::Value s = stored;
        s.set("tax_id", json::Value(ein));
        json::Value args = json::Value::object();
        args.set("settings", s);
        auto r = call("update_company_settings", json::write(args));
        EXPECT_EQ(r.ok, fine) << ein << ": " << r.body;
        if (!fine) {
            EXPECT_EQ(r.body, ein_refusal) << ein;
        }
    }
    // The loop ends by saving an empty EIN, so a good one is stored first. Only then can the read
    // after the refusal show that it was kept.
    json::Value s = stored;
    s.set("tax_id", json::Value("12-3456789"));
    json::Value args = json::Value::object();
    args.set("settings", s);
    ASSERT_TRUE(call("update_company_settings", json::write(args)).ok);
    s.set("tax_id", json::Value("12345"));
    args.set("settings", s);
    EXPECT_FALSE(call("update_company_settings", json::write(args)).ok);
    const json::Value after = settings_json();
    ASSERT_NE(after.find("tax_id"), nullptr);
    ASSERT_NE(after.find("tax_id")->string_if(), nullptr);
    EXPECT_EQ(*after.find("tax_id")->string_if(), "12-3456789");
}

TEST_F(SettingsCommandsTest, OnlyAChangedEntityTypeIsAudited) {
    json::Value s = settings_json();
    json::Value args = json::Value::object();
    // No audit row may follow from this save, though the phone changes and the entity type is sent
    // along: what counts is a type that differs from the stored one.
    s.set("entity_type", json::Value("sole_proprietorship"));
    s.set("phone", json::Value("555-0100"));
    args.set("settings", s);
    ASSERT_TRUE(call("update_company_settings", json::write(args)).ok);
    EXPECT_EQ(audit_rows(), 0);

    s.set("entity_type", json::Value("nonprofit"));
    args.set("settings", s);
    ASSERT_TRUE(call("update_company_settings", json::write(args)).ok);
    // Taken after the last command, because this guard keeps the connection locked until the test
    // ends.
    auto g = db::lock_connection(company.db());
    // Joins the row into one text so that a single comparison covers it. The old and new values
    // hold the entity type alone, not the rest of the settings.
    auto row = g->query_row(
        "SELECT record_id || ' ' || action || ' ' || old_values || ' ' || new_values FROM audit_log "
        "WHERE table_name = 'company_settings'",
        [](db::Stmt& st) { return db::read_text(st, 0); });
    ASSERT_TRUE(row) << row.error().message;
    EXPECT_EQ(*row, R"(1 UPDATE {"entity_type":"sole_proprietorship"} {"entity_type":"nonprofit"})");
}

TEST_F(SettingsCommandsTest, LogoPreviewJudgesTheFileByItsBytes) {
    test::TempDir dir;
    // Writes the given bytes plus a number of zero bytes and returns the path. Binary mode matters
    // because the PNG signature contains 0x0D 0x0A, which text mode can alter on some platforms.
    // The stream is a temporary, so the file is closed before the path is handed out.
    auto write = [&dir](const std::string& name, std::vector<unsigned char> bytes, std::size_t pad = 0) {
        bytes.resize(bytes.size() + pad, 0);
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
        return (dir / name).string();
    };
    // The eight signature bytes that open a PNG file, with no image after them. That is enough
    // here, since the preview goes by the first bytes and does not decode the picture.
    const std::vector<unsigned char> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    auto preview = [](const std::string& p) { return read_logo_preview({p}); };

    // The name says JPEG but the bytes say PNG, and the bytes decide. Eight bytes give twelve
    // base64 characters, the last a padding sign; the six of the GIF below give eight with no
    // padding.
    EXPECT_EQ(preview(write("logo.jpg", png)), "data:image/png;base64,iVBORw0KGgo=");
    EXPECT_EQ(preview(write("a.gif", {'G', 'I', 'F', '8', '9', 'a'})), "data:image/gif;base64,R0lGODlh");
    EXPECT_EQ(preview(write("a.jpeg", {0xFF, 0xD8, 0xFF, 0xE0})), "data:image/jpeg;base64,/9j/4A==");
    EXPECT_EQ(preview(write("a.bmp", {'B', 'M'})), "data:image/bmp;base64,Qk0=");
    const std::string not_image = "That file isn't an image Quorvane can print. Use a PNG or JPEG.";
    // A WebP file is a real image but gets the same refusal as an empty file, because its type is
    // not among those taken.
    EXPECT_EQ(preview(write("a.webp", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'})).error(), not_image);
    EXPECT_EQ(preview(write("empty.png", {})).error(), not_image);
    EXPECT_EQ(preview((dir / "missing.png").string()).error(),
              "That file could not be opened. Has it been moved or deleted?");
    // A folder can be found but not read as a file, so it gets its own message, ending in the
    // system's text for the error.
    EXPECT_EQ(preview(dir.path().string()).error(), "Could not read that file: Is a directory");

    // The limit is 8,388,608 bytes and is itself allowed. The padding is the limit less the 8
    // signature bytes, so the first file has exactly that size and the second is one byte over.
    const std::size_t limit = 8u * 1024u * 1024u;
    auto exact = preview(write("exact.png", png, limit - png.size()));
    ASSERT_TRUE(exact);
    // Only the start is compared, as the encoded image runs to more than eleven million
    // characters.
    EXPECT_EQ(exact->rfind("data:image/png;base64,", 0), 0u);
    EXPECT_EQ(preview(write("big.png", png, limit - png.size() + 1)).error(),
              "That image is larger than 8 MB. Please use a smaller file.");
}

TEST_F(SettingsCommandsTest, AppSettingsRowIsReplacedWhole) {
    // With no row in the table, the command answers built-in values. Their null timestamps show
    // that they were not read from storage.
    company.exec("DELETE FROM app_settings");
    auto builtin = call("get_app_settings");
    EXPECT_EQ(builtin.body,
              R"({"id":1,"theme_mode":"system","accent_color":"#3b82f6","sidebar_collapsed":false,"created_at":null,"updated_at":null})");

    // The id sent is ignored in favour of 1, and the accent colour is stored as it comes, with no
    // check that it is a colour.
    auto saved = call("update_app_settings",
                      R"({"settings":{"id":7,"theme_mode":"dark","accent_color":"not a colour","sidebar_collapsed":true}})");
    ASSERT_TRUE(saved.ok) << saved.body;
    auto a = json::read_text<models::AppSettings>(saved.body);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id, 1);
    EXPECT_EQ(a->theme_mode, "dark");
    EXPECT_EQ(a->accent_color, "not a colour");
    EXPECT_TRUE(a->sidebar_collapsed);
    ASSERT_TRUE(a->created_at && a->updated_at);
    // The row was deleted at the start, so this save creates it and both timestamps carry the same
    // moment.
    EXPECT_EQ(*a->created_at, *a->updated_at);

    // All the fields of the form are needed, even one that only switches a sidebar: the row is
    // replaced whole, so there is no partial update.
    auto refused = call("update_app_settings", R"({"settings":{"id":1,"theme_mode":"dark","accent_color":"#000"}})");
    EXPECT_EQ(refused.body,
              "invalid args `settings` for command `update_app_settings`: missing field `sidebar_collapsed`");
}

// The screens read a nonprofit's words from the settings reply, the same
// table the statements use; sending the reply back as settings still saves.
TEST_F(SettingsCommandsTest, TheReplyCarriesTheNonprofitWords) {
    const json::Value stored = settings_json();
    const json::Value* words = stored.find("nonprofit_wording");
    ASSERT_TRUE(words && words->is_object()) << json::write(stored);
    // Business wording on the left, nonprofit wording on the right. "Profit and Loss" and "Profit
    // & Loss" both need an entry because the lookup does not treat them as the same text.
    const std::pair<const char*, const char*> pairs[] = {
        {"Customer", "Donor"},
        {"Customers", "Donors"},
        {"Balance Sheet", "Statement of Financial Position"},
        {"Profit and Loss", "Statement of Activities"},
        {"Profit & Loss", "Statement of Activities"},
        {"Net Income", "Change in Net Assets"},
        {"Equity", "Net Assets"},
        {"Current Year Earnings", "Current Year Change in Net Assets"},
        {"Retained Earnings", "Net Assets, Prior Years"},
        {"Balance sheet is balanced", "Statement of financial position is balanced"},
        {"Financial overview for your business", "Financial overview for your organization"},
        {"Income by Customer", "Income by Donor"},
        {"Customer Details", "Donor Details"},
        {"Thank you for your business!", "Thank you for your support!"},
        // An entry's name ("Sales receipt of Dec 3, 2026") and the type of Contributions and Grants in the chart.
        {"Sales receipt", "Donation"},
        {"Sales Revenue", "Support & Revenue"},
    };
    // Each pair is looked up in the reply and through entity_word, so the words on the screens and
    // those used by the program cannot drift apart unnoticed. For an llc the word must come back
    // unchanged.
    for (const auto& [business, nonprofit] : pairs) {
        const json::Value* w = words->find(business);
        ASSERT_TRUE(w && w->string_if()) << business;
        EXPECT_EQ(*w->string_if(), nonprofit) << business;
        EXPECT_EQ(models::entity_word("nonprofit", business), nonprofit) << business;
        EXPECT_EQ(models::entity_word("llc", business), business) << business;
    }
    // A word without an entry is returned as it was given, so the lower-case form stays as it is
    // even for a nonprofit.
    EXPECT_EQ(models::entity_word("nonprofit", "customers"), "customers");  // exact match only

    // This copy still contains nonprofit_wording, which is part of the reply and not a setting to
    // be stored. The save has to accept the extra key, because a form sends back what it received.
    json::Value s = stored;
    s.set("entity_type", json::Value("nonprofit"));
    json::Value args = json::Value::object();
    args.set("settings", s);
    auto r = call("update_company_settings", json::write(args));
    ASSERT_TRUE(r.ok) << r.body;
    const json::Value after = settings_json();
    const json::Value* entity = after.find("entity_type");
    ASSERT_TRUE(entity && entity->string_if());
    EXPECT_EQ(*entity->string_if(), "nonprofit");
}

}  // namespace
}  // namespace qv::commands
