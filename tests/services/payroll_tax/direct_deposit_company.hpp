// A processed pay run of Ann Lee and Bob Stone (see paycheck_company.hpp)
// with complete direct-deposit settings and both employees' bank numbers on
// file, for the tests of prenote and pay-run files and their removal.
#pragma once

#include <fstream>
#include <sstream>

#include "services/crypto/session_key.hpp"
#include "services/payroll/paycheck_company.hpp"
#include "services/payroll_tax/direct_deposit_files.hpp"
#include "services/payroll_tax/direct_deposit_settings.hpp"
#include "services/payroll_tax/nacha_check.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {

// Sets up a company that can make direct deposit files at once, and wraps the calls that write
// them so a test can compare plain strings. SetUp stores the settings and gives both employees
// bank numbers; deposit and prenote then return the file's text or the formatted refusal, and
// leave the stored file's record in last_file. A test tells the two outcomes apart by the text,
// since a file begins with 101. The same key is used to store the settings and to write the files.
class DirectDepositCompanyTest : public PaycheckCompanyTest {
protected:
    void SetUp() override {
        // The base fixture goes first: the database and the two employees used below come from it.
        PaycheckCompanyTest::SetUp();
        models::DirectDepositSettings s;
        s.odfi_routing = "021000021";
        s.odfi_name = "First Bank";
        s.company_name = "Acme";
        s.company_identification = "1123456789";
        s.immediate_origin = "1123456789";
        s.immediate_origin_name = "Acme Inc";
        s.entry_description = "PAYROLL";
        s.offset_account_type = "checking";
        // Kept so that a test can copy the complete settings, change a few and store them again.
        settings = s;
        ASSERT_TRUE(payroll_tax::store_direct_deposit_settings(db(), key, s));
        bank_details(ann, "011000015", "1234567890");
        bank_details(bob, "021000021", "555000111");
    }

    void bank_details(std::int64_t employee, const std::string& routing, const std::string& account,
                      const std::string& type = "checking") {
        // Writes the columns directly, so a test can store a type the app would have to interpret,
        // such as " SAVINGS". The account needs at least four characters, or substr throws.
        company.exec("UPDATE employees SET bank_routing_number = '" + routing + "', bank_account_number = '" +
                     account + "', bank_account_last_four = '" + account.substr(account.size() - 4) +
                     "', bank_account_type = '" + type + "' WHERE id = " + std::to_string(employee));
    }

    static models::DirectDepositRequest request(std::int64_t run, std::int64_t bank_id, std::vector<std::int64_t> ids,
                                                std::string date = "2026-03-06") {
        models::DirectDepositRequest r;
        r.pay_run_id = run;
        r.bank_account_id = bank_id;
        r.employee_ids = std::move(ids);
        r.effective_date = std::move(date);
        return r;
    }

    // The made file's text, or the refusal's text.
    std::string deposit(std::int64_t run, std::vector<std::int64_t> ids,
                        const std::optional<std::string>& path = std::nullopt, std::string date = "2026-03-06") {
        auto r = payroll_tax::write_direct_deposit_file(db(), key, request(run, bank, std::move(ids), std::move(date)),
                                                        path);
        if (!r) return format_app_error(r.error());
        // Set on success only. After a refusal last_file still describes the previous file, so
        // read its id before making another if both are needed.
        last_file = r->first;
        return r->second;
    }
    std::string prenote(const std::vector<std::int64_t>& ids, const std::optional<std::string>& path = std::nullopt,
                        const std::string& date = "2026-03-06") {
        auto r = payroll_tax::write_prenote_file(db(), key, ids, date, path);
        if (!r) return format_app_error(r.error());
        last_file = r->first;
        return r->second;
    }

    static std::string read_file(const std::filesystem::path& p) {
        // Binary mode keeps line endings untouched, so the result can be compared byte for byte
        // with the returned text.
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    double net_pay_of(std::int64_t run, std::int64_t employee) {
        return std::stod(item_text(run, employee, "net_pay"));
    }

    crypto::SessionKey key;
    models::DirectDepositSettings settings;
    models::DirectDepositFile last_file;
};

}  // namespace qv::test
