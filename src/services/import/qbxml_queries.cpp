// The query handlers. Every filter text of the request is bound as a
// statement parameter; only fixed fragments of this file make up the SQL.
#include <algorithm>
#include <charconv>
#include <tuple>

#include "db/connection.hpp"
#include "models/ledger/account.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/import/qbwc_connection_rows.hpp"
#include "repositories/rows/row_read.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/import/qbxml_handlers.hpp"
#include "services/import/qbxml_identifiers.hpp"
#include "services/import/qbxml_iterators.hpp"
#include "services/import/qbxml_refs.hpp"
#include "services/import/qbxml_writers.hpp"
#include "services/import/xml_paths.hpp"
#include "services/ledger/chart_of_accounts.hpp"
#include "services/sales_tax/tax_rates.hpp"
#include "util/text.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

// The name the peer knows a customer by: the one kept apart for it, else its own.
constexpr std::string_view kCustomerNameSql =
    "TRIM(COALESCE((SELECT s.name FROM qv_side_customer_names s WHERE s.customer_id = customers.id), "
    "NULLIF(TRIM(company_name), ''), TRIM(COALESCE(first_name, '') || ' ' || COALESCE(last_name, ''))))";

// The name the peer knows a vendor by: the one kept apart for it, else its own.
constexpr std::string_view kVendorNameSql =
    "TRIM(COALESCE((SELECT s.name FROM qv_side_vendor_names s WHERE s.vendor_id = vendors.id), company_name))";

// Turns "ItemQueryRq" into "ItemQuery", the form that select_items and kTxnQueries compare with,
// letter case included. The result is a view into request.name and is valid only as long as the
// request element lives.
std::string_view query_request_name(const XmlElement& request) {
    std::string_view n = request.name;
    if (n.ends_with("Rq")) n.remove_suffix(2);
    return n;
}

// MaxReturned: an optionally signed decimal that fits 64 bits, else the
// default. A negative value leaves the limit open.
std::int64_t max_returned(const XmlElement& request, std::int64_t fallback) {
    const auto text = xml_path_text(request, {"MaxReturned"});
    if (!text) return fallback;
    std::string_view t = *text;
    // from_chars accepts a leading minus but no plus, so the plus is removed by hand.
    if (t.starts_with('+')) t.remove_prefix(1);
    std::int64_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text has to be consumed: for "50x" parsing stops at the x, before the end, and the
    // fallback is used. An empty text or a value too large for 64 bits ends the same way.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return fallback;
    return v;
}

// Looks at direct children only, ignoring the case of their names, and keeps document order and
// repeats. Blank elements are dropped, so an empty ListID counts as no reference at all and leaves
// the query a filtered list.
std::vector<std::string> child_texts(const XmlElement& parent, std::string_view name) {
    std::vector<std::string> out;
    for (const auto& c : parent.children) {
        if (!util::ascii_iequal(c.name, name)) continue;
        std::string_view t = util::trim_unicode_space(c.text);
        if (!t.empty()) out.emplace_back(t);
    }
    return out;
}

// True when the request names records: some child `id_name` or `name_name`
// with text, readable or not. An id the program never issued
// ("80000001-1234567890", "QV-C-1x") finds nothing and is named as not
// found; it never widens the query into a list of every record.
bool names_by_reference(const XmlElement& request, std::string_view id_name, std::string_view name_name) {
    return !child_texts(request, id_name).empty() || !child_texts(request, name_name).empty();
}

// Runs a statement whose first column is the id, binding args in order as ?1, ?2 and so on. The
// connection lock is held for this one statement and released on return.
Result<std::vector<std::int64_t>> ids_of(db::Database& db, const std::string& sql, const auto&... args) {
    auto g = db::lock_connection(db);
    auto r = g->query_all(sql, [](db::Stmt& st) { return db::read_int64(st, 0); }, args...);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return std::move(*r);
}

// Name "Ann" becomes "Ann%" for StartsWith and "%Ann" for EndsWith. A missing criterion or another
// word gives "%Ann%", so a filter without a Name matches every non-null name. The criterion is
// compared with its letter case, unlike element names.
std::string like_pattern(const XmlElement& filter) {
    const std::string name = xml_path_text(filter, {"Name"}).value_or("");
    const std::string criterion = xml_path_text(filter, {"MatchCriterion"}).value_or("");
    if (criterion == "StartsWith") return name + "%";
    if (criterion == "EndsWith") return "%" + name;
    return "%" + name + "%";
}

// MaxReturned when a request gives none: list and item queries, transaction queries.
constexpr std::int64_t kListBatch = 1000;
constexpr std::int64_t kTxnBatch = 100;

