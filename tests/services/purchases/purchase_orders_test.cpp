// The purchase order store: numbering, creating with lines, the update's
// floors, deleting, listing and the status words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/purchases/purchase_order_requests.hpp"
#include "models/purchases/vendor_credit.hpp"
#include "services/purchases/purchase_order_receiving.hpp"
#include "services/purchases/purchase_orders.hpp"
#include "support/purchase_orders_company.hpp"

namespace qv {
namespace {

using models::PurchaseOrderStatus;
using test::PurchaseOrdersCompany;

TEST(PurchaseOrderStore, NextNumberFollowsTheLargestPoNumber) {
    // The position in the list matters: the orders are created in that order, and the last one
    // decides which series goes on.
    struct PoNumberCase {
        std::vector<std::string> stored;
        std::string next;
    };
    // The last order stored picks the series, and the largest number in that series is raised by
    // one: after PO-0012 and PO-2026-0009 comes PO-2026-0010, but the other way round it is
    // PO-0013. Four digits are a minimum width, so PO-9999 is followed by PO-10000. The prefix is
    // read in any case and written in capitals, and a number with another prefix or without digits
    // counts for nothing.
    const PoNumberCase cases[] = {
        {{}, "PO-0001"},
        {{"PO-0009", "PO-0010"}, "PO-0011"},
        {{"PO-9999"}, "PO-10000"},
        {{"po-0005"}, "PO-0006"},
        {{"PO-ABC"}, "PO-0001"},
        {{"X-0042"}, "PO-0001"},
        // A series with a year in it goes on in that series, the year kept.
        {{"PO-2026-0009"}, "PO-2026-0010"},
        {{"PO-0012", "PO-2026-0009"}, "PO-2026-0010"},
        {{"PO-2026-0009", "PO-2026-0003"}, "PO-2026-0010"},
        {{"PO-2026-0999"}, "PO-2026-1000"},
        {{"PO-2026-0009", "PO-0012"}, "PO-0013"},
    };
    for (const auto& c : cases) {
        // A new company for each case, so numbers stored by one case cannot raise the next number
        // of another.
        PurchaseOrdersCompany co;
        const auto v = co.vendor("Acme");
        for (const auto& n : c.stored) co.order(co.order_record(v, n, {}));
        auto next = purchases::compute_next_po_number(co.db());
        ASSERT_TRUE(next);
        EXPECT_EQ(*next, c.next) << "after " << c.stored.size() << " orders";
    }
}

// The next number is the same series + 1 whatever the day: an order dated
// in the new year follows the last one of the old, and so does the number
// offered after it.
TEST(PurchaseOrderStore, NextNumberKeepsItsSeriesAcrossTheYearsEnd) {
    // The year inside a number is part of its series and is not taken from the order date or from
    // today.
    PurchaseOrdersCompany co;
    const auto v = co.vendor("Acme");
    auto december = co.order_record(v, "PO-2026-0009", {});
    december.order_date = "2026-12-31";
    co.order(december);
    auto next = purchases::compute_next_po_number(co.db());
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, "PO-2026-0010");
    // Stores the number that was offered, as a user would, so the second offer has to build on an
    // order dated 2027 whose number still says 2026.
    auto january = co.order_record(v, *next, {});
    january.order_date = "2027-01-02";
    co.order(january);
    next = purchases::compute_next_po_number(co.db());
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, "PO-2026-0011");
}

TEST(PurchaseOrderStore, CreateStoresLinesInOrderWithNothingReceived) {
    PurchaseOrdersCompany co;
    const auto v = co.vendor("Acme");
    auto a = PurchaseOrdersCompany::po_line("Bolts", 10, 2);
    // The values on this line are all different from what create should store, so a value copied
    // through from the caller would show.
    a.received_quantity = 4;  // ignored on create
    a.billed_quantity = 3;
    // The position in the list decides the line order, so this 9 is stored as 0 and the second
    // line gets 1.
    a.line_order = 9;
    // The second pair has a blank name and no value, and it is dropped when the line is stored.
    a.attributes = {{"Color", "Red"}, {" ", ""}};
    auto id = co.order(co.order_record(v, "PO-0001", {a, PurchaseOrdersCompany::po_line("Nuts", 5, 1)}));
    const auto o = co.stored_order(id);
    ASSERT_EQ(o.line_items.size(), 2u);
    EXPECT_EQ(o.vendor_name, "Acme");
    EXPECT_EQ(o.line_items[0].description, "Bolts");
    EXPECT_EQ(o.line_items[0].line_order, 0);
    EXPECT_EQ(o.line_items[1].line_order, 1);
    EXPECT_EQ(o.line_items[0].received_quantity, 0);
    EXPECT_EQ(o.line_items[0].billed_quantity, 0);
    EXPECT_EQ(o.line_items[0].attributes, (std::vector<models::LineAttribute>{{"Color", "Red"}}));
    // A line without attributes stores NULL, not the text of an empty list. COALESCE turns it into
    // a word that can be compared as text.
    EXPECT_EQ(co.scalar_text("SELECT COALESCE(attributes, 'NULL') FROM purchase_order_line_items WHERE description = "
                             "'Nuts'"),
              "NULL");
}

