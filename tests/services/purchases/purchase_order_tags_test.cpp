// A purchase order's lines keep their class and location and the order its
// project; the bill made of it carries them, and each project's costs count
// the bills charged to it (not another project's, not a void one). Time is
// read as billed under its project's service, else its employee's.
#include <gtest/gtest.h>

#include <string>

#include "models/projects/time_entry.hpp"
#include "models/purchases/vendor_credit.hpp"
#include "repositories/projects/time_entry_rows.hpp"
#include "services/purchases/purchase_order_billing.hpp"
#include "services/purchases/purchase_orders.hpp"
#include "services/reports/management_reports.hpp"
#include "support/purchase_orders_company.hpp"

namespace qv {
namespace {

using test::PurchaseOrdersCompany;

// Follows one order through to the reports: the tags are set on the order, read back from the
// store, found again on the bill, and the bill's amount then turns up in the project's costs. Each
// stage is checked before the next uses it, so a failure shows where a tag was lost.
TEST(PurchaseOrderTags, TheBillCarriesClassLocationItemAndProjectIntoTheProjectsCosts) {
    PurchaseOrdersCompany co;
    const auto vendor = co.vendor("Cedar Lumber");
    co.exec("INSERT INTO classes (name) VALUES ('Remodeling')");
    // The row just inserted has the highest id, so this reads back its id without assuming that
    // the table was empty.
    const auto remodeling = co.scalar_int("SELECT MAX(id) FROM classes");
    co.exec("INSERT INTO locations (name) VALUES ('Downtown')");
    const auto downtown = co.scalar_int("SELECT MAX(id) FROM locations");
    // Porch is there to receive a bill of its own, which must not leak into Deck's costs.
    co.exec("INSERT INTO projects (name) VALUES ('Deck'), ('Porch')");
    const auto deck = co.scalar_int("SELECT id FROM projects WHERE name = 'Deck'");
    const auto porch = co.scalar_int("SELECT id FROM projects WHERE name = 'Porch'");
    co.exec("INSERT INTO products (id, name, quantity_on_hand, track_inventory) VALUES (7, 'Post', 0, 0)");

    auto line = PurchaseOrdersCompany::po_line("Posts", 4, 25, 7);
    // Class and location belong to the line while the project belongs to the whole order, so they
    // are set in two places before the order is stored.
    line.class_id = remodeling;
    line.location_id = downtown;
    auto record = co.order_record(vendor, "PO-0001", {line});
    record.project_id = deck;
    const auto order = co.order(record);
    const auto stored = co.stored_order(order);
    EXPECT_EQ(stored.project_id, deck);
    ASSERT_EQ(stored.line_items.size(), 1u);
    EXPECT_EQ(stored.line_items[0].class_id, remodeling);
    EXPECT_EQ(stored.line_items[0].location_id, downtown);

    // No lines are named, so the whole order is billed: 4 x 25 = 100, the cost expected of Deck
    // further down.
    models::BillFromOrderRequest request;
    request.purchase_order_id = order;
    request.bill_date = "2026-03-10";
    request.due_date = "2026-04-09";
    auto bill = purchases::bill_purchase_order_lines(co.db(), request);
    ASSERT_TRUE(bill) << bill.error().message();
    const auto b = co.stored(*bill);
    EXPECT_EQ(b.project_id, deck);
    ASSERT_EQ(b.line_items.size(), 1u);
    EXPECT_EQ(b.line_items[0].class_id, remodeling);
    EXPECT_EQ(b.line_items[0].location_id, downtown);
    EXPECT_EQ(b.line_items[0].product_id, 7);

    // A bill of another project and a void one of this project.
    co.exec("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, total, project_id) VALUES "
            "('B-P', " + std::to_string(vendor) + ", '2026-03-11', '2026-04-10', 'unpaid', 40, " + std::to_string(porch) +
            "), ('B-V', " + std::to_string(vendor) + ", '2026-03-11', '2026-04-10', 'void', 999, " + std::to_string(deck) + ")");
    // Deck expects 100 from one bill: the void 999 must stay out of both the sum and the count.
    // Porch expects 40 from its single bill, written straight into the table with no order behind
    // it.
    struct CostCase {
        std::int64_t project;
        double costs;
        std::int64_t bills;
    };
    for (const auto& c : {CostCase{deck, 100.0, 1}, CostCase{porch, 40.0, 1}}) {
        auto p = reports::compute_project_profitability(co.db(), c.project);
        ASSERT_TRUE(p) << p.error().message();
        EXPECT_DOUBLE_EQ(p->costs, c.costs) << c.project;
        EXPECT_EQ(p->bill_count, c.bills) << c.project;
        // Income is taken from the result itself, so this checks how profit is formed and not what
        // the income is.
        EXPECT_DOUBLE_EQ(p->profit, p->income - c.costs) << c.project;
    }
}

TEST(PurchaseOrderTags, ProjectTimeIsBilledUnderTheProjectsService) {
    PurchaseOrdersCompany co;
    // Both services post to the same income account, so the service id is what tells the two apart
    // in the checks.
    co.exec("INSERT INTO services (code, name, income_account_id) VALUES ('CARP', 'Carpentry', " +
            std::to_string(co.account("4100")) + ")");
    const auto carpentry = co.scalar_int("SELECT MAX(id) FROM services");
    co.exec("INSERT INTO services (code, name, income_account_id) VALUES ('HELP', 'Helper', " +
            std::to_string(co.account("4100")) + ")");
    const auto helper = co.scalar_int("SELECT MAX(id) FROM services");
    // Deck has a service of its own and Plain has none, so time on Plain has to fall back on the
    // employee.
    co.exec("INSERT INTO projects (name, service_id) VALUES ('Deck', " + std::to_string(carpentry) + "), ('Plain', NULL)");
    // The employee's service differs from Deck's. Were they the same, the first entry could not
    // show which of the two wins.
    co.exec("INSERT INTO employees (first_name, last_name, pay_rate, service_id) VALUES ('Ben', 'Carver', 30, " +
            std::to_string(helper) + ")");
    // The project's service, else the employee's, else none.
    co.exec("INSERT INTO time_entries (project_id, employee_id, entry_date, duration_minutes) VALUES "
            "((SELECT id FROM projects WHERE name = 'Deck'), (SELECT MAX(id) FROM employees), '2026-12-14', 270), "
            "((SELECT id FROM projects WHERE name = 'Plain'), (SELECT MAX(id) FROM employees), '2026-12-14', 60), "
            "((SELECT id FROM projects WHERE name = 'Plain'), NULL, '2026-12-15', 30)");
    // The repository function takes a bare connection, so the guard must stay alive while it is
    // used; it is released at the end of the test.
    auto g = db::lock_connection(co.db());
    auto entries = repo::list_time_entries(g.conn(), models::TimeEntryFilter{});
    ASSERT_TRUE(entries) << entries.error().message();
    ASSERT_EQ(entries->size(), 3u);
    // The entries are told apart by their minutes, so the test does not depend on the order of the
    // list.
    for (const auto& e : *entries) {
        // 270 minutes on Deck take the project's service although the employee has one too, 60 on
        // Plain take the employee's, and 30 with neither stay without a service.
        const std::optional<std::int64_t> want = e.duration_minutes == 270  ? std::optional<std::int64_t>(carpentry)
                                                 : e.duration_minutes == 60 ? std::optional<std::int64_t>(helper)
                                                                            : std::nullopt;
        EXPECT_EQ(e.billing_service_id, want) << e.duration_minutes;
    }
}

}  // namespace
}  // namespace qv
