import { describe, expect, it } from 'vitest'
import {
  balancedToTheCent, endOfCalendarYear, endOfFiscalYear, endOfQuarter, lastFiscalYear, shortUsDate, thisFiscalYear, thisQuarter,
} from '../src/stores/reportsPeriods'
import { changeOf, comparativeRows, hasChangeColumns, hasTotalColumn, percentOf, totalOf, type ComparativeReply } from '../src/stores/reportsComparative'
import { cellText, definitionText, emptyQuery, outputColumns, queryFromDefinition, type BuilderSource } from '../src/stores/reportsBuilder'
import { actionLabel, auditChanges, auditFrom, wholePieces, auditInstant, auditNames, auditTo, filterByWho, recordLabel, tableLabel, whoText } from '../src/stores/reportsAudit'
import { appendLedgerPage, ledgerLineCount, type GeneralLedgerPage } from '../src/stores/reports'
import { groupTransactionRows, nextVendorSort, shownVendors } from '../src/stores/reportsGroups'
import { collectReportRows } from '../src/composables/useReportExport'

const day = (y: number, m: number, d: number) => new Date(y, m - 1, d)

describe('report period presets', () => {
  it('follow a fiscal year starting in July', () => {
    const today = day(2025, 3, 10)
    expect(thisFiscalYear(7, today)).toEqual({ start: '2024-07-01', end: '2025-03-10' })
    expect(lastFiscalYear(7, today)).toEqual({ start: '2023-07-01', end: '2024-06-30' })
    expect(endOfFiscalYear(7, today)).toBe('2025-06-30')
    expect(endOfCalendarYear(today)).toBe('2025-12-31')
  })
  it('use calendar quarters', () => {
    expect(thisQuarter(day(2025, 5, 20))).toEqual({ start: '2025-04-01', end: '2025-05-20' })
    expect(endOfQuarter(day(2025, 5, 20))).toBe('2025-06-30')
    expect(endOfQuarter(day(2025, 12, 1))).toBe('2025-12-31')
  })
  it('write detail dates as MM/DD/YYYY', () => {
    expect(shortUsDate('2025-01-07')).toBe('01/07/2025')
  })
  it.each([
    [100.004, 100, true],
    [100.01, 100, false],
    [0.1 + 0.2, 0.3, true],
  ])('balanced checks compare cents: %s against %s', (a, b, want) => {
    expect(balancedToTheCent(a, b)).toBe(want)
  })
})

describe('comparative columns', () => {
  it.each([
    [[150, 100], 50, '50.0%'],
    [[50, -100], 150, '150.0%'],
    [[75, 0], 75, ''],
    [[1.005, 0], 1.01, ''],
    [[-0.005, 0], 0, ''],
  ])('%j gives change %s and %s', (values, change, pct) => {
    expect(changeOf(values)).toBe(change)
    expect(percentOf(values)).toBe(pct)
  })
  it('totals the columns with missing values as zero', () => {
    expect(totalOf([10.1, 20.2, 30.3])).toBe(60.6)
    expect(totalOf([1, Number.NaN, 2])).toBe(3)
  })
  const reply = (n: number): ComparativeReply => ({
    columns: Array.from({ length: n }, (_, i) => ({ label: `C${i}` })),
    sections: [
      { key: 'income', title: 'Income', lines: [{ account_number: '4000', account_name: 'Sales', values: [1, 2] }], totals: [1, 2] },
      { key: 'cogs', title: 'Cost of Goods Sold', lines: [], totals: [0, 0] },
      { key: 'expenses', title: 'Expenses', lines: [{ account_number: '6000', account_name: ' Rent ', values: [1, 1] }], totals: [1, 1] },
    ],
    subtotals: { gross_profit: [1, 2], net_operating_income: [0, 1], net_income: [0, 1] },
    basis: 'accrual',
  })
  it('offers change columns only for two columns against an earlier period or on the balance sheet', () => {
    expect(hasChangeColumns(reply(2), 'pl', 'prior_year')).toBe(true)
    expect(hasChangeColumns(reply(2), 'pl', 'months')).toBe(false)
    expect(hasTotalColumn(reply(3), 'pl', 'months')).toBe(true)
    expect(hasChangeColumns(reply(3), 'bs', 'months')).toBe(false)
    expect(hasTotalColumn(reply(3), 'bs', 'months')).toBe(false)
  })
  it('leaves out empty sections and their subtotals', () => {
    const labels = comparativeRows(reply(2), 'pl').map((r) => r.label)
    expect(labels).toEqual(['Income', '4000 Sales', 'Total Income', 'Expenses', '6000 Rent', 'Total Expenses', 'Net Operating Income', 'Net Income'])
  })
})

