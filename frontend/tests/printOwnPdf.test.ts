import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { readdirSync, readFileSync, statSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { dialogQueue } from '../src/composables/dialogs'
import { printOwnPdf } from '../src/composables/printOwnPdf'
import { NOTHING_TO_PRINT, printReportPdf, saveReportPdf } from '../src/composables/reportPdf'
import { VIEWER_NOTICE } from '../src/composables/useFileDialog'
import { printW2Copies, printW2Of, saveW2Copies } from '../src/views/payroll_tax/w2Copies'

// Print sends a screen's own PDF, the file its Download or Export PDF writes,
// to the print dialog: never a picture of the screen.

type Call = [string, Record<string, unknown> | undefined]

/** A bridge whose print answers `printed`; `failing` names a command that refuses. */
function fakeBridge(printed: string, failing = '', settings: Record<string, unknown> = {}) {
  const calls: Call[] = []
  const invoke = vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push([name, args])
    if (name === failing) throw 'IO error: Permission denied'
    if (name === 'temp_print_path') return `/run/user/1000/print/${String(args?.name)}`
    if (name === 'print_pdf_file') return printed
    if (name === 'save_file_or_documents_parented') return { path: `/home/ann/Out/${String(args?.defaultFilename)}`, in_documents: false }
    if (name === 'get_company_settings') return settings
    return null
  })
  vi.stubGlobal('window', { __QUORVANE__: { invoke } })
  return calls
}

beforeEach(() => void dialogQueue.splice(0))
afterEach(() => {
  vi.unstubAllGlobals()
  dialogQueue.splice(0)
})

describe('printing a screen\'s own PDF', () => {
  const cases: Array<[string, string, string, string[], string[]]> = [
    ['the print dialog answers: nothing more is said', 'dialog', '', ['temp_print_path', 'write', 'print_pdf_file'], []],
    ['no print service: the viewer opens and the user is told', 'viewer', '', ['temp_print_path', 'write', 'print_pdf_file'], [VIEWER_NOTICE]],
    ['a failed write prints nothing', 'dialog', 'write', ['temp_print_path', 'write'], []],
    ['no print folder: nothing is written', 'dialog', 'temp_print_path', ['temp_print_path'], []],
  ]
  it.each(cases)('%s', async (_name, printed, failing, steps, told) => {
    const calls = fakeBridge(printed, failing === 'write' ? '' : failing)
    const written: string[] = []
    const said: string[] = []
    const write = async (path: string) => {
      written.push(path)
      calls.push(['write', { path }])
      if (failing === 'write') throw 'IO error: Disk full'
    }
    const running = printOwnPdf('Invoice 1001.pdf', write, (t) => void said.push(t))
    if (failing) await expect(running).rejects.toBeTruthy()
    else await expect(running).resolves.toBeUndefined()
    expect(calls.map((c) => c[0])).toEqual(steps)
    const path = '/run/user/1000/print/Invoice 1001.pdf'
    expect(calls[0][1]).toEqual({ name: 'Invoice 1001.pdf' })
    // The file printed is the one just written, under the print file's name.
    if (steps.includes('write')) expect(written).toEqual([path])
    if (steps.includes('print_pdf_file')) expect(calls[calls.length - 1][1]).toEqual({ path })
    expect(said).toEqual(told)
  })

  it('prints the W-2 copies with the very command and arguments Download writes them with, and one employee\'s alone', async () => {
    const calls = fakeBridge('dialog')
    await saveW2Copies(2025)
    await printW2Copies(2025, () => undefined)
    await printW2Of(2025, { employee_id: 7, employee_first_name: 'José María', employee_last_name: "O'Brien" }, () => undefined)
    const writes = calls.filter((c) => c[0] === 'save_w2_pdf').map((c) => c[1])
    expect(writes).toEqual([
      { year: 2025, filePath: '/home/ann/Out/W2_EmployeeCopies_2025.pdf' },
      { year: 2025, filePath: '/run/user/1000/print/W2_EmployeeCopies_2025.pdf' },
      { year: 2025, employeeId: 7, filePath: '/run/user/1000/print/W2_O-Brien_José-María_2025.pdf' },
    ])
  })
})

/** A report element as collectReportRows reads it: one table of a bold head row and a body row. */
function fakeReportElement(withTable: boolean) {
  const cell = (t: string) => ({ textContent: t })
  const tr = (section: string, cells: string[]) => ({ parentElement: { tagName: section }, querySelectorAll: () => cells.map(cell) })
  const table = { querySelectorAll: () => [tr('THEAD', ['Account', 'Balance']), tr('TBODY', ['Checking', '$1,200.00'])] }
  return {
    querySelector: (s: string) => (s === 'table' && withTable ? table : null),
    querySelectorAll: (s: string) => (s === 'table' && withTable ? [table] : []),
  }
}