// table and name_sql are pasted into the SQL text, so they must come from constants in the code
// and never from a request. kind is what parse_list_id expects in a ListID of this record family.
struct ListQuery {
    std::string_view table;
    std::string_view name_sql;
    std::string_view kind;
};

struct SelectedIds {
    std::vector<std::int64_t> ids;
    // Tells outcome_query which empty status applies: 1 for a filter that matched nothing, 500 for
    // references that found nothing.
    bool by_reference = false;
    std::vector<std::string> not_found;  // the references that found nothing (qbxml_reference_words)
};

// `open_limit`: MaxReturned is not applied (an iterator answers in batches).
Result<SelectedIds> select_list_ids(db::Database& db, const XmlElement& request, const ListQuery& q,
                                    bool open_limit = false) {
    SelectedIds out;
    const auto list_ids = child_texts(request, "ListID");
    const auto names = child_texts(request, "FullName");
    const std::string table(q.table);
    // References replace filtering altogether: NameFilter, FromModifiedDate, ActiveStatus and
    // MaxReturned are not read on this path, so an inactive record can still be fetched by its id
    // or name. Ids are answered first, then names, each in the order given.
    if (!list_ids.empty() || !names.empty()) {
        out.by_reference = true;
        for (const auto& text : list_ids) {
            // An id the program never issued finds nothing.
            std::vector<std::int64_t> found;
            if (const auto id = parse_list_id(text, q.kind)) {
                auto r = ids_of(db, "SELECT id FROM " + table + " WHERE id = ?1", *id);
                if (!r) return fail(r.error());
                found = std::move(*r);
            }
            if (found.empty()) out.not_found.push_back(qbxml_reference_words("ListID", text));
            out.ids.insert(out.ids.end(), found.begin(), found.end());
        }
        for (const auto& name : names) {
            // Names may be shared, and the lowest id wins so that repeated queries give the same
            // record. SQLite's built-in LOWER folds ASCII letters only: "ACME" finds "Acme", while
            // accented letters must match exactly.
            auto r = ids_of(db,
                            "SELECT id FROM " + table + " WHERE LOWER(" + std::string(q.name_sql) +
                                ") = LOWER(?1) ORDER BY id LIMIT 1",
                            name);
            if (!r) return fail(r.error());
            if (r->empty()) out.not_found.push_back(qbxml_reference_words("FullName", name));
            out.ids.insert(out.ids.end(), r->begin(), r->end());
        }
        return out;
    }
    // The always-true condition lets each optional filter below append itself with AND, whichever
    // of them is present.
    std::string sql = "SELECT id FROM " + table + " WHERE 1=1";
    // Besides holding the text, a set pattern records that ?1 is taken, which decides the number
    // of the parameters that follow.
    std::optional<std::string> pattern;
    if (const XmlElement* f = find_child_ignore_case(request, "NameFilter")) {
        pattern = like_pattern(*f);
        sql += " AND " + std::string(q.name_sql) + " LIKE ?1";
    }
    std::optional<std::string> from;
    // The T between date and time is replaced by a space because the comparison is made on text,
    // where the two characters sort differently. A record that was never updated is judged by its
    // creation time.
    if (auto t = xml_path_text(request, {"FromModifiedDate"})) {
        from = *t;
        for (char& c : *from)
            if (c == 'T') c = ' ';
        sql += pattern ? " AND COALESCE(updated_at, created_at) >= ?2" : " AND COALESCE(updated_at, created_at) >= ?1";
    }
    // Without ActiveStatus only active records are listed. A value other than the two tested here
    // adds no condition, so active and inactive records are both returned.
    const std::string active = xml_path_text(request, {"ActiveStatus"}).value_or("ActiveOnly");
    if (active == "ActiveOnly") sql += " AND is_active = 1";
    else if (active == "InactiveOnly") sql += " AND is_active = 0";
    // SQLite reads a negative LIMIT as no limit, which serves both the iterator's full selection
    // and a negative MaxReturned.
    const std::int64_t limit = open_limit ? -1 : max_returned(request, kListBatch);
    // The limit takes the first free number: ?1 with no filter, ?2 with one, and ?3 when both
    // pattern and date are bound.
    const int limit_param = 1 + (pattern ? 1 : 0) + (from ? 1 : 0);
    sql += " ORDER BY id LIMIT ?" + std::to_string(limit_param);
    // The number of bound arguments is fixed at compile time, hence one call for each combination.
    // Their order must stay pattern, date, limit to agree with the numbering built above; a new
    // filter has to be added in both places.
    Result<std::vector<std::int64_t>> r = pattern && from ? ids_of(db, sql, *pattern, *from, limit)
                                          : pattern       ? ids_of(db, sql, *pattern, limit)
                                          : from          ? ids_of(db, sql, *from, limit)
                                                          : ids_of(db, sql, limit);
    if (!r) return fail(r.error());
    out.ids = std::move(*r);
    return out;
}