describe('report builder', () => {
  const source: BuilderSource = {
    key: 'invoices', label: 'Invoices', description: '',
    fields: [
      { key: 'customer', label: 'Customer', kind: 'text', groupable: true, filterable: true, aggregatable: false, lookup: 'customers' },
      { key: 'total', label: 'Total', kind: 'currency', groupable: false, filterable: true, aggregatable: true },
    ],
  }
  it('names summary columns after their groupings and totals', () => {
    const q = { ...emptyQuery('invoices'), group_by: ['customer'], aggregates: [{ field: 'total', func: 'sum' as const }, { field: 'total', func: 'avg' as const }] }
    expect(outputColumns(q, source)).toEqual([
      { key: 'customer', label: 'Customer' },
      { key: 'total__sum', label: 'Sum of Total' },
      { key: 'total__average', label: 'Average of Total' },
    ])
    expect(outputColumns({ ...emptyQuery('invoices'), columns: ['total', 'odd'] }, source)).toEqual([
      { key: 'total', label: 'Total' }, { key: 'odd', label: 'odd' },
    ])
  })
  it.each([
    [null, 'currency', '—'],
    ['', 'text', '—'],
    [1234.5, 'currency', '$1,234.50'],
    [1234.567, 'number', '1,234.57'],
    [12345, 'integer', '12345'],
    ['Acme', 'text', 'Acme'],
  ])('shows %j in a %s column as %s', (value, kind, want) => {
    expect(cellText(value, kind)).toBe(want)
  })
  it('reads back what it saves and fills what a definition lacks', () => {
    const q = { ...emptyQuery('invoices'), group_by: ['customer'], start_date: '', limit: 50 }
    const text = definitionText(q)
    expect(Object.keys(JSON.parse(text))).toEqual(['data_source', 'columns', 'filters', 'group_by', 'aggregates', 'sorts', 'start_date', 'end_date', 'limit'])
    expect(JSON.parse(text).start_date).toBeNull()
    expect(queryFromDefinition('{"data_source":"bills"}', 'invoices')).toMatchObject({ data_source: 'bills', columns: [], limit: 1000, start_date: '' })
    expect(queryFromDefinition('not json', 'invoices')).toBeNull()
  })
})

