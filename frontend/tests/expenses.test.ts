import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createSSRApp } from 'vue'
import { renderToString } from 'vue/server-renderer'
import { createPinia, setActivePinia, type Pinia } from 'pinia'
import { createMemoryHistory, createRouter } from 'vue-router'
import BillListView from '../src/views/expenses/BillListView.vue'
import {
  BILL_PAGE, billPageFilter, billTotalsFilter, blankBillLine, defaultPaymentAccount, discountedAmount, dueDaysDefault, lineTotal, linesForSave, offeredAccounts,
  paymentActions, receiptLine, recomputeTotals, recurringDueCount, recurringDueText, recurringName, newBillForm, useBillStore,
  voidBillQuestion, type BankAccountRow, type BillLine, type BillListTotals,
} from '../src/stores/bill'
import {
  VENDOR_PAGE, addressLines, bulkDeleteMessage, countryLine, subcontractorFigures, useVendorStore, vendorFilter,
  vendorForSave, vendorPageFilter, emptyVendor,
  type SubcontractorRow,
} from '../src/stores/vendor'

type ExpensesImpl = (name: string, args: Record<string, unknown>) => Promise<unknown>
function stubExpensesShell(impl: ExpensesImpl) {
  const invoke = vi.fn(impl)
  vi.stubGlobal('window', { __QUORVANE__: { invoke } })
  return invoke
}
afterEach(() => vi.unstubAllGlobals())

const billLine = (over: Partial<BillLine>): BillLine => ({ ...blankBillLine(0), ...over })

describe('bill amounts', () => {
  it('a line total is quantity × price to the cent; totals follow lines, tax and payments', () => {
    expect(lineTotal(2.5, 3.333)).toBe(8.33)
    expect(lineTotal('', 5)).toBe(0)
    const bill = newBillForm('2026-03-10')
    bill.line_items = [billLine({ line_total: 60 }), billLine({ line_total: 40.005 })]
    bill.tax_amount = 7
    bill.amount_paid = 20
    recomputeTotals(bill)
    expect([bill.subtotal, bill.total, bill.balance_due]).toEqual([100.01, 107.01, 87.01])
  })

  it('a receipt amount above zero becomes the one line; "0" and "abc" leave none', () => {
    expect(receiptLine('42.50', 'Staples')).toMatchObject({ description: 'Receipt from Staples', quantity: 1, unit_price: 42.5, line_total: 42.5 })
    expect(receiptLine('12', '')?.description).toBe('Receipt expense')
    for (const bad of ['0', 'abc', '', '-3', undefined]) expect(receiptLine(bad, 'X')).toBeNull()
  })
})

describe('the bill save rule', () => {
  it('leaves out wholly blank lines and renumbers the rest from 0', () => {
    const lines = [billLine({}), billLine({ account_id: 7, description: 'Paper', line_total: 60, unit_price: 60, line_order: 1 }), billLine({ line_order: 2 })]
    const answer = linesForSave(lines)
    expect(answer.ok && answer.lines.map((l) => [l.description, l.line_order])).toEqual([['Paper', 0]])
  })

  it.each([
    ['an amount without account or description', { unit_price: 5, line_total: 5 }],
    ['an account without a description', { account_id: 7 }],
    ['a description and amount without an account', { description: 'Ink', unit_price: 9, line_total: 9 }],
    ['a description alone', { description: 'Ink' }],
  ])('stops at a half-filled line (%s), naming it and keeping every line', (_what, half) => {
    const lines = [billLine({ account_id: 7, description: 'Paper', line_total: 60 }), billLine(half)]
    const before = JSON.stringify(lines)
    expect(linesForSave(lines)).toEqual({ ok: false, message: 'Line 2 needs an account and a description.' })
    expect(JSON.stringify(lines)).toBe(before)
  })

  it('asks for a line item when every line is blank', () => {
    expect(linesForSave([billLine({})])).toEqual({ ok: false, message: 'Please add at least one line item' })
    expect(linesForSave([])).toEqual({ ok: false, message: 'Please add at least one line item' })
  })

  it('hands back copies: renumbering never touches the form', () => {
    const lines = [billLine({}), billLine({ account_id: 3, description: 'Rent', line_total: 900, line_order: 1 })]
    const answer = linesForSave(lines)
    expect(answer.ok && answer.lines[0].line_order).toBe(0)
    expect(lines[1].line_order).toBe(1)
  })
})

