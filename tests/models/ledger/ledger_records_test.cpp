// The ledger's records: every one declared under models/ledger is listed here
// with its field count (a dropped or added field fails), round-trips through
// text and value, and reads its missing-rules and failures as specified.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "json/record.hpp"
#include "models/ledger/account.hpp"
#include "models/ledger/budget.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "models/fixed_assets/fixed_asset.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/ledger/recurring_journal_entry.hpp"

namespace qv::models {
namespace {

// Fills a T with sampled data, writes it, reads it back along both routes (straight from text, and
// from a built value) and writes it again each time. The comparison is between texts, so T needs
// no equality operator, and a field that one route loses or alters shows up as a difference in the
// JSON. The table in the first test reaches each instantiation through a function pointer.
template <class T>
void ledger_round_trip(const std::string& name) {
    // Seeds 0 to 24 give 25 repeatable samples per record, so a failure comes back on the next run
    // with the same seed.
    for (std::uint64_t seed = 0; seed < 25; ++seed) {
        // A new value for each seed keeps data from the previous sample out of this one.
        T x{};
        json::Sampler sm(seed);
        json::codec_ops<T>.sample(sm, &x);
        const std::string text = json::write(x);
        auto from_text = json::read_text<T>(text);
        // This must be ASSERT and not EXPECT, because the next line dereferences the result. The
        // streamed error() is evaluated only when the check fails, so it is not called on a result
        // that holds a value. ASSERT returns from this helper alone, so the calling loop still
        // goes on to the next record.
        ASSERT_TRUE(from_text.has_value()) << name << ": " << from_text.error().message() << "\n" << text;
        EXPECT_EQ(json::write(*from_text), text) << name;
        // The second route skips the text: build makes a JSON value from the record and read takes
        // it from there. It is checked against the same `text`, so both readers must agree with
        // the writer and therefore with each other.
        auto from_value = json::read<T>(json::build(x));
        ASSERT_TRUE(from_value.has_value()) << name << ": " << from_value.error().message();
        EXPECT_EQ(json::write(*from_value), text) << name;
    }
}

// Walks one table that gives, for each record, the expected reading name and field count, and a
// round-trip function. Adding a field to a listed record means changing its number here, and a new
// record needs a line of its own to be covered.
TEST(LedgerRecords, EveryRecordHasItsFieldsAndRoundTrips) {
    // A plain struct lets records of unrelated types share one array: what depends on the type is
    // reduced to a descriptor reference and a function pointer.
    struct Entry {
        const char* type;
        const char* json_name;  // the name in reading messages ("struct {Name}")
        std::size_t expected;
        const json::RecordDesc& desc;
        void (*trip)(const std::string&);
    };
// #T gives the C++ type name for failure messages, while NAME is passed separately because the two
// can differ: QV_ENTRY(JournalTemplate, "Template", 1) has type "JournalTemplate" but must
// describe itself as "Template". The address of ledger_round_trip<T> also forces that
// instantiation to be compiled.
#define QV_ENTRY(T, NAME, N) Entry{#T, NAME, N, json::record_desc<T>(), &ledger_round_trip<T>}
    const Entry entries[] = {
        QV_ENTRY(JournalEntryLine, "JournalEntryLine", 11),
        QV_ENTRY(JournalEntry, "JournalEntry", 15),
        QV_ENTRY(JournalEntryFilter, "JournalEntryFilter", 6),
        QV_ENTRY(JournalEntryArgs, "JournalEntryArgs", 2),
        QV_ENTRY(JournalEntryListArgs, "JournalEntryListArgs", 1),
        QV_ENTRY(ReverseEntryArgs, "ReverseEntryArgs", 3),
        QV_ENTRY(TrialBalanceSummaryRow, "TrialBalanceSummaryRow", 4),
        QV_ENTRY(TrialBalanceSummary, "TrialBalanceSummary", 5),
        QV_ENTRY(RecurringJournalEntry, "RecurringJournalEntry", 14),
        QV_ENTRY(JournalTemplate, "Template", 1),
        QV_ENTRY(GeneratedRecurringEntry, "GeneratedRecurringEntry", 6),
        QV_ENTRY(RecurringJournalArgs, "RecurringJournalArgs", 1),
        QV_ENTRY(Account, "Account", 15),
        QV_ENTRY(AccountArgs, "AccountArgs", 2),
        QV_ENTRY(AccountTypeRow, "AccountTypeRow", 4),
        QV_ENTRY(OpeningInvoice, "OpeningInvoice", 6),
        QV_ENTRY(OpeningInvoiceArgs, "OpeningInvoiceArgs", 1),
        QV_ENTRY(OpeningBalanceArgs, "OpeningBalanceArgs", 3),
        QV_ENTRY(OpeningDocumentRow, "OpeningDocumentRow", 7),
        QV_ENTRY(AuditLogRow, "AuditLogRow", 8),
        QV_ENTRY(FixedAsset, "FixedAsset", 21),
        QV_ENTRY(AssetArgs, "AssetArgs", 1),
        QV_ENTRY(DisposeAsset, "DisposeAsset", 4),
        QV_ENTRY(DisposeArgs, "DisposeArgs", 1),
        QV_ENTRY(Location, "Location", 8),
        QV_ENTRY(LocationArgs, "LocationArgs", 2),
        QV_ENTRY(LocationFilter, "LocationFilter", 2),
        QV_ENTRY(LocationListArgs, "LocationListArgs", 1),
        QV_ENTRY(LocationListEntry, "LocationListEntry", 6),
        QV_ENTRY(Currency, "Currency", 7),
        QV_ENTRY(CurrencyListEntry, "CurrencyListEntry", 6),
        QV_ENTRY(ExchangeRateRow, "ExchangeRateRow", 7),
        QV_ENTRY(ServiceSummary, "ServiceSummary", 7),
        QV_ENTRY(ServiceCodeArgs, "ServiceCodeArgs", 1),
        QV_ENTRY(Budget, "Budget", 18),
        QV_ENTRY(BudgetItem, "BudgetItem", 20),
        QV_ENTRY(BudgetAlert, "BudgetAlert", 10),
        QV_ENTRY(BudgetRow, "BudgetRow", 18),
        QV_ENTRY(BudgetVsActualItem, "BudgetVsActualItem", 10),
        QV_ENTRY(BudgetVsActual, "BudgetVsActual", 14),
        QV_ENTRY(BudgetWithItems, "BudgetWithItems", 3),
        QV_ENTRY(BudgetFilter, "BudgetFilter", 4),
        QV_ENTRY(DateRangeArgs, "DateRangeArgs", 3),
        QV_ENTRY(AsOfArgs, "AsOfArgs", 2),
        QV_ENTRY(IdArgs, "IdArgs", 1),
        QV_ENTRY(BasisArgs, "BasisArgs", 1),
        QV_ENTRY(CloseThroughArgs, "CloseThroughArgs", 1),
        QV_ENTRY(ReopenArgs, "ReopenArgs", 1),
        QV_ENTRY(LastForPayeeArgs, "LastForPayeeArgs", 2),
        QV_ENTRY(EntityArgs, "EntityArgs", 2),
    };
#undef QV_ENTRY
    for (const Entry& e : entries) {
        // Only the number of fields is compared here, not their names or order. The same number
        // appears in the reader's length messages, as in "expected struct JournalEntry with 15
        // elements" in the next test.
        EXPECT_EQ(e.desc.fields.size(), e.expected) << e.type;
        EXPECT_EQ(e.desc.name, e.json_name) << e.type;
        // The type name goes along because the assertions inside the template sit on the same
        // source lines for every record, so the line number alone would not tell which one failed.
        e.trip(e.type);
    }
}

}  // namespace
}  // namespace qv::models