describe('audit trail reading', () => {
  it('names records as the screens do and shows money in its currency', () => {
    const payment = {
      table_name: 'payments', record_id: 27, action: 'INSERT', old_values: null,
      new_values: '{"invoice_id":66,"amount":84250}', record_name: 'INV-1065 on 2026-03-02', currency_code: 'GBP',
      references: [{ field: 'invoice_id', name: 'INV-1065' }],
    }
    expect(recordLabel(payment)).toBe('Customer payment INV-1065 on 2026-03-02')
    const changes = auditChanges(payment)
    expect(changes.find((c) => c.field === 'Invoice')?.text).toBe('INV-1065')
    const amount = changes.find((c) => c.field === 'Amount')?.text ?? ''
    expect(amount).not.toContain('$')
    expect(amount).toMatch(/£|GBP/)
    expect(recordLabel({ table_name: 'journal_entries', record_id: 200, old_values: null, new_values: null, record_name: 'JE-0007' }))
      .toBe('Journal entry JE-0007')
    // A made number is a key: the entry is named by what it posts and its day, as the journal does.
    expect(recordLabel({
      table_name: 'journal_entries', record_id: 201, old_values: null,
      new_values: '{"entry_number":"JE-3F9A01BC","source_type":"bill_payment","entry_date":"2026-12-10"}',
      record_name: 'Bill payment of Dec 10, 2026',
    })).toBe('Bill payment of Dec 10, 2026')
    expect(recordLabel({
      table_name: 'journal_entries', record_id: 202, old_values: '{"entry_number":"1043"}', new_values: null, record_name: '1043',
    })).toBe('Journal entry 1043')
  })
  it.each([
    ['pay_runs', 'total_deductions', 600354.74, '$600,354.74'],
    ['pay_runs', 'total_employer_taxes', 43451.46, '$43,451.46'],
    ['payroll_items', 'federal_tax', 1200, '$1,200.00'],
    ['employees', 'pay_rate', 31.5, '$31.50'],
    ['employees', 'pto_balance', 12.5, '12.5'],
    ['employees', 'employer_match_percent', 4, '4'],
    ['time_entries', 'hours', 7.25, '7.25'],
    ['products', 'quantity_on_hand', 14, '14'],
    ['tax_rates', 'rate', 8.25, '8.25'],
    ['mileage_rates', 'rate', 0.7, '$0.70'],
    ['invoices', 'exchange_rate', 1.27, '1.27'],
  ])('shows %s.%s %j as %s', (table, field, value, want) => {
    const changes = auditChanges({ table_name: table, action: 'INSERT', old_values: null, new_values: JSON.stringify({ [field]: value }) })
    expect(changes[0]?.text).toBe(want)
  })
  it('names a record whose name says its kind once', () => {
    const run = (name: string) => recordLabel({ table_name: 'pay_runs', record_id: 2, old_values: null, new_values: null, record_name: name })
    expect(run('Pay run of 2026-12-18')).toBe('Pay run of 2026-12-18')
    expect(run('Off-cycle pay run of 2026-12-18')).toBe('Off-cycle pay run of 2026-12-18')
    expect(recordLabel({ table_name: 'invoices', record_id: 9, old_values: null, new_values: null, record_name: 'INV-1002' })).toBe('Invoice INV-1002')
  })
  it('lists only the changed fields of a change', () => {
    const r = { action: 'UPDATE', old_values: '{"name":"Cash","is_active":true}', new_values: '{"name":"Petty Cash","is_active":true,"note":""}' }
    expect(auditChanges(r)).toEqual([{ field: 'Name', text: 'Cash → Petty Cash' }])
    expect(auditChanges({ action: 'UPDATE', old_values: '{"a":1}', new_values: '{"a":1}' })).toEqual([])
  })
  it('reads a column that stores JSON text as the record or list it holds, and keeps each day whole', () => {
    const template = JSON.stringify({ line_items: [{ description: 'Room', amount: 10 }], discount_percent: 0 })
    expect(auditChanges({ action: 'INSERT', old_values: null, new_values: JSON.stringify({ template_data: template, next_date: '2025-09-28' }) }))
      .toEqual([{ field: 'Template data', text: 'Line items: 1 line; Discount percent: 0' }, { field: 'Next date', text: 'Sep 28, 2025' }])
    expect(auditChanges({ action: 'INSERT', old_values: null, new_values: '{"memo":"{not json"}' })).toEqual([{ field: 'Memo', text: '{not json' }])
    expect(wholePieces('Next Sep 28, 2025 and Jun 1, 2026')).toEqual([
      { text: 'Next ', whole: false }, { text: 'Sep 28, 2025', whole: true }, { text: ' and ', whole: false }, { text: 'Jun 1, 2026', whole: true },
    ])
    expect(wholePieces('')).toEqual([{ text: '', whole: false }])
  })
  it.each([
    ['Purchase order PO-2026-000123456', ['PO-2026-000123456']],
    ['V-70351-A → V-70351-B', ['V-70351-A', 'V-70351-B']],
    ['Total gross pay: $1,534,307.69 → ($12.00)', ['$1,534,307.69', '($12.00)']],
    ['Amount: £84,250.00 and -€186,400.00', ['£84,250.00', '-€186,400.00']],
    ['Posted Dec 18, 2026 to INV-1065', ['Dec 18, 2026', 'INV-1065']],
  ])('keeps days, document numbers and figures whole in %j', (text, whole) => {
    const pieces = wholePieces(text)
    expect(pieces.map((p) => p.text).join('')).toBe(text)
    expect(pieces.filter((p) => p.whole).map((p) => p.text)).toEqual(whole)
  })
  it('reads deletions, creations and values that are no object', () => {
    expect(auditChanges({ action: 'DELETE', old_values: '{"account_number":"1010"}', new_values: '' })).toEqual([{ field: 'Account number', text: '1010' }])
    expect(auditChanges({ action: 'INSERT', old_values: null, new_values: 'plain text' })).toEqual([{ field: 'Value', text: 'plain text' }])
    expect(auditChanges({ action: 'INSERT', old_values: null, new_values: '{"lines":[1,2],"memo":null}' })).toEqual([
      { field: 'Lines', text: '1, 2' }, { field: 'Memo', text: '—' },
    ])
  })
  it('says fields, ids, amounts, keys, days and nested records in words, never as JSON', () => {
    const logged = JSON.stringify({
      bank_account_id: 1, bank_account_name: 'Business Checking', customer_id: 7, amount: 312.4, payment_method: 'bank_transfer',
      payment_date: '2026-12-07', is_active: true, line_items: [{ description: 'Desk' }], address: { city: 'Reno', zip_code: '89501' },
    })
    expect(auditChanges({ action: 'INSERT', old_values: null, new_values: logged })).toEqual([
      { field: 'Bank account', text: 'Business Checking' }, { field: 'Customer', text: '#7' }, { field: 'Amount', text: '$312.40' },
      { field: 'Payment method', text: 'Bank transfer' }, { field: 'Payment date', text: 'Dec 7, 2026' }, { field: 'Active', text: 'Yes' },
      { field: 'Line items', text: '1 line' }, { field: 'Address', text: 'City: Reno; Zip code: 89501' },
    ])
  })
  it('names an id the screen knows from its lists, and says a one-word status in words', () => {
    const names = auditNames({
      accounts: [{ id: 3, account_number: '1000', name: 'Checking' }], bankAccounts: [{ id: 1, name: 'Business Checking' }],
      customers: [{ id: 7, display_name: 'Harbor Cafe' }], vendors: [{ id: 9, company_name: 'Acme Paper' }],
    })
    const cases: Array<[Record<string, unknown>, string, string]> = [
      [{ bank_account_id: 1 }, 'Bank account', 'Business Checking'],
      [{ bank_account_id: 2 }, 'Bank account', '#2'],
      [{ account_id: 3 }, 'Account', '1000 - Checking'],
      [{ deposit_account_id: 3 }, 'Deposit account', '1000 - Checking'],
      [{ customer_id: 7 }, 'Customer', 'Harbor Cafe'],
      [{ vendor_id: 9, vendor_name: 'Logged Name' }, 'Vendor', 'Logged Name'],
      [{ status: 'finalized' }, 'Status', 'Finalized'],
      [{ pay_type: 'salary' }, 'Pay type', 'Salary'],
      [{ memo: 'finalized' }, 'Memo', 'finalized'],
    ]
    for (const [values, field, text] of cases) {
      expect(auditChanges({ action: 'INSERT', old_values: null, new_values: JSON.stringify(values) }, names)[0]).toEqual({ field, text })
    }
  })
  it('reads stamps as UTC', () => {
    expect(auditInstant('2025-03-02 02:00:00')?.toISOString()).toBe('2025-03-02T02:00:00.000Z')
    expect(auditInstant('2025-03-02T02:00:00+01:00')?.toISOString()).toBe('2025-03-02T01:00:00.000Z')
    expect(auditInstant('garbage')).toBeNull()
  })
  it('sends the From and To days as local day bounds in UTC', () => {
    const from = auditFrom('2025-03-01')!, to = auditTo('2025-03-01')!
    expect(new Date(from.replace(' ', 'T') + 'Z').getTime()).toBe(new Date(2025, 2, 1, 0, 0, 0).getTime())
    expect(new Date(to.replace(' ', 'T') + 'Z').getTime()).toBe(new Date(2025, 2, 1, 23, 59, 59).getTime())
    expect(auditFrom('')).toBeNull()
  })
  it('names a record by its number or name, by the name the screen read, and by its id only when neither is known', () => {
    const known = auditNames({ customers: [{ id: 5, display_name: 'Harbor Bakery' }], bankAccounts: [{ id: 1, name: 'Operating' }] })
    const row = (table_name: string, record_id: number, values: Record<string, unknown> | null) =>
      ({ table_name, record_id, old_values: null, new_values: values ? JSON.stringify(values) : null })
    expect(recordLabel(row('invoices', 9, { invoice_number: 'INV-1002', total: 10 }), known)).toBe('Invoice INV-1002')
    expect(recordLabel(row('accounts', 3, { account_number: '1000', name: 'Checking' }), known)).toBe('Account 1000 - Checking')
    expect(recordLabel(row('customers', 5, null), known)).toBe('Customer Harbor Bakery')
    expect(recordLabel(row('bank_accounts', 1, { current_balance: 5 }), known)).toBe('Bank account Operating')
    expect(recordLabel(row('employees', 2, { first_name: 'Ann', last_name: 'Lee' }), known)).toBe('Employee Ann Lee')
    expect(recordLabel(row('customers', 8, null), known)).toBe('Customer #8')
  })
  it('names a deleted record of every kind by the number or name its old values logged', () => {
    const cases: Array<[string, Record<string, unknown>, string]> = [
      ['sales_orders', { order_number: 'SO-1001', total: 20 }, 'Sales order SO-1001'],
      ['purchase_orders', { po_number: 'PO-0001' }, 'Purchase order PO-0001'],
      ['customer_credits', { credit_number: 'CC-1', amount: 30 }, 'Customer credit CC-1'],
      ['vendor_credits', { credit_number: 'VC-1' }, 'Vendor credit VC-1'],
      ['recurring_bills', { name: 'Rent' }, 'Recurring bill Rent'],
      ['recurring_journal_entries', { name: 'Monthly rent' }, 'Recurring journal entry Monthly rent'],
      ['fixed_assets', { name: 'Van', cost: 24000 }, 'Fixed asset Van'],
      ['bank_rules', { name: 'Fees' }, 'Bank rule Fees'],
      ['import_profiles', { name: 'Shop orders' }, 'Import mapping Shop orders'],
      ['saved_reports', { name: 'Open invoices' }, 'Saved report Open invoices'],
      ['tax_jurisdictions', { name: 'Illinois' }, 'Tax jurisdiction Illinois'],
      ['customer_contacts', { name: 'Sam Reyes' }, 'Customer contact Sam Reyes'],
      ['qbwc_connections', { app_name: 'Shop sync' }, 'Web Connector connection Shop sync'],
      ['attachments', { original_name: 'lease.pdf' }, 'Attachment lease.pdf'],
    ]
    for (const [table_name, values, label] of cases)
      expect(recordLabel({ table_name, record_id: 4, old_values: JSON.stringify(values), new_values: null })).toBe(label)
  })
  it('names work done to the company file and its encryption, with what was done and from what', () => {
    const cases: Array<[string, string, Record<string, unknown> | null, Record<string, unknown>, string, string, string[]]> = [
      ['company_file', 'RESTORE', null, { company_name: 'Harbor Bakery', backup_file: '/home/ann/Books-2026-03-01.db', backup_date: '2026-03-01', books_before_kept_as: 'accounting.db.pre-restore' },
        'Company file Harbor Bakery', 'Restored from a backup', ['Backup file: /home/ann/Books-2026-03-01.db', 'Backup date: Mar 1, 2026']],
      ['company_file', 'REBUILD', null, { rebuilt_from: '/home/ann/books.db', tables_copied: 140, rows_copied: 5200, tables_with_lost_rows: 'none', lost_parts: 0 },
        'Company file', 'Rebuilt from a damaged file', ['Rebuilt from: /home/ann/books.db', 'Tables copied: 140']],
      ['company_file', 'REPAIR', null, { indexes_rebuilt: 'all', books_whole_after: true },
        'Company file', 'Indexes repaired', ['Indexes rebuilt: all', 'Books whole after: Yes']],
      ['encryption_settings', 'UPDATE', { encryption_enabled: false }, { encryption_enabled: true },
        'Encryption', 'Changed', ['Encryption enabled: No → Yes']],
      ['auth_settings', 'UPDATE', { app_password: 'the earlier one' }, { app_password: 'a new one' },
        'App password', 'Changed', ['App password: the earlier one → a new one']],
    ]
    for (const [table_name, action, before, after, label, actionText, lines] of cases) {
      const row = { table_name, record_id: table_name === 'company_file' ? 0 : 1, action, old_values: before ? JSON.stringify(before) : null, new_values: JSON.stringify(after) }
      expect(recordLabel(row)).toBe(label)
      expect(actionLabel(action).label).toBe(actionText)
      const shownLines = auditChanges(row).map((c) => `${c.field}: ${c.text}`)
      for (const line of lines) expect(shownLines).toContain(line)
    }
  })
  it('labels tables and filters by who', () => {
    expect(tableLabel('accounts')).toBe('Account')
    expect(tableLabel('payroll_items')).toBe('Paycheck')
    expect(tableLabel('odd_table')).toBe('Odd table')
    const rows = [{ id: 1, user_id: '', table_name: 'a', action: 'INSERT', timestamp: '' }, { id: 2, user_id: 'Maria', table_name: 'a', action: 'INSERT', timestamp: '' }]
    expect(filterByWho(rows, ' THIS ').map((r) => r.id)).toEqual([1])
    expect(filterByWho(rows, 'mar').map((r) => r.id)).toEqual([2])
  })
  it('says who made a change and where a change made outside a command came from', () => {
    const cases: Array<[string | null, string | null, string]> = [
      [null, null, 'This computer'],
      ['Maria', null, 'Maria'],
      [null, 'IIF import', 'This computer · IIF import'],
      ['ann', 'Scheduled', 'ann · Scheduled'],
    ]
    for (const [user, source, text] of cases) expect(whoText({ user_id: user, source }), `${user}/${source}`).toBe(text)
    const rows = [
      { id: 1, user_id: null, source: 'Depreciation run', table_name: 'journal_entries', action: 'INSERT', timestamp: '' },
      { id: 2, user_id: null, source: null, table_name: 'journal_entries', action: 'INSERT', timestamp: '' },
    ]
    expect(filterByWho(rows, 'depreciation').map((r) => r.id)).toEqual([1])
    expect(filterByWho(rows, 'this computer').map((r) => r.id)).toEqual([1, 2])
  })
})

