import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { partyBalanceOf } from '../src/stores/partyBalance'
import {
  CUSTOMER_PAGE, customerDeleteNotice, customerDeleteQuestion, customerFigures, customerForForm, customerForSave, customerHeading, customerListFilter, emptyCustomer,
  hasMoreRows, mergeCandidates, mergePreviewLines, promptNewContact, relatedStatusTone, useCustomerStore, type CustomerRow,
} from '../src/stores/customer'
import {
  adjustmentLabel, changeText, stockHistoryShown, defaultValuationDate, postedText, postValuationQuestion, productForForm, productForSave, productListFigures,
  productListFilter, productMargin, stockAdjustment, stockStatus, valuationSettled, emptyProduct, type Product,
} from '../src/views/sales/productInventory'
import { formatCurrency } from '../src/composables/useMoneyFormat'
import {
  emptyService, incomeAccountChoices, INITIAL_SERVICE_STATUS, quickEntryTip, serviceForSave, serviceListFilter, serviceSaveRefusal,
} from '../src/views/sales/serviceViews'

type SalesListsImpl = (name: string, args: Record<string, unknown>) => Promise<unknown>
function stubSalesListsShell(impl: SalesListsImpl) {
  const invoke = vi.fn(impl)
  vi.stubGlobal('window', { __QUORVANE__: { invoke } })
  return invoke
}
afterEach(() => vi.unstubAllGlobals())

describe('customer detail figures', () => {
  const inv = (status: string, total: number, balance_due: number) => ({ status, total, balance_due })

  it.each([
    ['only draft and void invoices', [inv('draft', 100, 100), inv('void', 50, 0)], [], [0, 0, 0, 0]],
    ['open, partial, overdue and paid', [inv('sent', 100, 100), inv('partial', 80, 30), inv('overdue', 20, 20), inv('paid', 40, 0)],
      [{ amount: 50 }, { amount: 40 }], [150, 240, 90, 3]],
    ['a voided payment is listed but not counted', [inv('paid', 40, 0)],
      [{ amount: 40 }, { amount: 25, voided_at: '2026-03-04 10:00:00' }], [0, 40, 40, 0]],
    ['cents add up without float drift', [inv('sent', 0.1, 0.1), inv('sent', 0.2, 0.2)], [], [0.3, 0.3, 0, 2]],
    ['a paid invoice\'s cent left is still owed', [inv('paid', 40, 0.01), inv('sent', 10, 10)], [{ amount: 39.99 }], [10.01, 50, 39.99, 1]],
    ['an invoice in yen is owed at its home amount', [{ ...inv('sent', 150000, 150000), home_balance_due: 1005 }, inv('sent', 10, 10)], [],
      [1015, 150010, 0, 2]],
    ['invoiced and paid in yen count at their home amounts as posted',
      [{ ...inv('partial', 150000, 100000), home_balance_due: 670, home_total: 1005 }, { ...inv('sent', 10, 10), home_total: 10 }],
      [{ amount: 50000, home_amount: 335 }], [680, 1015, 335, 2]],
  ])('%s', (_what, invoices, payments, [, invoiced, paid, openCount]) => {
    // Outstanding is the balance the list gives, whatever the invoices on the page add up to.
    expect(customerFigures(invoices, payments, 1258.02)).toEqual({ outstanding: 1258.02, invoiced, paid, openCount })
    expect(customerFigures(invoices, payments, null).outstanding).toBeNull()
  })

  it('takes the one list row the party is asked by', () => {
    expect(partyBalanceOf([{ balance_due: 1258.02 }])).toBe(1258.02)
    expect(partyBalanceOf([])).toBeNull()
    expect(partyBalanceOf([{ balance_due: 1 }, { balance_due: 2 }])).toBeNull()
    expect(partyBalanceOf(null)).toBeNull()
  })
})

