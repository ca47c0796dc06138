import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { dialogQueue } from '../src/composables/dialogs'
import { saveOutputFile } from '../src/composables/saveOutput'
import { saveRowsAsCsv, saveRowsAsOds } from '../src/composables/reportFiles'
import { saveTextAs } from '../src/composables/useTextDownload'
import { prepareCheckOutput } from '../src/composables/useCheckOutput'
import { saveW2Copies } from '../src/views/payroll_tax/w2Copies'

// Saving the files the program writes for the user, on a desktop with and
// without a file chooser service.

type Answer = { path: string | null; in_documents: boolean }

/** A bridge whose save dialog answers `where`; `failing` names a command that refuses. */
function fakeBridge(where: Answer, failing = '') {
  const calls: Array<[string, Record<string, unknown> | undefined]> = []
  const invoke = vi.fn(async (name: string, args?: Record<string, unknown>) => {
    calls.push([name, args])
    if (name === 'save_file_or_documents_parented') return where
    if (name === failing) throw 'IO error: Permission denied'
    return null
  })
  vi.stubGlobal('window', { __QUORVANE__: { invoke } })
  return calls
}

const shownMessages = () => dialogQueue.map((d) => d.message)

beforeEach(() => void dialogQueue.splice(0))
afterEach(() => {
  vi.unstubAllGlobals()
  dialogQueue.splice(0)
})

describe('saving an output file', () => {
  const chosen = { path: '/srv/out/Report.csv', in_documents: false }
  const docsCsv = { path: '/home/ann/Documents/Report (2).csv', in_documents: true }
  const docsPdf = { path: '/home/ann/Documents/W2.PDF', in_documents: true }
  const cancelled = { path: null, in_documents: false }
  const cases: Array<[string, Answer, boolean, string[]]> = [
    ['a place the user chose says nothing more', chosen, false, []],
    ['a file the program put in Documents is named', docsCsv, false,
      ['This desktop has no file chooser service; the file was saved to /home/ann/Documents/Report (2).csv']],
    ['a PDF is called one', docsPdf, false,
      ['This desktop has no file chooser service; the PDF was saved to /home/ann/Documents/W2.PDF']],
    ['a failed write in Documents tells nothing', docsCsv, true, []],
    ['a cancelled dialog writes nothing', cancelled, false, []],
  ]

  it.each(cases)('%s', async (_name, where, writeFails, told) => {
    const calls = fakeBridge(where)
    const steps: string[] = []
    const write = vi.fn(async (path: string) => {
      steps.push(`write ${path}`)
      if (writeFails) throw 'IO error: Permission denied'
      return 7
    })
    const tell = (text: string) => void steps.push(`tell ${text}`)
    const running = saveOutputFile('Report.csv', [{ name: 'CSV', extensions: ['csv'] }], write, tell)
    if (writeFails) await expect(running).rejects.toBe('IO error: Permission denied')
    else await expect(running).resolves.toEqual(where.path ? { path: where.path, written: 7 } : null)
    expect(calls[0]).toEqual(['save_file_or_documents_parented',
      { defaultFilename: 'Report.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] }])
    // The notice comes only after the file is written, and only for the program's own place.
    expect(steps).toEqual([...(where.path ? [`write ${where.path}`] : []), ...told.map((t) => `tell ${t}`)])
  })

  it('shows the notice as an in-app message when the caller names no other way', async () => {
    fakeBridge(docsCsv)
    await saveOutputFile('Report.csv', [], async () => null)
    expect(shownMessages()).toEqual([
      'This desktop has no file chooser service; the file was saved to /home/ann/Documents/Report (2).csv',
    ])
  })
})

describe('the pages\' saves without a file chooser', () => {
  const ROWS = [{ cells: ['Account', 'Amount'], bold: true }, { cells: ['Sales', '1,250.00'], bold: false }]
  const saves: Array<[string, string, () => Promise<string | null>, string, Record<string, unknown>]> = [
    ['report CSV export', '/home/ann/Documents/Sales-2026-12-17.csv', () => saveRowsAsCsv('Sales-2026-12-17.csv', ROWS),
      'write_text_file', { path: '/home/ann/Documents/Sales-2026-12-17.csv', content: 'Account,Amount\nSales,"1,250.00"\n' }],
    ['report spreadsheet export', '/home/ann/Documents/Sales.ods', () => saveRowsAsOds('Sales.ods', ROWS, 'Report'),
      'write_ods_file', { path: '/home/ann/Documents/Sales.ods', sheetName: 'Report', rows: ROWS }],
    ['text download', '/home/ann/Documents/1099.csv', () => saveTextAs('1099.csv', { name: 'CSV', extensions: ['csv'] }, 'a,b\n'),
      'write_text_file', { path: '/home/ann/Documents/1099.csv', content: 'a,b\n' }],
    ['W-2 copies', '/home/ann/Documents/W2_EmployeeCopies_2026.pdf', () => saveW2Copies(2026),
      'save_w2_pdf', { year: 2026, filePath: '/home/ann/Documents/W2_EmployeeCopies_2026.pdf' }],
  ]

  it.each(saves)('%s: writes to the Documents path and then says where', async (_name, path, save, command, args) => {
    const calls = fakeBridge({ path, in_documents: true })
    await expect(save()).resolves.toBe(path)
    expect(calls.filter((c) => c[0] === command)).toEqual([[command, args]])
    const kind = path.endsWith('.pdf') ? 'the PDF' : 'the file'
    expect(shownMessages()).toEqual([`This desktop has no file chooser service; ${kind} was saved to ${path}`])
  })

  it.each(saves)('%s: a refused write rejects and says nothing of Documents', async (_name, path, save, command) => {
    fakeBridge({ path, in_documents: true }, command)
    await expect(save()).rejects.toBe('IO error: Permission denied')
    expect(shownMessages()).toEqual([])
  })

  it('checks saved as a PDF say where once they are rendered, not before', async () => {
    vi.stubGlobal('localStorage', { getItem: (k: string) => (k === 'checks:output' ? 'save' : null), setItem: () => {} })
    const path = '/home/ann/Documents/Checks.pdf'
    fakeBridge({ path, in_documents: true })
    const target = await prepareCheckOutput('Checks.pdf')
    expect(target?.path).toBe(path)
    expect(shownMessages()).toEqual([])
    await expect(target!.finish()).resolves.toBe(`Saved to ${path}.`)
    expect(shownMessages()).toEqual([`This desktop has no file chooser service; the PDF was saved to ${path}`])
  })
})