// The system role is tested before the type id, so an account with the payable role reports
// AccountsPayable whatever its type. Ids without a case of their own report Expense. The texts are
// also what the AccountType filter of qbxml_account_query is compared with, so changing one
// changes which accounts that filter finds.
std::string qbxml_account_type(const models::Account& a) {
    if (a.system_role == "accounts_payable") return "AccountsPayable";
    if (a.system_role == "accounts_receivable") return "AccountsReceivable";
    switch (a.account_type_id) {
    case 1: return "Bank";
    case 2: return "AccountsReceivable";
    case 3: return "OtherCurrentAsset";
    case 4: return "FixedAsset";
    case 5: return "OtherCurrentAsset";
    case 6: return "AccountsPayable";
    case 7: return "CreditCard";
    case 8: return "OtherCurrentLiability";
    case 9: return "LongTermLiability";
    // Falls through on purpose: 10 and 11 share one qbXML type.
    case 10:
    case 11: return "Equity";
    case 12: return "Income";
    case 13: return "OtherIncome";
    case 14: return "CostOfGoodsSold";
    default: return "Expense";
    }
}

// Wraps name and text pairs in one parent element, in the order listed. The pairs are views used
// only during the call, so callers may pass temporaries such as a concatenated id.
std::string element_group(std::string_view name, std::initializer_list<std::pair<std::string_view, std::string_view>> items) {
    std::string out = xml_open_tag(name);
    for (const auto& [k, v] : items) out += xml_text_element(k, v);
    out += xml_close_tag(name);
    return out;
}

// Describes how one transaction query maps to a table. number_column answers RefNumber,
// party_column answers EntityFilter, and vendor_side selects whether that party is looked up among
// vendors or customers. The column and table names go straight into SQL and must stay constants.
struct TxnQuery {
    std::string_view name;
    std::string_view table;
    std::string_view number_column;
    std::string_view party_column;
    std::string_view kind;
    bool vendor_side;
};

// Row order matters: qbxml_transaction_query uses index 4 as its starting choice, so a row
// inserted before the last one would change that default. The first two rows read the same table
// and differ in the kind given to parse_list_id.
constexpr TxnQuery kTxnQueries[] = {
    {"InvoiceQuery", "invoices", "invoice_number", "customer_id", "INV", false},
    {"SalesReceiptQuery", "invoices", "invoice_number", "customer_id", "SR", false},
    {"SalesOrderQuery", "sales_orders", "order_number", "customer_id", "SO", false},
    {"PurchaseOrderQuery", "purchase_orders", "po_number", "vendor_id", "PO", true},
    {"BillQuery", "bills", "reference_number", "vendor_id", "BILL", true},
};

// The rows get kind 0 because a list or transaction query deals with a single record family; only
// item queries need the kind to tell their rows apart.
std::vector<QbxmlIteratorRow> iterator_rows(const std::vector<std::int64_t>& ids) {
    std::vector<QbxmlIteratorRow> rows;
    rows.reserve(ids.size());
    for (std::int64_t id : ids) rows.push_back({0, id});
    return rows;
}

// The reverse of iterator_rows: order is kept and the kind is dropped.
std::vector<std::int64_t> iterator_ids(const std::vector<QbxmlIteratorRow>& rows) {
    std::vector<std::int64_t> ids;
    ids.reserve(rows.size());
    for (const auto& r : rows) ids.push_back(r.id);
    return ids;
}

// The page of an iterated query, or none when the request doesn't iterate.
// `select_all` gives the whole selection, MaxReturned not applied; it runs
// only when an iterator starts.
template <class SelectAll>
Result<std::optional<QbxmlIteratorPage>> iterated_page(QbxmlContext& ctx, const XmlElement& request,
                                                       std::int64_t default_batch, SelectAll select_all) {
    const QbxmlIteration mode = qbxml_iteration(request);
    // The result has two layers. An error means the selection failed, and a success with an empty
    // optional means a plain query, so callers test page first and *page second.
    if (mode == QbxmlIteration::None) return std::optional<QbxmlIteratorPage>{};
    std::vector<QbxmlIteratorRow> all;
    // When an iterator is continued, all stays empty and the remaining rows come from the one kept
    // in ctx. Records added after the start are therefore not picked up midway.
    if (mode == QbxmlIteration::Start) {
        auto rows = select_all();
        if (!rows) return fail(rows.error());
        all = std::move(*rows);
    }
    return std::optional<QbxmlIteratorPage>(qbxml_iterator_page(ctx, request, mode, std::move(all), default_batch));
}