TEST(PurchaseOrderStore, CreateWithAFailingLineStoresNothing) {
    PurchaseOrdersCompany co;
    const auto v = co.vendor("Acme");
    const auto before = co.snapshot();
    // The missing product breaks the second line, not the first. Without one transaction around
    // the whole order, its row and line A could be left behind, and the snapshot would differ.
    auto bad = PurchaseOrdersCompany::po_line("Ghost", 1, 1, 9999);  // no such product
    auto id = purchases::insert_purchase_order(co.db(), co.order_record(v, "PO-0001",
                                                                        {PurchaseOrdersCompany::po_line("A", 1, 1), bad}));
    ASSERT_FALSE(id);
    EXPECT_EQ(co.snapshot(), before);
}

// Receives `qty` of the order's first line.
void po_store_receive_first(PurchaseOrdersCompany& co, std::int64_t order, double qty, std::size_t position = 0) {
    models::ReceiveItemsRequest r;
    r.purchase_order_id = order;
    r.receipt_date = "2026-03-05";
    // The line is chosen by its place on the order, the first one unless the caller says
    // otherwise.
    r.items.push_back({co.line_id(order, position), qty});
    auto id = purchases::receive_purchase_order_items_tx(co.db(), r);
    // A failure here ends this helper but not the calling test, which goes on with nothing
    // received.
    ASSERT_TRUE(id) << id.error().message();
}

TEST(PurchaseOrderStore, UpdateKeepsWhatWasReceivedOrBilled) {
    // The received and billed quantities are set apart from each other, so the cases can show
    // which of the two sets the floor.
    struct FloorCase {
        const char* name;
        double received;      // of the "Bolts" line, by a receipt
        double billed;        // stored billed quantity of that line
        double new_quantity;  // < 0: the line is left out
        const char* refusal;  // empty: accepted
    };
    // The floor is the larger of received and billed: with 1 received and 2.5 billed, a new
    // quantity of 2 is refused and the message quotes 2.5. Going down to exactly the floor is
    // allowed, and a line with anything received or billed cannot be left out.
    const FloorCase cases[] = {
        {"line left out", 5, 0, -1,
         "Validation error: \"Bolts\" has already been received or billed, so it can't be removed from the order."},
        {"below received", 5, 0, 4,
         "Validation error: \"Bolts\": 5 already received or billed, so the quantity can't be less than that."},
        {"below billed", 1, 2.5, 2,
         "Validation error: \"Bolts\": 2.5 already received or billed, so the quantity can't be less than that."},
        {"equal to received", 5, 0, 5, ""},
        {"equal to billed", 1, 2.5, 2.5, ""},
    };
    for (const auto& c : cases) {
        PurchaseOrdersCompany co;
        const auto v = co.vendor("Acme");
        const auto id = co.order(co.order_record(
            v, "PO-0001", {PurchaseOrdersCompany::po_line("Bolts", 10, 2), PurchaseOrdersCompany::po_line("Nuts", 3, 1)}));
        po_store_receive_first(co, id, c.received);
        // Written straight into the table, so a case can have more billed than received without
        // making a bill.
        co.exec("UPDATE purchase_order_line_items SET billed_quantity = " + std::to_string(c.billed) +
                " WHERE description = 'Bolts'");
        // Read after the receipt and the billed quantity are in place. The lines carry their
        // stored ids, by which the update recognises them.
        auto o = co.stored_order(id);
        // Bolts is the first line, so erasing it leaves an order with Nuts alone, which the update
        // must take as a wish to remove Bolts.
        if (c.new_quantity < 0) o.line_items.erase(o.line_items.begin());
        else o.line_items[0].quantity = c.new_quantity;
        // Changes the header as well, so an accepted update has something to show besides the
        // quantity.
        o.notes = "changed";
        // The edits so far are to the copy in memory, so this is still the state before the
        // update.
        const auto before = co.snapshot();
        auto r = purchases::update_purchase_order_tx(co.db(), o);
        if (*c.refusal) {
            ASSERT_FALSE(r) << c.name;
            EXPECT_EQ(format_app_error(r.error()), c.refusal) << c.name;
            EXPECT_EQ(co.snapshot(), before) << c.name;
        } else {
            ASSERT_TRUE(r) << c.name << ": " << r.error().message();
            const auto after = co.stored_order(id);
            // A new quantity must not reset what the receipt and the billing put on the line.
            EXPECT_EQ(after.line_items[0].received_quantity, c.received) << c.name;
            EXPECT_EQ(after.line_items[0].billed_quantity, c.billed) << c.name;
            EXPECT_EQ(after.notes, "changed") << c.name;
        }
    }
}

