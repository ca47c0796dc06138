// What the order importer shows about a file before and after an import, and
// the guesses it makes from a file's column names. Pure functions: the screens
// hold the state. The texts are the screens' own; counts are shown as given.
import { decodeWindows1252 } from '../stores/bankStatementText'

/** One document of a grouped preview, as the screen reads it. */
export interface GroupedDocument {
  group_key: string
  document_number?: string
  document_date?: string
  customer_name?: string
  vendor_name?: string
  lines: unknown[]
  total: number
  problems: string[]
  already_imported: boolean
}

/** The reply of preview_grouped_import. */
export interface GroupedPreview {
  documents: GroupedDocument[]
  skipped: number
  unkeyed_rows: number
  total_rows: number
  /** Lines of account details above the header row, passed over. */
  lines_above_header?: number
}

/** The reply of run_grouped_import. */
export interface GroupedResult {
  imported: number
  skipped: number
  skipped_keys: string[]
  failed: number
  errors: string[]
  created_ids: number[]
  warnings: string[]
}

export type DocumentTone = 'problem' | 'already' | 'ready'

/** A previewed document's status cell: its problems, else already imported, else ready. */
export function groupedDocumentStatus(doc: GroupedDocument): { text: string; tone: DocumentTone } {
  if (doc.problems.length > 0) return { text: doc.problems.join('; '), tone: 'problem' }
  if (doc.already_imported) return { text: 'Already imported on an earlier run — left alone', tone: 'already' }
  return { text: 'Ready', tone: 'ready' }
}

/** The documents an import would create: no problems and not imported before. */
export function importableDocumentCount(preview: GroupedPreview | null): number {
  if (!preview) return 0
  return preview.documents.filter((d) => d.problems.length === 0 && !d.already_imported).length
}

/** The sentences above the preview table, in order; the last always says nothing is saved yet. */
export function groupedPreviewSummary(preview: GroupedPreview, column: string): string[] {
  const out = [`${preview.documents.length} document(s) from ${preview.total_rows} rows.`]
  if (preview.lines_above_header)
    out.push(
      `The column names are on line ${preview.lines_above_header + 1}; the ${preview.lines_above_header} line(s) above them were passed over.`,
    )
  if (preview.skipped) out.push(`${preview.skipped} row(s) skipped by the filter.`)
  if (preview.unkeyed_rows)
    out.push(`${preview.unkeyed_rows} row(s) have nothing in the grouping column ("${column}") and were left out.`)
  const already = preview.documents.filter((d) => d.already_imported).length
  if (already) {
    const one = already === 1
    out.push(
      `${already} of them ${one ? 'was' : 'were'} already imported on an earlier run and will be left alone. ` +
        `An order is recognised by its value in the grouping column ("${column}"), shown under Key — if ` +
        `${one ? 'this is a new order' : 'these are new orders'}, that column is not unique to each order: ` +
        'group by the order number and preview again.',
    )
  }
  if (preview.documents.length === 0)
    out.push(
      'No documents were found. Check that the grouping column is the one that identifies each order — usually ' +
        'the order number — and that it has a value on every row.',
    )
  out.push('Nothing has been saved yet.')
  return out
}

/** The notes under an import's counts, one paragraph each. */
export function groupedResultNotes(result: GroupedResult): string[] {
  const out: string[] = []
  if (result.skipped) {
    const keys = result.skipped_keys.length ? ` (${result.skipped_keys.join(', ')})` : ''
    out.push(`${result.skipped} already imported on an earlier run and left alone${keys}.`)
  }
  if (result.imported === 0 && result.failed === 0)
    out.push(
      result.skipped
        ? 'Nothing new was imported: every document in this file had been brought in before, judged by its value in ' +
            'the grouping column. If this is a different order that happens to share that value, group by a column ' +
            'that is unique to each order and preview again.'
        : 'Nothing was imported: the file yielded no documents.',
    )
  return out
}

/** A file's bytes as text: UTF-8 when they are valid UTF-8 (a byte-order mark dropped), else Windows-1252. */
export function decodeImportText(bytes: Uint8Array): string {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes)
  } catch {
    return decodeWindows1252(bytes)
  }
}

// --- reading a file for the order importer's preview ---------------------------

/** The header and up to 39 rows of a CSV text; throws "The file is empty." when no line has content. */
export function readOrderFile(text: string): { header: string[]; rows: string[][] } {
  // LF, CR LF and a lone CR each end a line, as the program's readers cut them.
  const lines = text.split(/\r\n|\r|\n/).filter((l) => l.trim() !== '')
  if (lines.length === 0) throw new Error('The file is empty.')
  return { header: splitCsvLine(lines[0]), rows: lines.slice(1, 40).map(splitCsvLine) }
}

/** One CSV line split at commas outside double quotes; "" inside quotes is one quote. */
export function splitCsvLine(line: string): string[] {
  const out: string[] = []
  let cell = ''
  let quoted = false
  for (let i = 0; i < line.length; i++) {
    const c = line[i]
    if (quoted) {
      if (c === '"' && line[i + 1] === '"') {
        cell += '"'
        i++
      } else if (c === '"') quoted = false
      else cell += c
    } else if (c === '"') quoted = true
    else if (c === ',') {
      out.push(cell)
      cell = ''
    } else cell += c
  }
  out.push(cell)
  return out
}

// --- guessing from column names ----------------------------------------------------

const ORDER_NAMES = new Set(
  (
    'ordernumber orderno ordernum orderid order salesorder salesordernumber sonumber sono sonum so docid docnumber ' +
    'docno documentnumber documentid document invoicenumber invoiceno invoicenum invoiceid invoice inv po ponumber ' +
    'pono ponum purchaseorder purchaseordernumber transactionid transactionnumber reference refno ref'
  ).split(' '),
)

