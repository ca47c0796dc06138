import { describe, expect, it } from 'vitest'
import {
  decodeImportText, defaultGroupingColumn, groupedDocumentStatus, groupedPreviewSummary, groupedResultNotes,
  groupingCandidates, groupingWarning, guessColumns, importableDocumentCount, isOrderNumberColumn, readOrderFile,
  type GroupedDocument, type GroupedPreview, type GroupedResult,
} from '../src/composables/useImportSummary'
import {
  defaultIifOptions, iifAccountsNeedingMatching, iifImportParts, iifImportQuestion, iifNewAccounts, iifResultLines, iifStatusLine,
  iifWillCreate, needMatchingText, type IifAccount, type IifPreview, type IifResult,
} from '../src/views/import/iifRules'
import { outcomeLink, outcomeStatus, scheduleOptions, type QbwcOutcome } from '../src/views/import/connectorRules'
import { buildSpec, setupFromSpec } from '../src/views/import/orderFields'
import { buildStartingMapping, type ParsedFile } from '../src/views/import/dataImportRules'

const doc = (over: Partial<GroupedDocument> = {}): GroupedDocument => ({
  group_key: 'A', lines: [{}], total: 10, problems: [], already_imported: false, ...over,
})
const preview = (documents: GroupedDocument[], over: Partial<GroupedPreview> = {}): GroupedPreview => ({
  documents, skipped: 0, unkeyed_rows: 0, total_rows: 3, ...over,
})

describe('order-number test and guessing', () => {
  it.each([
    ['Order #', true], ['SO_No', true], ['Ordered', false], ['Invoice ID', true], ['PO Number', true],
    ['Doc.No', true], ['Customer', false], ['Ref', true], ['Sold', false],
  ])('%s → %s', (name, passes) => expect(isOrderNumberColumn(name)).toBe(passes))

  it('"Order #" becomes the document number and the default grouping column', () => {
    const header = ['Customer', 'Order #', 'Date', 'Item', 'Qty', 'Price', 'Discount']
    const guessed = guessColumns(header)
    expect(guessed).toMatchObject({
      document_number: ['Order #'], customer_name: ['Customer'], document_date: ['Date'], description: ['Item'],
      quantity: ['Qty'], unit_price: ['Price'], discount_percent: ['Discount'],
    })
    expect(guessed.customer_po_number).toBeUndefined()
    const rows = [['Acme', '1', 'x'], ['Acme', '1', 'y'], ['Bee', '2', 'z']]
    expect(defaultGroupingColumn(guessed.document_number, header, groupingCandidates(header, rows))).toBe('Order #')
    // Without a number column: the best candidate, else none.
    expect(defaultGroupingColumn([], header, ['Customer'])).toBe('Customer')
    expect(defaultGroupingColumn(['Gone'], header, [])).toBe('')
  })

  it('whole-name synonyms win over a name that only contains one', () => {
    expect(guessColumns(['Ship Date', 'Order Date']).document_date).toEqual(['Order Date'])
    expect(guessColumns(['Invoice Date Due']).document_date).toEqual(['Invoice Date Due'])
  })
})

describe('grouping candidates', () => {
  it('offers every column when the file has one data row', () => {
    expect(groupingCandidates(['A', 'B', 'C'], [['1', '', 'x']])).toEqual(['A', 'B', 'C'])
  })
  it('keeps repeating columns: order numbers first, then most distinct values, ties in file order', () => {
    const header = ['Status', 'Customer', 'Line', 'Order No', 'Blank', 'Region']
    const rows = [
      ['open', 'Acme', '1', '10', '', 'N'],
      ['open', 'Acme', '2', '10', '', 'S'],
      ['open', 'Bee', '3', '11', '', 'N'],
      ['open', 'Cat', '4', '12', '', 'S'],
    ]
    // Line has all-distinct values (not a candidate); Blank has none.
    expect(groupingCandidates(header, rows)).toEqual(['Order No', 'Customer', 'Region', 'Status'])
  })
})

describe('grouping warnings', () => {
  it('none without a column, or grouping by the number column or an order-number name', () => {
    expect(groupingWarning('', ['Order #'])).toBe('')
    expect(groupingWarning('Order #', ['Order #'])).toBe('')
    expect(groupingWarning('SO_No', [])).toBe('')
  })
  it('names the number columns when grouping by another one', () => {
    expect(groupingWarning('Customer', ['Prefix', 'Num'])).toMatch(
      /^Rows are grouped by "Customer", but the order number comes from "Prefix \+ Num"\. .* own value in "Customer"\.$/,
    )
  })
  it('asks for a unique column when there is no number column', () => {
    expect(groupingWarning('Date', [''])).toMatch(/^Rows are grouped by "Date"\. Each order is remembered .* "already imported"\.$/)
  })
})

