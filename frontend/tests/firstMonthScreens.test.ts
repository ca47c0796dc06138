import { describe, expect, it } from 'vitest'
import { lineAmount, printedUnitPrice, screenTotalsFigure, totalsRows, type PrintInvoice } from '../src/components/sales/invoicePrint'
import { DEFAULT_INVOICE_LABELS } from '../src/composables/useInvoiceLabels'
import { formatCurrency } from '../src/composables/useMoneyFormat'
import { inCompanyState, namedState } from '../src/composables/usStates'
import { NAV_GROUPS, groupsForCompany } from '../src/navigation/navGroups'
import { fillVendorAccount, blankBillLine } from '../src/stores/bill'
import { FREQUENCIES } from '../src/stores/payRunForm'
import { usesDirectDeposit } from '../src/stores/payRuns'
import { missingTaxPaymentField } from '../src/views/payroll_tax/taxPaymentForm'
import { receiptDepositTarget, recordedText } from '../src/views/receivables/salesReceipts'
import { flowFigure, monthBars, startHereSteps, ZERO_AGING } from '../src/views/ledger/dashboardRules'

const invoice = (over: Partial<PrintInvoice>): PrintInvoice => ({
  invoice_number: 'INV-1', status: 'partial', subtotal: 135, discount_amount: 0, freight_amount: 0, tax_amount: 7.43,
  total: 142.43, amount_paid: 50, balance_due: 42.43, line_items: [], ...over,
})

describe('the invoice page as its paper', () => {
  it('shows the line before tax and the unit price with its own decimals', () => {
    expect(formatCurrency(lineAmount({ line_total: 142.43, tax_amount: 7.43 }))).toBe('$135.00')
    expect(printedUnitPrice(0.125)).toBe('$0.125')
    expect(printedUnitPrice(45)).toBe('$45.00')
  })
  it('ends its totals with what settled them and the balance due, payments as positive amounts', () => {
    const rows = totalsRows(invoice({ amount_paid: 41_250, total: 100_000, balance_due: 33_750 }), null, DEFAULT_INVOICE_LABELS,
      [{ amount: 20_000 }, { amount: 5_000, is_write_off: true }])
    const shown = rows.map((r) => [r.label, screenTotalsFigure(r, (n) => formatCurrency(n))])
    expect(shown.slice(-4)).toEqual([
      ['Amount Paid', '$41,250.00'], ['Credits Applied', '$20,000.00'], ['Written Off', '$5,000.00'], ['Balance Due', '$33,750.00'],
    ])
    const discounted = totalsRows(invoice({ discount_amount: 10 }), null, DEFAULT_INVOICE_LABELS)
    expect(screenTotalsFigure(discounted.find((r) => r.label === 'Discount')!, (n) => formatCurrency(n))).toBe('-$10.00')
  })
})

describe('words that fit the company', () => {
  it('keeps the giving statements to a non-profit', () => {
    const routes = (nonprofit: boolean) => groupsForCompany(NAV_GROUPS, nonprofit).flatMap((g) => g.entries.map((e) => e.route))
    expect(routes(false)).not.toContain('/sales/giving-statements')
    expect(routes(true)).toContain('/sales/giving-statements')
    expect(routes(false)).toContain('/sales/statements')
  })
  it.each([
    ['Maryland', 'TX', false], ['Maryland', 'MD', true], ['Baltimore County, Maryland', 'Maryland', true],
    ['Metro, KY', 'TX', false], ['Metro, KY', 'KY', true], ['West Virginia', 'VA', false], ['Virginia', 'VA', true],
    ['Springfield School District', 'TX', true], ['Maryland', '', true], ['Maryland', null, true],
  ])('a local tax of "%s" for a company in "%s" is listed: %s', (place, state, listed) => {
    expect(inCompanyState(place, state)).toBe(listed)
  })
  it('reads the state a place names', () => {
    expect(namedState('New York, NY')).toBe('NY')
    expect(namedState('West Virginia')).toBe('WV')
    expect(namedState('Metro City')).toBeNull()
  })
  it('says a run is paid by check when nobody is paid by deposit', () => {
    expect(usesDirectDeposit([{ status: 'no_bank_details' }, { status: 'no_net_pay' }, { status: 'voided' }])).toBe(false)
    expect(usesDirectDeposit([{ status: 'no_bank_details' }, { status: 'ready', account_last_four: '1234' }])).toBe(true)
    expect(usesDirectDeposit([{ status: 'in_file' }])).toBe(true)
    expect(usesDirectDeposit([{ status: 'voided', account_last_four: '1234' }])).toBe(true)
  })
  it('names the field a tax payment lacks', () => {
    const full = { payment_date: '2026-04-15', amount: 100, period_start: '2026-01-01', period_end: '2026-03-31' }
    expect(missingTaxPaymentField(full)).toBeNull()
    expect(missingTaxPaymentField({ ...full, amount: 0 })).toMatch(/Amount/)
    expect(missingTaxPaymentField({ ...full, period_start: '' })).toMatch(/Period Start/)
    expect(missingTaxPaymentField({ ...full, period_end: '' })).toMatch(/Period End/)
    expect(missingTaxPaymentField({ ...full, payment_date: '' })).toMatch(/Payment Date/)
  })
})

