import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import {
  addLine, chooseTaxRate, enterNumber, filterProducts, filterServices, itemLabel, newEditorLine, pickProduct, pickService,
  documentTotals, readNumberEntry, recomputeLine, removeLine, stockWarning, summarize, type EditorLine, type EditorProduct, type EditorTaxRate,
} from '../src/components/sales/lineItems'
import { lineTaxRule } from '../src/composables/lineTaxRate'
import { formatCurrency } from '../src/composables/useMoneyFormat'
import { checkEmailAddress } from '../src/composables/useEmailAddress'
import { canRecordReturn, feeAccounts, preselectedFeeAccount, returnCheckRequest, returnedCheckLabel } from '../src/components/sales/returnCheck'
import {
  dueDateFor, initialTerms, invoiceSaveRefusal, mixesTaxedLines, newInvoiceForm, outstandingOf, readTimeEntryHandOff, storedTerms,
  useInvoiceStore, withFormTotals,
} from '../src/stores/invoice'
import { useServiceStore } from '../src/stores/service'
import { useProductStore } from '../src/stores/product'

type TermsChoiceOf = ReturnType<typeof storedTerms>
const RATES: EditorTaxRate[] = [{ id: 7, name: 'Metro', rate: 7.25 }, { id: 5, name: 'State', rate: 5 }]
// No customer yet, no document rate and no default: a line is taxed only by the rate it names.
const RULE = lineTaxRule(null, null, RATES)
const lineOf = (over: Partial<EditorLine>): EditorLine => ({ ...newEditorLine(1), ...over })

type LinesImpl = (name: string, args: Record<string, unknown>) => Promise<unknown>
function stubLinesShell(impl: LinesImpl) {
  const invoke = vi.fn(impl)
  vi.stubGlobal('window', { __QUORVANE__: { invoke } })
  return invoke
}
afterEach(() => vi.unstubAllGlobals())

describe('line number entry', () => {
  it('reads each keystroke: incomplete text and non-numbers change nothing, empty is 0', () => {
    const table: Array<[string, number | null]> = [
      ['', 0], ['  ', 0], ['1.', null], ['-', null], ['.', null], ['-.', null], ['abc', null], ['1,5', null], ['0x10', null],
      ['2.5', 2.5], [' 3 ', 3], ['-4.25', -4.25], ['.5', 0.5], ['1e400', null],
    ]
    for (const [text, want] of table) expect([text, readNumberEntry(text)]).toEqual([text, want])
  })

  it('typing "1." keeps the old quantity, a negative quantity is ignored, clearing sets 0', () => {
    const line = lineOf({ quantity: 4, unit_price: 10, line_total: 40 })
    expect(enterNumber(line, 'quantity', '1.', RULE)).toBeNull()
    expect(enterNumber(line, 'quantity', '-2', RULE)).toBeNull()
    expect(enterNumber(line, 'quantity', '', RULE)).toMatchObject({ quantity: 0, line_total: 0 })
    expect(enterNumber(line, 'quantity', '1.5', RULE)).toMatchObject({ quantity: 1.5, line_total: 15 })
    // a negative price is a credit line, and is taken
    expect(enterNumber(line, 'unit_price', '-2.5', RULE)).toMatchObject({ unit_price: -2.5, line_total: -10 })
  })
})

