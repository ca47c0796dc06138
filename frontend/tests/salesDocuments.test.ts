import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import {
  convertQuestion, emptyEstimate, estimateActions, estimateBadge, estimateFileName, estimateFormError,
  estimateTotals, lineDetailLine, printedEstimateStatus, showMoreEstimates, useEstimateStore,
} from '../src/stores/estimate'
import {
  canDeleteOrder, cancelRemainderQuestion, emptySalesOrder, invoiceRequestLines, isLiveOrder, orderTotal, remainingQty,
  SALES_ORDER_PAGE, salesOrderBadge, salesOrderFormError, salesOrderPageFilter, startingInvoiceNow, invoiceNowKept, type SalesOrderLine,
} from '../src/views/sales/salesOrders'
import { billingLines, companyLines, customerPrintName } from '../src/components/sales/invoicePrint'
import { addDays } from '../src/composables/useDates'

type SalesDocImpl = (name: string, args: Record<string, unknown>) => Promise<unknown>
function stubSalesDocShell(impl: SalesDocImpl) {
  const invoke = vi.fn(impl)
  vi.stubGlobal('window', { __QUORVANE__: { invoke } })
  return invoke
}
afterEach(() => vi.unstubAllGlobals())

const soLine = (over: Partial<SalesOrderLine>): SalesOrderLine => ({
  line_order: 1, description: 'Widget', quantity: 1, unit_price: 0, discount_percent: 0, tax_amount: 0, line_total: 0, ...over,
})

describe('estimate statuses', () => {
  it.each([
    ['draft', 'Draft', 'grey', { edit: true, convert: true, markSent: true, markAcceptedOrRejected: false }],
    ['sent', 'Sent', 'blue', { edit: true, convert: true, markSent: false, markAcceptedOrRejected: true }],
    ['accepted', 'Accepted', 'green', { edit: true, convert: true, markSent: false, markAcceptedOrRejected: false }],
    ['rejected', 'Rejected', 'red', { edit: true, convert: true, markSent: false, markAcceptedOrRejected: false }],
    ['expired', 'Expired', 'yellow', { edit: true, convert: true, markSent: false, markAcceptedOrRejected: false }],
    ['converted', 'Converted', 'purple', { edit: true, convert: false, markSent: false, markAcceptedOrRejected: false }],
    ['void', 'Void', 'dark', { edit: false, convert: false, markSent: false, markAcceptedOrRejected: false }],
  ])('%s shows "%s" in %s and offers what it may', (status, label, tone, actions) => {
    expect(estimateBadge(status)).toEqual({ label, tone })
    expect(estimateActions(status)).toEqual(actions)
  })

  it.each([['accepted', 'ACCEPTED'], ['rejected', 'REJECTED'], ['converted', 'CONVERTED'], ['expired', 'EXPIRED'], ['draft', null], ['sent', null]])(
    'prints the status row for %s as %s', (status, printed) => expect(printedEstimateStatus(status)).toBe(printed))
})

describe('estimate form', () => {
  it.each([
    // subtotal, tax, discount %, expected totals
    [100, 0, 0, { subtotal: 100, tax_amount: 0, discount_amount: 0, total: 100 }],
    [100, 8, 10, { subtotal: 100, tax_amount: 8, discount_amount: 10, total: 98 }],
    [33.33, 2.5, 15, { subtotal: 33.33, tax_amount: 2.5, discount_amount: 5, total: 30.83 }],
    [10.05, 0, 50, { subtotal: 10.05, tax_amount: 0, discount_amount: 5.03, total: 5.02 }],
  ])('subtotal %d, tax %d, discount %d%%: the discount comes off the subtotal and the tax is added', (sub, tax, pct, totals) => {
    expect(estimateTotals(sub, tax, pct)).toEqual(totals)
  })

  it('a new estimate is dated today and expires 30 local calendar days later, across month and year ends', () => {
    expect(emptyEstimate('2026-03-10')).toMatchObject({ estimate_date: '2026-03-10', expiry_date: '2026-04-09', status: 'draft', customer_id: 0 })
    expect(addDays('2026-12-15', 30)).toBe('2027-01-14')
    expect(addDays('2026-02-01', 30)).toBe('2026-03-03')
  })

  it('refuses a missing customer first, then missing lines', () => {
    expect(estimateFormError({ customer_id: 0, line_items: [] })).toBe('Please select a customer')
    expect(estimateFormError({ customer_id: 4, line_items: [] })).toBe('Please add at least one line item')
    expect(estimateFormError({ customer_id: 4, line_items: [soLine({})] })).toBeNull()
  })

  it('names the download after the number, else the id; asks the longer question only on the detail', () => {
    expect(estimateFileName({ id: 7, estimate_number: 'EST-1000' })).toBe('Estimate-EST-1000.pdf')
    expect(estimateFileName({ id: 7, estimate_number: '' })).toBe('Estimate-7.pdf')
    expect(convertQuestion(false)).toBe('Convert this estimate to an invoice?')
    expect(convertQuestion(true).startsWith('Convert this estimate to an invoice?\n\nThe new invoice is created as a draft')).toBe(true)
  })

  it('line details with a value, label first, joined by a semicolon and two spaces', () => {
    expect(lineDetailLine([{ label: 'Color', value: 'Blue' }, { label: '', value: 'Large' }, { label: 'Imprint', value: ' ' }])).toBe('Color: Blue;  Large')
    expect(lineDetailLine(null)).toBe('')
  })
})