// A list query's ids and mode: the iterator's page, or the plain selection.
struct ListAnswer {
    // With page set, ids holds just this batch; otherwise it holds the complete selection.
    std::vector<std::int64_t> ids;
    bool by_reference = false;
    std::vector<std::string> not_found;
    std::optional<QbxmlIteratorPage> page;
};

// The selection runs with an open limit when iterating, since a cap there would end the iteration
// early. With 2500 customers and the default batch of 1000, the start keeps all 2500 ids, and the
// answers carry 1000, 1000 and 500. Callers must check page->refusal before writing records.
Result<ListAnswer> list_answer(QbxmlContext& ctx, const XmlElement& request, const ListQuery& q) {
    auto page = iterated_page(ctx, request, kListBatch, [&]() -> Result<std::vector<QbxmlIteratorRow>> {
        auto sel = select_list_ids(ctx.db, request, q, true);
        if (!sel) return fail(sel.error());
        return iterator_rows(sel->ids);
    });
    if (!page) return fail(page.error());
    ListAnswer out;
    if (*page) {
        // The ids are copied out before the page is moved; in the opposite order the rows would
        // already be gone.
        out.ids = iterator_ids((*page)->rows);
        out.page = std::move(*page);
        return out;
    }
    auto sel = select_list_ids(ctx.db, request, q);
    if (!sel) return fail(sel.error());
    out.ids = std::move(sel->ids);
    out.by_reference = sel->by_reference;
    out.not_found = std::move(sel->not_found);
    return out;
}

// The outcome of the records, with the iterator's attributes when it iterates.
RequestOutcome query_answer(const std::vector<std::string>& records, bool by_reference,
                            const std::optional<QbxmlIteratorPage>& page,
                            const std::vector<std::string>& not_found = {}) {
    // Builds the ordinary status and body first, then lets with_iterator add the iterator's id and
    // remaining count, so iterated and plain answers share the same record text.
    RequestOutcome o = outcome_query(records, by_reference, not_found);
    return page ? with_iterator(std::move(o), *page) : o;
}

}  // namespace

// The answer is constant and needs neither the context nor the request, hence the unnamed
// parameters. Each version in the loop becomes its own SupportedQBXMLVersion element.
Result<RequestOutcome> qbxml_host_query(QbxmlContext&, const XmlElement&) {
    std::string out = xml_open_tag("HostRet");
    out += xml_text_element("ProductName", "Quorvane (QuickBooks Web Connector compatible)");
    out += xml_text_element("MajorVersion", "31");
    out += xml_text_element("MinorVersion", "0");
    out += xml_text_element("Country", "US");
    for (std::string_view v : {"1.0", "1.1", "2.0", "2.1", "3.0", "4.0", "4.1", "5.0", "6.0", "7.0", "8.0", "10.0",
                               "11.0", "12.0", "13.0"})
        out += xml_text_element("SupportedQBXMLVersion", v);
    out += xml_text_element("IsAutomaticLogin", "false");
    out += xml_text_element("QBFileMode", "SingleUser");
    out += xml_close_tag("HostRet");
    return outcome_success(std::move(out));
}

// Both name elements are filled from the one stored company name, and a missing phone or email is
// passed on as an empty text.
Result<RequestOutcome> qbxml_company_query(QbxmlContext& ctx, const XmlElement&) {
    auto s = settings::load_company_settings(ctx.db);
    if (!s) return fail(s.error());
    std::string out = xml_open_tag("CompanyRet");
    out += xml_text_element("IsSampleCompany", "false");
    out += xml_text_element("CompanyName", s->company_name);
    out += xml_text_element("LegalCompanyName", s->company_name);
    out += xml_address_block("Address", s->address_line1, s->address_line2, s->city, s->state, s->postal_code);
    out += xml_text_element("Phone", s->phone.value_or(""));
    out += xml_text_element("Email", s->email.value_or(""));
    out += xml_close_tag("CompanyRet");
    return outcome_success(std::move(out));
}