describe('customer list rules', () => {
  it.each([
    [{ deleted: 1, failed: [] }, 'Deleted 1 customer.'],
    [{ deleted: 3, failed: [] }, 'Deleted 3 customers.'],
    [{ deleted: 2, failed: [{ id: 9, error: 'x' }] },
      'Deleted 2. 1 could not be deleted because they have invoices or other history — deactivate those instead.'],
    [{ deleted: 0, failed: [{ id: 1, error: 'x' }, { id: 2, error: 'y' }] },
      'Deleted 0. 2 could not be deleted because they have invoices or other history — deactivate those instead.'],
  ])('bulk delete of %j says %s', (result, text) => {
    expect(customerDeleteNotice(result)).toBe(text)
  })

  it('asks with the count and the skip rule', () => {
    expect(customerDeleteQuestion(1)).toMatch(/^You're about to permanently delete 1 customer\. This cannot be undone\.\n\nCustomers that/)
    expect(customerDeleteQuestion(2)).toContain('delete 2 customers.')
  })

  it('pages by per_page and keeps the page size under a search; Show more while the page is full', () => {
    expect(customerListFilter('', 100)).toEqual({ per_page: 100 })
    expect(customerListFilter('  acme ', 100)).toEqual({ search: 'acme', per_page: 100 })
    expect([hasMoreRows(99, 100), hasMoreRows(100, 100), hasMoreRows(150, 200)]).toEqual([false, true, false])
  })

  it('bulk delete runs one delete per id, counts the refusal and reloads once', async () => {
    setActivePinia(createPinia())
    const invoke = stubSalesListsShell(async (name, args) => {
      if (name === 'delete_customer' && args.id === 2) throw 'Validation error: Cannot delete customer with existing invoices'
      return name === 'get_customers' ? [] : null
    })
    const outcome = await useCustomerStore().deleteCustomers([1, 2, 3])
    expect(customerDeleteNotice(outcome)).toBe(
      'Deleted 2. 1 could not be deleted because they have invoices or other history — deactivate those instead.')
    expect(invoke.mock.calls.map((c) => c[0])).toEqual(['delete_customer', 'delete_customer', 'delete_customer', 'get_customers'])
    expect(invoke.mock.calls[3][1]).toEqual({ filter: { per_page: CUSTOMER_PAGE } })
  })

  it('the reload after a save asks for one page, not every customer', async () => {
    setActivePinia(createPinia())
    const invoke = stubSalesListsShell(async (name, args) => (name === 'get_customers' ? [] : { ...(args.customer as object), id: 7 }))
    const store = useCustomerStore()
    await store.createCustomer(emptyCustomer())
    await store.updateCustomer({ ...emptyCustomer(), id: 7 })
    await store.fetchCustomers()
    const loads = invoke.mock.calls.filter((c) => c[0] === 'get_customers').map((c) => c[1])
    expect(loads).toEqual(Array(3).fill({ filter: { per_page: CUSTOMER_PAGE } }))
  })
})

describe('customer form and heading', () => {
  it('a new customer ships to billing, is active, net 30, US; cleared numbers are sent as null', () => {
    const c = emptyCustomer()
    expect([c.shipping_same_as_billing, c.is_active, c.payment_terms, c.billing_country, c.shipping_country, c.mobile]).toEqual([true, true, 30, 'US', '', ''])
    const saved = customerForSave({ ...c, payment_terms: '' as unknown as number, credit_limit: Number.NaN, tax_rate_id: 4, tax_exempt: true })
    expect([saved.payment_terms, saved.credit_limit, saved.tax_rate_id, saved.tax_exempt]).toEqual([null, null, 4, true])
  })

  it.each([
    [{ company_name: 'Acme', first_name: 'Ann', last_name: 'Lee' }, 'Acme'],
    [{ company_name: '  ', first_name: 'Ann', last_name: 'Lee' }, 'Ann Lee'],
    [{ company_name: null, first_name: null, last_name: 'Lee' }, 'Lee'],
  ])('heading of %j is %s', (c, want) => {
    expect(customerHeading(c)).toBe(want)
  })

  it.each([
    ['paid', 'green'], ['accepted', 'green'], ['partial', 'yellow'], ['overdue', 'red'], ['declined', 'red'], ['void', 'grey'],
    ['draft', 'grey'], ['converted', 'blue'], ['partially_invoiced', 'blue'],
  ])('status %s has a %s badge', (status, tone) => {
    expect(relatedStatusTone(status)).toBe(tone)
  })
})

describe('contacts and merging', () => {
  const answering = (answers: (string | null)[]) => {
    const asked: string[] = []
    const prompt = (q: string) => {
      asked.push(q)
      return answers.shift() ?? null
    }
    return { prompt, asked }
  }

  it.each([
    ['a cancelled name', [null]],
    ['a blank name', ['   ']],
  ])('%s saves nothing and asks nothing more', (_what, answers) => {
    const { prompt, asked } = answering(answers)
    expect(promptNewContact(prompt, 7, 0)).toBeNull()
    expect(asked).toEqual(['Contact name'])
  })

  it('trims the name, sends blank or cancelled extras as null, and makes the first contact primary', () => {
    const { prompt, asked } = answering([' Dana Reyes ', 'Buyer', '', null])
    expect(promptNewContact(prompt, 7, 0)).toEqual({
      customer_id: 7, name: 'Dana Reyes', title: 'Buyer', email: null, phone: null, is_primary: true,
    })
    expect(asked).toEqual(['Contact name', 'Title (optional)', 'Email (optional)', 'Phone (optional)'])
    expect(promptNewContact(answering(['Sam', null, null, null]).prompt, 7, 1)?.is_primary).toBe(false)
  })

  it('lists what moves with underscores as spaces, and never offers the kept customer', () => {
    expect(mergePreviewLines([['customer_contacts', 3], ['invoices', 1]])).toEqual(['3 × customer contacts', '1 × invoices'])
    expect(mergePreviewLines([])).toEqual([])
    const row = (id: number): CustomerRow => ({ id, display_name: `C${id}`, balance_due: 0, is_active: true })
    expect(mergeCandidates([row(1), row(2), row(3)], 2).map((r) => r.id)).toEqual([1, 3])
  })
})

describe('stock status', () => {
  const p = (track_inventory: boolean, quantity_on_hand: number, reorder_point: number) => ({ track_inventory, quantity_on_hand, reorder_point })
  it.each([
    [p(false, 0, 5), 'Not Tracked', 'grey'],
    [p(false, 100, 5), 'Not Tracked', 'grey'],
    [p(true, 0, 0), 'Out of Stock', 'red'],
    [p(true, -2, 0), 'Out of Stock', 'red'],
    [p(true, 5, 5), 'Low Stock', 'yellow'],
    [p(true, 5.01, 5), 'In Stock', 'green'],
  ])('%j is %s', (product, label, tone) => {
    expect(stockStatus(product)).toEqual({ label, tone })
  })

  it('the list figures count tracked low stock and value stock at cost and retail', () => {
    const items: Product[] = [
      { ...emptyProduct(), name: 'A', quantity_on_hand: 4, cost_price: 2.5, unit_price: 4, reorder_point: 5 },
      { ...emptyProduct(), name: 'B', quantity_on_hand: 10, cost_price: 1.1, unit_price: 2, reorder_point: 0 },
      { ...emptyProduct(), name: 'C', track_inventory: false, quantity_on_hand: 0, reorder_point: 1 },
    ]
    expect(productListFigures(items)).toEqual({ count: 3, lowStock: 1, atCost: 21, retail: 36 })
  })

  it('the list filter sends only what is set, with the page size', () => {
    expect(productListFilter('', true, false, 200)).toEqual({ per_page: 200, is_active: true })
    expect(productListFilter(' bolt ', false, true, 400)).toEqual({ per_page: 400, search: 'bolt', low_stock: true })
  })
})

describe('stock adjustments', () => {
  it.each([
    [false, 4, 4, 'adjustment_add'],
    [true, 5, -5, 'adjustment_remove'],
    [true, -5, -5, 'adjustment_remove'],
  ])('removing=%s of %d sends %d as %s', (removing, typed, sent, type) => {
    expect(stockAdjustment(3, removing, typed, '')).toEqual({ productId: 3, quantityChange: sent, adjustmentType: type, notes: null })
  })

  it('leaves out the churn of an invoice saved again with the same quantities', () => {
    const at = '2026-12-17 06:45:32'
    const row = (id: number, type: string, change: number, after: number, when = at, ref = 9) =>
      ({ id, adjusted_at: when, adjustment_type: type, quantity_change: change, quantity_after: after, reference_id: ref })
    const history = [
      row(4, 'sale', -1, 7), row(3, 'invoice_edit', 1, 8),
      row(2, 'sale', -2, 7, '2026-12-16 10:00:00'), row(1, 'invoice_edit', 1, 9, '2026-12-16 10:00:00'),
    ]
    // the edit of 12/17 changed nothing; the one of 12/16 took one more
    expect(stockHistoryShown(history).map((h) => h.id)).toEqual([2, 1])
    expect(stockHistoryShown([row(5, 'sale', -1, 4, at, 1), row(6, 'invoice_edit', 1, 5, at, 2)]).map((h) => h.id)).toEqual([5, 6])
  })

  it('labels types and signs changes', () => {
    expect([adjustmentLabel('adjustment_add'), adjustmentLabel('manual'), adjustmentLabel('cycle_count'), adjustmentLabel('invoice_edit')])
      .toEqual(['Stock Added', 'Manual Adjustment', 'Cycle count', 'Invoice changed'])
    expect([changeText(4), changeText(-1), changeText(1234.5)]).toEqual(['+4', '-1', '+1,234.5'])
  })

  it('a blank SKU is sent as null and cleared numbers as 0', () => {
    const saved = productForSave({ ...emptyProduct(), name: 'Bolt', sku: ' ', cost_price: '' as unknown as number })
    expect([saved.sku, saved.cost_price, saved.unit_of_measure, saved.track_inventory]).toEqual([null, 0, 'each', true])
  })

  it('links a loaded record leaves out are null in the form, so their pickers show none', () => {
    const { vendor_id: _v, income_account_id: _i, ...loaded } = { ...emptyProduct(), name: 'Bolt', expense_account_id: 9 }
    const form = productForForm(loaded as Product)
    expect([form.vendor_id, form.income_account_id, form.expense_account_id]).toEqual([null, null, 9])
    expect(customerForForm({ ...emptyCustomer(), tax_rate_id: undefined }).tax_rate_id).toBeNull()
  })
})

describe('margin', () => {
  it.each([
    [10, 7, '3.00', '30.0', true],
    [10, 7.01, '2.99', '29.9', false],
    [3, 1, '2.00', '66.7', true],
    [0, 5, '-5.00', '0.0', false],
    [10, 8.955, '1.05', '10.5', false],
  ])('price %d, cost %d: profit %s, %s %%', (price, cost, profit, percent, good) => {
    expect(productMargin(price, cost)).toEqual({ profit, percent, good })
  })
})

describe('inventory valuation', () => {
  const originalTz = process.env.TZ
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => {
    vi.useRealTimers()
    process.env.TZ = originalTz
  })

  it.each(['America/Los_Angeles', 'Pacific/Kiritimati', 'Pacific/Pago_Pago', 'UTC'])('defaults to the end of last month in %s', (tz) => {
    process.env.TZ = tz
    vi.setSystemTime(new Date(2026, 2, 10, 23, 30))
    expect(defaultValuationDate()).toBe('2026-02-28')
    vi.setSystemTime(new Date(2026, 0, 1, 0, 5))
    expect(defaultValuationDate()).toBe('2025-12-31')
    vi.setSystemTime(new Date(2024, 2, 31, 12))
    expect(defaultValuationDate()).toBe('2024-02-29')
  })

  it.each([
    [0.004, true], [-0.004, true], [0.005, false], [-7.5, false], [0, true],
  ])('a difference of %d is settled: %s', (difference, settled) => {
    expect(valuationSettled(difference)).toBe(settled)
  })

  it('asks up or down by the size of the difference, and any non-null reply counts as posted', () => {
    const v = { as_of_date: '2026-02-28', inventory_account: '1200 · Inventory', difference: 7.5 }
    expect(postValuationQuestion(v, formatCurrency)).toBe(
      'Post an adjusting entry dated 2026-02-28: 1200 · Inventory up by $7.50, Cost of Goods Sold the other way?')
    expect(postValuationQuestion({ ...v, difference: -2 }, formatCurrency)).toContain('down by $2.00')
    expect([postedText(41), postedText(true), postedText(null), postedText(undefined)]).toEqual([
      'Posted. The balance sheet now carries the inventory at this value.',
      'Posted. The balance sheet now carries the inventory at this value.',
      'Nothing to post — the books already agree.',
      'Nothing to post — the books already agree.',
    ])
  })
})

