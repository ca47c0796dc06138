import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import {
  billingBadge, clockText, formatElapsedTime, formatHours, formatMinutes, projectStatusLabel, sharedCustomer, storeTimeHandOff,
  timeEntryFilter, timeEntryLines, timerSeconds, useTimeTrackingStore, type TimeEntry,
} from '../src/stores/timeTracking'
import {
  emptyTaxRate, heldTaxByRate, initialJurisdictionChoice, jurisdictionName, NEW_JURISDICTION, newJurisdictionFor, nudgeOffset, unreportedRateNotice,
  SECRET_MASK, secretForSave, templateDialogTitle, templateTitle } from '../src/views/settings/tabs/settingsTabsRules'
import { feedFilter, feedRuleLine, journalEntryQuery, matchDifference, matchTone, periodRange, ruleTextFor, splitRefusal } from '../src/stores/bankFeed'
import { isConnected, mappingToSave, syncAccountLine, syncAllLine, syncNowLine } from '../src/stores/simplefin'
import { dropRefusal, fileKind, fillFromScan, reviewedRecord } from '../src/views/receipts/receiptRules'
import { fileSizeText } from '../src/composables/fileSize'
import { mileageFilter, reimbursementBanner, tripErrors, tripTotal, type MileageEntry } from '../src/views/mileage/mileageRules'

function stubShell(impl: (name: string, args: Record<string, unknown>) => Promise<unknown>) {
  const invoke = vi.fn(impl)
  vi.stubGlobal('window', { __QUORVANE__: { invoke } })
  return invoke
}
afterEach(() => vi.unstubAllGlobals())

const entry = (over: Partial<TimeEntry>): TimeEntry => ({
  id: 1, entry_date: '2026-03-02', duration_minutes: 50, is_billable: true, is_billed: false, hourly_rate: 100, ...over,
})

describe('time-entry display rules', () => {
  it.each([
    [{ is_billed: true, is_billable: true }, 'Billed', 'green'],
    [{ is_billed: false, is_billable: true }, 'Unbilled', 'yellow'],
    [{ is_billed: false, is_billable: false }, 'Non-billable', 'grey'],
  ])('billing badge of %o is %s', (flags, label, colour) => {
    expect(billingBadge(flags)).toEqual({ label, colour })
  })

  it('durations, hours and status labels', () => {
    expect([formatMinutes(135), formatMinutes(45), formatMinutes(60)]).toEqual(['2h 15m', '45m', '1h 0m'])
    expect([formatHours(2.25), formatHours(undefined), formatHours(12.5)]).toEqual(['2.3h', '0h', '12.5h'])
    expect([projectStatusLabel('on_hold'), projectStatusLabel('active')]).toEqual(['On Hold', 'Active'])
    expect([formatElapsedTime(3725), formatElapsedTime(65)]).toEqual(['1:02:05', '1:05'])
  })

  it('a running timer counts from its UTC start less its pauses; a paused one shows its last elapsed time', () => {
    const at10 = Date.parse('2026-03-02T10:00:00Z')
    const running = { status: 'running', started_at: '2026-03-02 09:00:00', total_paused_seconds: 300, elapsed_seconds: 0 }
    expect(clockText(timerSeconds(running, at10))).toBe('00:55:00')
    expect(clockText(timerSeconds({ ...running, started_at: '2026-03-02T09:00:00Z' }, at10))).toBe('00:55:00')
    expect(timerSeconds({ ...running, status: 'paused', elapsed_seconds: 42 }, at10)).toBe(42)
    expect(timerSeconds({ ...running, started_at: '2026-03-02 11:00:00' }, at10)).toBe(0)
  })
})