describe('general ledger pages and grouped lists', () => {
  const entry = (n: number) => ({ entry_date: '2025-01-01', entry_number: `JE-${n}`, description: '', debit: n, credit: 0, running_balance: n })
  it('continues an account across pages', () => {
    const first: GeneralLedgerPage = { start_date: 's', end_date: 'e', total_lines: 4, next_offset: 2,
      accounts: [{ account_number: '1000', account_name: 'Cash', opening_balance: 0, closing_balance: 10, entries: [entry(1), entry(2)] }] }
    const second: GeneralLedgerPage = { start_date: 's', end_date: 'e', total_lines: 4, next_offset: null,
      accounts: [{ account_number: '1000', account_name: 'Cash', opening_balance: 0, closing_balance: 10, entries: [entry(3)] },
        { account_number: '2000', account_name: 'AP', opening_balance: 0, closing_balance: 4, entries: [entry(4)] }] }
    const merged = appendLedgerPage(first, second)
    expect(merged.accounts.map((a) => [a.account_number, a.entries.length])).toEqual([['1000', 3], ['2000', 1]])
    expect(ledgerLineCount(merged)).toBe(4)
    expect(merged.next_offset).toBeNull()
    expect(first.accounts[0].entries.length).toBe(2)
  })
  it('gathers interleaved rows by their group label in first-seen order', () => {
    const row = (group: string, debit: number) => ({ group, entry_date: '', account_number: '', account_name: '', description: '', source_type: '', debit, credit: 0 })
    const g = groupTransactionRows([row('1000 Cash', 1), row('4000 Sales', 2), row('1000 Cash', 0.1), row('4000 Sales', 0.2)])
    expect(g.map((x) => [x.label, x.rows.length, x.debit])).toEqual([['1000 Cash', 2, 1.1], ['4000 Sales', 2, 2.2]])
  })
  it('filters and sorts vendors', () => {
    const v = (id: number, name: string, total: number) => ({ vendor_id: id, vendor_name: name, bill_count: 1, total_amount: total, paid_amount: 0, outstanding: 0 })
    const rows = [v(1, 'beta', 50), v(2, 'Alpha', 150), v(3, 'ALPINE', 100)]
    expect(shownVendors(rows, ' alp', 100, 'total', 'desc').map((x) => x.vendor_id)).toEqual([2, 3])
    expect(shownVendors(rows, '', null, 'name', 'asc').map((x) => x.vendor_id)).toEqual([2, 3, 1])
    expect(nextVendorSort({ key: 'total', dir: 'desc' }, 'name')).toEqual({ key: 'name', dir: 'asc' })
    expect(nextVendorSort({ key: 'name', dir: 'asc' }, 'name')).toEqual({ key: 'name', dir: 'desc' })
    expect(nextVendorSort({ key: 'name', dir: 'asc' }, 'paid')).toEqual({ key: 'paid', dir: 'desc' })
  })
})