describe('bill list pages', () => {
  it('asks for the first page, one page longer for each show-more, under the filter set', () => {
    expect(billPageFilter({})).toEqual({ page: 1, per_page: BILL_PAGE })
    expect(billPageFilter({ vendor_id: 4, status: 'unpaid' }, 2 * BILL_PAGE)).toEqual({ vendor_id: 4, status: 'unpaid', page: 1, per_page: 200 })
  })
})

describe('vendor list pages', () => {
  it('asks for the first page of the filter in name order, one page longer for each show-more', () => {
    expect(vendorPageFilter('', 'active')).toEqual({ is_active: true, page: 1, per_page: VENDOR_PAGE })
    expect(vendorPageFilter('Acme', 'all', 2 * VENDOR_PAGE)).toEqual({ search: 'Acme', page: 1, per_page: 200 })
  })
})

describe('bill list banner', () => {
  const today = '2026-03-10'
  it('counts the recurring templates due today that have not ended', () => {
    const rows = [
      { is_active: true, next_run_date: '2026-03-10' },
      { is_active: true, next_run_date: '2026-03-08', end_date: '2026-03-05' }, // next date past its end
      { is_active: true, next_run_date: '2026-03-01', end_date: '2026-03-01' },
      { is_active: false, next_run_date: '2026-03-01' },
      { is_active: true, next_run_date: '2026-03-11' },
    ]
    expect(recurringDueCount(rows, today)).toBe(2)
    expect([recurringDueText(1), recurringDueText(2)]).toEqual(['1 recurring bill is due to be raised →', '2 recurring bills are due to be raised →'])
  })
})

describe('payment pickers', () => {
  const accounts: BankAccountRow[] = [
    { id: 1, name: 'Old', account_type: 'checking', is_active: false },
    { id: 2, name: 'Operating', account_type: 'checking' },
    { id: 3, name: 'Visa', account_type: 'credit_card' },
    { id: 4, name: 'Savings', account_type: 'savings' },
  ]
  it('a 2% discount of 10.00 on a 500.00 balance leaves 490.00 to pay', () => {
    expect(discountedAmount(500, 10)).toBe(490)
    expect(discountedAmount(100.1, 0.2)).toBe(99.9)
  })

  it('offers card accounts for a card payment, else the other active accounts', () => {
    expect(offeredAccounts('credit_card', accounts).map((a) => a.id)).toEqual([3])
    expect(offeredAccounts('check', accounts).map((a) => a.id)).toEqual([2, 4])
    const noCards = accounts.filter((a) => a.account_type !== 'credit_card')
    expect(offeredAccounts('credit_card', noCards).map((a) => a.id)).toEqual([2, 4])
    expect(defaultPaymentAccount([accounts[0], accounts[2], accounts[3]])).toBe(4)
  })

  it('a payment of a Pay Bills check, a voided one and a reversal offer no own actions', () => {
    const base = { bill_id: 1, payment_date: '2026-03-01', amount: 5, payment_method: 'check', reference_number: '', discount_amount: 0, bank_account_id: 2 }
    expect(paymentActions({ ...base, vendor_payment_id: 9 })).toBe('pay-bills')
    expect(paymentActions({ ...base, voided: true })).toBe('none')
    expect(paymentActions({ ...base, voids_payment_id: 4 })).toBe('none')
    expect(paymentActions({ ...base, vendor_payment_id: null })).toBe('own')
  })
})

describe('make recurring defaults and the void question', () => {
  it('names the schedule after vendor and first line, cut to 80', () => {
    expect(recurringName('Acme', 'Office rent')).toBe('Acme — Office rent')
    expect(recurringName('', 'Rent')).toBe('Rent')
    expect(recurringName('A'.repeat(70), 'B'.repeat(30))).toHaveLength(80)
  })
  it.each([
    ['2026-03-01', '2026-03-31', 30],
    ['2026-03-01', '2026-03-16', 15],
    ['2026-03-10', '2026-03-01', 0],
    ['2026-03-01', '', 30],
    ['not a date', '2026-03-01', 30],
  ])('due days from %s to %s is %i', (from, to, days) => {
    expect(dueDaysDefault(from, to)).toBe(days)
  })
  it('warns of the refund when the bill has payments', () => {
    expect(voidBillQuestion(50, '$50.00')).toContain('This bill has $50.00 in payments recorded.')
    expect(voidBillQuestion(0, '$0.00')).toBe('Void this bill? This reverses its accounting entries and marks it void. This cannot be undone.')
  })
})

