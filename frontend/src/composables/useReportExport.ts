// Rows of a rendered report for CSV and spreadsheet export.

export interface ExportRow {
  cells: string[]
  bold: boolean
}

/** The attribute that marks an element as one "label, value" line of the export. */
export const CSV_LINE_ATTR = 'data-csv-line'

function clean(text: string | null | undefined): string {
  return (text ?? '').replace(/\s+/g, ' ').trim()
}

function separate(rows: ExportRow[]) {
  const last = rows[rows.length - 1]
  if (last && !(last.cells.length === 0 || (last.cells.length === 1 && last.cells[0] === ''))) {
    rows.push({ cells: [], bold: false })
  }
}

/** The attribute that marks an element before a table as a line of the table's heading on paper. */
export const PAPER_LINE_ATTR = 'data-paper-line'

/**
 * What stands before a table among its siblings, up to the table before it,
 * as paper shows it: the nearest level-3 heading (bold) and the lines marked
 * PAPER_LINE_ATTR after it, in page order.
 */
function tableHeading(table: Element): ExportRow[] {
  const rows: ExportRow[] = []
  for (let el = table.previousElementSibling; el && el.tagName !== 'TABLE'; el = el.previousElementSibling) {
    const t = clean(el.textContent)
    if (el.tagName === 'H3') {
      if (t) rows.unshift({ cells: [t], bold: true })
      break
    }
    if (el.hasAttribute(PAPER_LINE_ATTR) && t) rows.unshift({ cells: [t], bold: false })
  }
  return rows
}

/** The lines marked PAPER_LINE_ATTR right after a table, up to the next table or level-3 heading. */
function tableFoot(table: Element): ExportRow[] {
  const rows: ExportRow[] = []
  for (let el = table.nextElementSibling; el && el.tagName !== 'TABLE' && el.tagName !== 'H3'; el = el.nextElementSibling) {
    const t = clean(el.textContent)
    if (el.hasAttribute(PAPER_LINE_ATTR) && t) rows.push({ cells: [t], bold: false })
  }
  return rows
}

/**
 * The report inside `root` as rows: the company name (bold), the first
 * level-2 heading (bold) and the paragraphs right after it, then each table's
 * rows (head and foot rows bold) with a separator after each table, then each
 * marked "label, value" line as a bold row of two cells. For paper
 * (`withTableHeadings`), each table is led by what names it (tableHeading)
 * and followed by its marked closing lines (tableFoot), so the accounts of a
 * ledger are told apart.
 */
export function collectReportRows(root: Element, companyName?: string | null, withTableHeadings = false): ExportRow[] {
  const rows: ExportRow[] = []
  if (companyName && clean(companyName)) rows.push({ cells: [clean(companyName)], bold: true })
  const heading = root.querySelector('h2')
  if (heading) {
    const title = clean(heading.textContent)
    if (title) rows.push({ cells: [title], bold: true })
    for (let el = heading.nextElementSibling; el && el.tagName === 'P'; el = el.nextElementSibling) {
      const t = clean(el.textContent)
      if (t) rows.push({ cells: [t], bold: false })
    }
  }
  separate(rows)
  for (const table of Array.from(root.querySelectorAll('table'))) {
    if (withTableHeadings) rows.push(...tableHeading(table))
    for (const tr of Array.from(table.querySelectorAll('tr'))) {
      const section = tr.parentElement?.tagName
      const cells = Array.from(tr.querySelectorAll('th, td')).map((c) => clean(c.textContent))
      rows.push({ cells, bold: section === 'THEAD' || section === 'TFOOT' })
    }
    if (withTableHeadings) rows.push(...tableFoot(table))
    separate(rows)
  }
  for (const el of Array.from(root.querySelectorAll(`[${CSV_LINE_ATTR}]`))) {
    const label = clean(el.getAttribute(CSV_LINE_ATTR))
    const value = clean(el.getAttribute('data-csv-value') ?? el.textContent)
    rows.push({ cells: [label, value], bold: true })
  }
  while (rows.length > 0 && rows[rows.length - 1].cells.length === 0) rows.pop()
  return rows
}

function csvCell(cell: string): string {
  return /[",\r\n]/.test(cell) ? `"${cell.replace(/"/g, '""')}"` : cell
}

/** CSV text: cells quoted when they hold a quote, comma or line break; a final line feed. */
export function rowsToCsv(rows: ExportRow[]): string {
  return rows.map((r) => r.cells.map(csvCell).join(',')).join('\n') + '\n'
}

export function useReportExport() {
  return { collectReportRows, rowsToCsv }
}