describe('billing time entries', () => {
  it('50 minutes at 100 an hour is one line of 0.8333 hours and 83.33 from every screen', () => {
    const withProject = timeEntryLines([entry({ project_name: 'Site', description: 'Design', billing_service_id: 4 })], (e) => e.project_name)
    const onProjectPage = timeEntryLines([entry({ description: 'Design' })])
    expect(withProject[0]).toEqual({
      line_order: 1, service_id: 4, description: 'Site — Design — (50m on Mar 2, 2026)', quantity: 0.8333, unit_price: 100,
      discount_percent: 0, tax_amount: 0, line_total: 83.33,
    })
    expect(onProjectPage[0].line_total).toBe(83.33)
    expect(onProjectPage[0].description).toBe('Design — (50m on Mar 2, 2026)')
    expect(onProjectPage[0].service_id).toBeNull()
  })

  it('a selection keeps its customer only when every entry with one shares it', () => {
    expect(sharedCustomer([entry({ customer_id: 4 }), entry({ customer_id: null })])).toBe(4)
    expect(sharedCustomer([entry({ customer_id: 4 }), entry({ customer_id: 5 })])).toBeNull()
  })

  it('the hand-off is stored under the invoice form key', () => {
    const store = new Map<string, string>()
    vi.stubGlobal('sessionStorage', { setItem: (k: string, v: string) => store.set(k, v) })
    storeTimeHandOff(7, [entry({ id: 9 })])
    expect(JSON.parse(store.get('timeEntryInvoiceData')!)).toMatchObject({ customer_id: 7, time_entry_ids: [9], line_items: [{ line_total: 83.33 }] })
  })

  it('bills at the entry\'s billing rate and hands the invoice its project', () => {
    const store = new Map<string, string>()
    vi.stubGlobal('sessionStorage', { setItem: (k: string, v: string) => store.set(k, v) })
    // No rate of its own: the server's billing rate (the project's 100/hr).
    const own = entry({ id: 1, project_id: 4, hourly_rate: null, billing_rate: 100, duration_minutes: 45 })
    const other = entry({ id: 2, project_id: 4, hourly_rate: 80, billing_rate: 80, duration_minutes: 60 })
    storeTimeHandOff(7, [own, other])
    const data = JSON.parse(store.get('timeEntryInvoiceData')!)
    expect(data.project_id).toBe(4)
    expect(data.line_items.map((l: { unit_price: number; line_total: number }) => [l.unit_price, l.line_total])).toEqual([[100, 75], [80, 80]])
    storeTimeHandOff(7, [own, entry({ id: 3, project_id: 5 })])
    expect(JSON.parse(store.get('timeEntryInvoiceData')!).project_id).toBeNull()
  })

  it.each([
    ['billed', { is_billed: true }],
    ['unbilled', { is_billed: false, is_billable: true }],
    ['all', {}],
  ] as const)('the %s filter', (billing, want) => {
    expect(timeEntryFilter({ date_from: '', project_id: null }, billing)).toEqual(want)
  })
})

describe('timeTracking store', () => {
  beforeEach(() => setActivePinia(createPinia()))

  it('starting a timer sends a running timer and reloads the timers; stopping reloads both lists', async () => {
    const invoke = stubShell(async (name) => {
      if (name === 'get_active_timers') return [{ id: 1, status: 'running' }, { id: 2, status: 'paused' }]
      if (name === 'get_time_entries') return [entry({})]
      return 5
    })
    const store = useTimeTrackingStore()
    await store.startTimer({ project_id: 3 })
    const sent = invoke.mock.calls.find((c) => c[0] === 'start_timer')![1] as { timer: Record<string, unknown> }
    expect(sent.timer).toMatchObject({ project_id: 3, employee_id: null, description: '', status: 'running', total_paused_seconds: 0, is_billable: true })
    expect([store.runningTimers.length, store.pausedTimers.length]).toEqual([1, 1])
    await store.stopTimer(1)
    expect(invoke.mock.calls.map((c) => c[0]).slice(-3)).toEqual(['stop_timer', 'get_active_timers', 'get_time_entries'])
    expect(invoke.mock.calls.at(-1)![1]).toEqual({ filter: { per_page: 10 } })
  })

  it('a failed action keeps its error and passes it on; a failed list read only keeps it', async () => {
    stubShell(async (name) => {
      if (name === 'delete_project') throw 'Validation error: the project has time entries'
      if (name === 'get_projects') throw 'database is locked'
      return null
    })
    const store = useTimeTrackingStore()
    await expect(store.deleteProject(1)).rejects.toBe('Validation error: the project has time entries')
    expect(store.error).toContain('time entries')
    await store.fetchProjects()
    expect(store.error).toContain('locked')
    expect(store.loading).toBe(false)
  })
})