describe('vendor figures', () => {
  const row = (over: Partial<SubcontractorRow>): SubcontractorRow => ({
    vendor_id: 1, company_name: 'C', has_tax_id: true, tax_id_type: 'ein', w9_received: true, ytd_payments: 0, unpaid_balance: 0, ...over,
  })
  it.each([
    [2026, 2000, '$2,000', 1],
    [2025, 600, '$600', 2],
  ])('in %i the 1099 threshold is %i and exactly the threshold is required', (year, threshold, text, required) => {
    const rows = [
      row({ company_name: 'Exact', ytd_payments: 100, amount_1099: threshold }),
      row({ company_name: 'Under', ytd_payments: 650, amount_1099: null, w9_received: false }),
      row({ company_name: 'Unpaid', w9_received: false }),
    ]
    const f = subcontractorFigures(rows, year)
    expect([f.threshold, f.thresholdText, f.required, f.total, f.ytd, f.w9Received]).toEqual([threshold, text, required, 3, 750, 1])
    expect(f.missingW9).toEqual(['Under'])
  })

  it('writes the bulk delete result and the address lines', () => {
    expect(bulkDeleteMessage({ deleted: 1, failed: [] })).toBe('Deleted 1 vendor.')
    expect(bulkDeleteMessage({ deleted: 3, failed: [] })).toBe('Deleted 3 vendors.')
    expect(bulkDeleteMessage({ deleted: 2, failed: [{ id: 5, error: 'x' }] }))
      .toBe('Deleted 2. 1 could not be deleted because they have transactions — deactivate those instead.')
    expect(addressLines({ address_line1: '1 Main St', address_line2: ' ', city: 'Albany', state: 'NY', postal_code: '12207' }))
      .toEqual(['1 Main St', 'Albany, NY 12207'])
    expect(addressLines({ state: 'NY', postal_code: '12207' })).toEqual(['NY 12207'])
    expect([countryLine('US'), countryLine('CA'), countryLine('')]).toEqual([null, 'CA', null])
  })

  it('builds the list filter and sends cleared number fields as null', () => {
    expect(vendorFilter('', 'all')).toEqual({})
    expect(vendorFilter('acme', 'inactive')).toEqual({ search: 'acme', is_active: false })
    const saved = vendorForSave({ ...emptyVendor(), payment_terms: '' as unknown as number, discount_percent: 2, w9_received_date: '' })
    expect([saved.payment_terms, saved.discount_percent, saved.w9_received_date]).toEqual([null, 2, null])
  })
})

describe('vendor and bill stores', () => {
  beforeEach(() => setActivePinia(createPinia()))

  it('bulk delete goes on past a vendor with bills and reloads once', async () => {
    const invoke = stubExpensesShell(async (name, args) => {
      if (name === 'delete_vendor' && args.id === 2) throw 'Validation error: vendor has bills'
      if (name === 'get_vendors') return [{ id: 2, company_name: 'Kept', is_active: true, tax_id_type: 'ein', is_1099_eligible: false, w9_received: false }]
      return null
    })
    const store = useVendorStore()
    const result = await store.deleteVendors([1, 2, 3])
    expect(result).toEqual({ deleted: 2, failed: [{ id: 2, error: 'vendor has bills' }] })
    expect(invoke.mock.calls.filter((c) => c[0] === 'get_vendors')).toHaveLength(1)
    expect(store.vendors.map((v) => v.company_name)).toEqual(['Kept'])
  })

  it('recording a payment reloads the open bill and the list, and keeps a failure', async () => {
    let paid = 0
    const invoke = stubExpensesShell(async (name, args) => {
      if (name === 'get_bill') return { id: args.id, bill_number: 'BILL-1', balance_due: 107 - paid, line_items: [] }
      if (name === 'get_bills') return []
      if (name === 'record_bill_payment') {
        if ((args.payment as { amount: number }).amount > 107) throw 'Validation error: Payment exceeds balance due'
        paid += (args.payment as { amount: number }).amount
        return 11
      }
      if (name === 'get_bill_payments') return [{ id: 11, amount: paid }]
      throw `Command ${name} not found`
    })
    const store = useBillStore()
    await store.fetchBill(4)
    const payment = { bill_id: 4, payment_date: '2026-03-10', amount: 107, payment_method: 'check', reference_number: '', discount_amount: 0, bank_account_id: 1 }
    await expect(store.recordPayment(payment)).resolves.toBe(11)
    expect(store.currentBill?.balance_due).toBe(0)
    expect(invoke.mock.calls.map((c) => c[0])).toEqual(['get_bill', 'record_bill_payment', 'get_bill', 'get_bills'])
    await expect(store.recordPayment({ ...payment, amount: 500 })).rejects.toBe('Validation error: Payment exceeds balance due')
    expect(store.error).toBe('Payment exceeds balance due')
    expect(store.loading).toBe(false)
    await store.fetchPayments(4)
    expect(store.payments).toEqual([{ id: 11, amount: 107 }])
  })
})