// Nearly all values are fixed; the database supplies only the default sales tax item. A failure to
// load the rates fails the whole answer, even though the other groups don't depend on them.
Result<RequestOutcome> qbxml_preferences_query(QbxmlContext& ctx, const XmlElement&) {
    auto rates = sales::list_active_tax_rates(ctx.db);
    if (!rates) return fail(rates.error());
    std::string out = xml_open_tag("PreferencesRet");
    out += element_group("AccountingPreferences", {{"IsUsingAccountNumbers", "true"},
                                                   {"IsRequiringAccounts", "true"},
                                                   {"IsUsingClassTracking", "false"},
                                                   {"IsUsingAuditTrail", "true"},
                                                   {"IsAssigningJournalEntryNumbers", "true"}});
    out += element_group("JobsAndEstimatesPreferences", {{"IsUsingEstimates", "true"},
                                                         {"IsUsingProgressInvoicing", "false"},
                                                         {"IsPrintingItemsWithZeroAmounts", "false"}});
    out += element_group("PurchasesAndVendorsPreferences", {{"IsUsingInventory", "true"},
                                                            {"DaysBillsAreDue", "30"},
                                                            {"IsAutomaticallyUsingDiscounts", "false"}});
    out += element_group("SalesAndCustomersPreferences",
                         {{"IsTrackingReimbursedExpensesAsIncome", "false"}, {"IsAutoApplyingPayments", "true"}});
    out += xml_open_tag("SalesTaxPreferences");
    for (const auto& r : *rates) {
        // The first rate that is both active and default is written, and the break keeps it to one
        // reference. With no such rate the element is left out.
        if (!r.is_active || !r.is_default) continue;
        out += element_group("DefaultItemSalesTaxRef",
                             {{"ListID", "QV-T-" + std::to_string(r.id.value_or(0))}, {"FullName", r.name}});
        break;
    }
    out += xml_text_element("PaySalesTax", "Monthly");
    // These two ids and names must stay the same as those qbxml_sales_tax_code_query returns,
    // because a peer joins the reference to the code by them.
    out += element_group("DefaultTaxableSalesTaxCodeRef", {{"ListID", "QV-TAX"}, {"FullName", "Tax"}});
    out += element_group("DefaultNonTaxableSalesTaxCodeRef", {{"ListID", "QV-NON"}, {"FullName", "Non"}});
    out += xml_close_tag("SalesTaxPreferences");
    out += xml_close_tag("PreferencesRet");
    return outcome_success(std::move(out));
}

// Both codes are built in, so no table is read. Each tuple fills one SalesTaxCodeRet, with the
// taxable flag and description differing between the two.
Result<RequestOutcome> qbxml_sales_tax_code_query(QbxmlContext&, const XmlElement&) {
    std::string out;
    for (const auto& [id, name, taxable, desc] :
         {std::tuple{"QV-TAX", "Tax", "true", "Taxable sales"}, std::tuple{"QV-NON", "Non", "false", "Non-taxable sales"}})
        out += element_group("SalesTaxCodeRet", {{"ListID", id},
                                                 {"EditSequence", "1"},
                                                 {"Name", name},
                                                 {"IsActive", "true"},
                                                 {"IsTaxable", taxable},
                                                 {"Desc", desc}});
    return outcome_success(std::move(out));
}

Result<RequestOutcome> qbxml_item_sales_tax_query(QbxmlContext& ctx, const XmlElement& request) {
    // Two parallel lists, one entry per FullName: wanted is lowercased for matching, while written
    // keeps the spelling sent so that the not-found warning can quote it.
    std::vector<std::string> wanted, written;
    for (const auto& c : request.children)
        if (util::ascii_iequal(c.name, "FullName")) {
            written.emplace_back(util::trim_unicode_space(c.text));
            wanted.push_back(util::ascii_lower(written.back()));
        }
    auto rates = sales::list_active_tax_rates(ctx.db);
    if (!rates) return fail(rates.error());
    std::vector<std::string> records;
    std::vector<bool> hit(wanted.size());
    for (const auto& r : *rates) {
        const auto at = std::find(wanted.begin(), wanted.end(), util::ascii_lower(r.name));
        // With no names given every rate passes. In that case at equals end, and the test on the
        // next line prevents indexing into the empty hit list.
        if (!wanted.empty() && at == wanted.end()) continue;
        if (at != wanted.end()) hit[static_cast<std::size_t>(at - wanted.begin())] = true;
        std::string one = write_item_sales_tax_ret({r}, std::nullopt);
        // A rate for which the writer returns no text adds no record, though its name was already
        // marked as found above.
        if (!one.empty()) records.push_back(std::move(one));
    }
    std::vector<std::string> not_found;
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (!hit[i]) not_found.push_back(qbxml_reference_words("FullName", written[i]));
    return outcome_query(records, !wanted.empty(), not_found);
}

