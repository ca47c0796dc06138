// The banking records: each one's keys in declaration order and its reading
// name, then the reading rules where they are particular (defaults, short
// array forms, exact enumeration names, keys of outside formats).
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "json/record.hpp"
#include "support/record_checks.hpp"
#include "models/banking/bank_account.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/bank_rule.hpp"
#include "models/banking/bank_transaction.hpp"
#include "models/banking/deposit.hpp"
#include "models/banking/feed_args.hpp"
#include "models/banking/reconciliation.hpp"

namespace qv::models {
namespace {

using test::keys_of;
using test::text_error;
using test::value_error;

// Compares the keys in each record's description with a literal list, by count and position as
// well as spelling, so a key that is added, renamed or moved fails here until its row follows.
// Position matters because records can also be read from arrays, where an element is matched to a
// key by its place. In BankRule, category_account_id is the tenth key, which is why the
// ten-element array ending in 6 reads in ReadingRules. Moving a key therefore changes what
// existing array input means.
TEST(BankingRecords, KeysInDeclarationOrder) {
    // One row of the table. The views in keys own no text: they point at string literals, which
    // last for the whole program, so a row must not be built from temporary strings. The
    // description is held by reference and not copied into the row.
    struct Entry {
        const json::RecordDesc& desc;
        const char* name;
        std::vector<std::string_view> keys;
    };
// T and NAME are passed separately because a record's described name can differ from its C++ type.
// RegisterChecksArgs is described as Args, so turning T into a string would give the wrong
// expectation. Everything after NAME becomes the braced list that fills keys.
#define QV_ENTRY(T, NAME, ...) Entry{json::record_desc<T>(), NAME, {__VA_ARGS__}}
    // The strings are JSON keys, not member names, and the two can differ: SimplefinOrganization
    // has the key sfin-url for its member sfin_url. The array takes its length from the rows, so
    // covering another record needs just one more row.
    const Entry entries[] = {
        QV_ENTRY(BankAccount, "BankAccount", "id", "name", "institution_name", "account_type", "account_number_last4",
                 "ledger_account_id", "current_balance", "last_synced_at", "is_active", "created_at", "updated_at",
                 "ledger_account_name", "ledger_account_number", "row_version"),
        QV_ENTRY(BankAccountArgs, "BankAccountArgs", "account", "expected_row_version"),
        QV_ENTRY(SimplefinAccountMapping, "SimplefinAccountMapping", "id", "simplefin_account_id", "bank_account_id",
                 "simplefin_account_name", "simplefin_org_name", "simplefin_currency", "is_active", "last_synced_at",
                 "created_at", "updated_at", "bank_account_name"),
        QV_ENTRY(BankRule, "BankRule", "id", "name", "priority", "bank_account_id", "direction", "match_type",
                 "match_text", "amount_min", "amount_max", "category_account_id", "vendor_id", "customer_id", "payee",
                 "class_id", "memo", "auto_post", "is_active", "times_applied", "category_account_name",
                 "bank_account_name", "party_name"),
        QV_ENTRY(BankRuleArgs, "BankRuleArgs", "rule"),
        QV_ENTRY(BankRuleApplyResult, "BankRuleApplyResult", "categorized", "suggested", "failed"),
        QV_ENTRY(BankCategorySuggestion, "BankCategorySuggestion", "category_account_id", "category_account_name",
                 "customer_id", "vendor_id", "rule_id", "rule_name", "payee", "memo", "class_id"),
        QV_ENTRY(BankTransaction, "BankTransaction", "id", "bank_account_id", "transaction_id", "transaction_date",
                 "post_date", "description", "original_description", "amount", "transaction_type", "category",
                 "check_number", "memo", "payee", "reconciliation_status", "matched_journal_entry_id",
                 "reconciled_at", "reconciled_by", "import_batch_id", "created_at", "bank_account_name",
                 "matched_entry_number", "matched_entry_date", "matched_source_type"),
        QV_ENTRY(BankTransactionFilter, "BankTransactionFilter", "bank_account_id", "date_from", "date_to",
                 "reconciliation_status", "min_amount", "max_amount", "amount_sign", "search", "sort_direction",
                 "page", "per_page"),
        QV_ENTRY(BankTransactionListArgs, "BankTransactionListArgs", "filter"),
        QV_ENTRY(ApplyRulesArgs, "ApplyRulesArgs", "bank_account_id"),
        QV_ENTRY(ParsedTransaction, "ParsedTransaction", "transaction_id", "date", "description", "amount",
                 "transaction_type", "check_number", "memo"),
        QV_ENTRY(SkippedStatementLine, "SkippedStatementLine", "kind", "number", "reason"),
        QV_ENTRY(ParsedStatement, "ParsedStatement", "account_id", "account_type", "institution_name", "start_date",
                 "end_date", "transactions", "skipped", "columns", "payee_column", "date_reading", "header_reading", "date_column", "amount_column",
                 "withdrawal_column", "deposit_column", "columns_assumed", "column_samples", "column_questions"),
        QV_ENTRY(ParseFileArgs, "ParseFileArgs", "content", "filename", "payee_column", "column_picks"),
        QV_ENTRY(CategorizeTransactionRequest, "CategorizeTransactionRequest", "bank_transaction_id",
                 "category_account_id", "customer_id", "vendor_id", "payee", "memo", "class_id", "location_id",
                 "splits"),
        QV_ENTRY(CategorizeTransferRequest, "CategorizeTransferRequest", "bank_transaction_id",
                 "other_bank_account_id", "memo"),
        QV_ENTRY(CategorizeArgs, "CategorizeArgs", "request"),
        QV_ENTRY(TransactionArgs, "TransactionArgs", "transaction_id"),
        QV_ENTRY(TransactionMatch, "TransactionMatch", "bank_transaction_id", "journal_entry_id", "confidence_score",
                 "match_reasons", "amount"),
        QV_ENTRY(RegisterEntryArgs, "RegisterEntryArgs", "entry"),
        QV_ENTRY(UpdateRegisterEntryArgs, "UpdateRegisterEntryArgs", "journal_entry_id", "entry", "expected_row_version"),
        QV_ENTRY(RegisterEntryDetail, "RegisterEntryDetail", "journal_entry_id", "entry", "category_account_name",
                 "split_account_names", "transfer_account_name", "voided", "reconciled", "printed_at", "row_version"),
        QV_ENTRY(BankRegisterLine, "BankRegisterLine", "journal_entry_id", "entry_number", "date", "description",
                 "reference", "payment", "deposit", "balance", "category", "source_type", "vendor_id", "vendor_name",
                 "customer_id", "customer_name", "source_id", "voided", "payee", "memo", "entry_type", "to_print",
                 "cleared", "document_kind", "document_id"),
        QV_ENTRY(VoidCheck, "VoidCheck", "kind", "id", "void_date", "memo"),
        QV_ENTRY(VoidCheckArgs, "VoidCheckArgs", "request"),
        QV_ENTRY(PrintRegisterChecks, "PrintRegisterChecks", "bank_account_id", "journal_entry_ids", "first_number"),
        QV_ENTRY(PrintRegisterArgs, "PrintRegisterArgs", "request"),
        QV_ENTRY(RegisterChecksArgs, "Args", "bank_account_id"),
        QV_ENTRY(CheckArgs, "CheckArgs", "payee", "payee_address", "amount", "date", "memo", "check_number"),
        QV_ENTRY(Deposit, "Deposit", "id", "deposit_number", "bank_account_id", "bank_account_name", "deposit_date",
                 "memo", "total", "item_count", "journal_entry_id", "created_at", "items", "fee_total", "fees"),
        QV_ENTRY(DepositItem, "DepositItem", "id", "source_type", "source_id", "amount", "payer", "reference",
                 "currency_code", "foreign_amount"),
        QV_ENTRY(UndepositedItem, "UndepositedItem", "source_type", "source_id", "date", "amount", "payer",
                 "customer_id", "reference", "payment_method", "document_number", "notes", "currency_code",
                 "foreign_amount"),
        QV_ENTRY(NewDeposit, "NewDeposit", "bank_account_id", "deposit_date", "memo", "items", "fees"),
        QV_ENTRY(NewDepositArgs, "NewDepositArgs", "deposit"),
        QV_ENTRY(BankReconciliation, "BankReconciliation", "id", "bank_account_id", "statement_date",
                 "statement_ending_balance", "beginning_balance", "owed_orientation", "status", "notes",
                 "finalized_at", "created_at", "updated_at"),
        QV_ENTRY(ReconciliationLine, "ReconciliationLine", "journal_entry_line_id", "journal_entry_id", "entry_date",
                 "entry_number", "description", "amount", "source_type", "source_id", "cleared"),
        QV_ENTRY(ReconciliationWorksheet, "ReconciliationWorksheet", "reconciliation", "lines", "cleared_deposits",
                 "cleared_payments", "cleared_balance", "difference", "book_balance"),
        QV_ENTRY(ReconciliationReport, "ReconciliationReport", "reconciliation", "bank_account_name",
                 "beginning_balance", "cleared_deposits", "cleared_payments", "cleared_balance",
                 "statement_ending_balance", "book_balance", "outstanding_checks", "outstanding_checks_total",
                 "deposits_in_transit", "deposits_in_transit_total", "adjusted_bank_balance"),
        QV_ENTRY(SetClearedArgs, "SetClearedArgs", "reconciliation_id", "journal_entry_line_id", "cleared"),
        QV_ENTRY(SimplefinOrganization, "SimplefinOrganization", "domain", "name", "sfin-url", "url", "id"),
        QV_ENTRY(TokenArgs, "TokenArgs", "setup_token"),
        QV_ENTRY(ConvertArgs, "ConvertArgs", "from_code", "to_code", "amount", "date"),
    };
#undef QV_ENTRY
    // EXPECT rather than ASSERT keeps the loop going after a mismatch, so a single run reports
    // each record that is out of step.
    for (const Entry& e : entries) {
        EXPECT_EQ(keys_of(e.desc), e.keys) << e.name;
        // The described name is also what read errors show after the word struct. For
        // RegisterChecksArgs the empty array must give "invalid length 0, expected struct Args
        // with 1 element", so changing the name changes error texts too.
        EXPECT_EQ(e.desc.name, e.name);
    }
}


// Runs one reader per row and compares the error it returns. Types are matched strictly, with no
// conversion between kinds: the string "12" is refused for an amount, the integer 1 for the
// boolean cleared, the integer 1001 for the text first_number, and 1.5 for the i32 page. A whole
// number is still accepted where a float is wanted, as with min_amount 10. Enumeration names are
// case-sensitive, so Checking fails although checking is valid. Unknown keys are no error in
// themselves: setupToken is passed over, and what gets reported is the missing setup_token.
TEST(BankingRecords, ReadingRules) {
    struct Case {
        // A plain function pointer lets rows for different record types share one array, since
        // each instantiation of value_error or text_error has this same signature. The choice
        // matters for the expected text: messages from text_error end with a line and column,
        // those from value_error carry no position.
        std::string (*read)(std::string_view);
        // In text_error rows the exact characters count, because the message holds a column. In
        // the duplicate name case the second "name" fills columns 13 to 18 and the error is placed
        // at column 19, the colon after it. In ["a","b"] the length error falls on column 9, the
        // closing bracket. Adding a space to such a text shifts the expected number.
        const char* text;
        // Holds the complete message, not a fragment, so wording, backticks and the order of
        // listed variants are all fixed. A length error names the record's full key count, not the
        // smallest accepted length: BankRule reads from ten elements, yet nine elements are
        // answered with 21.
        const char* message;  // "" when it reads
    };
    // An array may stop early just where the record allows it. BankRegisterEntry accepts 11 of its
    // 16 elements but not 10, and VoidCheck accepts 3 of 4, while BankTransactionFilter refuses 10
    // of 11 even though its object form may leave keys out. Absent and null also differ. Leaving
    // out splits, filter or to_print selects a default, but writing null for them is a type error.
    // Fields that may be empty, such as id in BankAccount or search in the filter, do take null.
    const Case cases[] = {
        // Bank accounts: the six exact kind names; is_active defaults to true.
        {value_error<BankAccount>, R"({"name":"Op","account_type":"Checking","ledger_account_id":1,"current_balance":0})",
         "unknown variant `Checking`, expected one of `checking`, `savings`, `credit_card`, `loan`, `investment`, "
         "`other`"},
        {value_error<BankAccount>, R"({"name":"Op","ledger_account_id":1,"current_balance":0})",
         "missing field `account_type`"},
        {value_error<BankAccount>, R"({"name":"Op","account_type":"loan","ledger_account_id":1})",
         "missing field `current_balance`"},
        {value_error<BankAccount>, R"({"name":"Op","account_type":"loan","ledger_account_id":1,"current_balance":5,"id":null})", ""},
        {value_error<BankAccountArgs>, R"([{"name":"Op","account_type":"loan","ledger_account_id":1,"current_balance":5}])", ""},
        // Rules: only three keys are required; the array may stop after the tenth element.
        {value_error<BankRule>, R"({"name":"r","match_text":"x"})", "missing field `category_account_id`"},
        {value_error<BankRule>, R"([null,"r",100,null,"any","contains","x",null,null,6])", ""},
        {value_error<BankRule>, R"([null,"r",100,null,"any","contains","x",null,null])",
         "invalid length 9, expected struct BankRule with 21 elements"},
        // Transactions and the filter.
        {value_error<BankTransactionFilter>, "[null,null,null,null,null,null,null,null,null,null]",
         "invalid length 10, expected struct BankTransactionFilter with 11 elements"},
        {value_error<BankTransactionFilter>, R"({"page":1.5})", "invalid type: floating point `1.5`, expected i32"},
        {value_error<BankTransactionFilter>, R"({"min_amount":10,"search":null})", ""},
        {value_error<BankTransactionFilter>, "null", "invalid type: null, expected struct BankTransactionFilter"},
        {value_error<BankTransactionListArgs>, "{}", ""},
        {value_error<BankTransactionListArgs>, "[]", ""},
        {value_error<BankTransactionListArgs>, R"({"filter":null})",
         "invalid type: null, expected struct BankTransactionFilter"},
        {value_error<ApplyRulesArgs>, "{}", ""},
        {value_error<ParsedTransaction>, R"({"date":"2024-01-01","description":"x","amount":"12"})",
         "invalid type: string \"12\", expected f64"},
        {value_error<ParsedTransaction>, R"({"date":"2024-01-01","amount":12})", "missing field `description`"},
        {value_error<CategorizeTransactionRequest>, R"({"bank_transaction_id":3})", ""},
        {value_error<CategorizeTransactionRequest>, R"({"bank_transaction_id":3,"splits":null})",
         "invalid type: null, expected a sequence"},
        {value_error<CategorizeTransferRequest>, "[1,2]",
         "invalid length 2, expected struct CategorizeTransferRequest with 3 elements"},
        // Register entries: at least eleven elements.
        {value_error<BankRegisterEntry>, R"([1,"check","2024-01-01",5,null,null,null,null,null,null])",
         "invalid length 10, expected struct BankRegisterEntry with 16 elements"},
        {value_error<BankRegisterEntry>, R"([1,"check","2024-01-01",5,null,null,null,null,null,null,null])", ""},
        {value_error<BankRegisterEntry>, R"({"bank_account_id":1,"entry_type":"check","date":"d","amount":1,"to_print":null})",
         "invalid type: null, expected a boolean"},
        {value_error<BankRegisterEntry>, R"({"bank_account_id":1,"entry_type":"check","date":"d","amount":1,"splits":{}})",
         "invalid type: map, expected a sequence"},
        {value_error<VoidCheck>, R"(["register",4,"2024-01-01"])", ""},
        {value_error<VoidCheck>, R"({"kind":"register","id":4})", "missing field `void_date`"},
        {value_error<PrintRegisterChecks>, R"([1,[]])", ""},
        {value_error<PrintRegisterChecks>, R"({"bank_account_id":1,"journal_entry_ids":[2],"first_number":1001})",
         "invalid type: integer `1001`, expected a string"},
        {value_error<RegisterChecksArgs>, "[]", "invalid length 0, expected struct Args with 1 element"},
        {value_error<SetClearedArgs>, R"({"reconciliation_id":1,"journal_entry_line_id":2,"cleared":1})",
         "invalid type: integer `1`, expected a boolean"},
        {value_error<SetClearedArgs>, R"({"reconciliation_id":1,"journal_entry_line_id":2})",
         "missing field `cleared`"},
        {value_error<SetClearedArgs>, "[1,2]", "invalid length 2, expected struct SetClearedArgs with 3 elements"},
        {value_error<ParseFileArgs>, R"(["x"])", "invalid length 1, expected struct ParseFileArgs with 4 elements"},
        // Deposits and checks.
        {value_error<NewDeposit>, R"({"bank_account_id":1,"deposit_date":"2024-01-01","items":[{"source_type":"payment","source_id":7}]})", ""},
        {value_error<NewDeposit>, R"({"bank_account_id":1,"deposit_date":"2024-01-01"})", "missing field `items`"},
        {value_error<NewDeposit>, R"({"bank_account_id":1,"deposit_date":"d","items":[{"source_type":"payment","source_id":"7"}]})",
         "invalid type: string \"7\", expected i64"},
        {value_error<CheckArgs>, R"({"payee":"A","amount":5,"date":"2024-01-01"})", ""},
        {value_error<CheckArgs>, R"({"payee":"A","amount":5})", "missing field `date`"},
        // Outside formats: the bridge's hyphenated keys, read straight from its text; snake_case tokens.
        {text_error<SimplefinOrganization>, R"({"name":"Bank","sfin-url":"https://b","extra":1})", ""},
        {text_error<SimplefinOrganization>, R"({"name":"A","name":"B"})", "duplicate field `name` at line 1 column 19"},
        {text_error<SimplefinOrganization>, R"(["a","b"])",
         "invalid length 2, expected struct SimplefinOrganization with 5 elements at line 1 column 9"},
        {value_error<TokenArgs>, R"({"setupToken":"abc"})", "missing field `setup_token`"},
        {value_error<ConvertArgs>, R"({"from_code":"USD","to_code":"EUR","amount":1})", "missing field `date`"},
    };
    // The reader returns a std::string, so this compares characters rather than pointers, and an
    // empty result matches the "" of a row that should read. The input is printed on failure
    // because the rows have no names.
    for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

// ReadingRules sees just whether a text reads. This test looks at the values that result, above
// all for keys that were left out, and then at the text produced when records are written.
TEST(BankingRecords, DefaultsAndWrittenForms) {
    // The star takes the parsed document without a check, so the literals handed to json::parse in
    // this test have to be valid JSON. The text gives just the three required keys, which leaves
    // each value checked below to come from a default.
    auto rule = json::read<BankRule>(*json::parse(R"({"name":"r","match_text":"x","category_account_id":6})"));
    // ASSERT stops the test here on a failed read; with EXPECT the lines below would go on to
    // dereference a result that holds no record.
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->priority, 100);
    EXPECT_EQ(rule->direction, "any");
    EXPECT_EQ(rule->match_type, "contains");
    EXPECT_TRUE(rule->is_active);
    EXPECT_FALSE(rule->auto_post);
    EXPECT_EQ(rule->times_applied, 0);

    // This is the shortest accepted array, eleven elements: four values, six nulls and "101". The
    // last one must land in reference, which pins that key to the eleventh place. The five keys
    // after it take their defaults.
    auto entry = json::read<BankRegisterEntry>(*json::parse(R"([1,"check","2024-01-01",5,null,null,null,null,null,null,"101"])"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->reference, "101");
    EXPECT_FALSE(entry->to_print || entry->class_id || entry->payee_address);
    EXPECT_TRUE(entry->splits.empty());

    // memo and check_number are left out and must come back as empty strings, so code using them
    // needs no separate case for a missing value.
    auto check = json::read<CheckArgs>(*json::parse(R"({"payee":"A","amount":5,"date":"2024-01-01"})"));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->memo, "");
    EXPECT_EQ(check->check_number, "");

    // read_text goes from raw text to the record in one call, with no separate json::parse. The
    // key sfin-url has to be mapped to sfin_url, since a C++ identifier cannot contain a hyphen.
    auto org = json::read_text<SimplefinOrganization>(R"({"name":"Bank","sfin-url":"https://b"})");
    ASSERT_TRUE(org);
    EXPECT_EQ(org->sfin_url, "https://b");
    EXPECT_FALSE(org->domain || org->id);

    auto account = json::read<BankAccount>(*json::parse(
        R"({"name":"Op","account_type":"credit_card","ledger_account_id":1,"current_balance":0})"));
    ASSERT_TRUE(account);
    // The text has no is_active key. If absent flags were simply read as false, an account sent
    // without the key would come back inactive.
    EXPECT_TRUE(account->is_active);

    // An empty record still writes all its keys: the counters as 0 without a decimal point and the
    // empty list as [], not null.
    EXPECT_EQ(json::write(BankRuleApplyResult{}), R"({"categorized":0,"suggested":0,"failed":[]})");
    BankRule nan_rule;
    // JSON has no way to write NaN, so the writer has to put null in its place. The result can be
    // read back, because BankRule accepts null for amount_min, as the ten-element array in
    // ReadingRules shows. Searching for the one pair leaves the rest of the output unfixed.
    nan_rule.amount_min = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(json::write(nan_rule).find(R"("amount_min":null)"), std::string::npos);
    BankTransaction t;
    // The enumerator Excluded is written as lowercase text, not as its number, so renumbering the
    // enumeration would not alter the written form.
    t.reconciliation_status = ReconciliationStatus::Excluded;
    EXPECT_NE(json::write(t).find(R"("reconciliation_status":"excluded")"), std::string::npos);
    // The complete output is compared, so this fixes the order of all 18 keys as well as the empty
    // forms: null for a value that is not there, [] for a list and false for the flag. Adding a
    // key to ParsedStatement means changing this text and its row in the key table.
    EXPECT_EQ(json::write(ParsedStatement{}),
              R"({"account_id":null,"account_type":null,"institution_name":null,"start_date":null,"end_date":null,)"
              R"("transactions":[],"skipped":[],"columns":[],"payee_column":null,"date_reading":null,"header_reading":null,)"
              R"("date_column":null,"amount_column":null,"withdrawal_column":null,"deposit_column":null,)"
              R"("columns_assumed":false,"column_samples":[],"column_questions":[]})");
    // Compares just the end of the output, starting at the quoted items key, so the keys before it
    // are not fixed here. fee_total shows that a floating-point zero is written as 0.0, unlike the
    // integer 0 of the counters above. If the key were not found, find would return npos and
    // substr would throw std::out_of_range.
    EXPECT_EQ(json::write(Deposit{}).substr(json::write(Deposit{}).find("\"items\"")),
              R"("items":[],"fee_total":0.0,"fees":[]})");
}

}  // namespace
}  // namespace qv::models