describe('grouped preview and result texts', () => {
  it('document status and the importable count', () => {
    expect(groupedDocumentStatus(doc({ problems: ['No date', 'No customer'], already_imported: true }))).toEqual({ text: 'No date; No customer', tone: 'problem' })
    expect(groupedDocumentStatus(doc({ already_imported: true }))).toEqual({ text: 'Already imported on an earlier run — left alone', tone: 'already' })
    expect(groupedDocumentStatus(doc())).toEqual({ text: 'Ready', tone: 'ready' })
    expect(importableDocumentCount(preview([doc(), doc({ problems: ['x'] }), doc({ already_imported: true })]))).toBe(1)
    expect(importableDocumentCount(null)).toBe(0)
  })

  it('summary sentences in order, singular and plural', () => {
    const one = groupedPreviewSummary(preview([doc({ already_imported: true }), doc()], { skipped: 2, unkeyed_rows: 1, total_rows: 6 }), 'Order #')
    expect(one).toEqual([
      '2 document(s) from 6 rows.',
      '2 row(s) skipped by the filter.',
      '1 row(s) have nothing in the grouping column ("Order #") and were left out.',
      '1 of them was already imported on an earlier run and will be left alone. An order is recognised by its value in the grouping column ("Order #"), shown under Key — if this is a new order, that column is not unique to each order: group by the order number and preview again.',
      'Nothing has been saved yet.',
    ])
    const two = groupedPreviewSummary(preview([doc({ already_imported: true }), doc({ already_imported: true })]), 'Key')
    expect(two[1]).toMatch(/^2 of them were already imported .* if these are new orders, /)
    const none = groupedPreviewSummary(preview([]), 'Key')
    expect(none).toEqual([
      '0 document(s) from 3 rows.',
      'No documents were found. Check that the grouping column is the one that identifies each order — usually the order number — and that it has a value on every row.',
      'Nothing has been saved yet.',
    ])
  })

  it('result notes', () => {
    const r = (over: Partial<GroupedResult>): GroupedResult => ({ imported: 0, skipped: 0, skipped_keys: [], failed: 0, errors: [], created_ids: [], warnings: [], ...over })
    expect(groupedResultNotes(r({ imported: 2 }))).toEqual([])
    expect(groupedResultNotes(r({ skipped: 2, skipped_keys: ['1001', '1002'] }))).toEqual([
      '2 already imported on an earlier run and left alone (1001, 1002).',
      expect.stringMatching(/^Nothing new was imported: every document in this file had been brought in before/),
    ])
    expect(groupedResultNotes(r({ imported: 1, skipped: 1 }))).toEqual(['1 already imported on an earlier run and left alone.'])
    expect(groupedResultNotes(r({}))).toEqual(['Nothing was imported: the file yielded no documents.'])
    expect(groupedResultNotes(r({ failed: 1 }))).toEqual([])
  })
})

describe('reading files', () => {
  it('decodes Windows-1252 bytes with accents, and UTF-8', () => {
    expect(decodeImportText(new Uint8Array([0x43, 0x61, 0x66, 0xe9, 0x20, 0x80, 0x35, 0x20, 0x93, 0x41, 0x94]))).toBe('Café €5 “A”')
    expect(decodeImportText(new TextEncoder().encode('Café Müller €'))).toBe('Café Müller €')
    expect(decodeImportText(new Uint8Array([0xef, 0xbb, 0xbf, 0x41]))).toBe('A')
  })
  it('reads the header and up to 39 rows; quoted commas and doubled quotes', () => {
    const text = 'A,B\r\n\r\n"x, y","say ""hi"""\n' + Array.from({ length: 45 }, (_, i) => `${i},z`).join('\n')
    const read = readOrderFile(text)
    expect(read.header).toEqual(['A', 'B'])
    expect(read.rows[0]).toEqual(['x, y', 'say "hi"'])
    expect(read.rows).toHaveLength(39)
  })
  it('cuts lines at CR LF, LF and a lone CR alike', () => {
    for (const text of ['A,B\r1,2\r3,4\r\n', 'A,B\r\n1,2\n3,4\r', 'A,B\n1,2\n3,4\n']) {
      expect(readOrderFile(text)).toEqual({ header: ['A', 'B'], rows: [['1', '2'], ['3', '4']] })
    }
  })
  it('a file of blank lines is empty', () => {
    expect(() => readOrderFile('\n  \r\n\n')).toThrow('The file is empty.')
  })
})