describe('line recompute', () => {
  it('3 × 19.99 less 10 % at 7.25 % is tax 3.91 and a total shown as $57.88', () => {
    const line = recomputeLine(lineOf({ quantity: 3, unit_price: 19.99, discount_percent: 10, tax_rate_id: 7 }), RULE)
    expect(line.tax_amount).toBe(3.91)
    // the net is 53.97 to cents, and the total is net + tax to cents, as the save stores them
    expect(line.line_total).toBe(57.88)
    expect(formatCurrency(line.line_total)).toBe('$57.88')
  })

  it('rounds the line tax halves away from zero, as the invoice commands do, credit lines included', () => {
    const table: Array<[number, number, number]> = [
      [0.1, 5, 0.01], [-0.1, 5, -0.01], [1.005 / 0.05, 5, 1.01], [-1.005 / 0.05, 5, -1.01],
    ]
    for (const [price, rateId, tax] of table) {
      expect(recomputeLine(lineOf({ unit_price: price, tax_rate_id: rateId }), RULE).tax_amount).toBe(tax)
    }
  })

  it('the tax is the rule\'s: the rate prices it on every change, and "No tax" takes it off', () => {
    const start = recomputeLine(lineOf({ quantity: 2, unit_price: 50, tax_rate_id: 5 }), RULE)
    expect(start.tax_amount).toBe(5)
    const requantified = enterNumber(start, 'quantity', '3', RULE)!
    expect([requantified.tax_amount, requantified.line_total]).toEqual([7.5, 157.5])
    const untaxed = chooseTaxRate(requantified, null, RULE)
    expect([untaxed.tax_rate_id, untaxed.tax_amount, untaxed.line_total]).toEqual([null, 0, 150])
    expect(enterNumber(untaxed, 'unit_price', '60', RULE)).toMatchObject({ tax_rate_id: null, tax_amount: 0, line_total: 180 })
    expect(chooseTaxRate(untaxed, 7, RULE)).toMatchObject({ tax_rate_id: 7, tax_amount: 10.88, line_total: 160.88 })
  })

  // Each case is one the save would refuse if the form sent the figure it used to show.
  it.each<[string, Parameters<typeof lineTaxRule>, Partial<EditorLine>, number | null, number, number]>([
    ['a tax-exempt customer: no tax, even on a rate the user chose (the choice stays shown)',
      [null, { tax_rate_id: 5, tax_exempt: true }, RATES], { tax_rate_id: 7, tax_rate_chosen: true }, 7, 0, 100],
    ['a rate no longer active gives way to the chain\'s', [5, null, RATES], { tax_rate_id: 12 }, 5, 5, 105],
    ['a rate no longer active, and no chain: untaxed', [null, null, RATES], { tax_rate_id: 12 }, null, 0, 100],
    ['a stray tax on a line without a rate takes the chain\'s rate', [null, { tax_rate_id: 7 }, RATES], { tax_amount: 3 }, 7, 7.25, 107.25],
    ['the tax is on the net to cents: 1 × 0.125 is 0.13 net', [null, null, [{ id: 9, name: 'Half', rate: 50 }]],
      { unit_price: 0.125, tax_rate_id: 9 }, 9, 0.07, 0.2],
  ])('%s', (_name, ruleArgs, over, rateId, tax, total) => {
    const line = recomputeLine(lineOf({ quantity: 1, unit_price: 100, ...over }), lineTaxRule(...ruleArgs))
    expect([line.tax_rate_id ?? null, line.tax_amount, line.line_total]).toEqual([rateId, tax, total])
  })

  it('an item pick takes description and price and keeps quantity, discount, rate, class, details and other fields', () => {
    const line = lineOf({
      service_id: 3, quantity: 2, discount_percent: 50, tax_rate_id: 5, class_id: 9, location_id: 4,
      attributes: [{ label: 'Color', value: 'Dark Blue' }],
    })
    const product: EditorProduct = { id: 11, name: 'Mug', description: '', unit_price: 8, track_inventory: true, quantity_on_hand: 1 }
    const picked = pickProduct(line, product, RULE)
    expect(picked).toMatchObject({
      product_id: 11, service_id: null, description: 'Mug', unit_price: 8, quantity: 2, discount_percent: 50, tax_rate_id: 5,
      class_id: 9, location_id: 4, tax_amount: 0.4, line_total: 8.4, attributes: [{ label: 'Color', value: 'Dark Blue' }],
    })
    expect(pickService(picked, { id: 3, name: 'Design', description: 'Logo design', default_price: 120 }, RULE))
      .toMatchObject({ service_id: 3, product_id: null, description: 'Logo design', unit_price: 120, line_total: 126 })
    expect(stockWarning(picked, [product])).toBe('Only 1 in stock — this will oversell')
    expect(stockWarning({ ...picked, quantity: 1 }, [product])).toBeNull()
    expect(line.product_id).toBeUndefined() // the given line is not changed
  })
})