describe('mileage rules', () => {
  const trip = (over: Partial<MileageEntry>): MileageEntry => ({
    id: 1, entry_date: '2026-03-02', starting_location: 'A', ending_location: 'B', distance: 12.5, is_billable: false,
    rate_per_mile: 0.7, total_amount: 8.75, status: 'approved', ...over,
  })

  it('the total is distance × rate, recomputed from whatever the fields hold', () => {
    expect(tripTotal(12.5, 0.7)).toBeCloseTo(8.75, 10)
    expect(tripTotal('', 0.7)).toBe(0)
    expect(tripTotal(10, 'x')).toBe(0)
  })

  it('the banner counts the approved trips of the list', () => {
    expect(reimbursementBanner([trip({}), trip({ id: 2, status: 'pending' })])).toBe('1 approved trip waiting to be paid back — $8.75.')
    expect(reimbursementBanner([trip({}), trip({ id: 2 })])).toBe('2 approved trips waiting to be paid back — $17.50.')
    expect(reimbursementBanner([trip({ status: 'reimbursed' })])).toBeNull()
  })

  it('checks a trip before saving and leaves unset filter values out', () => {
    expect(tripErrors(trip({ distance: 0, starting_location: '  ' }))).toEqual(['Starting location is required', 'Distance must be greater than zero'])
    expect(mileageFilter({ date_from: '', date_to: '2026-03-31', vehicle_id: null, status: 'approved' })).toEqual({ date_to: '2026-03-31', status: 'approved' })
  })
})

describe('settings tab rules', () => {
  it.each([
    [0.995, 0.01, 1], [1, 0.01, 1], [-0.995, -0.01, -1], [0.1, 0.01, 0.11], [0.01, -0.01, 0],
  ])('nudging %d by %d gives %d', (from, step, to) => {
    expect(nudgeOffset(from, step)).toBe(to)
  })

  it('template titles from the type', () => {
    expect(templateTitle('payment_reminder')).toBe('Payment Reminder')
    expect(templateDialogTitle('payment_reminder')).toBe('Edit payment reminder Template')
    expect(templateTitle('invoice')).toBe('Invoice')
  })

  it('a secret field: the mask keeps, empty clears, typed text replaces', () => {
    expect(secretForSave(SECRET_MASK)).toBe(SECRET_MASK)
    expect(secretForSave('')).toBeNull()
    expect(secretForSave('sk_live_new')).toBe('sk_live_new')
  })

  it('a rate whose jurisdiction is not active shows "-"', () => {
    expect(jurisdictionName(3, [{ id: 2, name: 'County' }])).toBe('-')
    expect(jurisdictionName(2, [{ id: 2, name: 'County' }])).toBe('County')
    expect(jurisdictionName(null, [])).toBe('-')
  })

  it.each<[string, number | null, { id: number }[], number | typeof NEW_JURISDICTION]>([
    ['a new rate reports to the first active jurisdiction', null, [{ id: 4 }, { id: 2 }], 4],
    ['with none yet, to a new one', null, [], NEW_JURISDICTION],
    ['a rate keeps its own active jurisdiction', 2, [{ id: 4 }, { id: 2 }], 2],
    ['one whose jurisdiction is inactive is offered an active one', 9, [{ id: 4 }], 4],
  ])('every rate reports somewhere: %s', (_name, id, active, want) => {
    expect(initialJurisdictionChoice(id, active)).toBe(want)
  })

  it('the jurisdiction made with a rate, and the mark of a rate without one', () => {
    const rate = { ...emptyTaxRate(), name: ' Bakery Tax ', rate: 8.25 }
    expect(newJurisdictionFor('  ', rate)).toEqual({ name: 'Bakery Tax', jurisdiction_type: 'state', tax_rate: 8.25, is_active: true, filing_frequency: 'monthly', freight_taxable: false })
    expect(newJurisdictionFor('Ohio', rate).name).toBe('Ohio')
    expect(unreportedRateNotice(3)).toBeNull()
    expect(unreportedRateNotice(null)).toMatch(/^Reports to no jurisdiction/)
  })

  it.each<[string, number | null | undefined, string | null]>([
    ['a seven-figure amount held', 1234567.891, '$1,234,567.89 of sales tax on the books is'],
    ['credits that outweigh the sales', -12.5, '-$12.50 of sales tax on the books is'],
    ['nothing held yet', 0, '$0.00 of sales tax on the books is'],
    ['the figure not loaded', undefined, 'its tax is'],
  ])('a rate without a jurisdiction says what it holds: %s', (_name, held, lead) => {
    expect(unreportedRateNotice(null, held)).toBe(`Reports to no jurisdiction: ${lead} in the Sales Tax Report's Tax ` +
      'Collected but in no return. Edit the rate and choose its jurisdiction — its past sales go with it.')
    expect(unreportedRateNotice(7, held)).toBeNull()
  })

  it('the tax held, by rate id', () => {
    const rows = [{ id: 3, name: 'Loose', rate: 4.5, description: null, is_default: false, is_active: true, tax_held: 55561.27 },
      { id: 9, name: 'Old', rate: 5, description: null, is_default: false, is_active: false, tax_held: 2 }]
    const held = heldTaxByRate(rows)
    expect(held.get(3)).toBe(55561.27)
    expect(held.get(9)).toBe(2)
    expect(held.get(4)).toBeUndefined()
  })
})

