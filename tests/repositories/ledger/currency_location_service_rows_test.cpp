// Currency, exchange rate, location and service list rows, read from a real
// company file.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_error.hpp"
#include "repositories/ledger/currency_location_service_rows.hpp"
#include "support/company_file.hpp"

namespace qv::repo {
namespace {

TEST(CurrencyRows, SeededCurrenciesByCodeWithFilters) {
    test::CompanyFile file;
    // Both codes must sort after every seeded code, because the test finds ZZA by its position,
    // second from the end.
    file.exec("INSERT INTO currencies (code, name, symbol, decimal_places, is_active) VALUES "
              "('ZZA', 'Test Dollar', '$', 3, 2), ('ZZB', 'Other Test', 'T', 0, 0)");
    auto all = list_currencies(file.conn(), {});
    ASSERT_TRUE(all.has_value()) << format_app_error(all.error());
    // At least one seeded currency must be there besides the two added, and the check keeps the
    // size() - 2 below within the list.
    ASSERT_GE(all->size(), 3u);
    EXPECT_TRUE(std::is_sorted(all->begin(), all->end(), [](auto& a, auto& b) { return a.code < b.code; }));
    const auto& zza = (*all)[all->size() - 2];
    EXPECT_EQ(zza.code, "ZZA");
    EXPECT_EQ(zza.decimal_places, 3);
    EXPECT_FALSE(zza.is_active);  // 2 reads as inactive

    CurrencyListQuery q;
    q.search = "test";  // code or name, anywhere, ASCII case ignored by LIKE
    auto found = list_currencies(file.conn(), q);
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 2u);
    q.is_active = false;  // compares the stored number: 2 is neither 1 nor 0
    // The search text is still set, so both filters apply. ZZA reads as inactive in the full list,
    // yet a filter for inactive rows misses it because its stored 2 is not 0.
    auto inactive = list_currencies(file.conn(), q);
    ASSERT_EQ(inactive->size(), 1u);
    EXPECT_EQ(inactive->front().code, "ZZB");

    file.exec("UPDATE currencies SET decimal_places = NULL WHERE code = 'ZZA'");
    // One NULL in ZZA fails the unfiltered list, seeded currencies included.
    auto bad = list_currencies(file.conn(), {});
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(format_app_error(bad.error()), "Database error: Invalid column type Null at index: 4, name: decimal_places");
}

TEST(CurrencyRows, ExchangeRatesNewestFirst) {
    test::CompanyFile file;
    // The source column is left out, so the "manual" expected below is its default. The first rate
    // is written as the integer 5 to check that it reads as a real.
    file.exec("INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) VALUES "
              "('USD', 'EUR', 5, '2026-01-01'), ('USD', 'CAD', 1.35, '2026-02-01'), ('EUR', 'USD', 1.1, '2026-02-01')");
    auto all = list_exchange_rates(file.conn(), {});
    ASSERT_TRUE(all.has_value()) << format_app_error(all.error());
    ASSERT_EQ(all->size(), 3u);
    // Two rates share the newest date, and the tie goes by the from code: EUR before USD.
    EXPECT_EQ((*all)[0].from_currency_code, "EUR");
    EXPECT_EQ((*all)[1].to_currency_code, "CAD");
    EXPECT_EQ((*all)[2].rate, 5.0);
    EXPECT_EQ((*all)[2].source, "manual");

    ExchangeRateListQuery q;
    // The code drops the EUR to USD rate and the end date drops the February rate to CAD, which
    // leaves the January one.
    q.from_currency_code = "USD";
    q.date_to = "2026-01-31";
    auto some = list_exchange_rates(file.conn(), q);
    ASSERT_EQ(some->size(), 1u);
    EXPECT_EQ(some->front().to_currency_code, "EUR");

    file.exec("UPDATE exchange_rates SET source = NULL WHERE to_currency_code = 'CAD'");
    auto bad = list_exchange_rates(file.conn(), {});
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(format_app_error(bad.error()), "Database error: Invalid column type Null at index: 5, name: source");
}

TEST(LocationRows, ListByNameWithSearchAndActiveState) {
    test::CompanyFile file;
    file.exec("INSERT INTO locations (name, description, address, is_active) VALUES "
              "('Warehouse', NULL, NULL, 1), ('Downtown', 'Main shop', '1 Main St', 2), ('Airport', 'Kiosk', NULL, 0)");
    auto all = list_locations(file.conn(), {});
    ASSERT_TRUE(all.has_value()) << format_app_error(all.error());
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0].name, "Airport");
    // Downtown stores 2, and only a stored 1 counts as active.
    EXPECT_FALSE((*all)[1].is_active);
    EXPECT_EQ((*all)[1].address, "1 Main St");
    EXPECT_FALSE((*all)[2].description.has_value());
    EXPECT_FALSE((*all)[2].address.has_value());
    EXPECT_TRUE((*all)[2].is_active);

    models::LocationFilter f;
    // No location name contains "main"; Downtown matches by its description and its address, and
    // is still returned once.
    f.search = "main";
    auto found = list_locations(file.conn(), f);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().name, "Downtown");
    // Without this reset, "main" would stay in force and the active filter would find nothing,
    // since Warehouse does not contain it.
    f = {};
    f.is_active = true;
    // Only Warehouse stores 1. Downtown's 2 fails the filter, in line with how its flag reads.
    EXPECT_EQ(list_locations(file.conn(), f)->size(), 1u);
    f.search = "nothing like it";
    EXPECT_TRUE(list_locations(file.conn(), f)->empty());

    file.exec("UPDATE locations SET is_active = NULL WHERE name = 'Airport'");
    auto bad = list_locations(file.conn(), {});
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(format_app_error(bad.error()), "Database error: Invalid column type Null at index: 4, name: is_active");
}