describe('line list and summary', () => {
  it('sums the nets (each to cents), tax and total as the save does; removing renumbers from 1', () => {
    const lines = [
      lineOf({ quantity: 3, unit_price: 19.99, discount_percent: 10, tax_amount: 3.91 }),
      lineOf({ line_order: 2, quantity: 1, unit_price: -20, tax_amount: 0 }),
      lineOf({ line_order: 3, quantity: 2, unit_price: 5, tax_amount: 0.73 }),
    ]
    const s = summarize(lines)
    expect([s.subtotal, s.totalTax, s.total]).toEqual([43.97, 4.64, 48.61])
    // three nets of half a cent are a cent each, not 0.015 in all
    expect(summarize([1, 2, 3].map((n) => lineOf({ line_order: n, unit_price: 0.005 }))).subtotal).toBe(0.03)
    expect(removeLine(lines, 0).map((l) => [l.line_order, l.unit_price])).toEqual([[1, -20], [2, 5]])
    expect(addLine(lines).at(-1)).toMatchObject({ line_order: 4, quantity: 1, unit_price: 0, description: '' })
    expect(lines.length).toBe(3)
  })

  // The services' order (subtotal, discount of it to cents, freight, lines' tax plus freight tax, total), so the
  // invoice and sales-order forms show before the save the figures it stores.
  it.each([
    { name: 'discount of half a cent rounds up', lines: { subtotal: 43.97, totalTax: 4.64, total: 48.61 }, pct: 12.5, freight: 0, freightTax: 0,
      want: { subtotal: 43.97, discount: 5.5, freight: 0, tax: 4.64, total: 43.11 } },
    { name: 'freight and its tax below the discount', lines: { subtotal: 200, totalTax: 16.5, total: 216.5 }, pct: 10, freight: 25, freightTax: 2.06,
      want: { subtotal: 200, discount: 20, freight: 25, tax: 18.56, total: 223.56 } },
    { name: 'seven figures', lines: { subtotal: 1094212.88, totalTax: 90272.56, total: 1184485.44 }, pct: 2.5, freight: 1234.567, freightTax: 101.85,
      want: { subtotal: 1094212.88, discount: 27355.32, freight: 1234.57, tax: 90374.41, total: 1158466.54 } },
    { name: 'an empty freight field is none', lines: { subtotal: 10, totalTax: 0.83, total: 10.83 }, pct: 0, freight: Number(''), freightTax: 0,
      want: { subtotal: 10, discount: 0, freight: 0, tax: 0.83, total: 10.83 } },
  ])('document figures: $name', ({ lines, pct, freight, freightTax, want }) => {
    expect(documentTotals(lines, pct, freight, freightTax)).toEqual(want)
  })

  it('the picker finds by name or code/SKU ignoring case and leaves out service-flagged products; the button names the item', () => {
    const services = [{ id: 1, name: 'Consulting', code: 'CONS' }, { id: 2, name: 'Design', code: null }]
    const products = [{ id: 5, name: 'Blue Mug', sku: 'MUG-1' }, { id: 6, name: 'Mug service', sku: 'X', is_service: true }]
    expect(filterServices(services, 'cons').map((s) => s.id)).toEqual([1])
    expect(filterServices(services, 'SIGN').map((s) => s.id)).toEqual([2])
    expect(filterProducts(products, 'mug').map((p) => p.id)).toEqual([5])
    expect(filterProducts(products, 'mug-1').map((p) => p.id)).toEqual([5])
    expect(itemLabel(lineOf({ service_id: 1 }), services, products)).toEqual({ tag: 'S', text: 'CONS' })
    expect(itemLabel(lineOf({ service_id: 2 }), services, products)).toEqual({ tag: 'S', text: 'Design' })
    expect(itemLabel(lineOf({ product_id: 5 }), services, products)).toEqual({ tag: 'P', text: 'MUG-1' })
    expect(itemLabel(lineOf({}), services, products)).toBeNull()
  })
})