describe('bank feed rules', () => {
  it('the rule-run result line', () => {
    expect(feedRuleLine({ categorized: 2, suggested: 1, failed: [] })).toBe('Bank rules: 2 categorized, 1 filled in for review.')
    expect(feedRuleLine({ categorized: 0, suggested: 0, failed: ['x', 'y'] })).toBe("Bank rules: 2 couldn't be posted.")
    expect(feedRuleLine({ categorized: 0, suggested: 0, failed: [] })).toBe('No unreviewed lines match a bank rule.')
  })

  it.each([
    ['COFFEE SHOP 0412 WA', 'COFFEE SHOP 0412 WA'], ['COFFEE SHOP 0412', 'COFFEE SHOP'], ['0412', '0412'], ['  POS  4411 #22 ', 'POS'],
  ])('the rule text of %s is %s', (description, text) => {
    expect(ruleTextFor(description)).toBe(text)
  })

  it('periods are calendar months, quarters and years', () => {
    expect(periodRange('this-quarter', '2026-05-14')).toEqual({ from: '2026-04-01', to: '2026-06-30' })
    expect(periodRange('last-quarter', '2026-01-10')).toEqual({ from: '2025-10-01', to: '2025-12-31' })
    expect(periodRange('last-month', '2026-03-31')).toEqual({ from: '2026-02-01', to: '2026-02-28' })
    expect(periodRange('last-year', '2026-03-31')).toEqual({ from: '2025-01-01', to: '2025-12-31' })
  })

  it('a split must add up to the line; a money-out line opens the entry form as a credit', () => {
    const l = (account_id: number | null, amount: number) => ({ account_id, amount, class_id: null, location_id: null, memo: '' })
    expect(splitRefusal([l(1, 60), l(2, 39.99)], 100)).toBe('The split lines add up to 99.99, not the 100.00 of the line.')
    expect(splitRefusal([l(1, 60), l(null, 40)], 100)).toBe('A split needs at least two lines, each with an account.')
    expect(splitRefusal([l(1, 60), l(2, 40)], -100)).toBeNull()
    expect(journalEntryQuery({ id: 4, transaction_date: '2026-03-01', description: 'X', amount: -45.1 }, 9)).toMatchObject({ amount: '45.1', is_debit: 'false', account_id: '9' })
    expect([matchTone(0.79), matchTone(0.8), matchTone(0.4)]).toEqual(['yellow', 'green', 'red'])
    // A candidate of another amount stands apart by the difference, to the cent, either way of the money.
    expect([matchDifference(262.43, 184.95), matchDifference(262.43, 262.434), matchDifference(-40, -45), matchDifference(0.1 + 0.2, 0.3)])
      .toEqual([77.48, null, 5, null])
  })

  it('the feed filter leaves unset values out', () => {
    expect(feedFilter(3, { status: '', dateFrom: '', dateTo: '2026-01-31', direction: 'negative', sort: 'asc' }))
      .toEqual({ bank_account_id: 3, sort_direction: 'asc', date_to: '2026-01-31', amount_sign: 'negative' })
  })
})

