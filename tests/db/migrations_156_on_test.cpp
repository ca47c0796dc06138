// Upgrades of files made before step 156: estimate, order and purchase-order
// lines gain their class and location (existing lines unclassified, as they
// were shown), purchase orders a project and projects a service (none), and an
// estimate an order was already made of is marked converted, so it can't be
// converted a second time; one a cancelled order named stays as it was.
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "support/schema_fixture.hpp"
#include "support/temp_dir.hpp"

using qv::test::company_file_at_step;
using qv::test::exec_ok;
using qv::test::query_int;
using qv::test::query_text;

TEST(SchemaSteps156On, LinesGainTheirTagsAndOrderedEstimatesAreConverted) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 155);
    ASSERT_TRUE(c);
    exec_ok(*c, R"(
        INSERT INTO customers (company_name) VALUES ('Acme');
        INSERT INTO estimates (estimate_number, customer_id, estimate_date, status) VALUES
            ('EST-1', 1, '2026-03-01', 'accepted'), ('EST-2', 1, '2026-03-01', 'accepted'),
            ('EST-3', 1, '2026-03-01', 'sent');
        INSERT INTO estimate_line_items (estimate_id, description, quantity, unit_price) VALUES (1, 'Framing', 2, 50);
        INSERT INTO sales_orders (order_number, customer_id, estimate_id, order_date, status) VALUES
            ('SO-1', 1, 1, '2026-03-02', 'open'), ('SO-2-CANCELLED', 1, 2, '2026-03-02', 'cancelled');
        INSERT INTO sales_order_line_items (sales_order_id, description, quantity, unit_price) VALUES (1, 'Framing', 2, 50);
        INSERT INTO vendors (company_name) VALUES ('Cedar');
        INSERT INTO purchase_orders (po_number, vendor_id, order_date) VALUES ('PO-1', 1, '2026-03-01');
        INSERT INTO purchase_order_line_items (purchase_order_id, description, quantity, unit_price) VALUES (1, 'Posts', 4, 25);
        INSERT INTO projects (name) VALUES ('Deck');
        INSERT INTO employees (first_name, last_name, pay_rate) VALUES ('Ada', 'Lovelace', 52000);
    )");
    auto r = qv::db::apply_migrations(*c);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(qv::test::schema_version(*c), qv::db::latest_schema_version());
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);

    EXPECT_EQ(query_text(*c, "SELECT group_concat(estimate_number || ':' || status, ',') FROM "
                             "(SELECT * FROM estimates ORDER BY id)"),
              "EST-1:converted,EST-2:accepted,EST-3:sent");
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM estimates WHERE converted_at IS NOT NULL"), 1);
    for (const char* table : {"estimate_line_items", "sales_order_line_items", "purchase_order_line_items"})
        EXPECT_EQ(query_int(*c, std::string("SELECT COUNT(*) FROM ") + table +
                                    " WHERE class_id IS NULL AND location_id IS NULL"),
                  1)
            << table;
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM purchase_orders WHERE project_id IS NULL"), 1);
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM projects WHERE service_id IS NULL"), 1);
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM employees WHERE service_id IS NULL"), 1);
}
