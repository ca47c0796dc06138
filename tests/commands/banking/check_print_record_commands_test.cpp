// Every check print through the real dispatch keeps one rule: a print for the
// printer (recordPrinted false) writes the file with the numbers the checks
// will have and records nothing, so a print that then fails leaves each
// check unprinted and each number free; the second call, once the printer
// took them, records them as that file shows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "lib/app_state.hpp"
#include "services/payroll/paycheck_company.hpp"
#include "support/dispatch_call.hpp"
#include "support/payables_company.hpp"
#include "support/register_books.hpp"
#include "support/table_digest.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {
namespace {

// One kind of check print on its own books.
struct PrintedKind {
    db::Database* db = nullptr;
    lib::AppState state;
    std::string command;
    std::string args;                      // the arguments before filePath and recordPrinted, unclosed
    std::function<std::string()> state_of;  // the checks' printed state and numbering, as the screens read them
    std::string unprinted, printed;         // state_of before and after recording
};

class CheckPrintRecord : public PaycheckCompanyTest {
protected:
    TempDir dir;

    std::string ok(lib::AppState& state, const std::string& name, const std::string& args) {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_TRUE(r.ok) << name << " " << args << ": " << r.body;
        return r.body;
    }

    void expect_recorded_only_once_printed(PrintedKind& k, const std::string& file) {
        SCOPED_TRACE(k.command);
        const std::string path = (dir / file).string();
        const std::string call = k.args + ",\"filePath\":\"" + path + "\"";
        ASSERT_EQ(k.state_of(), k.unprinted);
        const auto before = table_digest(*k.db);

        const std::string for_printer = ok(k.state, k.command, call + ",\"recordPrinted\":false}");
        EXPECT_TRUE(std::filesystem::exists(path));
        // The printer fails here: nothing was recorded, no number was taken.
        EXPECT_EQ(table_digest(*k.db), before);
        EXPECT_EQ(k.state_of(), k.unprinted);

        std::filesystem::remove(path);
        const std::string recorded = ok(k.state, k.command, call + "}");
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(recorded, for_printer);
        EXPECT_EQ(k.state_of(), k.printed);
    }
};

TEST_F(CheckPrintRecord, EachKindIsRecordedOnlyOnceItPrinted) {
    PayablesCompany payables;
    RegisterBooks reg;

    PrintedKind vendor;
    vendor.db = &payables.db();
    vendor.state.database = payables.shared();
    const auto bill = std::to_string(payables.open_bill(payables.acme, "B-1", 100.0));
    ok(vendor.state, "pay_bills",
       R"({"request":{"payment_date":"2026-03-05","bank_account_id":)" + std::to_string(payables.bank) +
           R"(,"first_check_number":"77","bills":[[)" + bill + ",60]]}}");
    const auto payment = std::to_string(payables.scalar_int("SELECT id FROM vendor_payments"));
    vendor.command = "save_vendor_checks_pdf";
    vendor.args = "{\"ids\":[" + payment + "]";
    vendor.state_of = [&] { return payables.scalar_text("SELECT printed_at IS NOT NULL FROM vendor_payments"); };
    vendor.unprinted = "0";
    vendor.printed = "1";

    PrintedKind registered;
    registered.db = &reg.db();
    registered.state.database = reg.shared();
    auto queued = reg.entry("check", 42.5, reg.rent, "2026-03-05");
    queued.payee = "Dana Lopez";
    queued.to_print = true;
    const auto check = std::to_string(reg.create(queued));
    const auto bank_a = std::to_string(reg.bank_a);
    registered.command = "print_register_checks";
    registered.args = "{\"request\":{\"bank_account_id\":" + bank_a + ",\"journal_entry_ids\":[" + check +
                      "],\"first_number\":null}";
    registered.state_of = [&] {
        return ok(registered.state, "get_register_checks_to_print", "{\"bankAccountId\":" + bank_a + "}") + " " +
               ok(registered.state, "get_next_check_number", "{\"bankAccountId\":" + bank_a + "}");
    };
    registered.unprinted = "[" + check + "] null";
    registered.printed = "[] \"1002\"";

    PrintedKind paychecks;
    paychecks.db = &db();
    paychecks.state.database = company.shared();
    const auto run = run_on("2026-03-06");
    paychecks.command = "print_paychecks";
    paychecks.args = "{\"request\":{\"pay_run_id\":" + std::to_string(run) + ",\"bank_account_id\":" +
                     std::to_string(bank) + ",\"first_check_number\":\"0098\",\"employee_ids\":[" +
                     std::to_string(ann) + "," + std::to_string(bob) + "]}";
    paychecks.state_of = [&] {
        return item_text(run, ann, "check_printed_at IS NOT NULL") + " " +
               ok(paychecks.state, "get_next_check_number", "{\"bankAccountId\":" + std::to_string(bank) + "}");
    };
    paychecks.unprinted = "0 null";
    paychecks.printed = "1 \"0100\"";

    expect_recorded_only_once_printed(vendor, "Checks.pdf");
    expect_recorded_only_once_printed(registered, "Check.pdf");
    expect_recorded_only_once_printed(paychecks, "Paychecks.pdf");
}

}  // namespace
}  // namespace qv::test