describe('SimpleFIN pieces', () => {
  const account = { id: 'ACT-1', name: 'Checking', org_name: 'First Bank', currency: 'USD', balance: 10, is_mapped: false }

  it('connected only while active with an access address stored', () => {
    expect(isConnected({ is_active: true, access_url: 'configured' })).toBe(true)
    expect(isConnected({ is_active: true, access_url: '' })).toBe(false)
    expect(isConnected(null)).toBe(false)
  })

  it('a mapping for an already mapped feed account updates it instead of adding one', () => {
    const existing = [{ id: 7, simplefin_account_id: 'ACT-1', bank_account_id: 1, is_active: false }]
    expect(mappingToSave(account, 2, existing)).toEqual({ command: 'update_simplefin_mapping', mapping: { ...existing[0], bank_account_id: 2, is_active: true } })
    expect(mappingToSave(account, 2, []).command).toBe('create_simplefin_mapping')
  })

  it('sync sentences add the rule pass only when it categorized lines', () => {
    const r = { accounts_synced: 2, transactions_imported: 5, transactions_skipped: 1, errors: [], rules: { categorized: 0, suggested: 3, failed: [] } }
    expect(syncAllLine(r)).toBe('Sync complete: 5 new transactions imported across 2 accounts.')
    expect(syncAccountLine({ ...r, rules: { categorized: 2, suggested: 0, failed: [] } })).toBe('Synced: 5 new transactions imported. 2 categorized by bank rules.')
    expect(syncNowLine(r)).toBe('Sync complete: 5 transactions imported, 1 skipped.')
  })
})

describe('receipt rules', () => {
  it('the drop zone refuses a file above 10 MB and one that is neither a picture nor a PDF', () => {
    expect(dropRefusal({ name: 'big.jpg', size: 12 * 1024 * 1024, type: 'image/jpeg' })).toBe('File big.jpg is too large (max 10MB)')
    expect(dropRefusal({ name: 'notes.txt', size: 10, type: 'text/plain' })).toBe('File notes.txt is not a supported format')
    expect(dropRefusal({ name: 'r.pdf', size: 10, type: 'application/pdf' })).toBeNull()
  })

  it('a scan fills only the empty fields', () => {
    const typed = { vendor_name: '', amount: 9 as number | '', receipt_date: '', category: '', notes: '' }
    expect(fillFromScan(typed, { is_available: true, vendor_name: 'ACME', amount: 12.34, date: '2024-03-15' }))
      .toEqual({ ...typed, vendor_name: 'ACME', receipt_date: '2024-03-15' })
  })

  it('saving a pending receipt marks it reviewed and sends empty fields as null', () => {
    const stored = { id: 1, original_name: 'r.png', file_size: 500, status: 'pending', file_path: '/x' }
    const saved = reviewedRecord(stored, { vendor_name: 'Acme', amount: '12.34' as unknown as number, receipt_date: '', category: '', notes: '' })
    expect(saved).toMatchObject({ status: 'reviewed', vendor_name: 'Acme', amount: 12.34, receipt_date: null, category: null, file_path: '/x' })
    expect(reviewedRecord({ ...stored, status: 'processed' }, { vendor_name: '', amount: '', receipt_date: '', category: '', notes: '' }).status).toBe('processed')
    expect([fileKind('application/pdf'), fileKind('image/png'), fileKind(null)]).toEqual(['PDF', 'Image', 'File'])
    expect([fileSizeText(1536), fileSizeText(500)]).toEqual(['1.5 KB', '500 B'])
  })
})