// A few elements with just what the export reads of the page.
function el(tag: string, text = '', attrs: Record<string, string> = {}): any {
  return { tagName: tag.toUpperCase(), textContent: text, parentElement: null, nextElementSibling: null, getAttribute: (k: string) => attrs[k] ?? null }
}
function fakeReport() {
  const h2 = el('h2', 'Profit & Loss'), p1 = el('p', 'January 1, 2025 - March 31, 2025'), p2 = el('p', 'Cash basis')
  h2.nextElementSibling = p1; p1.nextElementSibling = p2; p2.nextElementSibling = el('table')
  const tbody = el('tbody'), tfoot = el('tfoot')
  const tr = (section: any, cells: string[]) => ({ parentElement: section, querySelectorAll: () => cells.map((c) => el('td', c)) })
  const table = { querySelectorAll: () => [tr(tbody, ['4000 Sales', '$10.00']), tr(tfoot, ['Total Revenue', '$10.00'])] }
  const line = el('div', 'Net Income $10.00', { 'data-csv-line': 'Net Income', 'data-csv-value': '$10.00' })
  return {
    querySelector: (s: string) => (s === 'h2' ? h2 : null),
    querySelectorAll: (s: string) => (s === 'table' ? [table] : [line]),
  } as unknown as Element
}