describe('new documents take local calendar dates in every time zone', () => {
  const salesDocTz = process.env.TZ
  afterEach(() => {
    process.env.TZ = salesDocTz
  })

  it.each(['America/Los_Angeles', 'Pacific/Kiritimati', 'Pacific/Pago_Pago', 'UTC'])('in %s', (tz) => {
    process.env.TZ = tz
    // 30 days across the US clock change (8 March 2026) and across a year end.
    expect(emptyEstimate('2026-03-01').expiry_date).toBe('2026-03-31')
    expect(emptyEstimate('2026-03-08').expiry_date).toBe('2026-04-07')
    expect(emptyEstimate('2026-12-31').expiry_date).toBe('2027-01-30')
    expect(emptySalesOrder('2026-03-08').order_date).toBe('2026-03-08')
  })
})

describe('estimate store', () => {
  beforeEach(() => setActivePinia(createPinia()))

  it('lists a page of 100 by default; "Show more" only while a full page is loaded and nothing loads', async () => {
    const invoke = stubSalesDocShell(async () => [])
    await useEstimateStore().fetchEstimates()
    expect(invoke).toHaveBeenCalledWith('get_estimates', { filter: { per_page: 100 } })
    expect(showMoreEstimates(100, 100, false)).toBe(true)
    expect(showMoreEstimates(99, 100, false)).toBe(false)
    expect(showMoreEstimates(200, 100, true)).toBe(false)
  })

  it('convertToInvoice converts, reloads the list and returns the invoice; a refusal is kept and passed on', async () => {
    const calls: string[] = []
    stubSalesDocShell(async (name) => {
      calls.push(name)
      if (name === 'convert_to_invoice') return { id: 12, invoice_number: 'INV-1001' }
      return []
    })
    const store = useEstimateStore()
    await expect(store.convertToInvoice(3)).resolves.toEqual({ id: 12, invoice_number: 'INV-1001' })
    expect(calls).toEqual(['convert_to_invoice', 'get_estimates'])

    stubSalesDocShell(async () => { throw new Error('Validation error: already converted') })
    await expect(store.convertToInvoice(3)).rejects.toThrow('already converted')
    expect(store.error).toBe('already converted')
  })
})

describe('sales order list pages', () => {
  it('asks for the first page under the switch and the sort, one page longer for each show-more', () => {
    expect(salesOrderPageFilter(false, {})).toEqual({ open_only: false, page: 1, per_page: SALES_ORDER_PAGE })
    expect(salesOrderPageFilter(true, { sort_by: 'left', sort_dir: 'asc' }, 2 * SALES_ORDER_PAGE))
      .toEqual({ open_only: true, sort_by: 'left', sort_dir: 'asc', page: 1, per_page: 200 })
  })
})

