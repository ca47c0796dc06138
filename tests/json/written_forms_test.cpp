// The written forms of the business records that the sales, purchases, ledger,
// projects, mileage, import and dashboard replies carry: one table of each
// record's keys in order with their JSON types, checked against a value with
// every field set and one with every optional field empty, written compact
// (front-end replies) and built as a value tree (remote replies), then read
// back through the record's reader. A second table holds the texts of the
// enumerations these records carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "json/record.hpp"
#include "json/written_form_check.hpp"
#include "models/documents/line_attribute.hpp"
#include "models/import/column_mapping.hpp"
#include "models/items/product.hpp"
#include "models/ledger/account.hpp"
#include "models/ledger/dashboard.hpp"
#include "models/ledger/recurring_frequency.hpp"
#include "models/mileage/vehicle.hpp"
#include "models/projects/project.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/recurring_bill.hpp"
#include "models/receipts/document_kinds.hpp"
#include "models/reports/report_builder.hpp"
#include "models/reports/tax_form.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/recurring_invoice.hpp"
#include "models/sales/sales_receipt.hpp"
#include "models/sales_tax/tax_jurisdiction.hpp"

namespace qv::json::test {
namespace {

using namespace qv::models;
using enum Shape;
constexpr bool opt = true;

// --- the forms ---------------------------------------------------------------

const std::vector<RecordForm>& record_forms() {
    static const std::vector<RecordForm> forms = {
        {"Product", 22,
         {{"id", Integer, opt}, {"sku", Text, opt}, {"name", Text}, {"description", Text, opt},
          {"category_id", Integer, opt}, {"unit_price", Number}, {"cost_price", Number}, {"track_inventory", Boolean},
          {"quantity_on_hand", Number}, {"reorder_point", Number}, {"reorder_quantity", Number},
          {"unit_of_measure", Text}, {"income_account_id", Integer, opt}, {"expense_account_id", Integer, opt},
          {"asset_account_id", Integer, opt}, {"tax_rate_id", Integer, opt}, {"vendor_id", Integer, opt},
          {"is_taxable", Boolean}, {"is_service", Boolean}, {"is_active", Boolean}, {"created_at", Text, opt},
          {"updated_at", Text, opt}}},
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
        {"Project", 16,
         {{"id", Integer, opt}, {"customer_id", Integer, opt}, {"name", Text}, {"description", Text, opt},
          {"status", Enumeration, false, "ProjectStatus"}, {"budget_hours", Number, opt},
          {"budget_amount", Number, opt}, {"hourly_rate", Number, opt}, {"start_date", Text, opt},
          {"end_date", Text, opt}, {"is_billable", Boolean}, {"customer_name", Text, opt},
          {"total_hours", Number, opt}, {"total_amount", Number, opt}, {"created_at", Text, opt},
          {"updated_at", Text, opt}}},
        {"Vehicle", 10,
         {{"id", Integer, opt}, {"name", Text}, {"description", Text, opt}, {"year", Int32, opt},
          {"make", Text, opt}, {"model", Text, opt}, {"license_plate", Text, opt}, {"odometer_start", Number},
          {"is_active", Boolean}, {"created_at", Text, opt}}},
        {"Payment", 17,
         {{"id", Integer, opt}, {"invoice_id", Integer}, {"payment_date", Text}, {"amount", Number},
          {"payment_method", Text, opt}, {"reference_number", Text, opt}, {"notes", Text, opt},
          {"bank_account_id", Integer, opt}, {"to_undeposited_funds", Boolean}, {"deposit_id", Integer, opt},
          {"deposit_number", Text, opt}, {"journal_entry_id", Integer, opt}, {"created_at", Text, opt},
          {"voided_at", Text, opt}, {"received_payment_id", Integer, opt}, {"returns_payment_id", Integer, opt},
          {"returned", Boolean}}},
        {"RecurringBill", 18,
         {{"id", Integer, opt}, {"name", Text}, {"vendor_id", Integer}, {"vendor_name", Text, opt},
          {"frequency", Enumeration, false, "RecurringFrequency"}, {"interval_count", Int32},
          {"next_run_date", Text}, {"end_date", Text, opt}, {"last_run_date", Text, opt}, {"due_days", Int32, opt},
          {"reference_number", Text, opt}, {"notes", Text, opt}, {"tax_amount", Number},
          {"lines", List, false, "BillLineItem"}, {"is_active", Boolean}, {"total", Number},
          {"created_at", Text, opt}, {"updated_at", Text, opt}}},
        {"BillLineItem", 12,
         {{"id", Integer, opt}, {"bill_id", Integer, opt}, {"account_id", Integer}, {"account_name", Text, opt},
          {"description", Text}, {"quantity", Number}, {"unit_price", Number}, {"line_total", Number},
          {"line_order", Int32}, {"class_id", Integer, opt}, {"location_id", Integer, opt},
          {"product_id", Integer, opt}}},
        {"GeneratedInvoice", 4,
         {{"recurring_invoice_id", Integer}, {"invoice_id", Integer}, {"invoice_number", Text},
          {"customer_name", Text}}},
        {"ColumnMapping", 3, {{"source_index", Count}, {"source_header", Text}, {"target_field", Text}}},
        {"RecentActivity", 5,
         {{"activity_type", Text}, {"description", Text}, {"amount", Number}, {"date", Text}, {"link", Text}}},
        {"LineAttribute", 2, {{"label", Text}, {"value", Text}}},
        {"SalesReceipt", 23,
         {{"id", Integer, opt}, {"receipt_number", Text}, {"customer_id", Integer}, {"receipt_date", Text},
          {"amount", Number}, {"income_account_id", Integer}, {"class_id", Integer, opt},
          {"location_id", Integer, opt}, {"payment_method", Text, opt}, {"reference_number", Text, opt},
          {"memo", Text, opt}, {"bank_account_id", Integer, opt}, {"deposit_id", Integer, opt},
          {"journal_entry_id", Integer, opt}, {"voided_at", Text, opt}, {"lines", List, false, "SalesReceiptLine"},
          {"tax_amount", Number}, {"created_at", Text, opt}, {"customer_name", Text, opt},
          {"income_account_name", Text, opt}, {"class_name", Text, opt}, {"bank_account_name", Text, opt},
          {"deposit_number", Text, opt}}},
        {"SalesReceiptLine", 12,
         {{"id", Integer, opt}, {"product_id", Integer, opt}, {"service_id", Integer, opt}, {"description", Text},
          {"quantity", Number}, {"unit_price", Number}, {"income_account_id", Integer, opt},
          {"class_id", Integer, opt}, {"location_id", Integer, opt}, {"tax_rate_id", Integer, opt},
          {"amount", Number}, {"tax_amount", Number}}},
    };
    return forms;
}

const std::vector<EnumForm>& enum_forms() {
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

const FormBook& form_book() {
    static const FormBook book = [] {
        FormBook b;
        for (const RecordForm& f : record_forms()) b.records[f.name] = &f;
        for (const EnumForm& f : enum_forms()) b.enums[f.name] = &f;
        return b;
    }();
    return book;
}

// --- the values --------------------------------------------------------------

CustomerCreditLine full_credit_line() {
    return CustomerCreditLine{.id = 301, .product_id = 12, .service_id = 5, .description = "Returned lamp",
                              .quantity = 2.0, .unit_price = 45.5, .income_account_id = 4000, .class_id = 3,
                              .location_id = 2, .tax_rate_id = 1, .restock = true, .amount = 91.0,
                              .tax_amount = 7.28};
}

BillLineItem full_bill_line() {
    return BillLineItem{.id = 88, .bill_id = 21, .account_id = 6100, .account_name = "Rent", .description = "Office rent",
                        .quantity = 1.0, .unit_price = 1800.0, .line_total = 1800.0, .line_order = 0, .class_id = 4,
                        .location_id = 2, .product_id = 9};
}

SalesReceiptLine full_receipt_line() {
    return SalesReceiptLine{.id = 71, .product_id = 12, .service_id = 5, .description = "Espresso beans, 1 lb",
                            .quantity = 3.0, .unit_price = 16.25, .income_account_id = 4000, .class_id = 3,
                            .location_id = 2, .tax_rate_id = 1, .amount = 48.75, .tax_amount = 3.9};
}

// One record of the table: its two values written both ways, and its reader.
struct WrittenRow {
    std::string_view form;
    std::string record_name;    // the name the record's reader gives in its messages
    std::size_t field_count = 0;
    struct Written {
        std::string text;  // compact
        Value tree;        // built
    } full, empty;
    // Reads the record from text or from a tree and writes it compact again;
    // the error is the reader's message.
    std::function<std::expected<std::string, std::string>(std::string_view)> reread_text;
    std::function<std::expected<std::string, std::string>(const Value&)> reread_tree;
};

template <class T>
WrittenRow written_row(std::string_view form, const T& full, const T& empty) {
    WrittenRow r;
    r.form = form;
    r.record_name = record_desc<T>().name;
    r.field_count = record_desc<T>().fields.size();
    r.full = {write(full), build(full)};
    r.empty = {write(empty), build(empty)};
    r.reread_text = [](std::string_view text) -> std::expected<std::string, std::string> {
        auto x = read_text<T>(text);
        if (!x) return std::unexpected(x.error().message());
        return write(*x);
    };
    r.reread_tree = [](const Value& v) -> std::expected<std::string, std::string> {
        auto x = read<T>(v);
        if (!x) return std::unexpected(x.error().message());
        return write(*x);
    };
    return r;
}

std::vector<WrittenRow> written_rows() {
    std::vector<WrittenRow> rows;
    rows.push_back(written_row<Product>(
        "Product",
        Product{.id = 41, .sku = "WD-100", .name = "Walnut desk", .description = "Solid walnut, 60 in.",
                .category_id = 3, .unit_price = 499.5, .cost_price = 210.0, .track_inventory = true,
                .quantity_on_hand = 12.0, .reorder_point = 4.0, .reorder_quantity = 10.0, .unit_of_measure = "each",
                .income_account_id = 4000, .expense_account_id = 5000, .asset_account_id = 1300, .tax_rate_id = 2,
                .vendor_id = 17, .is_taxable = true, .is_service = false, .is_active = true,
                .created_at = "2026-01-05 09:30:00", .updated_at = "2026-02-01 10:00:00"},
        [] {
            Product p;
            p.name = "Gift wrap";
            return p;
        }()));
    rows.push_back(written_row<Account>(
        "Account",
        Account{.id = 7, .account_number = "1010", .name = "Checking", .account_type_id = 1, .parent_account_id = 6,
                .description = "Main operating account", .is_system_account = true, .system_role = "bank",
                .is_active = true, .current_balance = -1250.75, .account_type_name = "Bank", .category = "asset",
                .normal_balance = "debit", .created_at = "2026-01-01 00:00:00", .updated_at = "2026-03-01 08:00:00"},
        [] {
            Account a;
            a.account_number = "6100";
            a.name = "Rent";
            a.account_type_id = 12;
            return a;
        }()));
    rows.push_back(written_row<CustomerCredit>(
        "CustomerCredit",
        CustomerCredit{.id = 9, .credit_number = "CM-0009", .customer_id = 14, .customer_name = "Harbor Cafe",
                       .credit_date = "2026-02-10", .amount = 98.28, .applied_amount = 50.0,
                       .income_account_id = 4000, .location_id = 2, .status = "partial", .notes = "Damaged in transit",
                       .refunded_amount = 20.0, .refund_account_id = 1010, .refund_date = "2026-02-20",
                       .refund_method = "check", .refund_reference = "1042", .journal_entry_id = 311,
                       .created_at = "2026-02-10 12:00:00", .updated_at = "2026-02-20 09:15:00", .is_write_off = false,
                       .lines = {full_credit_line()}, .tax_amount = 7.28, .voided_at = "2026-03-01 10:00:00"},
        [] {
            CustomerCredit c;
            c.credit_number = "CM-0010";
            c.customer_id = 14;
            c.credit_date = "2026-02-11";
            c.amount = 25.0;
            c.status = "open";
            return c;
        }()));
    rows.push_back(written_row<CustomerCreditLine>("CustomerCreditLine", full_credit_line(), [] {
        CustomerCreditLine l;
        l.description = "Goodwill";
        l.quantity = 1.0;
        l.unit_price = 25.0;
        l.amount = 25.0;
        return l;
    }()));
    rows.push_back(written_row<Project>(
        "Project",
        Project{.id = 5, .customer_id = 14, .name = "Patio remodel", .description = "Stone patio and pergola",
                .status = ProjectStatus::OnHold, .budget_hours = 120.5, .budget_amount = 18000.0,
                .hourly_rate = 85.0, .start_date = "2026-04-01", .end_date = "2026-06-30", .is_billable = true,
                .customer_name = "Harbor Cafe", .total_hours = 36.25, .total_amount = 3081.25,
                .created_at = "2026-03-20 14:00:00", .updated_at = "2026-04-02 09:00:00"},
        [] {
            Project p;
            p.name = "In-house training";
            p.status = ProjectStatus::Cancelled;
            p.is_billable = false;
            return p;
        }()));
    rows.push_back(written_row<Vehicle>(
        "Vehicle",
        Vehicle{.id = 3, .name = "Service van", .description = "White cargo van", .year = 2021, .make = "Ford",
                .model = "Transit", .license_plate = "7ABC123", .odometer_start = 18250.5, .is_active = true,
                .created_at = "2026-01-15 08:00:00"},
        [] {
            Vehicle v;
            v.name = "Owner's car";
            return v;
        }()));
    rows.push_back(written_row<Payment>(
        "Payment",
        Payment{.id = 61, .invoice_id = 1003, .payment_date = "2026-02-14", .amount = 250.0,
                .payment_method = "check", .reference_number = "5521", .notes = "Partial payment",
                .bank_account_id = 7, .to_undeposited_funds = true, .deposit_id = 12, .deposit_number = "DEP-0012",
                .journal_entry_id = 402, .created_at = "2026-02-14 11:00:00", .voided_at = "2026-02-28 16:30:00",
                .received_payment_id = 33, .returns_payment_id = 60, .returned = true},
        [] {
            Payment p;
            p.invoice_id = 1004;
            p.payment_date = "2026-02-15";
            p.amount = 75.5;
            return p;
        }()));
    rows.push_back(written_row<RecurringBill>(
        "RecurringBill",
        RecurringBill{.id = 4, .name = "Office rent", .vendor_id = 22, .vendor_name = "Bayside Properties",
                      .frequency = RecurringFrequency::Biweekly, .interval_count = 2, .next_run_date = "2026-05-01",
                      .end_date = "2027-04-30", .last_run_date = "2026-04-01", .due_days = 15,
                      .reference_number = "LEASE-7", .notes = "Suite 200", .tax_amount = 0.0,
                      .lines = {full_bill_line()}, .is_active = true, .total = 1800.0,
                      .created_at = "2026-01-01 09:00:00", .updated_at = "2026-04-01 09:00:00",
                      .template_error = std::nullopt},
        [] {
            RecurringBill b;
            b.name = "Water service";
            b.vendor_id = 23;
            b.next_run_date = "2026-05-15";
            return b;
        }()));
    rows.push_back(written_row<BillLineItem>("BillLineItem", full_bill_line(), [] {
        BillLineItem l;
        l.account_id = 6200;
        l.description = "Utilities";
        l.quantity = 1.0;
        l.unit_price = 64.1;
        l.line_total = 64.1;
        return l;
    }()));
    rows.push_back(written_row<GeneratedInvoice>(
        "GeneratedInvoice",
        GeneratedInvoice{.recurring_invoice_id = 8, .invoice_id = 1051, .invoice_number = "INV-1051",
                         .customer_name = "Harbor Cafe"},
        GeneratedInvoice{}));
    rows.push_back(written_row<ColumnMapping>(
        "ColumnMapping", ColumnMapping{.source_index = 2, .source_header = "E-mail", .target_field = "email"},
        ColumnMapping{}));
    rows.push_back(written_row<RecentActivity>(
        "RecentActivity",
        RecentActivity{.activity_type = "invoice", .description = "INV-1051 - Harbor Cafe", .amount = 512.4,
                       .date = "2026-04-02", .link = "/invoices/1051"},
        RecentActivity{}));
    rows.push_back(written_row<LineAttribute>("LineAttribute", LineAttribute{.label = "Color", .value = "Red"},
                                              LineAttribute{}));
    rows.push_back(written_row<SalesReceipt>(
        "SalesReceipt",
        SalesReceipt{.id = 19, .receipt_number = "SR-0019", .customer_id = 14, .receipt_date = "2026-03-03",
                     .amount = 52.65, .income_account_id = 4000, .class_id = 3, .location_id = 2,
                     .payment_method = "card", .reference_number = "AUTH-88", .memo = "Counter sale",
                     .bank_account_id = 7, .deposit_id = 12, .journal_entry_id = 415,
                     .voided_at = "2026-03-04 10:00:00", .lines = {full_receipt_line()}, .tax_amount = 3.9,
                     .created_at = "2026-03-03 15:20:00", .customer_name = "Harbor Cafe",
                     .income_account_name = "Sales", .class_name = "Retail", .bank_account_name = "Checking",
                     .deposit_number = "DEP-0012"},
        [] {
            SalesReceipt s;
            s.customer_id = 14;
            s.receipt_date = "2026-03-05";
            s.amount = 10.0;
            s.income_account_id = 4000;
            return s;
        }()));
    rows.push_back(written_row<SalesReceiptLine>("SalesReceiptLine", full_receipt_line(), [] {
        SalesReceiptLine l;
        l.quantity = 1.0;
        l.unit_price = 10.0;
        return l;
    }()));
    return rows;
}

// One enumeration: the texts its values are written as, in value order, and
// its reader.
struct EnumRow {
    std::string_view form;
    std::vector<std::string> written;  // each value written compact
    std::function<std::expected<std::string, std::string>(std::string_view)> reread_text;
};

template <DeclaredEnum E>
EnumRow enum_row(std::string_view form) {
    EnumRow r;
    r.form = form;
    const std::size_t n = enum_desc<E>().names.size();
    for (std::size_t i = 0; i < n; ++i) r.written.push_back(write(static_cast<E>(i)));
    r.reread_text = [](std::string_view text) -> std::expected<std::string, std::string> {
        auto e = read_text<E>(text);
        if (!e) return std::unexpected(e.error().message());
        return write(*e);
    };
    return r;
}

std::vector<EnumRow> enum_rows() {
    return {enum_row<RecurringFrequency>("RecurringFrequency"), enum_row<ProjectStatus>("ProjectStatus"),
            enum_row<EstimateStatus>("EstimateStatus"),         enum_row<ReceiptStatus>("ReceiptStatus"),
            enum_row<FilingFrequency>("FilingFrequency"),       enum_row<TaxFormLineKind>("TaxFormLineKind"),
            enum_row<ReportFieldKind>("ReportFieldKind")};
}

// --- the checks ----------------------------------------------------------------

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::vector<std::string> sorted_keys(const RecordForm& form) {
    std::vector<std::string> keys;
    for (const KeyForm& k : form.keys) keys.emplace_back(k.key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::string> top_keys(const OrderedNode& n) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : n.members) keys.push_back(key);
    return keys;
}

// A value of the wrong kind or range for the key, and the part of the
// reader's message that tells the field's type.
struct Misfit {
    Value value;
    std::string message;
};

Misfit misfit_for(const KeyForm& k) {
    switch (k.shape) {
        case Integer: return {Value(std::uint64_t{1} << 63), "expected i64"};
        case Int32: return {Value(std::int64_t{1} << 31), "expected i32"};
        case Count: return {Value(std::int64_t{-1}), "expected usize"};
        case Number: return {Value("3"), "expected f64"};
        case Text: return {Value(1), "expected a string"};
        case Boolean: return {Value(1), "expected a boolean"};
        case List: return {Value("lines"), "expected a sequence"};
        case Enumeration: return {Value("Not a text"), "unknown variant `Not a text`"};
    }
    return {};
}

// Each written form as the table has it, in both writers, with the values
// the record's reader reads back.
void check_sample(const WrittenRow& row, const RecordForm& form, const WrittenRow::Written& w, Filling filling,
                  std::vector<std::string>& problems) {
    const std::string path = std::string(row.form) + (filling == Filling::Full ? " (every field set)" : " (empty)");
    OrderedNode compact;
    std::string error;
    if (!read_ordered(w.text, compact, error)) {
        problems.push_back(path + ": compact text does not read: " + error);
        return;
    }
    check_written_form(compact, form, form_book(), filling, path, problems);

    // The tree holds the same values, its keys in ascending byte order.
    auto parsed = parse(w.text);
    if (!parsed || !(*parsed == w.tree)) problems.push_back(path + ": the value tree differs from the compact text");
    OrderedNode remote;
    if (!read_ordered(write(w.tree), remote, error) || top_keys(remote) != sorted_keys(form))
        problems.push_back(path + ": the value tree's keys are not the table's keys in byte order");

    // Read back through the record's reader, from the text and from the tree.
    auto from_text = row.reread_text(w.text);
    if (!from_text) problems.push_back(path + ": the reader refuses the compact text: " + from_text.error());
    else if (*from_text != w.text) problems.push_back(path + ": read back from text as " + *from_text);
    auto from_tree = row.reread_tree(w.tree);
    if (!from_tree) problems.push_back(path + ": the reader refuses the value tree: " + from_tree.error());
    else if (*from_tree != w.text) problems.push_back(path + ": read back from the tree as " + *from_tree);
}

// Whether the record read from `sent` is written back as `expected`.
bool reads_as(const WrittenRow& row, const Value& sent, const Value& expected) {
    auto taken = row.reread_tree(sent);
    if (!taken) return false;
    auto back = parse(*taken);
    return back && *back == expected;
}

Value with_member(Value tree, std::string_view key, Value v) {
    tree.set(key, std::move(v));
    return tree;
}

// The reader's field types agree with the table: each key refuses a value of
// the wrong kind or range, naming the type; numbers take integers; an
// optional key may be null or left out.
void check_reader_types(const WrittenRow& row, const RecordForm& form, std::vector<std::string>& problems) {
    const Value& full = row.full.tree;
    for (const KeyForm& k : form.keys) {
        const std::string at = std::string(row.form) + "." + std::string(k.key);
        const Misfit m = misfit_for(k);
        auto refused = row.reread_tree(with_member(full, k.key, m.value));
        if (refused) problems.push_back(at + ": the reader takes " + write(m.value));
        else if (refused.error().find(m.message) == std::string::npos)
            problems.push_back(at + ": refused with \"" + refused.error() + "\", wanted one naming " + m.message);
        if (k.shape == Number && !reads_as(row, with_member(full, k.key, Value(3)), with_member(full, k.key, Value(3.0))))
            problems.push_back(at + ": the integer 3 does not read as 3.0");
        if (!k.optional) continue;
        const Value none = with_member(full, k.key, Value());
        if (!reads_as(row, none, none)) problems.push_back(at + ": null does not read as none");
        Value missing = full;
        missing.erase(k.key);
        if (!reads_as(row, missing, none)) problems.push_back(at + ": a missing key does not read as none");
    }
}

std::string problem_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "\n  " + l;
    return out;
}

TEST(WrittenForms, EveryBusinessRecordAsItsTableGivesIt) {
    const auto rows = written_rows();
    ASSERT_EQ(rows.size(), record_forms().size());
    for (const WrittenRow& row : rows) {
        const auto f = form_book().records.find(row.form);
        ASSERT_NE(f, form_book().records.end()) << row.form;
        const RecordForm& form = *f->second;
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
    const auto rows = enum_rows();
    ASSERT_EQ(rows.size(), enum_forms().size());
    for (const EnumRow& row : rows) {
        const EnumForm& form = *form_book().enums.at(row.form);
        std::vector<std::string> wanted;
        for (std::string_view t : form.texts) wanted.push_back(in_quotes(t));
        EXPECT_EQ(row.written, wanted) << row.form;
        if (!form.read) continue;
        for (const std::string& text : wanted) {
            for (const std::string& form_read : {text, "{" + text + ":null}"}) {
                auto back = row.reread_text(form_read);
                EXPECT_EQ(back ? *back : back.error(), text) << row.form << " read from " << form_read;
            }
        }
    }
}

}  // namespace
}  // namespace qv::json::test