// Loads the account list once and filters it in memory, marking each reference that matched by its
// position. Whatever stays unmarked at the end is reported as not found, ids before names.
Result<RequestOutcome> qbxml_account_query(QbxmlContext& ctx, const XmlElement& request) {
    const auto list_ids = child_texts(request, "ListID");
    std::vector<std::optional<std::int64_t>> ids;
    // An unreadable id keeps its place as an empty optional, so ids, list_ids and id_hit share one
    // index. An empty optional never equals an account's id and therefore ends up in the not-found
    // list.
    for (const auto& text : list_ids) ids.push_back(parse_list_id(text, "A"));
    const auto names = child_texts(request, "FullName");
    // Which references found an account, by position.
    std::vector<bool> id_hit(ids.size()), name_hit(names.size());
    std::vector<std::string> types;
    for (const auto& c : request.children)
        if (util::ascii_iequal(c.name, "AccountType")) types.emplace_back(util::trim_unicode_space(c.text));
    const bool by_reference = names_by_reference(request, "ListID", "FullName");
    auto accounts = ledger::list_active_accounts(ctx.db);
    if (!accounts) return fail(accounts.error());
    std::vector<std::string> records;
    for (const auto& a : *accounts) {
        const std::int64_t id = a.id.value_or(0);
        if (by_reference) {
            bool hit = false;
            // The loop runs on after a match, so two references to the same account are both
            // marked. The name loop below does the same, and one account still yields one record.
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (ids[i] == id) hit = id_hit[i] = true;
            for (std::size_t i = 0; i < names.size(); ++i) {
                const auto& n = names[i];
                // A name matches in three ways: the whole text, its last segment, or the account
                // number. The two name comparisons ignore ASCII case, while the number must be
                // identical.
                if (util::ascii_iequal(n, a.name) || util::ascii_iequal(last_name_segment(n), a.name) ||
                    n == a.account_number)
                    hit = name_hit[i] = true;
            }
            if (!hit) continue;
        }
        const std::string type = qbxml_account_type(a);
        // The type filter comes after the references are marked. An account that was named but has
        // another type is left out of the records without being reported as not found.
        if (!types.empty() && std::find(types.begin(), types.end(), type) == types.end()) continue;
        std::string out = xml_open_tag("AccountRet");
        // The prefix carries the kind "A" that this handler passes to parse_list_id, so an id
        // given out here can be sent back as a ListID. Change both together.
        out += xml_text_element("ListID", "QV-A-" + std::to_string(id));
        out += xml_text_element("EditSequence", "1");
        out += xml_text_element("Name", a.name);
        out += xml_text_element("FullName", a.name);
        out += xml_text_element("IsActive", a.is_active ? "true" : "false");
        out += xml_text_element("Sublevel", "0");
        out += xml_text_element("AccountType", type);
        out += xml_text_element("AccountNumber", a.account_number);
        out += xml_amount_element("Balance", a.current_balance);
        out += xml_close_tag("AccountRet");
        records.push_back(std::move(out));
    }
    std::vector<std::string> not_found;
    for (std::size_t i = 0; i < list_ids.size(); ++i)
        if (!id_hit[i]) not_found.push_back(qbxml_reference_words("ListID", list_ids[i]));
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!name_hit[i]) not_found.push_back(qbxml_reference_words("FullName", names[i]));
    return outcome_query(records, by_reference, not_found);
}

Result<RequestOutcome> qbxml_customer_query(QbxmlContext& ctx, const XmlElement& request) {
    auto sel = list_answer(ctx, request, {"customers", kCustomerNameSql, "C"});
    if (!sel) return fail(sel.error());
    // A refused iterator has no records to write, so its outcome is returned before the connection
    // is locked.
    if (sel->page && sel->page->refusal) return std::move(*sel->page->refusal);
    // The guard stays in scope until the function returns, so the lock covers the writing of all
    // the records. The callback ignores the connection it is given and reaches the database
    // through ctx.
    auto g = db::lock_connection(ctx.db);
    auto records = collect_customer_rets(g.conn(), sel->ids, [&](db::Connection&, std::int64_t id) {
        return as_collected(write_customer_ret(ctx.db, id));
    });
    if (!records) return fail(records.error());
    return query_answer(*records, sel->by_reference, sel->page, sel->not_found);
}

// Selects just as the customer query does, but hands all ids to write_vendor_rets in one call
// instead of writing record by record.
Result<RequestOutcome> qbxml_vendor_query(QbxmlContext& ctx, const XmlElement& request) {
    auto sel = list_answer(ctx, request, {"vendors", kVendorNameSql, "V"});
    if (!sel) return fail(sel.error());
    if (sel->page && sel->page->refusal) return std::move(*sel->page->refusal);
    auto records = write_vendor_rets(ctx.db, sel->ids);
    if (!records) return fail(records.error());
    return query_answer(*records, sel->by_reference, sel->page, sel->not_found);
}