namespace qv::models {
namespace {

// The reader's message for `text` parsed first (as command arguments arrive),
// or "" when it reads.
template <class T>
std::string ledger_read_error(std::string_view text) {
    auto v = json::parse(text);
    // A mistake in the test's own JSON gives this marker and not "", so a case that expects
    // success cannot pass on text that was never read.
    if (!v) return "(unparsable test text)";
    // Reading from a parsed value leaves no text position to report, so the messages expected
    // below carry no line or column.
    auto r = json::read<T>(*v);
    // An empty string stands for success, which lets a single comparison per case cover both
    // outcomes.
    return r ? std::string() : r.error().message();
}

// Pins the exact wording of reading failures as well as which inputs are accepted. Keys match by
// exact case: "Entry_Date" leaves `entry_date` missing. When several required fields are absent
// the first declared is named: an Account with only a number reports `name`, not
// `account_type_id`.
TEST(LedgerRecords, MissingRulesAndReadingFailures) {
    // `read` points to a ledger_read_error instantiation, so the record type of a case is chosen
    // by its first column and the loop below needs no knowledge of it.
    struct Case {
        std::string (*read)(std::string_view);
        const char* text;
        const char* message;  // "" when it reads
    };
    // Three rules recur. Leaving a key out differs from giving null: JournalEntry reads without
    // `lines` but refuses "lines":null. Array forms go by position and may stop early only where
    // the remaining fields have defaults: RecurringJournalEntry reads with 5 of its 14 elements,
    // but with 4 it lacks `next_run_date` and fails. Numbers are strict for integers: 12.0 is
    // refused as i64 and 2147483648, one above the i32 maximum, is out of range, while a plain 5
    // is accepted for an amount.
    const Case cases[] = {
        {ledger_read_error<JournalEntry>, R"({"entry_number":"JE-1","entry_date":"2026-01-01"})", ""},
        {ledger_read_error<JournalEntry>, R"({"entry_number":"JE-1","entry_date":"2026-01-01","lines":null})",
         "invalid type: null, expected a sequence"},
        {ledger_read_error<JournalEntry>, R"({"entry_date":"2026-01-01"})", "missing field `entry_number`"},
        {ledger_read_error<JournalEntry>, R"({"entry_number":"JE-1","Entry_Date":"2026-01-01"})", "missing field `entry_date`"},
        {ledger_read_error<JournalEntry>, R"([null,"JE-1","d",null,null,null,false,false,false,null,null,[],null])",
         "invalid length 13, expected struct JournalEntry with 15 elements"},
        {ledger_read_error<JournalEntry>, R"("JE-1")", "invalid type: string \"JE-1\", expected struct JournalEntry"},
        {ledger_read_error<JournalEntryLine>, R"({"account_id":3})", ""},
        {ledger_read_error<JournalEntryLine>, R"({"account_id":12.0})", "invalid type: floating point `12.0`, expected i64"},
        {ledger_read_error<JournalEntryLine>, R"({"debit_amount":1})", "missing field `account_id`"},
        {ledger_read_error<JournalEntryLine>, R"({"account_id":1,"debit_amount":null})", "invalid type: null, expected f64"},
        {ledger_read_error<JournalEntryLine>, R"({"account_id":1,"line_order":3000000000})",
         "invalid value: integer `3000000000`, expected i32"},
        {ledger_read_error<JournalEntryLine>, "[null,null,3,null,1.5,0,0,null,null,null]",
         "invalid length 10, expected struct JournalEntryLine with 11 elements"},
        {ledger_read_error<JournalEntryArgs>, R"({"entry":{"entry_number":"1","entry_date":"d"}})", ""},
        {ledger_read_error<JournalEntryArgs>, R"({"expected_row_version":3})", "missing field `entry`"},
        {ledger_read_error<JournalEntryArgs>, R"([{"entry_number":"1","entry_date":"d"}])", ""},
        {ledger_read_error<JournalEntryListArgs>, "{}", ""},
        {ledger_read_error<JournalEntryListArgs>, "[]", ""},
        {ledger_read_error<JournalEntryListArgs>, R"({"filter":null})", "invalid type: null, expected struct JournalEntryFilter"},
        {ledger_read_error<JournalEntryFilter>, R"({"page":2147483648})", "invalid value: integer `2147483648`, expected i32"},
        {ledger_read_error<ReverseEntryArgs>, R"({"entry_id":1,"memo":"x"})", "missing field `date`"},
        {ledger_read_error<ReverseEntryArgs>, R"({"entry_id":1,"date":"2026-01-01"})", ""},
        {ledger_read_error<RecurringJournalEntry>, R"({"name":"Rent","next_run_date":"2026-01-01"})", ""},
        {ledger_read_error<RecurringJournalEntry>, R"({"name":"Rent"})", "missing field `next_run_date`"},
        {ledger_read_error<RecurringJournalEntry>, R"({"name":"Rent","next_run_date":"d","frequency":"Monthly"})",
         "unknown variant `Monthly`, expected one of `weekly`, `biweekly`, `monthly`, `quarterly`, `yearly`"},
        {ledger_read_error<RecurringJournalEntry>, R"({"name":"Rent","next_run_date":"d","frequency":"daily"})",
         "unknown variant `daily`, expected one of `weekly`, `biweekly`, `monthly`, `quarterly`, `yearly`"},
        {ledger_read_error<RecurringJournalEntry>, R"({"name":"Rent","next_run_date":"d","frequency":{"weekly":null}})", ""},
        {ledger_read_error<RecurringJournalEntry>, R"([null,"Rent","weekly",2,"d"])", ""},
        {ledger_read_error<RecurringJournalEntry>, R"([null,"Rent","weekly",2])",
         "invalid length 4, expected struct RecurringJournalEntry with 14 elements"},
        {ledger_read_error<Account>, R"({"account_number":"1000","name":"Cash","account_type_id":1})", ""},
        {ledger_read_error<Account>, R"({"account_number":"1000","name":"Cash"})", "missing field `account_type_id`"},
        {ledger_read_error<Account>, R"({"account_number":"1000"})", "missing field `name`"},
        {ledger_read_error<Account>, R"({"account_number":"1000","name":"Cash","account_type_id":"1"})",
         "invalid type: string \"1\", expected i64"},
        {ledger_read_error<Account>, R"({"account_number":"1","name":"n","account_type_id":1,"is_active":null})",
         "invalid type: null, expected a boolean"},
        {ledger_read_error<Account>, R"([null,"1","n",1,null,null,false,null,true,0,null,null,null,null])",
         "invalid length 14, expected struct Account with 15 elements"},
        {ledger_read_error<AccountArgs>, R"([{"account_number":"1","name":"n","account_type_id":1}])", ""},
        {ledger_read_error<OpeningInvoice>, R"({"customer_id":1,"number":null,"date":"2026-01-01","amount":5})", ""},
        {ledger_read_error<OpeningInvoice>, R"({"customer_id":1,"date":"2026-01-01"})", "missing field `amount`"},
        {ledger_read_error<OpeningInvoice>, R"([1,null,"2026-01-01",null,5])", ""},
        {ledger_read_error<OpeningInvoice>, R"([1,null,"2026-01-01",null])",
         "invalid length 4, expected struct OpeningInvoice with 6 elements"},
        {ledger_read_error<OpeningInvoiceArgs>, R"([{"customer_id":1,"date":"d","amount":5},1])",
         "invalid length 2, expected fewer elements in array"},
        {ledger_read_error<OpeningBalanceArgs>, R"({"account_id":1,"amount":5})", "missing field `date`"},
        {ledger_read_error<OpeningBalanceArgs>, R"({"account_id":1,"date":"d","amount":5})", ""},
        {ledger_read_error<DisposeAsset>, R"({"asset_id":"7","date":"2026-01-01"})", "invalid type: string \"7\", expected i64"},
        {ledger_read_error<DisposeAsset>, R"([7,"2026-01-01"])", ""},
        {ledger_read_error<FixedAsset>, R"({"name":"Van","asset_account_id":1,"accumulated_account_id":2,)"
                                 R"("expense_account_id":3,"acquired_date":"d","in_service_date":"d","cost":100})",
         "missing field `useful_life_months`"},
        {ledger_read_error<Location>, R"({"name":"Shop"})", "missing field `is_active`"},
        {ledger_read_error<LocationListArgs>, "{}", ""},
        {ledger_read_error<LocationFilter>, R"({"is_active":null})", ""},
        {ledger_read_error<EntityArgs>, R"({"entity_type":"invoice"})", "missing field `entity_id`"},
        {ledger_read_error<Currency>, R"({"code":"EUR","name":"Euro","symbol":"E","decimal_places":2.5,"is_active":true})",
         "invalid type: floating point `2.5`, expected i32"},
        {ledger_read_error<Currency>, R"({"code":"EUR","name":"Euro","symbol":"E","decimal_places":2,"is_active":true})", ""},
        {ledger_read_error<DateRangeArgs>, R"(["2026-01-01","2026-12-31"])", ""},
        {ledger_read_error<DateRangeArgs>, R"(["2026-01-01","2026-12-31",null,1])",
         "invalid length 4, expected fewer elements in array"},
        {ledger_read_error<BasisArgs>, "[]", ""},
        {ledger_read_error<ReopenArgs>, "{}", ""},
        {ledger_read_error<LastForPayeeArgs>, "[]", ""},
        {ledger_read_error<BudgetAlert>, R"({"budget_id":1,"threshold_percent":80,"is_enabled":true})",
         "missing field `alert_type`"},
        {ledger_read_error<BudgetAlert>, R"({"budget_id":1,"alert_type":"threshold","threshold_percent":80})",
         "missing field `is_enabled`"},
        {ledger_read_error<BudgetAlert>, R"([null,1,null,"threshold",80,true,null,null,null])",
         "invalid length 9, expected struct BudgetAlert with 10 elements"},
        {ledger_read_error<BudgetFilter>, "[2026,null,null]", "invalid length 3, expected struct BudgetFilter with 4 elements"},
        {ledger_read_error<BudgetFilter>, R"("2026")", "invalid type: string \"2026\", expected struct BudgetFilter"},
        {ledger_read_error<BudgetItem>, R"({"budget_id":1,"account_id":2,"period_start":"a","period_end":"b",)"
                                 R"("budgeted_amount":1,"actual_amount":2})",
         "missing field `variance`"},
        {ledger_read_error<Budget>, R"({"name":"B","fiscal_year":2026,"start_date":"a","end_date":"b","status":"draft",)"
                             R"("total_budgeted":0,"total_spent":0})",
         "missing field `budget_type`"},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the streamed input text identifies
    // the one that failed.
    for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

// The table above shows that these inputs are accepted; this test checks what the omitted fields
// then hold. The defaults are part of the reading rules, so changing an initial value in a record
// can fail here even though every message stays the same.
TEST(LedgerRecords, DefaultsOfTheDefaultedFields) {
    auto e = json::read<JournalEntry>(*json::parse(R"({"entry_number":"JE-1","entry_date":"2026-01-01"})"));
    ASSERT_TRUE(e.has_value());
    EXPECT_TRUE(e->lines.empty());
    // One expectation covers three flags: the combined condition is false only when all of them
    // are false.
    EXPECT_FALSE(e->is_posted || e->is_adjusting || e->is_closing);

    // A supplied `lines` array sits beside the omitted fields, so the test also shows that filling
    // in defaults leaves the given data alone.
    auto r = json::read<RecurringJournalEntry>(*json::parse(R"({"name":"Rent","next_run_date":"2026-01-01",)"
                                                            R"("lines":[{"account_id":1}]})"));
    ASSERT_TRUE(r.has_value());
    // An omitted frequency becomes monthly, although `weekly` comes first in the list of accepted
    // names.
    EXPECT_EQ(r->frequency, RecurringFrequency::Monthly);
    // The default count is 1, not the 0 that an uninitialised-looking number would suggest;
    // `total` below does default to zero.
    EXPECT_EQ(r->interval_count, 1);
    // The two flags have opposite defaults, so a blanket false for missing booleans would break
    // this line.
    EXPECT_TRUE(r->is_active);
    EXPECT_FALSE(r->is_adjusting);
    EXPECT_EQ(r->total, 0.0);
    EXPECT_EQ(r->lines.size(), 1u);

    // The balance is given as the integer 5 to follow it through the reader into a floating-point
    // field and out again below.
    auto a = json::read<Account>(*json::parse(R"({"account_number":"1","name":"n","account_type_id":1,)"
                                              R"("current_balance":5})"));
    ASSERT_TRUE(a.has_value());
    EXPECT_TRUE(a->is_active);
    EXPECT_FALSE(a->is_system_account);
    EXPECT_EQ(a->current_balance, 5.0);
    // The complete output is pinned: all 15 keys in declared order, unset optional fields written
    // as null and not dropped, and the balance that came in as 5 written as 5.0. Moving a field in
    // the record changes this text.
    EXPECT_EQ(json::write(*a),
              R"({"id":null,"account_number":"1","name":"n","account_type_id":1,"parent_account_id":null,)"
              R"("description":null,"is_system_account":false,"system_role":null,"is_active":true,)"
              R"("current_balance":5.0,"account_type_name":null,"category":null,"normal_balance":null,)"
              R"("created_at":null,"updated_at":null})");

    // This is the FixedAsset input that fails in the table above, now with `useful_life_months`
    // added, so these eight keys are enough for the record to read.
    auto f = json::read<FixedAsset>(*json::parse(
        R"({"name":"Van","asset_account_id":1,"accumulated_account_id":2,"expense_account_id":3,)"
        R"("acquired_date":"d","in_service_date":"d","cost":100,"useful_life_months":60})"));
    ASSERT_TRUE(f.has_value());
    // Method and status default to these words and not to empty strings, so an asset read without
    // them still carries usable values.
    EXPECT_EQ(f->method, "straight_line");
    EXPECT_EQ(f->status, "active");
    EXPECT_EQ(f->salvage_value, 0.0);

    // The short array supplies the first two of four elements; the two left off take the defaults
    // checked below.
    auto d = json::read<DisposeAsset>(*json::parse(R"([7,"2026-01-01"])"));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->proceeds, 0.0);
    // The account must be unset, which is distinct from an id of 0.
    EXPECT_FALSE(d->proceeds_account_id.has_value());

    // The same input without `variance` fails in the table above, so the seven keys here are all
    // needed.
    auto item = json::read<BudgetItem>(*json::parse(R"({"budget_id":1,"account_id":2,"period_start":"a",)"
                                                    R"("period_end":"b","budgeted_amount":1,"actual_amount":2,)"
                                                    R"("variance":1})"));
    ASSERT_TRUE(item.has_value());
    // Comparing for "not true" accepts false and would accept an unset optional too, so the check
    // does not depend on how an omitted flag is stored.
    EXPECT_NE(item->is_income, true);  // left out: not an income account
}

}  // namespace
}  // namespace qv::models