describe('expenses routes', () => {
  it('a bill id is a number, so /bills/pay never opens a bill page', async () => {
    const { createMemoryHistory, createRouter } = await import('vue-router')
    const { routeRecords } = await import('../src/router/index')
    const router = createRouter({ history: createMemoryHistory(), routes: routeRecords() })
    expect(router.resolve('/bills/12').name).toBe('bill-detail')
    expect(router.resolve('/bills/12/edit').name).toBe('bill-edit')
    expect(router.resolve('/bills/pay').name).not.toBe('bill-detail')
    expect([router.resolve('/vendors/subcontractors').name, router.resolve('/vendors/7').name]).toEqual(['subcontractors', 'vendor-detail'])
  })
})

// The bill list's four figures are the host's totals over every bill of the filter (`get_bill_totals`), not sums
// of the rows loaded so far.
const reply: BillListTotals = { total_unpaid: 12345.5, due_this_week: 30, overdue: 142.5, paid_this_month: 350 }
// One loaded row whose balance is none of the figures above.
const row = {
  id: 1, bill_number: 'B-1', vendor_id: 2, vendor_name: 'Few', bill_date: '2026-03-01', due_date: '2000-01-01', status: 'unpaid',
  total: 7, balance_due: 7, currency_code: 'USD',
}

async function renderedList(pinia: Pinia): Promise<string> {
  const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/:any(.*)*', component: { render: () => null } }] })
  const app = createSSRApp(BillListView)
  app.use(router)
  app.use(pinia)
  await router.push('/bills')
  await router.isReady()
  return renderToString(app)
}

function figureText(html: string, key: string): string | undefined {
  return new RegExp(`data-test="${key}">([^<]*)<`).exec(html)?.[1]
}

describe('bill list figures', () => {
  it('asks for the totals of the whole filter and shows the reply, whatever rows are loaded', async () => {
    const pinia = createPinia()
    setActivePinia(pinia)
    const invoke = stubExpensesShell(async (name) => (name === 'get_bill_totals' ? reply : name === 'get_bills' ? [row] : []))
    const store = useBillStore()
    const filter = { vendor_id: 2, date_from: '2026-01-01' }
    await store.fetchTotals(billPageFilter(filter, 300))
    await store.fetchBills(billPageFilter(filter))
    expect(invoke).toHaveBeenCalledWith('get_bill_totals', { filter })
    const html = await renderedList(pinia)
    expect(['total-unpaid', 'due-week', 'overdue', 'paid-month'].map((k) => figureText(html, k)))
      .toEqual(['$12,345.50', '$30.00', '$142.50', '$350.00'])
    expect(html).toContain('data-bill="B-1"')
  })

  it('shows dashes, not sums of the loaded rows, when the totals cannot be read', async () => {
    const pinia = createPinia()
    setActivePinia(pinia)
    stubExpensesShell(async (name) => {
      if (name === 'get_bill_totals') throw 'Database error: disk I/O error'
      return name === 'get_bills' ? [row] : []
    })
    const store = useBillStore()
    await expect(store.fetchTotals({})).rejects.toBeDefined()
    await store.fetchBills(billPageFilter({}))
    expect(store.totals).toBeNull()
    const html = await renderedList(pinia)
    expect(['total-unpaid', 'due-week', 'overdue', 'paid-month'].map((k) => figureText(html, k))).toEqual(['—', '—', '—', '—'])
  })

  it('leaves only the paging out of the filter', () => {
    expect(billTotalsFilter({ vendor_id: 3, status: 'unpaid', page: 4, per_page: 100 })).toEqual({ vendor_id: 3, status: 'unpaid' })
    expect(billTotalsFilter({})).toEqual({})
  })
})
