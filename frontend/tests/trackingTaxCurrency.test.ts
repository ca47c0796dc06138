import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import {
  classFromForm, classIndent, parentChoices, trackingFilter, useTrackingStore, type ClassListEntry,
} from '../src/stores/tracking'
import {
  canRecordPayment, chargedJurisdictions, defaultPaidFrom, filingFromPreview, formatRate, hasZeroRateLine, isDueSoon, reportLineRate,
  jurisdictionFromForm, emptyJurisdictionForm, lastMonthRange, lastQuarterRange, periodStart, shortPeriodDay,
  unreportedTaxText, useSalesTaxStore, type SalesTaxFiling,
} from '../src/stores/salesTax'
import { formatInCurrency, normalizedCode, rateMeaning, useCurrencyStore } from '../src/stores/currency'

type Impl = (name: string, args: Record<string, unknown>) => Promise<unknown>

function stubShell(impl: Impl) {
  const invoke = vi.fn(impl)
  vi.stubGlobal('window', { __QUORVANE__: { invoke } })
  return invoke
}

afterEach(() => vi.unstubAllGlobals())

const cls = (id: number, name: string, full: string, depth: number, active = true): ClassListEntry => ({
  id, name, full_name: full, depth, is_active: active, parent_id: null, parent_name: null,
})

describe('class tree rules', () => {
  const tree = [
    cls(1, 'Retail', 'Retail', 0),
    cls(2, 'Online', 'Retail > Online', 1),
    cls(3, 'Web', 'Retail > Online > Web', 2),
    cls(4, 'Wholesale', 'Wholesale', 0),
    cls(5, 'Old', 'Old', 0, false),
  ]

  it('indents four no-break spaces per level', () => {
    expect(classIndent(0)).toBe('')
    expect(classIndent(2)).toBe('\u00a0'.repeat(8))
  })

  it('editing Retail offers neither Retail nor its descendants, nor inactive classes', () => {
    expect(parentChoices(tree, 1, 'Retail').map((c) => c.full_name)).toEqual(['Wholesale'])
    expect(parentChoices(tree, null, '').map((c) => c.id)).toEqual([1, 2, 3, 4])
    expect(parentChoices(tree, 2, 'Online').map((c) => c.id)).toEqual([1, 4])
  })

  it('filters: empty search and All are absent; the record drops empty choices', () => {
    expect(trackingFilter('  ', 'all')).toEqual({})
    expect(trackingFilter(' ret ', 'inactive')).toEqual({ search: 'ret', is_active: false })
    expect(classFromForm({ name: 'Online ', description: '', parent_id: 1, is_active: true }, null))
      .toEqual({ name: 'Online', parent_id: 1, is_active: true })
    expect(classFromForm({ name: 'X', description: 'd', parent_id: null, is_active: false }, 9))
      .toEqual({ id: 9, name: 'X', description: 'd', is_active: false })
  })
})

describe('tracking store', () => {
  beforeEach(() => setActivePinia(createPinia()))

  it('reloads with {} after create, update and delete, whatever filter was used', async () => {
    const invoke = stubShell(async (name) => (name === 'create_class' ? 7 : name.startsWith('get_') ? [] : null))
    const store = useTrackingStore()
    await store.fetchClasses({ is_active: true })
    await expect(store.createClass({ name: 'A', is_active: true })).resolves.toBe(7)
    await store.updateClass({ id: 7, name: 'B', is_active: true })
    await store.deleteClass(7)
    await store.createLocation({ name: 'L', is_active: true })
    await store.deleteLocation(3)
    const calls = invoke.mock.calls.map(([n, a]) => [n, a])
    expect(calls).toEqual([
      ['get_classes', { filter: { is_active: true } }],
      ['create_class', { class: { name: 'A', is_active: true } }], ['get_classes', { filter: {} }],
      ['update_class', { class: { id: 7, name: 'B', is_active: true } }], ['get_classes', { filter: {} }],
      ['delete_class', { id: 7 }], ['get_classes', { filter: {} }],
      ['create_location', { location: { name: 'L', is_active: true } }], ['get_locations', { filter: {} }],
      ['delete_location', { id: 3 }], ['get_locations', { filter: {} }],
    ])
  })

  it('a failed list keeps the old rows and the error; a failed delete is passed on', async () => {
    let fail = false
    stubShell(async (name) => {
      if (name === 'delete_class') throw 'Validation error: Cannot delete class with child classes. Delete or reassign children first.'
      if (fail) throw 'Database error: disk I/O error'
      return [cls(1, 'Retail', 'Retail', 0)]
    })
    const store = useTrackingStore()
    await store.fetchClasses()
    fail = true
    await expect(store.fetchClasses()).resolves.toBeUndefined()
    expect(store.classes.map((c) => c.name)).toEqual(['Retail'])
    expect(store.error).toBe('disk I/O error')
    await expect(store.deleteClass(1)).rejects.toMatch(/^Validation error: Cannot delete class with child classes/)
    expect(store.loading).toBe(false)
  })
})

