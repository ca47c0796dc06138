/*
 * Checks the exchange rate and currency services against a company database that each test builds
 * for itself. Rates go in through the ledger's insert call and come back through lookup or
 * conversion by date, while raw SQL shows what was really stored or plants rows the service would
 * refuse. RatesCompany supplies two EUR to USD rates that the rate tests build on, so their row
 * counts and expected ids start from those two.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "models/ledger/currency_location_service.hpp"
#include "services/ledger/currencies.hpp"
#include "support/ledger_company.hpp"

using namespace qv;
using qv::test::LedgerCompany;

namespace {

// Leaves the id unset, so a caller that means to update a row must fill it in. The fixed source
// "manual" is the text the lookup expectations contain.
models::ExchangeRate rate(std::string from, std::string to, double r, std::string date) {
    models::ExchangeRate x;
    x.from_currency_code = std::move(from);
    x.to_currency_code = std::move(to);
    x.rate = r;
    x.effective_date = std::move(date);
    x.source = "manual";
    return x;
}

// EUR -> USD 1.10 from 2024-01-01 and 1.08 from 2024-03-01.
struct RatesCompany : LedgerCompany {
    std::int64_t jan = 0, mar = 0;
    RatesCompany() {
        jan = *ledger::insert_exchange_rate(db(), rate("EUR", "USD", 1.10, "2024-01-01"));
        // Lower case on purpose: the March lookups ask for EUR and USD, and a later test reads
        // this row back as EURUSD.
        mar = *ledger::insert_exchange_rate(db(), rate("eur", "usd", 1.08, "2024-03-01"));
    }
    // Flattens a hit or an error into one string, so a single table can hold both kinds of
    // outcome.
    std::string lookup(const std::string& from, const std::string& to, const std::string& date) {
        auto r = ledger::exchange_rate_for_date(db(), from, to, date);
        if (!r) return format_app_error(r.error());
        char buf[64];
        // Seventeen significant digits identify a double exactly, which is why 1.10 is expected as
        // 1.1000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", r->rate);
        return std::string(buf) + " " + r->source + " " + r->effective_date + " " +
               (r->id ? std::to_string(*r->id) : std::string("-"));
    }
};

}  // namespace

TEST(ExchangeRates, LookupByDateDirectInverseAndIdentity) {
    RatesCompany co;
    const std::string jan = std::to_string(co.jan), mar = std::to_string(co.mar);
    struct Case {
        const char* from;
        const char* to;
        const char* date;
        std::string expected;
    };
    // The newest rate dated on or before the day wins: February 15 gets January's row, March 1
    // already gets March's. An inverse keeps the stored row's date and id. Codes are matched as
    // given, so usd to eur finds nothing, yet usd to usd is an identity with no row behind it.
    const Case cases[] = {
        {"EUR", "USD", "2024-02-15", "1.1000000000000001 manual 2024-01-01 " + jan},
        {"EUR", "USD", "2024-03-01", "1.0800000000000001 manual 2024-03-01 " + mar},
        {"EUR", "USD", "2024-12-31", "1.0800000000000001 manual 2024-03-01 " + mar},
        {"EUR", "USD", "2023-12-31", "Not found: No exchange rate found for EUR to USD on or before 2023-12-31"},
        {"USD", "EUR", "2024-02-15", "0.90909090909090906 inverse:manual 2024-01-01 " + jan},
        {"usd", "usd", "2024-02-15", "1 identity 2024-02-15 -"},
        {"usd", "eur", "2024-02-15", "Not found: No exchange rate found for usd to eur on or before 2024-02-15"},
    };
    for (const auto& k : cases) EXPECT_EQ(co.lookup(k.from, k.to, k.date), k.expected) << k.from << k.to << k.date;
    auto inverse = ledger::exchange_rate_for_date(co.db(), "USD", "EUR", "2024-02-15");
    EXPECT_EQ(inverse->rate, 0.9090909090909091);
    // The result carries the codes asked for, although the stored row runs from EUR to USD.
    EXPECT_EQ(inverse->from_currency_code, "USD");

    // A direct rate of the 1st beats an inverse rate of the 10th.
    ASSERT_TRUE(ledger::insert_exchange_rate(co.db(), rate("GBP", "USD", 1.25, "2024-05-01")));
    // Were the later date to win, the answer would be 1 / 0.5 = 2 instead of 1.25.
    ASSERT_TRUE(ledger::insert_exchange_rate(co.db(), rate("USD", "GBP", 0.5, "2024-05-10")));
    EXPECT_EQ(ledger::exchange_rate_for_date(co.db(), "GBP", "USD", "2024-05-20")->rate, 1.25);

    // A stored rate that is not above 0 is never used (written past the store's check).
    co.exec("INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) "
            "VALUES ('CAD', 'USD', 0, '2024-01-01')");
    // Asked in the opposite direction, because inverting the stored 0 would mean dividing by zero.
    EXPECT_EQ(co.lookup("USD", "CAD", "2024-06-01"),
              "Not found: No exchange rate found for USD to CAD on or before 2024-06-01");
}

TEST(ExchangeRates, ConversionIsNotRounded) {
    RatesCompany co;
    // Newer than the March rate of 1.08, so the conversion on June 30 must use 1.1.
    ASSERT_TRUE(ledger::insert_exchange_rate(co.db(), rate("EUR", "USD", 1.1, "2024-06-01")));
    auto c = ledger::convert_currency_amount(co.db(), "EUR", "USD", 100, "2024-06-30");
    ASSERT_TRUE(c);
    // 100 * 1.1 in doubles; rounding to cents would give exactly 110 and fail here.
    EXPECT_EQ(c->converted_amount, 110.00000000000001);
    EXPECT_EQ(c->effective_date, "2024-06-01");
    ASSERT_TRUE(ledger::insert_exchange_rate(co.db(), rate("CHF", "USD", 0.333333, "2024-06-01")));
    EXPECT_EQ(ledger::convert_currency_amount(co.db(), "CHF", "USD", 100, "2024-06-30")->converted_amount, 33.3333);
    // No JPY rate is stored; the same currency converts at 1 and reports the requested day.
    auto same = ledger::convert_currency_amount(co.db(), "JPY", "JPY", 42.5, "2030-01-01");
    EXPECT_EQ(same->converted_amount, 42.5);
    EXPECT_EQ(same->effective_date, "2030-01-01");
}

TEST(ExchangeRates, WritesCheckRateAndDateAndKeepOnePerPairAndDate) {
    RatesCompany co;
    EXPECT_EQ(co.scalar_text("SELECT from_currency_code || to_currency_code FROM exchange_rates WHERE id = " +
                             std::to_string(co.mar)),
              "EURUSD");
    // Same pair and date as the March row: the insert succeeds, but the count stays at one.
    ASSERT_TRUE(ledger::insert_exchange_rate(co.db(), rate("EUR", "USD", 1.09, "2024-03-01")));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM exchange_rates WHERE effective_date = '2024-03-01'"), 1);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with everything and infinity is above zero, so a plain test for rate <= 0
    // would let both through.
    for (double bad : {0.0, -1.0, nan, std::numeric_limits<double>::infinity()}) {
        auto r = ledger::insert_exchange_rate(co.db(), rate("EUR", "GBP", bad, "2024-01-01"));
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(format_app_error(r.error()), "Validation error: Enter an exchange rate greater than zero.");
    }
    auto short_date = ledger::insert_exchange_rate(co.db(), rate("EUR", "GBP", 0.9, "2024-3-1"));
    EXPECT_EQ(format_app_error(short_date.error()),
              "Validation error: Effective date must be a valid date in YYYY-MM-DD format");
    auto upd = rate("EUR", "USD", -2, "2024-01-01");
    upd.id = co.jan;
    EXPECT_FALSE(ledger::update_exchange_rate_row(co.db(), upd));
    // Still the two starting rows: no refused GBP rate was stored.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM exchange_rates"), 2);
    EXPECT_EQ(co.scalar_text("SELECT rate FROM exchange_rates WHERE id = " + std::to_string(co.jan)), "1.1");
}

TEST(Currencies, CodesUpperCasedAndInUseRule) {
    LedgerCompany co;
    models::Currency c;
    c.code = "xau";
    c.name = "Gold ounce";
    c.symbol = "oz";
    c.decimal_places = 4;
    const auto id = *ledger::insert_currency(co.db(), c);
    EXPECT_EQ(ledger::load_currency(co.db(), id)->code, "XAU");
    // Only the write changes case; the lookup by code takes its argument literally.
    EXPECT_FALSE(ledger::load_currency_by_code(co.db(), "xau"));
    EXPECT_EQ(format_app_error(ledger::load_currency_by_code(co.db(), "xau").error()), "Not found: Currency xau not found");

    models::CurrencyFilter dol;
    dol.is_active = true;
    dol.search = "dol";
    auto dollars = *ledger::list_currencies(co.db(), dol);
    // An empty list would let the ordering loop below pass without comparing anything.
    ASSERT_FALSE(dollars.empty());
    for (std::size_t i = 1; i < dollars.size(); ++i) EXPECT_LT(dollars[i - 1].code, dollars[i].code);

    // Vendors refer to a currency by its code, and this one reference is enough to block the
    // delete.
    co.exec("INSERT INTO vendors (company_name, default_currency_code) VALUES ('Bullion Co', 'XAU')");
    EXPECT_EQ(format_app_error(ledger::delete_currency_row(co.db(), id).error()),
              "Validation error: Cannot delete currency that is in use. Deactivate it instead.");
    co.exec("UPDATE vendors SET default_currency_code = 'USD'");
    EXPECT_TRUE(ledger::delete_currency_row(co.db(), id));
    EXPECT_FALSE(ledger::load_currency(co.db(), id));
}