/** Whether a column name reads as an order or document number ("Order #", "SO_No"; not "Ordered"). */
export function isOrderNumberColumn(name: string): boolean {
  const n = name.toLowerCase().replace(/[\s_\-#.]/g, '')
  if (ORDER_NAMES.has(n)) return true
  return ['order', 'invoice', 'document', 'doc', 'so', 'po'].some((w) => n.includes(w)) && /(number|num|no|id)$/.test(n)
}

/**
 * The columns likely to tie rows into documents, best first: with fewer than two rows every column; otherwise
 * the columns with a value whose values repeat. Order-number names first, then more distinct values first.
 */
export function groupingCandidates(header: string[], rows: string[][]): string[] {
  const distinct = header.map((_, i) => new Set(rows.map((r) => (r[i] ?? '').trim()).filter((v) => v !== '')).size)
  const picked = header
    .map((name, i) => ({ name, i, n: distinct[i] }))
    .filter((c) => rows.length < 2 || (c.n >= 1 && c.n < rows.length))
  const tier = (c: { name: string; n: number }) => (isOrderNumberColumn(c.name) ? 0 : c.n > 1 ? 1 : 2)
  return picked
    .sort((a, b) => tier(a) - tier(b) || (tier(a) === 1 ? b.n - a.n : 0) || a.i - b.i)
    .map((c) => c.name)
}

/** The grouping column to start with: the guessed document number column, else the best candidate, else none. */
export function defaultGroupingColumn(documentNumberColumns: string[], header: string[], candidates: string[]): string {
  return documentNumberColumns.find((c) => header.includes(c)) ?? candidates[0] ?? ''
}

/** Names (normalised) that suggest each field, as whole names first, then as parts of names. */
export const FIELD_SYNONYMS: Record<string, string[]> = {
  document_number: ['number', 'docnumber', 'orderno', 'invoiceno', 'reference'],
  document_date: ['date', 'orderdate', 'invoicedate', 'docdate'],
  due_date: ['duedate', 'due'],
  customer_name: ['customer', 'client', 'account', 'billto', 'company'],
  vendor_name: ['vendor', 'supplier', 'payee', 'manufacturer'],
  contact_name: ['contact', 'attn', 'attention', 'contactname'],
  email: ['email', 'emailaddress'],
  phone: ['phone', 'telephone', 'tel'],
  billing_address_line1: ['billaddr', 'billingaddress', 'address', 'addr1', 'baddr'],
  billing_address_line2: ['billaddr2', 'addr2', 'baddr2'],
  billing_city: ['billcity', 'city', 'bcity'],
  billing_state: ['billstate', 'state', 'bstate'],
  billing_postal_code: ['billzip', 'zip', 'postalcode', 'bzip'],
  shipping_address_line1: ['shipaddr', 'shippingaddress', 'saddr', 'shipto'],
  shipping_address_line2: ['shipaddr2', 'saddr2'],
  shipping_city: ['shipcity', 'scity'],
  shipping_state: ['shipstate', 'sstate'],
  shipping_postal_code: ['shipzip', 'szip'],
  vendor_item_number: ['vendorsku', 'vendoritem', 'supplieritem', 'mfgnum'],
  customer_po_number: ['ponum', 'po', 'customerpo', 'yourref'],
  expected_date: ['expecteddate', 'needinhanddate', 'needinhand', 'shipdate', 'requireddate', 'wanteddate', 'duedatein'],
  ship_via: ['shipvia', 'shipmethod', 'shippingmethod', 'carrier', 'freightvia'],
  notes: ['notes', 'memo', 'comment'],
  terms: ['terms', 'payterms'],
  description: ['description', 'item', 'productname', 'desc'],
  quantity: ['qty', 'quantity', 'ordered'],
  unit_price: ['price', 'unitprice', 'rate', 'cost'],
  discount_percent: ['discount', 'disc'],
  product_sku: ['sku', 'itemnum', 'itemnumber', 'partnumber'],
}

/** Each field's guessed column (one at most) from the header; the order-number column wins document_number. */
export function guessColumns(header: string[]): Record<string, string[]> {
  const norm = header.map((h) => h.toLowerCase().replace(/[\s_-]/g, ''))
  const out: Record<string, string[]> = {}
  for (const [field, words] of Object.entries(FIELD_SYNONYMS)) {
    let i = norm.findIndex((n) => words.includes(n))
    if (i < 0) i = norm.findIndex((n) => words.some((w) => n.includes(w)))
    if (i >= 0) out[field] = [header[i]]
  }
  const order = header.find(isOrderNumberColumn)
  if (order !== undefined) out.document_number = [order]
  return out
}

/** The amber warning under the grouping column, or '' when the grouping looks sound. */
export function groupingWarning(column: string, documentNumberColumns: string[]): string {
  if (!column) return ''
  const numbers = documentNumberColumns.filter((c) => c !== '')
  if (numbers.length > 0 && !numbers.includes(column))
    return (
      `Rows are grouped by "${column}", but the order number comes from "${numbers.join(' + ')}". Each order is ` +
      `remembered by its value in the grouping column, so if "${column}" can be the same for two orders (a yes/no ` +
      'flag, a status, a date, a customer), the second will be left alone as "already imported". Group by the ' +
      `order-number column unless each order really has its own value in "${column}".`
    )
  if (numbers.length === 0 && !isOrderNumberColumn(column))
    return (
      `Rows are grouped by "${column}". Each order is remembered by its value in this column, so it must be ` +
      'different for every order — usually the order number. If two orders can share a value here, the second ' +
      'will be left alone as "already imported".'
    )
  return ''
}