describe('sales tax periods and rules', () => {
  it.each([
    ['February 2026', new Date(2026, 1, 14), ['2026-01-01', '2026-01-31'], ['2025-10-01', '2025-12-31']],
    ['mid-year (July 2026)', new Date(2026, 6, 31), ['2026-06-01', '2026-06-30'], ['2026-04-01', '2026-06-30']],
    ['May 2024 (leap year)', new Date(2024, 4, 2), ['2024-04-01', '2024-04-30'], ['2024-01-01', '2024-03-31']],
    ['March 2024', new Date(2024, 2, 31), ['2024-02-01', '2024-02-29'], ['2023-10-01', '2023-12-31']],
  ])('Last Month and Last Quarter in %s', (_label, today, month, quarter) => {
    const m = lastMonthRange(today)
    const q = lastQuarterRange(today)
    expect([m.start, m.end]).toEqual(month)
    expect([q.start, q.end]).toEqual(quarter)
  })

  it('This Month, This Quarter and This Year start on the first day of their period', () => {
    const d = new Date(2026, 7, 20)
    expect([periodStart(d, 'month'), periodStart(d, 'quarter'), periodStart(d, 'year')]).toEqual(['2026-08-01', '2026-07-01', '2026-01-01'])
  })

  it('warns at 7 days or fewer, not at 8', () => {
    expect([isDueSoon(8), isDueSoon(7), isDueSoon(0), isDueSoon(-2)]).toEqual([false, true, true, true])
  })

  it('rates with 3 decimals, period days with two-digit years, charged jurisdictions', () => {
    expect([formatRate(8.25), formatRate(0), formatRate(null)]).toEqual(['8.250%', '0.000%', '0.000%'])
    expect([shortPeriodDay('2026-03-05'), shortPeriodDay('2025-12-31 10:00:00'), shortPeriodDay('')]).toEqual(['Mar 5, 26', 'Dec 31, 25', ''])
    expect([...chargedJurisdictions([{ jurisdiction_id: 3 }, { jurisdiction_id: null }, {}])]).toEqual([3])
  })

  it("a report line's rate: its one rate, or its mixed rates listed, never one of them alone", () => {
    expect(reportLineRate({ tax_rate: 5.5, rates: [5.5, 8.25] })).toBe('mixed: 5.500%, 8.250%')
    expect(reportLineRate({ tax_rate: 6, rates: [6] })).toBe('6.000%')
    expect(reportLineRate({ tax_rate: 2 })).toBe('2.000%')
  })

  it('a filing from the preview owes its tax due plus adjustments, to the cent', () => {
    const preview: SalesTaxFiling = {
      jurisdiction_id: 0, period_start: '2025-10-01', period_end: '2025-12-31', gross_sales: 1000, taxable_sales: 800,
      exempt_sales: 200, tax_collected: 66.005, tax_due: 66.01, adjustments: 0, status: 'draft', notes: null,
    }
    const f = filingFromPreview(preview, 4, -10.1, '  ')
    expect(f).toMatchObject({ jurisdiction_id: 4, adjustments: -10.1, tax_due: 55.91, status: 'draft' })
    expect('notes' in f).toBe(false)
    expect(filingFromPreview(preview, 4, '', 'Q4').tax_due).toBe(66.01)
    expect(filingFromPreview(preview, 4, '', 'Q4').notes).toBe('Q4')
    // What an earlier return of the period filed is not due again: the preview's due, not its collected tax.
    expect(filingFromPreview({ ...preview, tax_collected: 100, tax_due: 40 }, 4, 2.5, '').tax_due).toBe(42.5)
  })

  it('Mark Paid starts on the first checking account and pays only above 0', () => {
    expect(defaultPaidFrom([{ id: 1, name: 'Save', account_type: 'savings' }, { id: 2, name: 'Op', account_type: 'checking' }])).toBe(2)
    expect(defaultPaidFrom([{ id: 5, name: 'Save', account_type: 'savings' }])).toBe(5)
    expect(defaultPaidFrom([])).toBeNull()
    expect([canRecordPayment(''), canRecordPayment(0), canRecordPayment(null), canRecordPayment(0.01)]).toEqual([false, false, false, true])
  })

  it('the jurisdiction form sends blanks as absent and keeps the delivery setting', () => {
    const form = { ...emptyJurisdictionForm(), name: ' State X ', tax_rate: 8.25 as number, freight_taxable: true }
    expect(jurisdictionFromForm(form, 3)).toEqual({
      id: 3, name: 'State X', jurisdiction_type: 'state', tax_rate: 8.25, filing_frequency: 'monthly', freight_taxable: true, is_active: true,
    })
  })

  it('the report has a Sales at 0% column only when a line is zero-rate', () => {
    const base = { period_start: '', period_end: '', total_gross_sales: 0, total_taxable_sales: 0, total_exempt_sales: 0, total_tax_collected: 0, total_zero_rate_sales: 0 }
    const line = { jurisdiction_id: 1, jurisdiction_name: 'X', jurisdiction_type: 'state' as const, tax_rate: 0, total_taxable_sales: 0, total_tax_collected: 0, invoice_count: 0, total_untaxed_sales: 0 }
    expect(hasZeroRateLine({ ...base, jurisdictions: [{ ...line, zero_rate: false }] })).toBe(false)
    expect(hasZeroRateLine({ ...base, jurisdictions: [{ ...line, zero_rate: false }, { ...line, zero_rate: true }] })).toBe(true)
    expect(hasZeroRateLine(null)).toBe(false)
  })
})