describe('report export rows', () => {
  it('reads the company, the heading, its paragraphs, the table and the export lines', () => {
    const rows = collectReportRows(fakeReport(), 'Acme')
    expect(rows.map((r) => [r.cells.join('|'), r.bold])).toEqual([
      ['Acme', true], ['Profit & Loss', true], ['January 1, 2025 - March 31, 2025', false], ['Cash basis', false], ['', false],
      ['4000 Sales|$10.00', false], ['Total Revenue|$10.00', true], ['', false], ['Net Income|$10.00', true],
    ])
  })
})

import { payRunNamedText } from '../src/stores/payRuns'

describe('the audit trail and the transaction report in words', () => {
  it('says rules, flags, ids and pay runs as a person reads them', () => {
    const names = auditNames({ jurisdictions: [{ id: 1, name: 'Maryland' }] })
    const cases: Array<[string, Record<string, unknown>, string[]]> = [
      ['employees', { overtime_rule: 'weekly_40', is_active: 1 }, ['Overtime rule: Weekly (over 40 hours)', 'Active: Yes']],
      ['local_tax_definitions', { id: 1, is_active: 0, jurisdiction_id: 1 }, ['Active: No', 'Jurisdiction: Maryland']],
      ['pay_runs', { pay_run_number: 'PR-0C25A35F', pay_date: '2026-12-19' }, ['Pay date: Dec 19, 2026']],
      ['journal_entry_lines', { description: 'Wages - Pay Run PR-0C25A35F', entry_date: '2026-12-19' },
        ['Description: Wages - Pay run of Dec 19, 2026', 'Entry date: Dec 19, 2026']],
      // A count is no flag: only 0 and 1 of a yes/no field read as words.
      ['employees', { allowances: 1, federal_allowances: 2 }, ['Allowances: 1', 'Federal allowances: 2']],
    ]
    for (const [table_name, values, lines] of cases) {
      const shown = auditChanges({ table_name, action: 'INSERT', old_values: null, new_values: JSON.stringify(values) }, names)
        .map((c) => `${c.field}: ${c.text}`)
      expect(shown, table_name).toEqual(lines)
    }
    expect(recordLabel({ table_name: 'pay_runs', record_id: 4, old_values: null, new_values: JSON.stringify({ pay_run_number: 'PR-0C25A35F', pay_date: '2026-12-19' }) }))
      .toBe('Pay run of Dec 19, 2026')
  })

  it('names a pay run in a posting text by the day it pays', () => {
    const cases: Array<[string, string | null, string]> = [
      ['Net Pay - Pay Run PR-0C25A35F', '2026-12-19', 'Net Pay - Pay run of Dec 19, 2026'],
      ['Payroll Tax Liabilities - Pay Run PR-00AB12CD', '2027-01-02', 'Payroll Tax Liabilities - Pay run of Jan 2, 2027'],
      ['Pay Run PR-0C25A35F', null, 'Pay Run PR-0C25A35F'],
      ['Flour for the Pay Run party', '2026-12-19', 'Flour for the Pay Run party'],
    ]
    for (const [text, day, want] of cases) expect(payRunNamedText(text, day)).toBe(want)
  })
})