describe('sales orders', () => {
  it.each([
    ['open', 'Open', 'blue', true], ['partially_invoiced', 'Partly Invoiced', 'amber', true],
    ['closed', 'Closed', 'green', false], ['cancelled', 'Cancelled', 'grey', false],
  ])('%s shows "%s" in %s; still invoiceable: %s', (status, label, tone, live) => {
    expect(salesOrderBadge(status)).toEqual({ label, tone })
    expect(isLiveOrder(status)).toBe(live)
  })

  it('the order total is the lines less the order discount, plus freight and tax: the figure the save stores', () => {
    const lines = [soLine({ quantity: 10, unit_price: 5, tax_amount: 4 }), soLine({ quantity: 2, unit_price: 50, discount_percent: 10 })]
    expect(orderTotal({ line_items: lines, discount_percent: 0, freight_amount: 0 })).toBe(144)
    expect(orderTotal({ line_items: lines, discount_percent: 10, freight_amount: 12.5 })).toBe(142.5)
    expect(orderTotal({ line_items: [], discount_percent: 0, freight_amount: 0 })).toBe(0)
  })

  it.each([[10, 4, 6], [10, 0, 10], [10, 10, 0], [3, 5, 0], [2.5, null, 2.5]])(
    'ordered %d with %s invoiced leaves %d', (q, inv, left) => expect(remainingQty(soLine({ quantity: q, quantity_invoiced: inv }))).toBe(left))

  it('Invoice Now starts at what remains, and only the lines above 0 are sent', () => {
    const lines = [soLine({ id: 1, quantity: 10, quantity_invoiced: 4 }), soLine({ id: 2, quantity: 3, quantity_invoiced: 3 }), soLine({ quantity: 1 })]
    const now = startingInvoiceNow(lines)
    expect(now).toEqual({ 1: 6, 2: 0 })
    expect(invoiceRequestLines(lines, now)).toEqual([{ sales_order_line_item_id: 1, quantity: 6 }])
    now[1] = 2
    expect(invoiceRequestLines(lines, now)).toEqual([{ sales_order_line_item_id: 1, quantity: 2 }])
    now[1] = 0
    expect(invoiceRequestLines(lines, now)).toEqual([])
  })

  it('Invoice Now keeps what was typed when the order is read again, at most what is left of each line', () => {
    // [typed, the order's lines read again (id, quantity, invoiced), kept]
    const cases: Array<[Record<number, number>, Array<[number, number, number]>, Record<number, number>]> = [
      [{ 1: 2 }, [[1, 10, 4]], { 1: 2 }],
      [{ 1: 5 }, [[1, 10, 8]], { 1: 2 }],
      [{ 1: 2, 9: 1 }, [[1, 10, 0], [3, 4, 1]], { 1: 2, 3: 3 }],
      [{ 1: 0 }, [[1, 10, 0]], { 1: 0 }],
    ]
    for (const [typed, read, kept] of cases) {
      const lines = read.map(([id, quantity, invoiced]) => soLine({ id, quantity, quantity_invoiced: invoiced }))
      expect(invoiceNowKept(lines, typed), `${JSON.stringify(typed)} on ${JSON.stringify(read)}`).toEqual(kept)
    }
  })

  it.each([
    ['open', [], 0, true], ['cancelled', [], 0, true], ['closed', [], 0, false],
    ['open', [[5, 'INV-1005']], 0, false], ['partially_invoiced', [], 4, false],
  ] as const)('status %s with %j invoice refs and %d invoiced: Delete Order offered %s', (status, refs, invoiced, offered) => {
    const order = { ...emptySalesOrder('2026-03-10'), status, line_items: [soLine({ id: 1, quantity: 10, quantity_invoiced: invoiced })] }
    expect(canDeleteOrder(order, refs.map((r) => [r[0], r[1]] as [number, string]))).toBe(offered)
  })

  it('the form refuses a missing customer, then missing lines; cancel names the new number', () => {
    expect(salesOrderFormError({ customer_id: 0, line_items: [] })).toBe('Choose a customer.')
    expect(salesOrderFormError({ customer_id: 2, line_items: [] })).toBe('Add at least one line.')
    expect(emptySalesOrder('2026-03-10')).toMatchObject({ order_date: '2026-03-10', status: 'open', freight_amount: 0 })
    expect(cancelRemainderQuestion('SO-1001')).toContain('renamed SO-1001-CANCELLED, which frees')
  })
})

describe('printed estimate blocks', () => {
  it('prints only the parts that are set, the country only when not the US', () => {
    expect(companyLines({ company_name: 'Acme', address_line1: '1 Main', city: 'Springfield', state: 'IL', postal_code: '62701', country: 'USA', phone: '555' }))
      .toEqual(['1 Main', 'Springfield, IL, 62701', '555'])
    expect(billingLines({ billing_address_line1: '9 Rue', billing_city: 'Lyon', billing_country: 'France' })).toEqual(['9 Rue', 'Lyon', 'France'])
    expect(customerPrintName({ company_name: ' ', first_name: 'Ada', last_name: 'Lovelace' })).toBe('Ada Lovelace')
    expect(customerPrintName(null, 'Walk-in')).toBe('Walk-in')
  })
})