TEST(PurchaseOrderStore, UpdateRenumbersAddsAndTreatsForeignIdsAsNewLines) {
    PurchaseOrdersCompany co;
    const auto v = co.vendor("Acme");
    // This order owns the line whose id is borrowed below, and it must come out of the update
    // unchanged.
    const auto other = co.order(co.order_record(v, "PO-0002", {PurchaseOrdersCompany::po_line("Other", 1, 1)}));
    const auto id = co.order(co.order_record(v, "PO-0001", {PurchaseOrdersCompany::po_line("Bolts", 10, 2)}));
    auto o = co.stored_order(id);
    auto fresh = PurchaseOrdersCompany::po_line("Washers", 7, 1);
    auto foreign = PurchaseOrdersCompany::po_line("Borrowed", 2, 1);
    // The id is real but belongs to PO-0002. Updating by id alone would overwrite or move that
    // order's line.
    foreign.id = co.line_id(other, 0);
    // Put in front, so Bolts has to move from position 0 to 1 while it remains the same line.
    o.line_items.insert(o.line_items.begin(), fresh);
    o.line_items.push_back(foreign);
    ASSERT_TRUE(purchases::update_purchase_order_tx(co.db(), o));
    const auto after = co.stored_order(id);
    ASSERT_EQ(after.line_items.size(), 3u);
    EXPECT_EQ(after.line_items[0].description, "Washers");
    EXPECT_EQ(after.line_items[1].description, "Bolts");
    EXPECT_EQ(after.line_items[2].description, "Borrowed");
    // The line orders follow the positions without gaps, 0 to 2, for new and old lines alike.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after.line_items[static_cast<std::size_t>(i)].line_order, i);
    // The borrowed id led to a new line on PO-0001, and the line it came from keeps its own text.
    EXPECT_EQ(co.stored_order(other).line_items.at(0).description, "Other");

    // The id is optional in the model, and an update without one is refused instead of creating an
    // order.
    o.id.reset();
    auto no_id = purchases::update_purchase_order_tx(co.db(), o);
    ASSERT_FALSE(no_id);
    EXPECT_EQ(format_app_error(no_id.error()), "Validation error: Purchase order ID required");
}

TEST(PurchaseOrderStore, DeleteRefusesAnOrderWithReceipts) {
    PurchaseOrdersCompany co;
    const auto v = co.vendor("Acme");
    const auto kept = co.order(co.order_record(v, "PO-0001", {PurchaseOrdersCompany::po_line("Bolts", 10, 2)}));
    const auto gone = co.order(co.order_record(v, "PO-0002", {PurchaseOrdersCompany::po_line("Nuts", 1, 1)}));
    // One item of the ten is enough to block the delete, since the receipt would lose its order.
    po_store_receive_first(co, kept, 1);
    auto r = purchases::delete_purchase_order_row(co.db(), kept);
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(r.error()),
              "Validation error: Cannot delete purchase order with existing receipts. Mark as cancelled instead.");
    // The lines must go with the order, or they would stay behind pointing at an order that no
    // longer exists.
    ASSERT_TRUE(purchases::delete_purchase_order_row(co.db(), gone));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM purchase_order_line_items WHERE purchase_order_id = " +
                            std::to_string(gone)),
              0);
    // Deleting an id that does not exist is reported as not found, not passed over as a success.
    EXPECT_EQ(qv::format_app_error(purchases::delete_purchase_order_row(co.db(), 424242).error()),
              "Not found: Purchase order 424242 not found");
}