describe('order import settings', () => {
  it('combined columns keep their join text; item details become one attributes mapping; a saved spec reads back', () => {
    const setup = {
      groupBy: 'Order #', kind: 'purchase_order' as const, kindColumn: '', kindValues: ' 11, ,13 ',
      columns: { contact_name: ['First', 'Last'], customer_name: ['Customer'], vendor_name: ['Vendor'], description: ['Item'] },
      attributes: ['Color', 'Size'], joinText: ' ', createParties: true, createProducts: false,
    }
    const spec = buildSpec(setup)
    expect(spec.kind_column).toBeNull()
    expect(spec.kind_values).toEqual(['11', '13'])
    // Purchase orders leave the customer out.
    expect(spec.header_fields).toEqual([
      { field: 'vendor_name', columns: ['Vendor'], separator: ' ', as_attributes: false },
      { field: 'contact_name', columns: ['First', 'Last'], separator: ' ', as_attributes: false },
    ])
    expect(spec.line_fields.at(-1)).toEqual({ field: 'attributes', columns: ['Color', 'Size'], separator: '; ', as_attributes: true })
    const back = setupFromSpec({ ...spec, header_fields: [{ ...spec.header_fields[1], separator: ' / ' }] })
    expect(back).toMatchObject({ joinText: ' / ', attributes: ['Color', 'Size'], kindValues: '11, 13', columns: { contact_name: ['First', 'Last'] } })
  })
})

describe('data import starting mapping', () => {
  const file: ParsedFile = {
    headers: ['Name', 'EMAIL', 'Balance'], rows: [], total_rows: 1,
    suggested_mappings: [{ source_index: 0, target_field: 'name' }, { source_index: 2, target_field: 'opening_balance' }],
    suggested_entity: 'customers',
  }
  const templates = [{ vendor_name: 'QuickBooks', entity_type: 'customers', header_mappings: [{ source_index: 0, source_header: 'Email', target_field: 'email' }] }]
  it('takes the suggestions for the suggested type, never the opening balance', () => {
    expect(buildStartingMapping(file, 'customers', 'customers', null, templates)).toEqual({ 0: 'name' })
  })
  it('matches a template by header whatever its case, else falls back to the suggestions', () => {
    expect(buildStartingMapping(file, 'vendors', 'customers', 'QuickBooks', templates)).toEqual({ 1: 'email' })
    expect(buildStartingMapping(file, 'vendors', 'customers', 'Wave', templates)).toEqual({ 0: 'name' })
    expect(buildStartingMapping(file, 'vendors', 'customers', null, templates)).toEqual({})
  })
})

