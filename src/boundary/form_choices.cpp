#include "boundary/form_choices.hpp"

#include <array>
#include <span>

#include "boundary/area_access.hpp"
#include "boundary/remote_command_table.hpp"

namespace qv::boundary {

namespace {

// How a list is cut for a caller who reads it only for a form.
enum class ChoiceCut : unsigned char {
    Whole,           // the rows as they are: the form shows what the list holds
    AccountsByKind,  // the accounts of the categories the forms name, without balances
    NoBalances,      // bank accounts without their balances and feed times
    ProjectNames,    // projects by name and customer, without budgets and totals
};

struct ChoiceList {
    std::string_view command;
    AreaSet forms;  // the areas whose forms choose from it
    ChoiceCut cut;
};

constexpr AreaSet kSalesForms = area_bit(Area::Sales);
constexpr AreaSet kPurchaseForms = area_bit(Area::Purchasing);
constexpr AreaSet kBankingForms = area_bit(Area::Banking);
constexpr AreaSet kPayrollForms = area_bit(Area::Payroll);
constexpr AreaSet kBooksForms = area_bit(Area::Books);

// The one table of form choice lists.
constexpr std::array<ChoiceList, 9> kChoiceLists{{
    // Document lines pick products and services (invoices, estimates, orders,
    // receipts, credits, recurring invoices; bills, purchase orders, vendor credits).
    {"list_products", kSalesForms | kPurchaseForms, ChoiceCut::Whole},
    {"get_product", kSalesForms | kPurchaseForms, ChoiceCut::Whole},
    {"list_services", kSalesForms | kPurchaseForms, ChoiceCut::Whole},
    {"get_service", kSalesForms | kPurchaseForms, ChoiceCut::Whole},
    {"get_service_by_code", kSalesForms | kPurchaseForms, ChoiceCut::Whole},
    // Income accounts of receipts and credits, a returned check's fee account;
    // the expense, asset and payable accounts of bills and vendor credits;
    // the wage accounts of a pay run's split.
    {"list_accounts", kSalesForms | kPurchaseForms | kPayrollForms, ChoiceCut::AccountsByKind},
    // The account money is deposited to, refunded or paid from; the opening
    // balances' bank and card accounts.
    {"list_bank_accounts", kSalesForms | kPurchaseForms | kPayrollForms | kBooksForms, ChoiceCut::NoBalances},
    // The project an invoice, a bill or a pay run's hours are for.
    {"get_projects", kSalesForms | kPurchaseForms | kPayrollForms, ChoiceCut::ProjectNames},
    // Every form that dates a document says whether the date is closed.
    {"period_closed_through", kSalesForms | kPurchaseForms | kBankingForms | kPayrollForms, ChoiceCut::Whole},
}};

const ChoiceList* find_choice_list(std::string_view command) {
    for (const auto& c : kChoiceLists)
        if (c.command == command) return &c;
    return nullptr;
}

struct KindsOfArea {
    Area area;
    std::array<std::string_view, 3> categories;  // empty texts unused
};

// The account categories each area's forms name.
constexpr std::array<KindsOfArea, 3> kAccountKinds{{
    {Area::Sales, {"revenue", "expense", ""}},
    {Area::Purchasing, {"expense", "asset", "liability"}},
    {Area::Payroll, {"expense", "", ""}},
}};

bool category_named(AreaSet areas, std::string_view category) {
    for (const auto& k : kAccountKinds) {
        if (!has_area(areas, k.area)) continue;
        for (auto c : k.categories)
            if (!c.empty() && c == category) return true;
    }
    return false;
}

constexpr std::array<std::string_view, 2> kBankFiguresLeftOut{"current_balance", "last_synced_at"};
constexpr std::array<std::string_view, 8> kProjectFieldsKept{
    "id", "name", "customer_id", "customer_name", "status", "is_billable", "start_date", "end_date"};

void cut_account_rows(json::Array& rows, AreaSet areas) {
    std::erase_if(rows, [&](const json::Value& row) {
        const json::Value* category = row.find("category");
        const std::string* text = category ? category->string_if() : nullptr;
        return !text || !category_named(areas, *text);
    });
    for (auto& row : rows) row.erase("current_balance");
}

void keep_only_members(json::Value& row, std::span<const std::string_view> kept) {
    json::Object* members = row.object_if();
    if (!members) return;
    std::erase_if(*members, [&](const json::Member& m) {
        for (auto k : kept)
            if (m.key == k) return false;
        return true;
    });
}

}  // namespace

AreaSet choice_reading_areas(const SessionActor& actor, const RemoteCommand& command) {
    if (actor.is_local) return kNoAreas;
    const ChoiceList* list = find_choice_list(command.name);
    if (!list || may_read_area(actor, command.area)) return kNoAreas;
    return static_cast<AreaSet>(list->forms & actor.read_areas);
}

json::Value cut_to_form_choices(std::string_view command, AreaSet areas, json::Value reply) {
    const ChoiceList* list = find_choice_list(command);
    if (!list) return reply;
    json::Array* rows = reply.array_if();
    if (!rows) return reply;
    switch (list->cut) {
        case ChoiceCut::Whole: break;
        case ChoiceCut::AccountsByKind: cut_account_rows(*rows, areas); break;
        case ChoiceCut::NoBalances:
            for (auto& row : *rows)
                for (auto key : kBankFiguresLeftOut) row.erase(key);
            break;
        case ChoiceCut::ProjectNames:
            for (auto& row : *rows) keep_only_members(row, kProjectFieldsKept);
            break;
    }
    return reply;
}

}  // namespace qv::boundary
