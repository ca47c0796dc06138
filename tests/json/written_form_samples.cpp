/*
 * Builds the sample data for checking how models are written as JSON: for each record type one
 * value with its fields filled and one left mostly at defaults, and beside them a list of
 * enumerations. written_form_rows pairs the two values under a type name; written_enum_rows needs
 * only the type and its name. Line records come from small helper functions, because each full
 * line serves twice, inside its parent's list and as a row of its own. The values are fixed and
 * built anew on each call, so no state is shared.
 */
#include "json/written_form_samples.hpp"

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

namespace qv::models {
namespace {

// The figures agree: 2.0 times 45.5 is 91.0, and with the tax of 7.28 that makes the 98.28 of the
// full CustomerCredit. A designated initializer must name fields in the order the struct declares
// them. A field left out still compiles and just keeps its default, so a new field has to be added
// here by hand.
CustomerCreditLine full_credit_line() {
    return CustomerCreditLine{.id = 301, .product_id = 12, .service_id = 5, .description = "Returned lamp",
                              .quantity = 2.0, .unit_price = 45.5, .income_account_id = 4000, .class_id = 3,
                              .location_id = 2, .tax_rate_id = 1, .restock = true, .amount = 91.0,
                              .tax_amount = 7.28};
}

// line_order is 0 and still counts as set: the check looks for null, not for zero. The line_total
// of 1800.0 is also the total of the full RecurringBill, whose tax is 0.0.
BillLineItem full_bill_line() {
    return BillLineItem{.id = 88, .bill_id = 21, .account_id = 6100, .account_name = "Rent",
                        .description = "Office rent", .quantity = 1.0, .unit_price = 1800.0, .line_total = 1800.0,
                        .line_order = 0, .class_id = 4, .location_id = 2, .product_id = 9};
}

// 3.0 times 16.25 gives the amount of 48.75; with the tax of 3.9 that is the 52.65 of the full
// SalesReceipt.
SalesReceiptLine full_receipt_line() {
    return SalesReceiptLine{.id = 71, .product_id = 12, .service_id = 5, .description = "Espresso beans, 1 lb",
                            .quantity = 3.0, .unit_price = 16.25, .income_account_id = 4000, .class_id = 3,
                            .location_id = 2, .tax_rate_id = 1, .amount = 48.75, .tax_amount = 3.9};
}

}  // namespace

// Each row names its type twice, as template argument and as text. The compiler checks only the
// first, so the text must be kept in step by hand. Under Filling::Full a listed key written as
// null or an empty list counts as a problem, so the first value needs its fields set; under
// Filling::Empty a filled optional field or a list with lines counts as one, so the second value
// must leave those alone.
std::vector<json::test::WrittenRow> written_form_rows() {
    using json::test::written_row;
    std::vector<json::test::WrittenRow> rows;
    // Whole quantities such as 12.0 are doubles, and Shape::Number wants them written with a
    // point, 12.0 and not 12. A false such as is_service is a written value, not a gap.
    rows.push_back(written_row<Product>(
        "Product",
        Product{.id = 41, .sku = "WD-100", .name = "Walnut desk", .description = "Solid walnut, 60 in.",
                .category_id = 3, .unit_price = 499.5, .cost_price = 210.0, .track_inventory = true,
                .quantity_on_hand = 12.0, .reorder_point = 4.0, .reorder_quantity = 10.0, .unit_of_measure = "each",
                .income_account_id = 4000, .expense_account_id = 5000, .asset_account_id = 1300, .tax_rate_id = 2,
                .vendor_id = 17, .is_taxable = true, .is_service = false, .is_active = true,
                .created_at = "2026-01-05 09:30:00", .updated_at = "2026-02-01 10:00:00", .row_version = 3},
        [] {
            // The lambda is called on the spot and gives a default Product with only a name. The
            // fields not assigned show how the defaults are written.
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
    // 50.0 applied and 20.0 refunded leave 28.28 of the 98.28, which fits the status partial. The
    // credit also carries a void date: the sample sets fields to get them written and need not be
    // a state the books could reach.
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
            // lines stays empty here, so the default form of a line cannot be seen through its
            // parent; the CustomerCreditLine row below covers it.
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
    // 36.25 hours at 85.0 give the total of 3081.25. The two Project values use different
    // statuses, OnHold and Cancelled, so two texts of the enumeration get written.
    rows.push_back(written_row<Project>(
        "Project",
        Project{.id = 5, .customer_id = 14, .name = "Patio remodel", .description = "Stone patio and pergola",
                .status = ProjectStatus::OnHold, .budget_hours = 120.5, .budget_amount = 18000.0,
                .hourly_rate = 85.0, .start_date = "2026-04-01", .end_date = "2026-06-30", .is_billable = true,
                .customer_name = "Harbor Cafe", .total_hours = 36.25, .total_amount = 3081.25,
                .created_at = "2026-03-20 14:00:00", .updated_at = "2026-04-02 09:00:00", .row_version = 2,
                .service_id = 6},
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
                .created_at = "2026-01-15 08:00:00", .row_version = 4},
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
                .received_payment_id = 33, .returns_payment_id = 60, .returned = true, .received_payment_amount = 400.0},
        [] {
            Payment p;
            p.invoice_id = 1004;
            p.payment_date = "2026-02-15";
            p.amount = 75.5;
            return p;
        }()));
    // frequency is an enumeration value, so its written form is checked against a list of texts,
    // and the nested BillLineItem is reached through lines[0].
    rows.push_back(written_row<RecurringBill>(
        "RecurringBill",
        RecurringBill{.id = 4, .name = "Office rent", .vendor_id = 22, .vendor_name = "Bayside Properties",
                      .frequency = RecurringFrequency::Biweekly, .interval_count = 2, .next_run_date = "2026-05-01",
                      .end_date = "2027-04-30", .last_run_date = "2026-04-01", .due_days = 15,
                      .reference_number = "LEASE-7", .notes = "Suite 200", .tax_amount = 0.0,
                      .lines = {full_bill_line()}, .is_active = true, .total = 1800.0,
                      .created_at = "2026-01-01 09:00:00", .updated_at = "2026-04-01 09:00:00",
                      .row_version = 3, .template_error = std::nullopt},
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
    // The invoice number and the error are both set, so both keys show a value in the full form.
    // The second value is a plain GeneratedInvoice{} with nothing assigned.
    rows.push_back(written_row<GeneratedInvoice>(
        "GeneratedInvoice",
        GeneratedInvoice{.recurring_invoice_id = 8, .invoice_id = 1051, .invoice_number = "INV-1051",
                         .customer_name = "Harbor Cafe", .error = "Database error: disk I/O error"},
        GeneratedInvoice{}));
    rows.push_back(written_row<ColumnMapping>(
        "ColumnMapping", ColumnMapping{.source_index = 2, .source_header = "E-mail", .target_field = "email"},
        ColumnMapping{}));
    rows.push_back(written_row<RecentActivity>(
        "RecentActivity",
        RecentActivity{.activity_type = "invoice", .description = "INV-1051 - Harbor Cafe", .amount = 512.4,
                       .date = "2026-04-02", .link = "/invoices/1051", .currency_code = "EUR"},
        RecentActivity{}));
    rows.push_back(written_row<LineAttribute>("LineAttribute", LineAttribute{.label = "Color", .value = "Red"},
                                              LineAttribute{}));
    // The full value needs at least one line, because with an empty list the nested record would
    // go unchecked.
    rows.push_back(written_row<SalesReceipt>(
        "SalesReceipt",
        SalesReceipt{.id = 19, .receipt_number = "SR-0019", .customer_id = 14, .receipt_date = "2026-03-03",
                     .amount = 52.65, .income_account_id = 4000, .class_id = 3, .location_id = 2,
                     .payment_method = "card", .reference_number = "AUTH-88", .memo = "Counter sale",
                     .bank_account_id = 7, .deposit_id = 12, .journal_entry_id = 415,
                     .voided_at = "2026-03-04 10:00:00", .lines = {full_receipt_line()}, .tax_amount = 3.9,
                     .goods_services_value = 20.0, .created_at = "2026-03-03 15:20:00", .customer_name = "Harbor Cafe",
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

// Enumerations are listed by hand: one used by a new field is not picked up from the rows above.
// Only RecurringFrequency and ProjectStatus occur in the sample values here, so the other five are
// covered by this list alone.
std::vector<json::test::EnumRow> written_enum_rows() {
    using json::test::enum_row;
    return {enum_row<RecurringFrequency>("RecurringFrequency"), enum_row<ProjectStatus>("ProjectStatus"),
            enum_row<EstimateStatus>("EstimateStatus"),         enum_row<ReceiptStatus>("ReceiptStatus"),
            enum_row<FilingFrequency>("FilingFrequency"),       enum_row<TaxFormLineKind>("TaxFormLineKind"),
            enum_row<ReportFieldKind>("ReportFieldKind")};
}

}  // namespace qv::models
