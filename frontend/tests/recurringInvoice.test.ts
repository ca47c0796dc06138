import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { useRecurringInvoiceStore } from '../src/stores/recurringInvoice'
import {
  applyItemPick, formTotals, frequencyLabel, isDueOn, newSchedule, newTemplate, parseTemplate, pickedValue, recordForSave,
  templateJson, type InvoiceTemplate, type TemplateLine,
} from '../src/views/receivables/recurringInvoiceRules'

type RecurringImpl = (name: string, args: Record<string, unknown>) => Promise<unknown>
function stubRecurringShell(impl: RecurringImpl) {
  const invoke = vi.fn(impl)
  vi.stubGlobal('window', { __QUORVANE__: { invoke } })
  return invoke
}
afterEach(() => vi.unstubAllGlobals())

describe('recurring frequency label', () => {
  it.each([
    ['monthly', 3, 'Every 3 months'],
    ['weekly', 1, 'Weekly'],
    ['biweekly', 1, 'Biweekly'],
    ['biweekly', 2, 'Every 2 bi-weeks'],
    ['quarterly', 4, 'Every 4 quarters'],
    ['yearly', 1, 'Yearly'],
    ['fortnightly', 2, 'Every 2 fortnightly'],
  ])('%s × %i → %s', (frequency, interval, want) => {
    expect(frequencyLabel(frequency, interval)).toBe(want)
  })
})

describe('recurring due test', () => {
  it.each([
    ['2026-03-15', true],
    ['2026-03-14', true],
    ['2026-03-16', false],
    ['', false],
  ])('next run %j on 2026-03-15: due %s', (next, want) => {
    expect(isDueOn(next, '2026-03-15')).toBe(want)
  })
})

describe('recurring template text', () => {
  const template = (over: Partial<InvoiceTemplate>): InvoiceTemplate => ({ ...newTemplate(), ...over })

  it('leaves out an unset tax rate and unpicked items, writes "No Tax" as null, keeps the member order', () => {
    const unset = templateJson(template({ line_items: [{ description: 'Hosting', quantity: 1, unit_price: 20 }] }))
    expect(unset).not.toContain('tax_rate_id')
    expect(Object.keys(JSON.parse(unset))).toEqual(['line_items', 'notes', 'terms', 'footer', 'discount_percent'])
    expect(Object.keys(JSON.parse(unset).line_items[0])).toEqual(['description', 'quantity', 'unit_price'])
    expect(JSON.parse(templateJson(template({ tax_rate_id: null }))).tax_rate_id).toBeNull()
    const picked = template({ tax_rate_id: 4, line_items: [{ description: 'Audit', quantity: 2, unit_price: 50, service_id: 9 }] })
    expect(JSON.parse(templateJson(picked))).toMatchObject({ tax_rate_id: 4, line_items: [{ service_id: 9 }] })
  })

  it('reads back what it wrote; unreadable text gives nothing, so the form keeps its defaults', () => {
    const t = template({
      notes: 'Thanks', discount_percent: 10, tax_rate_id: 2,
      line_items: [{ description: 'Widget', quantity: 3, unit_price: 4.5, product_id: 7 }],
    })
    expect(parseTemplate(templateJson(t))).toEqual(t)
    expect(parseTemplate(templateJson(template({}))) ).not.toHaveProperty('tax_rate_id')
    for (const bad of ['', 'not json', '[1,2]', 'null', '42']) expect(parseTemplate(bad)).toBeNull()
  })
})