describe('service views', () => {
  it('the select starts at Active Only, matching the first load; each choice filters as named', () => {
    expect(INITIAL_SERVICE_STATUS).toBe('active')
    expect(serviceListFilter('', INITIAL_SERVICE_STATUS, 200)).toEqual({ per_page: 200, is_active: true })
    expect(serviceListFilter(' cons ', 'all', 200)).toEqual({ per_page: 200, search: 'cons' })
    expect(serviceListFilter('', 'inactive', 400)).toEqual({ per_page: 400, is_active: false })
  })

  it('a blank name is refused before sending; a blank code is left for the program to number', () => {
    expect(serviceSaveRefusal({ name: '  ' })).toBe('Please enter a service name')
    expect(serviceSaveRefusal({ name: 'Design' })).toBeNull()
    const saved = serviceForSave({ ...emptyService(), name: 'Design', code: '  ' })
    expect([saved.code, saved.default_price, saved.is_taxable, saved.is_active, saved.income_account_id]).toEqual([null, 0, true, true, null])
  })

  it('the income account select offers the active revenue accounts, and keeps a deactivated one the service has', () => {
    const chart = [
      { id: 1, account_number: '4000', name: 'Contributions', category: 'revenue' },
      { id: 2, account_number: '4400', name: 'Grants', category: 'Revenue' },
      { id: 3, account_number: '6000', name: 'Rent', category: 'expense' },
      { id: 4, account_number: '4900', name: 'Old fees', category: 'revenue', is_active: false },
      { id: 5, account_number: '1000', name: 'Checking', category: null },
    ]
    expect(incomeAccountChoices(chart, null).map((a) => a.account_number)).toEqual(['4000', '4400'])
    expect(incomeAccountChoices(chart, 4).map((a) => a.account_number)).toEqual(['4000', '4400', '4900'])
  })

  it('the chosen income account is saved with the service; one never chosen is sent as none', () => {
    expect(serviceForSave({ ...emptyService(), name: 'Program grant', income_account_id: 2 }).income_account_id).toBe(2)
    expect(serviceForSave({ ...emptyService(), name: 'Program grant', income_account_id: undefined }).income_account_id).toBeNull()
  })

  it.each([
    ['CONS', 'When adding line items to an invoice or estimate, type the service code CONS to quickly add this service.'],
    [null, 'When adding line items to an invoice or estimate, type the service code (set a code first) to quickly add this service.'],
  ])('the tip for code %s', (code, tip) => {
    expect(quickEntryTip(code)).toBe(tip)
  })
})