describe('a report screen\'s Print and Export PDF', () => {
  const head = { title: 'Balance Sheet', subtitle: 'As of Dec 31, 2026', stem: 'balance-sheet' }
  const stubReport = (withTable: boolean) =>
    vi.stubGlobal('document', { getElementById: (id: string) => (id === 'report-content' ? fakeReportElement(withTable) : null) })

  it('write one and the same PDF of the rows the exports write, on the company\'s paper', async () => {
    const calls = fakeBridge('dialog', '', { company_name: 'Harbor Supply', country: 'Canada' })
    stubReport(true)
    const said: string[] = []
    await saveReportPdf('report-content', head, (t) => void said.push(t))
    await printReportPdf('report-content', head, (t) => void said.push(t))
    const writes = calls.filter((c) => c[0] === 'write_report_pdf').map((c) => c[1] as Record<string, unknown>)
    expect(writes).toHaveLength(2)
    const { path: saved, ...exported } = writes[0]
    const { path: printed, ...sentToPrint } = writes[1]
    expect(sentToPrint).toEqual(exported)
    expect(exported).toEqual({
      title: 'Balance Sheet', subtitle: 'As of Dec 31, 2026', country: 'Canada',
      rows: [{ cells: ['Harbor Supply'], bold: true }, { cells: [], bold: false }, { cells: ['Account', 'Balance'], bold: true }, { cells: ['Checking', '$1,200.00'], bold: false }],
    })
    expect(saved).toMatch(/^\/home\/ann\/Out\/balance-sheet-\d{4}-\d\d-\d\d\.pdf$/)
    expect(printed).toMatch(/^\/run\/user\/1000\/print\/balance-sheet-\d{4}-\d\d-\d\d\.pdf$/)
    expect(calls.map((c) => c[0])).toContain('print_pdf_file')
    expect(calls.map((c) => c[0])).not.toContain('print_view')
    expect(said).toEqual([])
  })

  it('put a report of panels on paper from the rows the screen builds, without reading the page', async () => {
    const calls = fakeBridge('viewer', '', { company_name: 'Harbor Supply' })
    vi.stubGlobal('document', { getElementById: () => { throw new Error('the page is not read') } })
    const rows = [{ cells: ['Cleared activity'], bold: true }, { cells: ['Beginning balance', '$0.00'], bold: false }]
    const said: string[] = []
    await printReportPdf(() => rows, { title: 'Reconciliation Report', stem: 'reconciliation-report' }, (t) => void said.push(t))
    const write = calls.find((c) => c[0] === 'write_report_pdf')?.[1]
    expect(write).toMatchObject({ title: 'Reconciliation Report', subtitle: '', country: null, rows })
    expect(said).toEqual([VIEWER_NOTICE])
  })

  it.each([
    ['nothing shown yet: says so and writes nothing', false, '', NOTHING_TO_PRINT],
    ['a refused write is said, led by what failed', true, 'write_report_pdf', 'Printing failed: Permission denied'],
  ])('%s', async (_name, withTable, failing, told) => {
    const calls = fakeBridge('dialog', failing)
    stubReport(withTable)
    const said: string[] = []
    await printReportPdf('report-content', head, (t) => void said.push(t))
    expect(said).toEqual([told])
    expect(calls.map((c) => c[0])).not.toContain('print_pdf_file')
  })
})

// Every Print of the screens goes through a screen's own PDF: no screen asks
// for the picture of the page (print_view).
describe('no screen prints a picture of itself', () => {
  const src = fileURLToPath(new URL('../src', import.meta.url))
  const files = (dir: string): string[] =>
    readdirSync(dir).flatMap((n) => (statSync(join(dir, n)).isDirectory() ? files(join(dir, n)) : [join(dir, n)]))
  it('no screen calls printView', () => {
    const callers = files(src)
      .filter((f) => /\.(vue|ts)$/.test(f) && !f.endsWith('useFileDialog.ts'))
      .filter((f) => /printView\(|@click="printView"|'print_view'/.test(readFileSync(f, 'utf8')))
      .map((f) => f.slice(src.length + 1))
    expect(callers.filter((f) => f !== 'bridge/clientTables.ts')).toEqual([])
  })
})

describe('a ledger on paper', () => {
  // Two accounts as the general ledger lays them out: heading, opening line, table, closing line.
  function ledger() {
    const node = (tagName: string, text: string, marked = false) =>
      ({ tagName, textContent: text, hasAttribute: (a: string) => marked && a === 'data-paper-line' }) as Record<string, unknown>
    const tr = (section: string, cells: string[]) => ({ parentElement: { tagName: section }, querySelectorAll: () => cells.map((t) => ({ textContent: t })) })
    const section = (name: string, amount: string) => {
      const table = node('TABLE', '')
      table.querySelectorAll = () => [tr('THEAD', ['Date', 'Debit']), tr('TBODY', ['Dec 1, 2026', amount])]
      const parts = [node('H3', name), node('DIV', 'Opening Balance $0.00', true), node('P', 'a note not for paper'), table, node('DIV', `Closing Balance ${amount}`, true)]
      parts.forEach((p, i) => {
        p.previousElementSibling = parts[i - 1] ?? null
        p.nextElementSibling = parts[i + 1] ?? null
      })
      return table
    }
    const tables = [section('1010 Checking', '$240.00'), section('4000 Sales', '$240.00')]
    return { querySelector: () => null, querySelectorAll: (s: string) => (s === 'table' ? tables : []) } as unknown as Element
  }

  it('names each account and its balances on paper, while the CSV rows stay as they were', async () => {
    const { collectReportRows } = await import('../src/composables/useReportExport')
    const paper = collectReportRows(ledger(), null, true).map((r) => [r.cells.join('|'), r.bold])
    expect(paper).toEqual([
      ['1010 Checking', true], ['Opening Balance $0.00', false], ['Date|Debit', true], ['Dec 1, 2026|$240.00', false], ['Closing Balance $240.00', false], ['', false],
      ['4000 Sales', true], ['Opening Balance $0.00', false], ['Date|Debit', true], ['Dec 1, 2026|$240.00', false], ['Closing Balance $240.00', false],
    ])
    expect(collectReportRows(ledger(), null).map((r) => r.cells.join('|'))).toEqual(['Date|Debit', 'Dec 1, 2026|$240.00', '', 'Date|Debit', 'Dec 1, 2026|$240.00'])
  })
})