describe('recurring form totals', () => {
  it.each([
    // lines, discount %, rate %, subtotal, discount, tax, total
    // each line taxed on its amount less its share of the document's discount: 8 % of 90.00 and 22.50
    [[[2, 50], [1, 25]], 10, 8, 125, 12.5, 9, 121.5],
    [[[2, 50], [1, 25]], 0, null, 125, 0, 0, 125],
    // each line's tax to cents, as the invoice made from the template is taxed
    [[[1, 99.99]], 0, 8.25, 99.99, 0, 8.25, 108.24],
    [[[1, 0.3], [1, 0.3], [1, 0.3]], 0, 5, 0.9, 0, 0.06, 0.96],
  ])('%j less %s %% taxed at %s %%', (lines, discount, rate, subtotal, off, tax, total) => {
    const items: TemplateLine[] = (lines as number[][]).map(([quantity, unit_price]) => ({ description: 'x', quantity, unit_price }))
    const t = formTotals(items, discount as number, rate as number | null)
    expect(t.subtotal).toBeCloseTo(subtotal as number, 9)
    expect(t.discount).toBeCloseTo(off as number, 9)
    expect(t.tax).toBeCloseTo(tax as number, 9)
    expect(t.total).toBeCloseTo(total as number, 9)
  })
})

describe('recurring form tax follows the lines an invoice taxes', async () => {
  const { templateLineTaxable } = await import('../src/views/receivables/recurringInvoiceRules')
  const products = [{ id: 8, name: 'Bread', unit_price: 10, is_taxable: false }, { id: 9, name: 'Cake', unit_price: 40 }]
  it('a product that is not taxable adds no tax; service and free lines are taxed', () => {
    const lines: TemplateLine[] = [
      { description: 'Bread', quantity: 2, unit_price: 10, product_id: 8 },
      { description: 'Cake', quantity: 1, unit_price: 40, product_id: 9 },
      { description: 'Delivery', quantity: 1, unit_price: 20 },
    ]
    expect(lines.map((l) => templateLineTaxable(l, products))).toEqual([false, true, true])
    const t = formTotals(lines, 10, 5, (l) => templateLineTaxable(l, products))
    expect([t.subtotal, t.discount]).toEqual([80, 8])
    // (36 + 18) at 5 %: the cake and the delivery less their shares (4 and 2) of the 8.00 off
    expect(t.tax).toBeCloseTo(2.7, 9)
    expect(t.total).toBeCloseTo(74.7, 9)
  })

  it('a service that is not taxable adds no tax; an unlisted service is taxed, as the invoice maker counts it', () => {
    const services = [{ id: 3, name: 'Advice', default_price: 50, is_taxable: false }, { id: 4, name: 'Catering', default_price: 100 }]
    const lines: TemplateLine[] = [
      { description: 'Advice', quantity: 2, unit_price: 50, service_id: 3 },
      { description: 'Catering', quantity: 1, unit_price: 100, service_id: 4 },
      { description: 'Old', quantity: 1, unit_price: 10, service_id: 99 },
    ]
    expect(lines.map((l) => templateLineTaxable(l, products, services))).toEqual([false, true, true])
    expect(formTotals(lines, 0, 5.5, (l) => templateLineTaxable(l, products, services)).tax).toBeCloseTo(6.05, 9)
  })
})

describe('recurring item pick and save', () => {
  const services = [{ id: 3, name: 'Bookkeeping', default_price: 150 }]
  const products = [{ id: 8, name: 'Ledger Paper', unit_price: 12.5 }]

  it('a service fills name and price and clears the product; a product the reverse; "" changes nothing', () => {
    const line: TemplateLine = { description: 'old', quantity: 2, unit_price: 1, product_id: 8 }
    applyItemPick(line, 'svc:3', services, products)
    expect(line).toEqual({ description: 'Bookkeeping', quantity: 2, unit_price: 150, service_id: 3 })
    expect(pickedValue(line)).toBe('svc:3')
    applyItemPick(line, 'prod:8', services, products)
    expect(line).toEqual({ description: 'Ledger Paper', quantity: 2, unit_price: 12.5, product_id: 8 })
    applyItemPick(line, '', services, products)
    applyItemPick(line, 'svc:99', services, products)
    expect(line).toEqual({ description: 'Ledger Paper', quantity: 2, unit_price: 12.5, product_id: 8 })
  })

  it('refuses a template whose lines all lack a description; otherwise sends the schedule with its template text', () => {
    const schedule = { ...newSchedule('2026-03-15'), customer_id: 5 }
    expect(newSchedule('2026-03-15')).toMatchObject({ start_date: '2026-03-15', next_run_date: '2026-03-15', frequency: 'monthly', interval_count: 1 })
    for (const lines of [[], [{ description: '  ', quantity: 1, unit_price: 5 }]]) {
      expect(recordForSave(schedule, { ...newTemplate(), line_items: lines })).toEqual({ ok: false, message: 'Please add at least one line item' })
    }
    // The customer is typed into a searching choice, never a required select: no customer chosen is refused here.
    for (const customer_id of [0, -1, Number.NaN]) {
      expect(recordForSave({ ...schedule, customer_id }, { ...newTemplate(), line_items: [{ description: 'Retainer', quantity: 1, unit_price: 500 }] }))
        .toEqual({ ok: false, message: 'Please choose a customer' })
    }
    const saved = recordForSave(schedule, { ...newTemplate(), line_items: [{ description: 'Retainer', quantity: 1, unit_price: 500 }] })
    expect(saved.ok).toBe(true)
    if (!saved.ok) return
    expect(saved.record).toMatchObject({ customer_id: 5, end_date: null, is_active: true, auto_send: false })
    expect(JSON.parse(saved.record.template_data).line_items).toEqual([{ description: 'Retainer', quantity: 1, unit_price: 500 }])
  })
})