describe('sales tax store', () => {
  beforeEach(() => setActivePinia(createPinia()))

  it('reloads with {} after each change and sends the payment as given', async () => {
    const invoke = stubShell(async (name) => (name.startsWith('get_') ? [] : name.startsWith('create') ? 11 : null))
    const store = useSalesTaxStore()
    await store.fetchJurisdictions({ is_active: true })
    await expect(store.createJurisdiction({ ...jurisdictionFromForm(emptyJurisdictionForm(), null), name: 'S' })).resolves.toBe(11)
    await store.deleteJurisdiction(11)
    await store.markFilingFiled(2, '')
    await store.markFilingPaid(2, { bankAccountId: null, paymentDate: '2026-01-20', amount: 12.5 })
    const names = invoke.mock.calls.map(([n, a]) => `${n} ${JSON.stringify(a)}`)
    expect(names).toEqual([
      'get_tax_jurisdictions {"filter":{"is_active":true}}',
      expect.stringMatching(/^create_tax_jurisdiction /), 'get_tax_jurisdictions {"filter":{}}',
      'delete_tax_jurisdiction {"id":11}', 'get_tax_jurisdictions {"filter":{}}',
      'mark_sales_tax_filing_filed {"id":2}', 'get_sales_tax_filings {"filter":{}}',
      'mark_sales_tax_filing_paid {"id":2,"paymentDate":"2026-01-20","amount":12.5}', 'get_sales_tax_filings {"filter":{}}',
    ])
  })

  it('list reads keep failures in error and return; other actions pass them on', async () => {
    stubShell(async (name) => {
      throw `${name} failed`
    })
    const store = useSalesTaxStore()
    await expect(store.fetchFilings()).resolves.toBeUndefined()
    await expect(store.fetchUpcomingFilings()).resolves.toBeUndefined()
    expect(store.error).toBe('get_upcoming_sales_tax_filings failed')
    await expect(store.generateFilingReport(1, '2026-01-01', '2026-01-31')).rejects.toBe('generate_sales_tax_filing_report failed')
    await expect(store.fetchSalesTaxReport('2026-01-01', '2026-01-31')).rejects.toBe('get_sales_tax_report failed')
    expect(store.error).toBe('get_sales_tax_report failed')
    expect(store.loading).toBe(false)
  })
})