describe('invoice form rules', () => {
  it('terms give the due date from the invoice date; custom and a missing date leave it', () => {
    const table: Array<[string, number | 'custom', string | null]> = [
      ['2026-01-20', 15, '2026-02-04'], ['2026-01-20', 0, '2026-01-20'], ['2026-12-15', 30, '2027-01-14'],
      ['2024-02-15', 15, '2024-03-01'], ['2026-01-20', 'custom', null], ['', 30, null],
    ]
    for (const [date, terms, want] of table) expect(dueDateFor(date, terms)).toBe(want)
  })

  it('an edit opens at custom terms with remember off; a new invoice at Net 30 remembering', () => {
    expect(initialTerms(true)).toEqual({ terms: 'custom', remember: false })
    expect(initialTerms(false)).toEqual({ terms: 30, remember: true })
    expect(newInvoiceForm('2026-01-20')).toMatchObject({ due_date: '2026-02-19', status: 'draft', currency_code: 'USD', exchange_rate: 1 })
  })

  it('an opened invoice takes the terms its dates show, so a moved date moves its due date by them', () => {
    const table: Array<[string, string, TermsChoiceOf]> = [
      ['2026-12-30', '2027-01-29', 30], ['2026-12-30', '2026-12-30', 0], ['2026-12-01', '2027-01-15', 45],
      ['2026-12-30', '2027-01-05', 'custom'], ['2026-12-30', '2026-12-01', 'custom'], ['', '2027-01-29', 'custom'],
    ]
    for (const [date, due, want] of table) expect(storedTerms(date, due), `${date} → ${due}`).toBe(want)
    // The draft moved from 12/30 to 12/01 at the terms read from it is due 30 days after its new date.
    expect(dueDateFor('2026-12-01', storedTerms('2026-12-30', '2027-01-29'))).toBe('2026-12-31')
  })

  it('totals follow the editor and the discount; save needs a customer and a line', () => {
    const form = { ...newInvoiceForm('2026-01-20'), discount_percent: 10, amount_paid: 20 }
    expect(withFormTotals(form, 200, 14.5)).toMatchObject({ subtotal: 200, discount_amount: 20, tax_amount: 14.5, total: 194.5, balance_due: 174.5 })
    expect(invoiceSaveRefusal(form)).toBe('Please select a customer')
    expect(invoiceSaveRefusal({ ...form, customer_id: 3 })).toBe('Please add at least one line item')
    expect(invoiceSaveRefusal({ ...form, customer_id: 3, line_items: [lineOf({})] })).toBeNull()
  })

  it('warns of mixed lines only with taxed freight, counting lines with a description and an amount', () => {
    const taxed = lineOf({ description: 'A', line_total: 10.8, tax_amount: 0.8 })
    const untaxed = lineOf({ description: 'B', line_total: 5 })
    const blank = lineOf({ description: ' ', line_total: 5 })
    const form = { ...newInvoiceForm('2026-01-20'), freight_amount: 12 }
    expect(mixesTaxedLines({ ...form, line_items: [taxed, untaxed] }, true)).toBe(true)
    expect(mixesTaxedLines({ ...form, line_items: [taxed, untaxed] }, false)).toBe(false)
    expect(mixesTaxedLines({ ...form, line_items: [taxed, blank] }, true)).toBe(false)
    expect(mixesTaxedLines({ ...form, freight_amount: 0, line_items: [taxed, untaxed] }, true)).toBe(false)
  })

  it('reads the time-entry hand-off, keeping numeric ids only; unreadable text is ignored', () => {
    expect(readTimeEntryHandOff('{"customer_id":4,"line_items":[{"description":"x"}],"time_entry_ids":[1,"2",3]}'))
      .toEqual({ customer_id: 4, line_items: [{ description: 'x' }], time_entry_ids: [1, 3] })
    expect(readTimeEntryHandOff('{"line_items":[]}')).toEqual({ time_entry_ids: [] })
    for (const bad of [null, '', 'not json', '[1]', '3']) expect(readTimeEntryHandOff(bad)).toBeNull()
  })
})