namespace {

// The items an item query selects, of the kinds its name asks for (kind
// and id, products first), and whether it named them by reference.
// `open_limit`: MaxReturned is not applied.
struct SelectedItems {
    std::vector<QbxmlIteratorRow> items;
    bool by_reference = false;
    std::vector<std::string> not_found;
};

Result<SelectedItems> select_items(db::Database& db, const XmlElement& request, std::string_view name,
                                   bool open_limit) {
    std::vector<ItemRefKind> found;
    const auto ids = child_texts(request, "ListID");
    const auto names = child_texts(request, "FullName");
    SelectedItems out;
    out.by_reference = !ids.empty() || !names.empty();
    using Kind = ItemRefKind::Kind;
    // As in the list queries, references bypass the name filter, the active check and MaxReturned.
    // Each is resolved alone, by id or by name, so that every miss can be reported separately.
    if (out.by_reference) {
        for (const auto& id : ids) {
            auto r = resolve_item_ref(db, id, std::nullopt);
            if (!r) return fail(r.error());
            if (r->found()) found.push_back(*r);
            else out.not_found.push_back(qbxml_reference_words("ListID", id));
        }
        for (const auto& n : names) {
            auto r = resolve_item_ref(db, std::nullopt, n);
            if (!r) return fail(r.error());
            if (r->found()) found.push_back(*r);
            else out.not_found.push_back(qbxml_reference_words("FullName", n));
        }
    } else {
        const XmlElement* f = find_child_ignore_case(request, "NameFilter");
        // Without a NameFilter the pattern "%" lets the same two statements serve the unfiltered
        // query.
        const std::string pattern = f ? like_pattern(*f) : "%";
        // Every item query except ItemServiceQuery reads products; only ItemServiceQuery and
        // ItemQuery read services. An ItemQuery therefore lists all matching products ahead of the
        // services.
        if (name != "ItemServiceQuery") {
            auto p = ids_of(db,
                            "SELECT id FROM products WHERE is_active = 1 AND (COALESCE(sku, '') LIKE ?1 OR name LIKE "
                            "?1) ORDER BY id",
                            pattern);
            if (!p) return fail(p.error());
            for (std::int64_t id : *p) found.push_back({Kind::Product, id});
        }
        if (name == "ItemServiceQuery" || name == "ItemQuery") {
            auto s = ids_of(db,
                            "SELECT id FROM services WHERE is_active = 1 AND (COALESCE(code, '') LIKE ?1 OR name LIKE "
                            "?1) ORDER BY id",
                            pattern);
            if (!s) return fail(s.error());
            for (std::int64_t id : *s) found.push_back({Kind::Service, id});
        }
        // The cap applies to products and services together: with MaxReturned 5, 3 products and 4
        // services give 3 products and 2 services. A negative limit must be ruled out before the
        // cast to an unsigned size.
        const std::int64_t limit = open_limit ? -1 : max_returned(request, kListBatch);
        if (limit >= 0 && found.size() > static_cast<std::size_t>(limit)) found.resize(static_cast<std::size_t>(limit));
    }
    // The kind check matters for references, which may resolve to a product or a service whatever
    // the request's name; the filtered path has selected only fitting kinds already.
    for (const ItemRefKind& item : found) {
        if (item.kind == Kind::Product && name == "ItemServiceQuery") continue;
        if (item.kind == Kind::Service &&
            (name == "ItemInventoryQuery" || name == "ItemNonInventoryQuery" || name == "ItemOtherChargeQuery"))
            continue;
        // The resolver's kind is translated to the item constants stored in iterator rows, which
        // are what build_item_ret receives later, possibly in another request set.
        out.items.push_back({item.kind == Kind::Service ? kQbxmlServiceItem : kQbxmlProductItem, item.id});
    }
    return out;
}

}  // namespace

Result<RequestOutcome> qbxml_item_query(QbxmlContext& ctx, const XmlElement& request) {
    const std::string_view name = query_request_name(request);
    // The lambda selects with an open limit and runs only when an iterator starts. A plain query
    // makes its own selection below, with MaxReturned applied.
    auto page = iterated_page(ctx, request, kListBatch, [&]() -> Result<std::vector<QbxmlIteratorRow>> {
        auto sel = select_items(ctx.db, request, name, true);
        if (!sel) return fail(sel.error());
        return std::move(sel->items);
    });
    if (!page) return fail(page.error());
    if (*page && (*page)->refusal) return std::move(*(*page)->refusal);
    SelectedItems sel;
    if (*page) {
        // The rows are copied rather than moved because query_answer still needs the page for its
        // iterator attributes.
        sel.items = (*page)->rows;
    } else {
        auto plain = select_items(ctx.db, request, name, false);
        if (!plain) return fail(plain.error());
        sel = std::move(*plain);
    }
    // collect_item_rets takes plain pairs, so each row is converted with kind first and id second,
    // the order in which the callback receives them.
    std::vector<std::pair<std::int32_t, std::int64_t>> kept;
    for (const auto& item : sel.items) kept.emplace_back(item.kind, item.id);
    auto g = db::lock_connection(ctx.db);
    auto records = collect_item_rets(g.conn(), kept, [&](db::Connection&, std::int32_t kind, std::int64_t id) {
        return as_collected(build_item_ret(ctx.db, kind, id));
    });
    if (!records) return fail(records.error());
    return query_answer(*records, sel.by_reference, *page, sel.not_found);
}

