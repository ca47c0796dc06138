// The written forms of the business records that the sales, purchases, ledger,
// projects, mileage, import and dashboard replies carry: one table of each
// record's keys in order with their JSON types, checked against a value with
// every field set and one with every optional field empty, written compact
// (front-end replies) and built as a value tree (remote replies), then read
// back through the record's reader. A second table holds the texts of the
// enumerations these records carry. The values: json/written_form_samples.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "json/written_form_check.hpp"
#include "json/written_form_samples.hpp"

namespace qv::json::test {
namespace {

// --- the forms ---------------------------------------------------------------

const std::vector<RecordForm>& record_forms() {
    using enum Shape;
    // Marks a key as optional in the third place of its entry. List and Enumeration entries spell
    // out false there so that they can fill the fourth place, the name of the form or enumeration
    // they hold, as "lines" does with CustomerCreditLine.
    constexpr bool opt = true;
    // The number after a record's name is its field count. The test compares it with the record's
    // own descriptor, separately from the keys listed here, so a new field needs its key at the
    // place where the compact writer puts it, the count raised by one, and a value in the sample
    // rows. The vector is static because form_book keeps pointers to its elements for the whole
    // run.
    static const std::vector<RecordForm> forms = {
        {"Product", 23,
         {{"id", Integer, opt}, {"sku", Text, opt}, {"name", Text}, {"description", Text, opt},
          {"category_id", Integer, opt}, {"unit_price", Number}, {"cost_price", Number}, {"track_inventory", Boolean},
          {"quantity_on_hand", Number}, {"reorder_point", Number}, {"reorder_quantity", Number},
          {"unit_of_measure", Text}, {"income_account_id", Integer, opt}, {"expense_account_id", Integer, opt},
          {"asset_account_id", Integer, opt}, {"tax_rate_id", Integer, opt}, {"vendor_id", Integer, opt},
          {"is_taxable", Boolean}, {"is_service", Boolean}, {"is_active", Boolean}, {"created_at", Text, opt},
          {"updated_at", Text, opt}, {"row_version", Integer, opt}}},
        {"Account", 15,
         {{"id", Integer, opt}, {"account_number", Text}, {"name", Text}, {"account_type_id", Integer},
          {"parent_account_id", Integer, opt}, {"description", Text, opt}, {"is_system_account", Boolean},
          {"system_role", Text, opt}, {"is_active", Boolean}, {"current_balance", Number},
          {"account_type_name", Text, opt}, {"category", Text, opt}, {"normal_balance", Text, opt},
          {"created_at", Text, opt}, {"updated_at", Text, opt}}},
        {"CustomerCredit", 23,
         {{"id", Integer, opt}, {"credit_number", Text}, {"customer_id", Integer}, {"customer_name", Text, opt},
          {"credit_date", Text}, {"amount", Number}, {"applied_amount", Number}, {"income_account_id", Integer, opt},
          {"location_id", Integer, opt}, {"status", Text}, {"notes", Text, opt}, {"refunded_amount", Number},
          {"refund_account_id", Integer, opt}, {"refund_date", Text, opt}, {"refund_method", Text, opt},
          {"refund_reference", Text, opt}, {"journal_entry_id", Integer, opt}, {"created_at", Text, opt},
          {"updated_at", Text, opt}, {"is_write_off", Boolean}, {"lines", List, false, "CustomerCreditLine"},
          {"tax_amount", Number}, {"voided_at", Text, opt}}},
        {"CustomerCreditLine", 13,
         {{"id", Integer, opt}, {"product_id", Integer, opt}, {"service_id", Integer, opt}, {"description", Text},
          {"quantity", Number}, {"unit_price", Number}, {"income_account_id", Integer, opt},
          {"class_id", Integer, opt}, {"location_id", Integer, opt}, {"tax_rate_id", Integer, opt},
          {"restock", Boolean}, {"amount", Number}, {"tax_amount", Number}}},
        {"Project", 18,
         {{"id", Integer, opt}, {"customer_id", Integer, opt}, {"name", Text}, {"description", Text, opt},
          {"status", Enumeration, false, "ProjectStatus"}, {"budget_hours", Number, opt},
          {"budget_amount", Number, opt}, {"hourly_rate", Number, opt}, {"start_date", Text, opt},
          {"end_date", Text, opt}, {"is_billable", Boolean}, {"customer_name", Text, opt},
          {"total_hours", Number, opt}, {"total_amount", Number, opt}, {"created_at", Text, opt},
          {"updated_at", Text, opt}, {"row_version", Integer, opt}, {"service_id", Integer, opt}}},
        {"Vehicle", 11,
         {{"id", Integer, opt}, {"name", Text}, {"description", Text, opt}, {"year", Int32, opt},
          {"make", Text, opt}, {"model", Text, opt}, {"license_plate", Text, opt}, {"odometer_start", Number},
          {"is_active", Boolean}, {"created_at", Text, opt}, {"row_version", Integer, opt}}},
        {"Payment", 18,
         {{"id", Integer, opt}, {"invoice_id", Integer}, {"payment_date", Text}, {"amount", Number},
          {"payment_method", Text, opt}, {"reference_number", Text, opt}, {"notes", Text, opt},
          {"bank_account_id", Integer, opt}, {"to_undeposited_funds", Boolean}, {"deposit_id", Integer, opt},
          {"deposit_number", Text, opt}, {"journal_entry_id", Integer, opt}, {"created_at", Text, opt},
          {"voided_at", Text, opt}, {"received_payment_id", Integer, opt}, {"returns_payment_id", Integer, opt},
          {"returned", Boolean}, {"received_payment_amount", Number, opt}}},
        {"RecurringBill", 19,
         {{"id", Integer, opt}, {"name", Text}, {"vendor_id", Integer}, {"vendor_name", Text, opt},
          {"frequency", Enumeration, false, "RecurringFrequency"}, {"interval_count", Int32},
          {"next_run_date", Text}, {"end_date", Text, opt}, {"last_run_date", Text, opt}, {"due_days", Int32, opt},
          {"reference_number", Text, opt}, {"notes", Text, opt}, {"tax_amount", Number},
          {"lines", List, false, "BillLineItem"}, {"is_active", Boolean}, {"total", Number},
          {"created_at", Text, opt}, {"updated_at", Text, opt}, {"row_version", Integer, opt}}},
        {"BillLineItem", 12,
         {{"id", Integer, opt}, {"bill_id", Integer, opt}, {"account_id", Integer}, {"account_name", Text, opt},
          {"description", Text}, {"quantity", Number}, {"unit_price", Number}, {"line_total", Number},
          {"line_order", Int32}, {"class_id", Integer, opt}, {"location_id", Integer, opt},
          {"product_id", Integer, opt}}},
        {"GeneratedInvoice", 5,
         {{"recurring_invoice_id", Integer}, {"invoice_id", Integer}, {"invoice_number", Text},
          {"customer_name", Text}, {"error", Text, opt}}},
        {"ColumnMapping", 3, {{"source_index", Count}, {"source_header", Text}, {"target_field", Text}}},
        {"RecentActivity", 6,
         {{"activity_type", Text}, {"description", Text}, {"amount", Number}, {"date", Text}, {"link", Text},
          {"currency_code", Text}}},
        {"LineAttribute", 2, {{"label", Text}, {"value", Text}}},
        {"SalesReceipt", 24,
         {{"id", Integer, opt}, {"receipt_number", Text}, {"customer_id", Integer}, {"receipt_date", Text},
          {"amount", Number}, {"income_account_id", Integer}, {"class_id", Integer, opt},
          {"location_id", Integer, opt}, {"payment_method", Text, opt}, {"reference_number", Text, opt},
          {"memo", Text, opt}, {"bank_account_id", Integer, opt}, {"deposit_id", Integer, opt},
          {"journal_entry_id", Integer, opt}, {"voided_at", Text, opt}, {"lines", List, false, "SalesReceiptLine"},
          {"tax_amount", Number}, {"goods_services_value", Number, opt}, {"created_at", Text, opt},
          {"customer_name", Text, opt}, {"income_account_name", Text, opt}, {"class_name", Text, opt},
          {"bank_account_name", Text, opt}, {"deposit_number", Text, opt}}},
        {"SalesReceiptLine", 12,
         {{"id", Integer, opt}, {"product_id", Integer, opt}, {"service_id", Integer, opt}, {"description", Text},
          {"quantity", Number}, {"unit_price", Number}, {"income_account_id", Integer, opt},
          {"class_id", Integer, opt}, {"location_id", Integer, opt}, {"tax_rate_id", Integer, opt},
          {"amount", Number}, {"tax_amount", Number}}},
    };
    return forms;
}

// Texts are matched by position: enum_row writes the values 0, 1, 2 and so on, so the text at
// index i must belong to the value i. For ProjectStatus, value 2 has to come out as on_hold.
// Swapping two texts here, or two enumerators in the type, makes the comparison fail.
const std::vector<EnumForm>& enum_forms() {
    // A trailing false turns off the entry's read flag: its texts are still compared as written,
    // but the test does not try to read them back.
    static const std::vector<EnumForm> forms = {
        {"RecurringFrequency", {"weekly", "biweekly", "monthly", "quarterly", "yearly"}},
        {"ProjectStatus", {"active", "completed", "on_hold", "cancelled"}},
        {"EstimateStatus", {"draft", "sent", "accepted", "rejected", "converted", "expired"}},
        {"ReceiptStatus", {"pending", "reviewed", "processed", "discarded"}},
        {"FilingFrequency", {"monthly", "quarterly", "annual"}},
        {"TaxFormLineKind", {"income", "deduction"}, false},
        {"ReportFieldKind", {"text", "integer", "number", "currency", "date"}, false},
    };
    return forms;
}

// Finds a form by name, which is how a row finds its table entry. The book is built on the first
// call and kept. Its values point into the static vectors above, so those must not change after
// this. Of two forms with the same name just the later one would be found, since the assignment
// replaces the earlier pointer.
const FormBook& form_book() {
    static const FormBook book = [] {
        FormBook b;
        // The loop variable must stay a reference. Taking the address of a copy would leave the
        // book pointing at an object that is gone after that turn of the loop.
        for (const RecordForm& f : record_forms()) b.records[f.name] = &f;
        for (const EnumForm& f : enum_forms()) b.enums[f.name] = &f;
        return b;
    }();
    return book;
}

// --- the checks ----------------------------------------------------------------

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The key order expected of a value tree, as opposed to the table order expected of compact text.
// std::string compares by unsigned byte, so for Product the list starts with asset_account_id and
// ends with vendor_id, although the table starts with id.
std::vector<std::string> sorted_keys(const RecordForm& form) {
    std::vector<std::string> keys;
    for (const KeyForm& k : form.keys) keys.emplace_back(k.key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Keeps the keys in the order they were read and does not look inside nested values. Compared with
// sorted_keys, one inequality therefore shows a missing key, an extra key or a wrong order.
std::vector<std::string> top_keys(const OrderedNode& n) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : n.members) keys.push_back(key);
    return keys;
}

// A value of the wrong kind or range for the key, and the part of the
// reader's message that tells the field's type.
struct Misfit {
    // The value is put in place of the field's good one, and the message is searched for inside
    // the refusal, so it needs to be only the part that names the type.
    Value value;
    std::string message;
};

// Picks a value that the field's type must refuse, as near to the allowed range as the type
// permits, so that a field declared with a wider type than the table says is noticed.
Misfit misfit_for(const KeyForm& k) {
    using enum Shape;
    switch (k.shape) {
        // 2^63 is 9223372036854775808, one more than the largest i64. It has to be built as an
        // unsigned number, because a signed 64-bit integer cannot hold it.
        case Integer: return {Value(std::uint64_t{1} << 63), "expected i64"};
        // 2^31 is 2147483648, one more than the largest i32 but well inside i64. A field that is
        // really 64 bits wide would take it, and the missing refusal would show the mismatch.
        case Int32: return {Value(std::int64_t{1} << 31), "expected i32"};
        case Count: return {Value(std::int64_t{-1}), "expected usize"};
        case Number: return {Value("3"), "expected f64"};
        case Text: return {Value(1), "expected a string"};
        case Boolean: return {Value(1), "expected a boolean"};
        case List: return {Value("lines"), "expected a sequence"};
        // The reader repeats the unknown text between backquotes, so the value and the message
        // have to be changed together.
        case Enumeration: return {Value("Not a text"), "unknown variant `Not a text`"};
    }
    // Reached only by a shape without a case above. The empty message it returns is found in every
    // refusal, so a new shape needs its own case or its type name goes unchecked.
    return {};
}

// Each written form as the table has it, in both writers, with the values
// the record's reader reads back.
void check_sample(const WrittenRow& row, const RecordForm& form, const WrittenRow::Written& w, Filling filling,
                  std::vector<std::string>& problems) {
    const std::string path = std::string(row.form) + (filling == Filling::Full ? " (every field set)" : " (empty)");
    OrderedNode compact;
    std::string error;
    // Text that cannot be read leaves nothing to compare, so the remaining checks of this sample
    // are skipped and just this problem is reported.
    if (!read_ordered(w.text, compact, error)) {
        problems.push_back(path + ": compact text does not read: " + error);
        return;
    }
    check_written_form(compact, form, form_book(), filling, path, problems);

    // The tree holds the same values, its keys in ascending byte order.
    auto parsed = parse(w.text);
    // The order of the two conditions matters: a failed parse is reported by the first, and the
    // dereference in the second is then not evaluated.
    if (!parsed || !(*parsed == w.tree)) problems.push_back(path + ": the value tree differs from the compact text");
    OrderedNode remote;
    // The tree is written out and read again so that its key order can be seen. The read comes
    // first in the condition because it fills `remote`, which top_keys then looks at.
    if (!read_ordered(write(w.tree), remote, error) || top_keys(remote) != sorted_keys(form))
        problems.push_back(path + ": the value tree's keys are not the table's keys in byte order");

    // Read back through the record's reader, from the text and from the tree.
    auto from_text = row.reread_text(w.text);
    if (!from_text) problems.push_back(path + ": the reader refuses the compact text: " + from_text.error());
    else if (*from_text != w.text) problems.push_back(path + ": read back from text as " + *from_text);
    // Rereading the tree yields the compact form again, with the keys back in table order. It is
    // therefore compared with w.text, not with the text of the tree itself.
    auto from_tree = row.reread_tree(w.tree);
    if (!from_tree) problems.push_back(path + ": the reader refuses the value tree: " + from_tree.error());
    else if (*from_tree != w.text) problems.push_back(path + ": read back from the tree as " + *from_tree);
}

// Whether the record read from `sent` is written back as `expected`.
bool reads_as(const WrittenRow& row, const Value& sent, const Value& expected) {
    // A refusal counts as a mismatch and gives false. Otherwise the text written back is parsed,
    // so the comparison is between values and not between two spellings of the same JSON.
    auto taken = row.reread_tree(sent);
    if (!taken) return false;
    auto back = parse(*taken);
    return back && *back == expected;
}

// Takes the tree by value, so the change is made to a copy and the caller's full value can be used
// again for the next key.
Value with_member(Value tree, std::string_view key, Value v) {
    tree.set(key, std::move(v));
    return tree;
}

// The reader's field types agree with the table: each key refuses a value of
// the wrong kind or range, naming the type; numbers take integers; an
// optional key may be null or left out.
void check_reader_types(const WrittenRow& row, const RecordForm& form, std::vector<std::string>& problems) {
    // Each attempt starts from the full value and changes one key. Since check_sample has already
    // read that value back, a refusal here points at the changed key.
    const Value& full = row.full.tree;
    for (const KeyForm& k : form.keys) {
        const std::string at = std::string(row.form) + "." + std::string(k.key);
        const Misfit m = misfit_for(k);
        // A refusal alone is not enough. It must also name the expected type, otherwise a field
        // refused for some other reason would pass for one of the right type.
        auto refused = row.reread_tree(with_member(full, k.key, m.value));
        if (refused) problems.push_back(at + ": the reader takes " + write(m.value));
        else if (refused.error().find(m.message) == std::string::npos)
            problems.push_back(at + ": refused with \"" + refused.error() + "\", wanted one naming " + m.message);
        // Only Number fields are tried with an integer. The record read from 3 has to be written
        // back equal to the same tree holding 3.0.
        if (k.shape == Shape::Number &&
            !reads_as(row, with_member(full, k.key, Value(3)), with_member(full, k.key, Value(3.0))))
            problems.push_back(at + ": the integer 3 does not read as 3.0");
        if (!k.optional) continue;
        // This tree is both an input and the expected result. Null and a left-out key must each be
        // written back as an explicit null, so the key itself stays in the output.
        const Value none = with_member(full, k.key, Value());
        if (!reads_as(row, none, none)) problems.push_back(at + ": null does not read as none");
        Value missing = full;
        missing.erase(k.key);
        if (!reads_as(row, missing, none)) problems.push_back(at + ": a missing key does not read as none");
    }
}

// Puts each problem on its own indented line. An empty list gives an empty string.
std::string problem_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "\n  " + l;
    return out;
}

TEST(WrittenForms, EveryBusinessRecordAsItsTableGivesIt) {
    const auto rows = models::written_form_rows();
    // Adding a form without a sample row, or a row without a form, stops the test here before any
    // single record is looked at.
    ASSERT_EQ(rows.size(), record_forms().size());
    for (const WrittenRow& row : rows) {
        const auto f = form_book().records.find(row.form);
        // This has to be an ASSERT, because the next line dereferences the iterator.
        ASSERT_NE(f, form_book().records.end()) << row.form;
        const RecordForm& form = *f->second;
        // Problems are gathered per record and reported once, so a single run shows everything
        // wrong with a record and still goes on to the next.
        std::vector<std::string> problems;
        if (row.record_name != form.name) problems.push_back("the reader names the record " + row.record_name);
        if (row.field_count != form.count)
            problems.push_back("the record has " + std::to_string(row.field_count) + " fields");
        check_sample(row, form, row.full, Filling::Full, problems);
        check_sample(row, form, row.empty, Filling::Empty, problems);
        check_reader_types(row, form, problems);
        EXPECT_TRUE(problems.empty()) << row.form << ":" << problem_lines(problems);
    }
}

TEST(WrittenForms, EnumerationTextsInValueOrder) {
    const auto rows = models::written_enum_rows();
    ASSERT_EQ(rows.size(), enum_forms().size());
    for (const EnumRow& row : rows) {
        const EnumForm& form = *form_book().enums.at(row.form);
        std::vector<std::string> wanted;
        // The rows hold JSON text, so the table's bare texts get quotes first: weekly is compared
        // as "weekly" with the quotes included.
        for (std::string_view t : form.texts) wanted.push_back(in_quotes(t));
        EXPECT_EQ(row.written, wanted) << row.form;
        if (!form.read) continue;
        for (const std::string& text : wanted) {
            // Two spellings are read for each text: the plain string, and an object with the text
            // as its single key and null as the value. "active" and {"active":null} must both be
            // written back as "active".
            for (const std::string& form_read : {text, "{" + text + ":null}"}) {
                auto back = row.reread_text(form_read);
                // On a refusal the reader's message takes the place of the text, so the failure
                // output shows the reason.
                EXPECT_EQ(back ? *back : back.error(), text) << row.form << " read from " << form_read;
            }
        }
    }
}

}  // namespace
}  // namespace qv::json::test