describe('sales stores', () => {
  beforeEach(() => setActivePinia(createPinia()))

  it('totalOutstanding sums balances of invoices on the books: not draft, paid or void', () => {
    expect(outstandingOf([
      { status: 'sent', balance_due: 100 }, { status: 'paid', balance_due: 0.01 }, { status: 'void', balance_due: 7 },
      { status: 'partial', balance_due: 25.5 }, { status: '', balance_due: 9 }, { status: 'draft', balance_due: 300 },
      { status: 'overdue', balance_due: 4.5 }, { status: 'viewed', balance_due: 10 }, { status: 'paid', balance_due: 0 },
    ])).toBeCloseTo(140.01, 10)
    // Invoices in other currencies add their home open amounts, never their own (¥150,000 is $1,005.00 at home).
    expect(outstandingOf([
      { status: 'sent', balance_due: 150000, home_balance_due: 1005 }, { status: 'partial', balance_due: 999.5, home_balance_due: 1119.44 },
      { status: 'sent', balance_due: 300 }, { status: 'draft', balance_due: 500, home_balance_due: 550 },
    ])).toBe(2424.44)
    const err = vi.spyOn(console, 'error').mockImplementation(() => {})
    const store = useInvoiceStore()
    store.invoices = [{ status: 'sent', balance_due: 'x' as unknown as number }] as never
    expect(store.totalOutstanding).toBe(0)
    expect(err.mock.calls[0][0]).toBe('Error computing totalOutstanding:')
    err.mockRestore()
  })

  it('recordPayment refreshes the paid current invoice and the list; a failure sets error and is passed on', async () => {
    let fail = false
    const invoke = stubLinesShell(async (name) => {
      if (name === 'record_payment') {
        if (fail) throw 'Validation error: Payment amount must be greater than zero'
        return { id: 9 }
      }
      if (name === 'get_invoice') return { id: 3, balance_due: 40 }
      if (name === 'get_invoices') return [{ id: 3, status: 'partial', balance_due: 40 }]
      if (name === 'get_invoice_payments') return [{ id: 9, amount: 60 }]
      throw `Command ${name} not found`
    })
    const store = useInvoiceStore()
    await store.fetchInvoice(3)
    await expect(store.recordPayment({ invoice_id: 3, amount: 60 })).resolves.toEqual({ id: 9 })
    expect(invoke.mock.calls.map((c) => c[0])).toEqual(['get_invoice', 'record_payment', 'get_invoice', 'get_invoices'])
    expect(invoke.mock.calls[3][1]).toEqual({ filter: { per_page: 100 } })
    await store.fetchPayments(3)
    expect(invoke.mock.calls.at(-1)).toEqual(['get_invoice_payments', { invoiceId: 3 }])
    expect(store.payments).toEqual([{ id: 9, amount: 60 }])
    fail = true
    await expect(store.recordPayment({ invoice_id: 3, amount: 0 })).rejects.toMatch(/greater than zero/)
    expect(store.error).toMatch(/greater than zero/)
  })

  it('a recorded payment whose reload fails still resolves with the answer', async () => {
    let reloads = 0
    stubLinesShell(async (name) => {
      if (name === 'record_payment') return { id: 9 }
      if (name === 'get_invoice' && reloads++ > 0) throw 'Database error: database is locked'
      return name === 'get_invoice' ? { id: 3, status: 'sent' } : []
    })
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
    const store = useInvoiceStore()
    await store.fetchInvoice(3)
    await expect(store.recordPayment({ invoice_id: 3, amount: 60 })).resolves.toEqual({ id: 9 })
    expect(warn.mock.calls[0]).toEqual(['Failed to reload after recording a payment:', 'database is locked'])
    warn.mockRestore()
  })

  it('the service and product stores send the named keys', async () => {
    const invoke = stubLinesShell(async (name) => (name === 'get_products' || name === 'get_services' ? [] : { id: 1 }))
    await useServiceStore().fetchServiceByCode('CONS')
    await useProductStore().adjustStock(5, -2, 'damage', 'broken in transit')
    expect(invoke.mock.calls).toEqual([
      ['get_service_by_code', { code: 'CONS' }],
      ['adjust_stock', { productId: 5, quantityChange: -2, adjustmentType: 'damage', notes: 'broken in transit' }],
      ['get_products', { filter: {} }],
    ])
  })
})