namespace {

// The documents a transaction query selects (newest first by filter, in the
// order named by reference), and whether it named them by reference.
// `limit`: MaxReturned, negative for no limit.
struct SelectedDocuments {
    std::vector<std::int64_t> ids;
    bool by_reference = false;
    std::vector<std::string> not_found;
};

Result<SelectedDocuments> select_documents(db::Database& db, const XmlElement& request, const TxnQuery& q,
                                           std::int64_t limit) {
    const std::string table(q.table);
    const auto txn_ids = child_texts(request, "TxnID");
    const auto numbers = child_texts(request, "RefNumber");
    SelectedDocuments out;
    // One of three selections applies: named documents first, else the documents of one party,
    // else the whole table newest first. The limit counts for the last two only.
    if (!txn_ids.empty() || !numbers.empty()) {
        out.by_reference = true;
        for (const auto& text : txn_ids) {
            // An id the program never issued finds nothing.
            std::vector<std::int64_t> found;
            if (const auto id = parse_list_id(text, q.kind)) {
                auto r = ids_of(db, "SELECT id FROM " + table + " WHERE id = ?1", *id);
                if (!r) return fail(r.error());
                found = std::move(*r);
            }
            if (found.empty()) out.not_found.push_back(qbxml_reference_words("TxnID", text));
            out.ids.insert(out.ids.end(), found.begin(), found.end());
        }
        for (const auto& n : numbers) {
            // Several documents can carry the same number; the one with the highest id is taken,
            // so each RefNumber yields at most one document.
            auto r = ids_of(db,
                            "SELECT id FROM " + table + " WHERE " + std::string(q.number_column) +
                                " = ?1 ORDER BY id DESC LIMIT 1",
                            n);
            if (!r) return fail(r.error());
            if (r->empty()) out.not_found.push_back(qbxml_reference_words("RefNumber", n));
            out.ids.insert(out.ids.end(), r->begin(), r->end());
        }
    } else if (const XmlElement* entity = find_descendant_ignore_case(request, "EntityFilter")) {
        // The party can be given by ListID, FullName or both, and the two are passed on together
        // to the vendor or customer lookup that vendor_side selects.
        const auto full = xml_path_text(*entity, {"FullName"});
        const auto list = xml_path_text(*entity, {"ListID"});
        auto party = q.vendor_side ? find_vendor_ref(db, list, full) : resolve_customer_ref(db, list, full);
        if (!party) return fail(party.error());
        // An unknown party selects nothing. Returning here keeps the request from falling back to
        // the documents of every party.
        if (!*party) return out;
        auto r = ids_of(db,
                        "SELECT id FROM " + table + " WHERE " + std::string(q.party_column) +
                            " = ?1 ORDER BY id DESC LIMIT ?2",
                        **party, limit);
        if (!r) return fail(r.error());
        out.ids = std::move(*r);
    } else {
        // Newest means highest id, and a limit of -1 from the iterator path returns the whole
        // table's ids.
        auto r = ids_of(db, "SELECT id FROM " + table + " ORDER BY id DESC LIMIT ?1", limit);
        if (!r) return fail(r.error());
        out.ids = std::move(*r);
    }
    return out;
}

}  // namespace

Result<RequestOutcome> qbxml_transaction_query(QbxmlContext& ctx, const XmlElement& request) {
    const std::string_view name = query_request_name(request);
    // Starts from the BillQuery row and replaces it when a row has exactly the request's name, so
    // q always points at a valid entry.
    const TxnQuery* q = &kTxnQueries[4];
    for (const auto& t : kTxnQueries)
        if (t.name == name) q = &t;
    auto page = iterated_page(ctx, request, kTxnBatch, [&]() -> Result<std::vector<QbxmlIteratorRow>> {
        auto sel = select_documents(ctx.db, request, *q, -1);
        if (!sel) return fail(sel.error());
        return iterator_rows(sel->ids);
    });
    if (!page) return fail(page.error());
    // An iterated answer is complete once the batch is written and the iterator's attributes are
    // added; the plain selection below is not run for it.
    if (*page) {
        if ((*page)->refusal) return std::move(*(*page)->refusal);
        auto written = write_transaction_rets(ctx.db, name, iterator_ids((*page)->rows), false);
        if (!written) return fail(written.error());
        return with_iterator(std::move(*written), **page);
    }
    // Without a MaxReturned at most 100 documents are selected here, unless the request names them
    // by reference. The reference flag and the misses are handed on so that the writer can set the
    // status.
    auto sel = select_documents(ctx.db, request, *q, max_returned(request, kTxnBatch));
    if (!sel) return fail(sel.error());
    return write_transaction_rets(ctx.db, name, sel->ids, sel->by_reference, sel->not_found);
}

}  // namespace qv::imports
