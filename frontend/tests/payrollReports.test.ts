import { describe, expect, it } from 'vitest'
import { threshold1099 } from '../src/composables/useTaxRules'
import { bannerShows, type EfileMandateStatus } from '../src/stores/efileReadiness'
import {
  fringeCell,
  maskTaxId,
  minusMoney,
  overdueLine,
  paidByText,
  rateCell,
  report1099Csv,
  shownAccounts,
  vendorAddress,
  type NewHireRow,
  type Report1099,
} from '../src/stores/payrollReports'

const hire = (overdue: boolean): NewHireRow => ({
  employee_id: 1, name: 'A', ssn_last_four: null, address: null, hire_date: '2026-01-02', work_state: 'IL', state: 'IL',
  due_date: '2026-01-22', reported_on: null, overdue,
})

describe('payroll report wording', () => {
  it('says one or more overdue hires in the right number', () => {
    expect(overdueLine([hire(true), hire(false)])).toBe('1 new hire is past the 20-day deadline and not marked reported. ')
    expect(overdueLine([hire(true), hire(true)])).toBe('2 new hires are past the 20-day deadline and not marked reported. ')
    expect(overdueLine([hire(false)])).toBe('')
  })

  it.each([
    [{ paid_by: 'check', check_number: 1001 }, 'Check #1001'],
    [{ paid_by: 'direct_deposit', check_number: null }, 'Direct deposit'],
    [{ paid_by: 'check', check_number: null }, 'Not printed'],
  ])('paid by %o reads %s', (p, text) => expect(paidByText(p)).toBe(text))

  it('shows deductions and fringe cells as the report lays them out', () => {
    expect(minusMoney(12)).toBe('−$12.00')
    expect(minusMoney(0)).toBe('')
    expect(fringeCell(12, 3)).toBe('$12.00 plan / $3.00 cash')
    expect(fringeCell(0, 3)).toBe('$3.00 cash')
    expect(fringeCell(0, 0)).toBe('$0.00')
    expect(rateCell(4.5)).toBe('$4.50/hr')
    expect(rateCell(0)).toBe('-')
  })

  it('uses the 1099 threshold of the year', () => {
    expect(threshold1099(2025)).toBe(600)
    expect(threshold1099(2026)).toBe(2000)
  })
})

const report = (over: Partial<Report1099> = {}): Report1099 => ({
  tax_year: 2026, counts: 'all', counted_accounts: [], total_vendors: 2, vendors_above_threshold: 2, total_reportable_payments: 0,
  vendors: [
    { vendor_id: 1, company_name: 'Bob "The Builder" LLC', tax_id_type: 'ein', tax_id: '123', address_line1: '1 Main', city: 'Peoria', state: 'IL', postal_code: '61602', payment_count: 2, total_payments: 2500, paid_total: 2600, not_counted: 100 },
    { vendor_id: 2, company_name: 'Ann', tax_id_type: 'ssn', tax_id: null, payment_count: 1, total_payments: 3000.5 },
  ],
  ...over,
})

describe('1099 report', () => {
  it('writes a quoted CSV with the full tax id; a double quote stays in one cell', () => {
    expect(report1099Csv(report())).toBe(
      '"Vendor Name","Tax ID Type","Tax ID","Address","Total Payments","Payment Count"\n' +
        '"Bob ""The Builder"" LLC","EIN","123","1 Main, Peoria, IL, 61602","2500.00","2"\n' +
        '"Ann","SSN","","","3000.50","1"\n',
    )
    const chosen = report1099Csv(report({ counts: 'selected' })).split('\n')
    expect(chosen[0]).toBe('"Vendor Name","Tax ID Type","Tax ID","Address","Total Payments","Payment Count","Paid","Not Counted"')
    expect(chosen[2]).toBe('"Ann","SSN","","","3000.50","1","3000.50","0.00"')
  })

  it.each([
    ['123', '123'],
    ['12-3456789', '***-**-6789'],
    ['', 'Not provided'],
    [null, 'Not provided'],
  ])('masks tax id %s as %s', (id, shown) => expect(maskTaxId(id)).toBe(shown))

  it('joins the address parts that are there', () => {
    expect(vendorAddress({ vendor_id: 1, company_name: 'x', payment_count: 0, total_payments: 0, address_line2: 'Suite 2', state: 'IL' })).toBe('Suite 2, IL')
  })

  it('lists accounts with payments and ticked ones, or every one', () => {
    const accounts = [
      { account_id: 1, account_number: '5000', account_name: 'A', paid: 10, selected: false },
      { account_id: 2, account_number: '5100', account_name: 'B', paid: 0.004, selected: false },
      { account_id: 3, account_number: '5200', account_name: 'C', paid: 0, selected: true },
    ]
    expect(shownAccounts(accounts, new Set([3]), false).map((a) => a.account_id)).toEqual([1, 3])
    expect(shownAccounts(accounts, new Set(), true)).toHaveLength(3)
    expect(shownAccounts(accounts.map((a) => ({ ...a, paid: 0 })), new Set(), false)).toHaveLength(3)
  })
})

describe('e-file reminder', () => {
  const status = (over: Partial<EfileMandateStatus>): EfileMandateStatus => ({ w2_count: 2, form1099_count: 10, total: 12, mandated: false, mandate_threshold: 10, ...over })
  it.each([
    ['a company not mandated in March', status({}), false, 3, false],
    ['a mandated company in March', status({ mandated: true }), false, 3, true],
    ['filing season with returns', status({}), false, 11, true],
    ['January with returns', status({}), false, 1, true],
    ['filing season with nothing to file', status({ total: 0 }), false, 12, false],
    ['dismissed for the year', status({ mandated: true }), true, 1, false],
  ])('%s', (_, s, dismissed, month, shows) => expect(bannerShows(s, dismissed, month)).toBe(shows))
})