describe('recurring invoice store', () => {
  beforeEach(() => setActivePinia(createPinia()))

  it('reads the list with the filter, and the whole list again after a change; due-list failures stay in error', async () => {
    const invoke = stubRecurringShell(async (name) => {
      if (name === 'get_recurring_invoices') return [{ id: 1 }]
      if (name === 'get_due_recurring_invoices') throw 'Database error: locked'
      if (name === 'generate_single_recurring_invoice') return { invoice_id: 40, invoice_number: 'INV-1000', customer_name: 'Acme' }
      return {}
    })
    const store = useRecurringInvoiceStore()
    await store.fetchRecurringInvoices({ is_active: true })
    await store.createRecurringInvoice({ ...newSchedule('2026-03-15'), template_data: '{}' })
    await expect(store.generateSingle(1)).resolves.toMatchObject({ invoice_number: 'INV-1000' })
    expect(invoke.mock.calls).toEqual([
      ['get_recurring_invoices', { filter: { is_active: true } }],
      ['create_recurring_invoice', { recurring: expect.objectContaining({ template_data: '{}' }) }],
      ['get_recurring_invoices', { filter: {} }],
      ['generate_single_recurring_invoice', { id: 1 }],
      ['get_recurring_invoices', { filter: {} }],
      ['get_due_recurring_invoices', {}],
    ])
    expect(store.recurringInvoices).toEqual([{ id: 1 }])
    expect(store.error).toBe('locked')
  })

  it('passes a failed list read on and keeps it in error; a failed generation is passed on too', async () => {
    stubRecurringShell(async (name) => {
      throw name === 'get_recurring_invoices' ? 'Database error: gone' : 'Validation error: Customer not found'
    })
    const store = useRecurringInvoiceStore()
    await expect(store.fetchRecurringInvoices()).rejects.toBe('Database error: gone')
    expect([store.error, store.loading]).toEqual(['gone', false])
    await expect(store.generateSingle(2)).rejects.toBe('Validation error: Customer not found')
  })
})

describe('the due run\'s result', () => {
  it('keeps the invoices made apart from the schedules whose run failed', async () => {
    const { splitRunResults } = await import('../src/stores/recurringInvoice')
    const made = { recurring_invoice_id: 1, invoice_id: 7, invoice_number: 'INV-1007', customer_name: 'Acme' }
    const failed = { recurring_invoice_id: 2, invoice_id: 0, invoice_number: '', customer_name: 'Birch', error: 'Database error: disk I/O error' }
    const plain = { recurring_invoice_id: 3, invoice_id: 8, invoice_number: 'INV-1008', customer_name: 'Cedar', error: null }
    expect(splitRunResults([made, failed, plain])).toEqual({ made: [made, plain], failed: [failed] })
  })
})