describe('IIF sums', () => {
  const account = (over: Partial<IifAccount>): IifAccount => ({
    name: 'X', iif_type: null, iif_number: null, account_id: null, account_label: null, matched_by: null, uses: 1, can_create: false, ...over,
  })
  const p: IifPreview = {
    accounts: [
      account({ name: 'Sales', account_id: 4, matched_by: 'name' }),
      account({ name: 'New Income', matched_by: 'create', can_create: true }),
      account({ name: 'Odd', can_create: true }),
      account({ name: 'Unused', uses: 0 }),
    ],
    customers: { new_names: ['Zed'] },
    vendors: { new_names: ['V1', 'V2'] },
    items: { new_names: ['Mug'] },
    transactions: [
      { index: 1, trns_type: 'INVOICE', becomes: 'invoice', date: '2026-01-02', number: '7', name: 'Zed', amount: 5, status: 'ready', message: null },
      { index: 2, trns_type: 'GENERAL JOURNAL', becomes: 'journal_entry', date: '', number: null, name: null, amount: 1, status: 'problem', message: 'Does not balance' },
    ],
    warnings: [],
  }
  it('what will be created follows the options, singular for one', () => {
    const o = { ...defaultIifOptions(), create_missing_accounts: true, create_missing_items: true }
    expect(iifWillCreate(p, o)).toEqual(['1 account', '2 vendors', '1 customer', '1 item'])
    expect(iifWillCreate(p, defaultIifOptions())).toEqual(['2 vendors', '1 customer'])
    expect(iifImportParts(p, defaultIifOptions())).toEqual(['1 transaction(s)', '2 vendors', '1 customer'])
  })
  it('the question says the transactions post, except orders', () => {
    const o = defaultIifOptions()
    const order = (index: number, becomes: string) => ({ ...p.transactions[0], index, becomes })
    expect(iifImportQuestion(p, o)).toBe('Import 1 transaction(s), 2 vendors, 1 customer? The transactions post to your books.')
    expect(iifImportQuestion({ ...p, transactions: [...p.transactions, order(3, 'sales_order')] }, o))
      .toBe('Import 2 transaction(s), 2 vendors, 1 customer? The transactions post to your books, except orders.')
    expect(iifImportQuestion({ ...p, transactions: [order(1, 'purchase_order')] }, o))
      .toBe("Import 1 transaction(s), 2 vendors, 1 customer? Orders don't post to your books.")
    expect(iifImportQuestion({ ...p, transactions: [p.transactions[1]] }, o)).toBe('Import 2 vendors, 1 customer?')
  })
  it('accounts needing matching and the new accounts', () => {
    expect(iifAccountsNeedingMatching(p).map((a) => a.name)).toEqual(['Odd'])
    expect(iifNewAccounts(p, defaultIifOptions()).map((a) => a.name)).toEqual(['New Income', 'Odd'])
    expect(iifNewAccounts(p, { ...defaultIifOptions(), create_missing_accounts: true }).map((a) => a.name)).toEqual(['New Income'])
    expect(needMatchingText(1)).toBe('1 account needs matching — choose the account here it posts to.')
    expect(needMatchingText(2)).toBe('2 accounts need matching — choose the account here each one posts to.')
  })
  it('status line and result sentences', () => {
    expect(iifStatusLine(p)).toBe('1 ready · 1 need attention')
    // The payments note only when the rows not imported include payments.
    const skipped = (index: number, trns_type: string) => ({ ...p.transactions[0], index, trns_type, becomes: 'skip', status: 'skipped' })
    expect(iifStatusLine({ ...p, transactions: [skipped(1, 'ESTIMATE'), skipped(2, 'INVENTORY ADJUST')] })).toBe('0 ready · 2 not imported')
    expect(iifStatusLine({ ...p, transactions: [skipped(1, 'ESTIMATE'), skipped(2, 'BILLPMT')] }))
      .toBe('0 ready · 2 not imported (payments are recorded on their invoice or bill here)')
    const r = (over: Partial<IifResult>): IifResult => ({
      imported: 0, already_imported: 0, skipped: 0, errors: [], warnings: [], customers_created: 0, vendors_created: 0, items_created: 0, accounts_created: 0, created: [], ...over,
    })
    expect(iifResultLines(r({ imported: 1, skipped: 1, customers_created: 1 }))).toEqual(['1 transaction(s) imported, 1 not imported.', 'Added 1 customer.'])
    expect(iifResultLines(r({ already_imported: 2 }))).toEqual(['0 transaction(s) imported, 2 already here.', 'Nothing new: everything in the file is already here.'])
    expect(iifResultLines(r({ errors: ['x'] }))).toEqual([])
  })
})

describe('Web Connector cells', () => {
  const o = (status_code: number, message: string): QbwcOutcome => ({ request: 'InvoiceAddRq', kind: 'invoice', id: 3, label: 'Invoice 1', status_code, message })
  it.each([
    [0, 'Status OK', 'Done', 'green'],
    [0, 'Already added on an earlier sync.', 'Already added on an earlier sync.', 'green'],
    [500, 'Not found', 'Not found (500)', 'grey'],
    [3000, 'Bad ref', 'Bad ref (3000)', 'red'],
    [3100, 'Name in use', 'Name in use (3100)', 'red'],
  ])('code %i "%s" → %s', (code, message, text, tone) => expect(outcomeStatus(o(code, message))).toEqual({ text, tone }))
  it('links and schedules', () => {
    expect(outcomeLink(o(0, ''))).toBe('/invoices/3')
    expect(outcomeLink({ ...o(0, ''), kind: 'item' })).toBeNull()
    expect(outcomeLink({ ...o(0, ''), id: null })).toBeNull()
    expect(scheduleOptions(10).at(-1)).toEqual({ minutes: 10, label: 'Every 10 minutes' })
    expect(scheduleOptions(15)).toHaveLength(5)
    expect(scheduleOptions(null)[0].label).toBe('Only when I press Sync now')
  })
})