// Digits in a name are compared as a number, so "Service 9" comes before "Service 10"; plain text
// order would put 10 ahead of 9.
TEST(ServiceRows, NaturalNameOrderAndSearch) {
    test::CompanyFile file;
    // Removes the seeded services, so that the exact count and positions below depend only on the
    // three rows added here.
    file.exec("DELETE FROM services");
    file.exec("INSERT INTO services (code, name, description, default_price, is_active) VALUES "
              "('S10', 'Service 10', NULL, 12, 1), (NULL, 'Service 9', 'Hourly work', 9.5, 2), "
              "('S1', 'Service 1', NULL, 0, 0)");
    auto all = list_services(file.conn(), {});
    ASSERT_TRUE(all.has_value()) << format_app_error(all.error());
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0].name, "Service 1");
    EXPECT_EQ((*all)[1].name, "Service 9");
    EXPECT_EQ((*all)[2].name, "Service 10");
    EXPECT_FALSE((*all)[1].code.has_value());
    EXPECT_FALSE((*all)[1].is_active);
    EXPECT_EQ((*all)[2].default_price, 12.0);

    ServiceListQuery q;
    // The word occurs only in a description, so the search must look beyond name and code.
    q.search = "hourly";
    auto found = list_services(file.conn(), q);
    ASSERT_EQ(found->size(), 1u);
    // "s1" matches both codes S1 and S10, ignoring case. S1 stores 0, so the active filter leaves
    // S10 alone.
    q.search = "s1";
    q.is_active = true;
    auto active = list_services(file.conn(), q);
    ASSERT_EQ(active->size(), 1u);
    EXPECT_EQ(active->front().code, "S10");

    // S1 was already inactive with 0; NULL is not taken as another way to say so and fails the
    // list.
    file.exec("UPDATE services SET is_active = NULL WHERE code = 'S1'");
    auto bad = list_services(file.conn(), {});
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(format_app_error(bad.error()), "Database error: Invalid column type Null at index: 5, name: is_active");
}

}  // namespace
}  // namespace qv::repo
