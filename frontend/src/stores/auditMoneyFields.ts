// Which logged number fields hold money, so the audit trail shows them in the
// record's currency and every other number (hours, quantities, rates, percents,
// multipliers, miles) as the plain number it is.
//
// The stored columns are named here one by one; a field the lists don't know
// (a value inside a JSON-text column, a newer column) falls back to its name's
// ending. A column whose meaning depends on its row's table is named per table.

const MONEY_COLUMNS: ReadonlySet<string> = new Set([
  'actual_amount', 'additional_withholding', 'adjustments', 'advance_amount', 'advance_repayment', 'amount', 'amount_max',
  'amount_min', 'amount_paid', 'applied_amount', 'balance_after', 'balance_due', 'base_rate', 'base_tax', 'beginning_balance',
  'bonus_pay', 'budget_amount', 'budgeted_amount', 'cash_tips', 'commission_pay', 'cost', 'cost_price', 'credit_amount',
  'credit_limit', 'current_balance', 'debit_amount', 'deductions', 'default_price', 'dental_insurance',
  'dental_insurance_premium', 'dependent_credit', 'discount_amount', 'discount_total', 'disposal_proceeds', 'double_time_pay',
  'employee_medicare_tax', 'employee_ss_tax', 'employer_futa', 'employer_fringe_amount', 'employer_fringe_cost',
  'employer_match_limit', 'employer_medicare', 'employer_medicare_tax', 'employer_social_security', 'employer_ss_tax',
  'employer_suta', 'exempt_sales', 'extra_withholding', 'federal_amount', 'federal_tax', 'fee_total', 'flat_amount',
  'freight_amount', 'garnishment_amount', 'gross_pay', 'gross_sales', 'gross_wages', 'health_insurance',
  'health_insurance_premium', 'health_welfare_rate', 'hourly_rate', 'hsa_contribution', 'late_fee_amount', 'line_total',
  'max_income', 'medicare', 'medicare_taxable_wages', 'min_income', 'minimum_withholding_threshold', 'exempt_income_threshold', 'net_pay',
  'other_deductions', 'other_fringe_rate', 'other_income', 'overtime_pay', 'paid_amount', 'pay_rate', 'pension_rate',
  'prior_depreciation', 'rate_per_mile', 'refunded_amount', 'regular_pay', 'reimbursements', 'retirement_employee',
  'retirement_employer', 'salvage_value', 'shareholder_health', 'shareholder_health_insurance', 'sick_pay',
  'social_security', 'ss_taxable_wages', 'ss_tips', 'standard_deduction_head_of_household', 'standard_deduction_married',
  'standard_deduction_married_separately', 'standard_deduction_single', 'state_amount', 'state_exemption_amount',
  'state_extra_withholding', 'state_tax', 'state_wages', 'statement_ending_balance', 'subtotal', 'tax_amount',
  'tax_collected', 'tax_due', 'taxable_amount', 'taxable_sales', 'taxable_wages', 'tips', 'tips_gtl', 'total',
  'total_amount', 'total_budgeted', 'total_deductions', 'total_employer_taxes', 'total_gross_pay', 'total_net_pay',
  'total_spent', 'total_wages', 'training_rate', 'unit_cost', 'unit_price', 'vacation_pay', 'variance', 'vision_insurance',
  'vision_insurance_premium', 'wage_base', 'wage_base_limit',
])

// Numbers that are not money although their name ends like a money field's.
const NOT_MONEY_COLUMNS: ReadonlySet<string> = new Set([
  'pto_balance', 'sick_balance', 'vacation_balance', 'hours_balance',
])

// Columns that are money in one table only ("rate" is dollars a mile for a mileage rate, a percent for a tax rate).
const MONEY_BY_TABLE: Readonly<Record<string, ReadonlySet<string>>> = {
  mileage_rates: new Set(['rate']),
}

const MONEY_ENDING = /(^|_)(amount|total|subtotal|balance|balance_due|price|cost|paid|fee|wage|wages|gross|net|pay|limit|tax|taxes|deductions|withholding|premium)$/

/** Whether a logged number field of a row of `table` is money. */
export function isMoneyField(field: string, table = ''): boolean {
  if (field === '' || field.endsWith('_id')) return false
  if (MONEY_BY_TABLE[table]?.has(field)) return true
  if (MONEY_COLUMNS.has(field)) return true
  if (NOT_MONEY_COLUMNS.has(field)) return false
  return MONEY_ENDING.test(field)
}