describe('recipient address check', () => {
  it('gives the three messages and passes the trimmed address', () => {
    expect(checkEmailAddress('  ')).toEqual({ ok: false, message: 'Enter a recipient email address.' })
    expect(checkEmailAddress('ann @shop.com')).toEqual({ ok: false, message: 'That address contains a space. Check for a stray character and try again.' })
    for (const bad of ['ann', 'ann@shop', 'ann@@shop.com', '@shop.com', 'ann@shop.']) {
      const r = checkEmailAddress(bad)
      expect(r.ok).toBe(false)
      expect(!r.ok && r.message).toBe(`“${bad}” doesn't look like an email address. It should look like name@example.com`)
    }
    expect(checkEmailAddress(' ann@shop.co.uk ')).toEqual({ ok: true, address: 'ann@shop.co.uk' })
  })
})

describe('returned check dialog rules', () => {
  it('offers active expense accounts, preselecting a bank fee or charge, else any bank account, else none', () => {
    const acct = (id: number, name: string, category = 'expense', is_active = true) => ({ id, account_number: String(6000 + id), name, category, is_active })
    const table: Array<[ReturnType<typeof acct>[], number | null]> = [
      [[acct(1, 'Office'), acct(2, 'Bank charges'), acct(3, 'Bank Fees')], 2],
      [[acct(1, 'Office'), acct(2, 'Banking costs'), acct(3, 'BANK FEE')], 3],
      [[acct(1, 'Office'), acct(2, 'Banking costs')], 2],
      [[acct(1, 'Office'), acct(2, 'Bank fees', 'asset'), acct(3, 'Bank fees', 'expense', false)], null],
    ]
    for (const [accounts, want] of table) expect(preselectedFeeAccount(feeAccounts(accounts))).toBe(want)
  })

  it('needs an account only for a bank fee, and sends fees of zero and no account when none', () => {
    const base = { returnDate: '2026-03-02', bankFee: 0 as number | '', accountId: null as number | null, customerFee: '' as number | '' }
    expect(canRecordReturn(base)).toBe(true)
    expect(canRecordReturn({ ...base, bankFee: 12 })).toBe(false)
    expect(canRecordReturn({ ...base, bankFee: 12, accountId: 4 })).toBe(true)
    expect(canRecordReturn({ ...base, returnDate: '' })).toBe(false)
    expect(returnCheckRequest('payment', 8, { ...base, accountId: 4 })).toEqual({
      source_type: 'payment', source_id: 8, return_date: '2026-03-02', bank_fee: 0, bank_fee_account_id: null, customer_fee: 0,
    })
    expect(returnCheckRequest('payment', 8, { ...base, bankFee: 12, accountId: 4, customerFee: 25 }))
      .toMatchObject({ bank_fee: 12, bank_fee_account_id: 4, customer_fee: 25 })
    expect(returnedCheckLabel('1042', '$60.00', '2026-03-01')).toBe('Check 1042 for $60.00 dated 2026-03-01')
    expect(returnedCheckLabel('', '$60.00', '2026-03-01')).toBe('The payment for $60.00 dated 2026-03-01')
  })
})