TEST(PurchaseOrderStore, ListsFilterAndOrderAsStored) {
    PurchaseOrdersCompany co;
    const auto acme = co.vendor("Acme");
    const auto bolt = co.vendor("Bolt Co");
    // Two orders share a date and the third is older, so the list has to sort by date and then
    // break the tie.
    const auto a = co.order(co.order_record(acme, "PO-0001", {PurchaseOrdersCompany::po_line("A", 4, 1)}, 0, "2026-03-01"));
    const auto b = co.order(co.order_record(acme, "PO-0002", {}, 0, "2026-03-01"));
    const auto c = co.order(co.order_record(bolt, "PO-0003", {PurchaseOrdersCompany::po_line("C", 2, 1)}, 0, "2026-02-01"));
    ASSERT_TRUE(purchases::set_purchase_order_status(co.db(), b, PurchaseOrderStatus::Draft));
    // Both of the 2 ordered arrive, so PO-0003 becomes Received and drops out of the open list.
    po_store_receive_first(co, c, 2);  // received

    auto all = purchases::list_purchase_order_summaries(co.db(), {});
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 3u);
    // The newest date comes first and the higher id wins a tie, so b stands before a, and c from
    // February comes last.
    EXPECT_EQ((*all)[0].id, b);  // one date: the higher id first
    EXPECT_EQ((*all)[1].id, a);
    EXPECT_EQ((*all)[2].id, c);
    // An order without lines sums to 0 and is still listed.
    EXPECT_EQ((*all)[0].items_ordered, 0);
    EXPECT_EQ((*all)[2].items_received, 2);

    models::PurchaseOrderFilter f;
    // The filter is compared with the stored word exactly. PO-0001 is stored as "sent", so the
    // capital letter finds nothing.
    f.status = "Sent";
    EXPECT_TRUE(purchases::list_purchase_order_summaries(co.db(), f)->empty());
    // The same filter goes on, so the status has to be cleared first or it would still shut out
    // every order.
    f.status.reset();
    f.vendor_id = acme;
    // The start date is included: both Acme orders are dated on that very day and both are found.
    f.date_from = "2026-03-01";
    EXPECT_EQ(purchases::list_purchase_order_summaries(co.db(), f)->size(), 2u);

    auto open = purchases::list_open_purchase_order_summaries(co.db());
    ASSERT_TRUE(open);
    // Of the three, PO-0001 alone is open here: PO-0002 is a draft and PO-0003 is fully received.
    ASSERT_EQ(open->size(), 1u);
    EXPECT_EQ((*open)[0].id, a);
}

// Two readers of the same words behave differently: the one for entered text refuses an unknown
// word, while the one for stored text falls back to Draft.
TEST(PurchaseOrderStore, StatusTextsAreTheFiveWordsInAnyCase) {
    struct StatusCase {
        const char* text;
        const char* stored;  // empty: refused
    };
    const StatusCase cases[] = {{"RECEIVED", "received"}, {"Sent", "sent"}, {"draft", "draft"},
                                {"cancelled", "cancelled"}, {"closed", ""}, {"canceled", ""}, {"", ""}};
    for (const auto& c : cases) {
        auto s = purchases::read_purchase_order_status_text(c.text);
        if (!*c.stored) {
            ASSERT_FALSE(s) << c.text;
            // The refusal quotes the text as it was entered, so an empty entry shows as a pair of
            // quotes with nothing between them.
            EXPECT_EQ(format_app_error(s.error()), std::string("Validation error: \"") + c.text +
                                                       "\" is not a purchase order status. Use draft, sent, "
                                                       "partial, received or cancelled.");
            continue;
        }
        ASSERT_TRUE(s) << c.text;
        // Goes there and back: "RECEIVED" is read into the status and written again as "received",
        // the form the store uses.
        EXPECT_EQ(models::purchase_order_status_word(*s), c.stored);
    }
    // Old files keep reading: an unknown stored word is a draft.
    EXPECT_EQ(models::parse_purchase_order_status("closed"), PurchaseOrderStatus::Draft);
}

}  // namespace
}  // namespace qv