describe('a newcomer\'s first month', () => {
  it('lists what is left to set up, and nothing once it is all done', () => {
    const steps = startHereSteps({ bankAccounts: 0, openingBalances: false, customers: 2, items: 0 })!
    expect(steps.map((s) => [s.key, s.done])).toEqual([['bank', false], ['opening', false], ['customers', true], ['items', false]])
    expect(startHereSteps({ bankAccounts: 1, openingBalances: true, customers: 1, items: 3 })).toBeNull()
  })
  it('speaks to a non-profit in its own words', () => {
    const word = (l: string) => (l === 'Customers' ? 'Donors' : l)
    const steps = startHereSteps({ bankAccounts: 0, openingBalances: false, customers: 0, items: 0 }, word)!
    const text = steps.map((s) => `${s.label} ${s.hint}`).join(' ')
    expect(text).toContain('Add your donors')
    expect(text).not.toMatch(/sell|customer/i)
  })
  it('draws no chart of six empty months and no "-$0.00"', () => {
    const empty = { revenue_expenses: Array.from({ length: 6 }, (_, i) => ({ month: `2026-0${i + 1}`, revenue: 0, expenses: 0, net: 0 })), ar_aging: ZERO_AGING, ap_aging: ZERO_AGING }
    expect(monthBars(empty, 'revenue')).toEqual([])
    expect(flowFigure(0, 'out')).toEqual({ text: '$0.00', tone: '' })
    expect(flowFigure(450, 'out')).toEqual({ text: '-$450.00', tone: 'red' })
    expect(flowFigure(240, 'in')).toEqual({ text: '+$240.00', tone: 'green' })
    // A negative inflow (credits beyond what is due) carries its one sign.
    expect(flowFigure(-101250, 'in')).toEqual({ text: '-$101,250.00', tone: 'red' })
    expect(flowFigure(-20, 'out')).toEqual({ text: '+$20.00', tone: 'green' })
    expect(flowFigure(0.004, 'in')).toEqual({ text: '$0.00', tone: '' })
  })
  it('puts the vendor\'s default account on the lines without one, and follows a change of vendor', () => {
    const lines = [blankBillLine(0), { ...blankBillLine(1), account_id: 7 }]
    fillVendorAccount(lines, 12)
    expect(lines.map((l) => l.account_id)).toEqual([12, 7])
    fillVendorAccount(lines, 15, 12)
    expect(lines.map((l) => l.account_id)).toEqual([15, 7])
    fillVendorAccount(lines, null, 15)
    expect(lines.map((l) => l.account_id)).toEqual([15, 7])
  })
  it('starts a sales receipt\'s Deposit to as Receive Payment does', () => {
    expect(receiptDepositTarget(null, [4, 9])).toBe('4')
    expect(receiptDepositTarget('9', [4, 9])).toBe('9')
    expect(receiptDepositTarget('undeposited', [4])).toBe('undeposited')
    expect(receiptDepositTarget(null, [])).toBe('undeposited')
    expect(receiptDepositTarget('default', [4])).toBe('undeposited')
  })
  it('says a receipt was recorded and where the money went', () => {
    expect(recordedText('Sales Receipt', 50, 'Harbor Bakery', '4', 'Operating')).toBe('Sales Receipt of $50.00 from Harbor Bakery recorded — deposited to Operating.')
    expect(recordedText('Donation', 20, '', 'undeposited', null)).toBe('Donation of $20.00 recorded — waiting in Undeposited Funds for the next deposit.')
  })
  it('offers Monthly before Semimonthly, so "Mon" picks it', () => {
    const labels = FREQUENCIES.map(([, label]) => label)
    expect(labels.find((l) => l.toLowerCase().startsWith('mon'))).toBe('Monthly')
    expect(labels.indexOf('Monthly')).toBeLessThan(labels.indexOf('Semimonthly'))
  })
})

import { inAnyOfStates } from '../src/composables/usStates'
import { timeEntryRefusal } from '../src/stores/timeTracking'

describe('local taxes offered to an employee', () => {
  it('are those of the company\'s state or the employee\'s, or naming none', () => {
    const cases: Array<[string | null, Array<string | null>, boolean]> = [
      ['Montgomery County, MD', ['TX', null], false],
      ['Montgomery County, MD', ['TX', 'MD'], true],
      ['Philadelphia, Pennsylvania', ['PA'], true],
      ['School district', ['TX'], true],
      ['Montgomery County, MD', [null, ''], true],
    ]
    for (const [place, states, offered] of cases) expect(inAnyOfStates(place, states), `${place} ${states}`).toBe(offered)
  })
})

describe('a time entry saved from its form', () => {
  it('says in words what to fix, never the browser\'s "Invalid value"', () => {
    const cases: Array<[string, number, string]> = [
      ['', 60, 'Enter the day the work was done'],
      ['2027-01-0', 60, 'Enter the day the work was done'],
      ['2027-01-05', 0, 'in whole minutes (at least 1)'],
      ['2027-01-05', 12.5, 'in whole minutes (at least 1)'],
      ['2027-01-05', 45, ''],
    ]
    for (const [entry_date, duration_minutes, words] of cases) {
      const said = timeEntryRefusal({ entry_date, duration_minutes })
      if (words === '') expect(said).toBe('')
      else expect(said, `${entry_date} ${duration_minutes}`).toContain(words)
    }
  })
})