describe('currencies', () => {
  beforeEach(() => setActivePinia(createPinia()))

  const listed = [
    { id: 1, code: 'USD', name: 'US Dollar', symbol: '$', decimal_places: 2, is_active: true },
    { id: 2, code: 'JPY', name: 'Yen', symbol: '¥', decimal_places: 0, is_active: true },
    { id: 3, code: 'KWD', name: 'Kuwaiti Dinar', symbol: 'KD', decimal_places: 3, is_active: true },
  ]

  it('writes amounts with the currency decimals, or the code standard ones when unlisted', () => {
    expect(formatInCurrency(1234.5, 'JPY', listed)).toBe('¥1,235')
    expect(formatInCurrency(1.0005, 'KWD', listed)).toBe('KWD 1.001')
    expect(formatInCurrency(1.005, 'USD', listed)).toBe('$1.01')
    expect(formatInCurrency(-2.5, 'EUR', listed)).toBe('-€2.50')
    expect(formatInCurrency(12.5, 'BHD', [])).toBe('BHD 12.500')
    expect(formatInCurrency(12.5, 'ZZZ', [])).toBe('ZZZ 12.50')
  })

  it('the store finds symbols by code; an unknown code gives the code', async () => {
    stubShell(async () => listed)
    const store = useCurrencyStore()
    await store.fetchCurrencies()
    expect([store.getCurrencySymbol('JPY'), store.getCurrencySymbol('XYZ')]).toEqual(['¥', 'XYZ'])
    expect(store.getCurrencyByCode('KWD')?.name).toBe('Kuwaiti Dinar')
    expect(store.formatWithCurrency(1234.5, 'JPY')).toBe('¥1,235')
  })

  it('codes are upper-cased; the rate line shows placeholders for empty values', () => {
    expect(normalizedCode(' kwd ')).toBe('KWD')
    expect([rateMeaning('', '', ''), rateMeaning('EUR', 1.25, 'USD')]).toEqual(['1 FROM = ? TO', '1 EUR = 1.25 USD'])
  })

  it('reloads both currency lists after a change and the rates after a rate change', async () => {
    const invoke = stubShell(async (name) => (name.startsWith('get_') ? [] : 5))
    const store = useCurrencyStore()
    await store.createCurrency({ code: 'KWD', name: 'Dinar', symbol: 'KD', decimal_places: 3, is_active: true })
    await store.deleteExchangeRate(4)
    expect(invoke.mock.calls.map(([n, a]) => `${n} ${JSON.stringify(a)}`)).toEqual([
      expect.stringMatching(/^create_currency /),
      'get_currencies {"filter":{}}', 'get_currencies {"filter":{"is_active":true}}',
      'delete_exchange_rate {"id":4}', 'get_exchange_rates {"filter":{}}',
    ])
  })

  it('a failed rate list is kept; a failed delete is passed on', async () => {
    stubShell(async (name) => {
      throw name === 'delete_currency' ? 'Validation error: Currency is in use' : 'down'
    })
    const store = useCurrencyStore()
    await expect(store.fetchExchangeRates()).resolves.toBeUndefined()
    expect(store.error).toBe('down')
    await expect(store.deleteCurrency(1)).rejects.toBe('Validation error: Currency is in use')
  })
})

describe('the sales tax report names the tax it leaves out', () => {
  const tail = "so it is in Tax Collected but in no jurisdiction's line or return."
  it.each<[string, Parameters<typeof unreportedTaxText>[0], string | null]>([
    ['none', undefined, null],
    ['nothing collected', { taxable_sales: 10, tax_collected: 0, rates: ['Austin Sales Tax'] }, null],
    ['one rate on one invoice', { taxable_sales: 45, tax_collected: 2.48, rates: ['Austin Sales Tax'], invoice_count: 1 },
      `$2.48 of sales tax on 1 invoice used the rate "Austin Sales Tax", which has no jurisdiction, ${tail} Give the rate a jurisdiction under Settings → Tax Rates.`],
    ['no count in the reply', { taxable_sales: 45, tax_collected: 2.48, rates: ['Austin Sales Tax'] },
      `$2.48 of sales tax used the rate "Austin Sales Tax", which has no jurisdiction, ${tail} Give the rate a jurisdiction under Settings → Tax Rates.`],
    ['three rates on several documents', { taxable_sales: 900, tax_collected: 1234.5, rates: ['A', 'B', 'C'], document_count: 4 },
      `$1,234.50 of sales tax on 4 invoices used the rates "A", "B" and "C", which have no jurisdiction, ${tail} Give the rates a jurisdiction under Settings → Tax Rates.`],
    ['tax on lines without a rate', { taxable_sales: 10, tax_collected: 0.8, rates: [] },
      "$0.80 of sales tax is on lines whose rate has no jurisdiction, so it is in Tax Collected but in no jurisdiction's line or return. Give the rates a jurisdiction under Settings → Tax Rates."],
  ])('%s', (_name, u, want) => {
    expect(unreportedTaxText(u)).toBe(want)
  })
})
