import { afterEach, describe, expect, it, vi } from 'vitest'
import { useListSort } from '../src/composables/useListSort'
import { storedDisplaySize } from '../src/composables/useDisplaySize'
import { DEFAULT_INVOICE_LABELS, withDefaultLabels } from '../src/composables/useInvoiceLabels'
import { creditAvailable, totalCreditAvailable } from '../src/composables/credits'
import { fileSizeText } from '../src/composables/fileSize'
import { rowsToCsv } from '../src/composables/useReportExport'
import { threshold1099 } from '../src/composables/useTaxRules'
import { isExpenseAccount, isRevenueAccount } from '../src/composables/accountKinds'
import { useDocumentLocation } from '../src/composables/useDocumentLocation'
import { useDocumentPdf } from '../src/composables/useDocumentPdf'
import { VIEWER_NOTICE } from '../src/composables/useFileDialog'
import { attachmentLettersNotice, missingLettersNotice } from '../src/composables/missingLetters'

function fakeStorage(initial: Record<string, string> = {}) {
  const data = new Map(Object.entries(initial))
  const storage = {
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => void data.set(k, v),
  }
  vi.stubGlobal('localStorage', storage)
  return data
}

afterEach(() => vi.unstubAllGlobals())

describe('list sort', () => {
  it('sends nothing until sorted; number sorts ascending first, date descending', () => {
    const data = fakeStorage()
    const s = useListSort('invoices')
    expect(s.sortParams()).toEqual({})
    s.toggle('number')
    expect(s.sortParams()).toEqual({ sort_by: 'number', sort_dir: 'asc' })
    s.toggle('number')
    expect(s.sortParams()).toEqual({ sort_by: 'number', sort_dir: 'desc' })
    s.toggle('date')
    expect(s.sortParams()).toEqual({ sort_by: 'date', sort_dir: 'desc' })
    expect(JSON.parse(data.get('list-sort:invoices')!)).toEqual({ by: 'date', dir: 'desc' })
    expect(useListSort('invoices').sortParams()).toEqual({ sort_by: 'date', sort_dir: 'desc' })
  })

  it('ignores a stored order it cannot use, and storage that fails', () => {
    fakeStorage({ 'list-sort:a': '{"by":3,"dir":"asc"}', 'list-sort:b': '{"by":"x","dir":"up"}', 'list-sort:c': 'not json' })
    for (const k of ['a', 'b', 'c']) expect(useListSort(k).sortParams()).toEqual({})
    vi.stubGlobal('localStorage', {
      getItem: () => {
        throw new Error('denied')
      },
      setItem: () => {
        throw new Error('denied')
      },
    })
    const s = useListSort('d')
    s.toggle('customer')
    expect(s.sortParams()).toEqual({ sort_by: 'customer', sort_dir: 'asc' })
  })
})

describe('display size', () => {
  it.each([
    ['large', 'large'],
    ['huge', 'standard'],
    [undefined, 'standard'],
  ])('stored %j starts as %s', (stored, want) => {
    fakeStorage(stored ? { 'quorAcc.display.size': stored } : {})
    expect(storedDisplaySize()).toBe(want)
  })
})

describe('invoice labels', () => {
  it('keeps defaults for blank texts, but a blank footer stays blank', () => {
    const l = withDefaultLabels({ title: '   ', number: ' No. ', footer: '  ', intro: ' Hi ', total: 7 })
    expect(l.title).toBe('INVOICE')
    expect(l.number).toBe('No.')
    expect(l.footer).toBe('')
    expect(l.intro).toBe('Hi')
    expect(l.total).toBe('Total')
    expect(withDefaultLabels(null)).toEqual(DEFAULT_INVOICE_LABELS)
  })
})

describe('credits, sizes, CSV and rules', () => {
  it('counts what credits have left, never below zero in the total', () => {
    expect(creditAvailable({ id: 1, amount: 100, status: 'void' })).toBe(0)
    expect(creditAvailable({ id: 2, amount: 100, applied_amount: 60, refunded_amount: 50 })).toBe(-10)
    expect(totalCreditAvailable([
      { id: 2, amount: 100, applied_amount: 60, refunded_amount: 50 },
      { id: 3, amount: 25.5 },
      { id: 4, amount: 40, applied_amount: null, status: 'open' },
    ])).toBe(65.5)
  })

  it.each([
    [512, '512 B'],
    [1536, '1.5 KB'],
    [1_048_576, '1.0 MB'],
    [1_073_741_824 * 2.25, '2.3 GB'],
  ])('%s bytes: %s', (n, want) => {
    expect(fileSizeText(n)).toBe(want)
  })

  it('writes CSV cells with quotes only where needed', () => {
    expect(
      rowsToCsv([
        { cells: ['Acme, Inc.', 'He said "hi"', 'two\nlines', '12.50'], bold: true },
        { cells: [], bold: false },
        { cells: ['plain'], bold: false },
      ]),
    ).toBe('"Acme, Inc.","He said ""hi""","two\nlines",12.50\n\nplain\n')
  })

  it('applies the 1099 threshold and account kinds', () => {
    expect([threshold1099(2025), threshold1099(2026), threshold1099(2030)]).toEqual([600, 2000, 2000])
    expect(isRevenueAccount({ category: 'revenue', account_type_id: 15 })).toBe(true)
    expect(isRevenueAccount({ account_type_id: 13 })).toBe(true)
    expect(isRevenueAccount({ category: 'expense', account_type_id: 12 })).toBe(false)
    expect(isExpenseAccount({ account_type_id: 16 })).toBe(true)
    expect(isExpenseAccount({ account_type_id: 12 })).toBe(false)
  })

  it('keeps one location for all document lines unless they disagree', () => {
    const loc = useDocumentLocation()
    loc.readFrom([{ location_id: 3 }, { location_id: 3 }])
    expect([loc.location.value, loc.mixed.value]).toEqual([3, false])
    loc.readFrom([{ location_id: 3 }, {}])
    expect([loc.location.value, loc.mixed.value]).toEqual([null, true])
    expect(loc.applyTo([{ location_id: 3 }, {}])).toEqual([{ location_id: 3 }, {}])
    loc.pick(null)
    expect(loc.applyTo([{ location_id: 3, q: 1 }])).toEqual([{ q: 1 }])
    loc.pick(5)
    expect(loc.applyTo([{}, { location_id: 1 }])).toEqual([{ location_id: 5 }, { location_id: 5 }])
  })
})

describe('useDocumentPdf', () => {
  it('previews and saves with the document\'s args, reports failures with the page\'s prefix, skips a cancelled save', async () => {
    let savePath: string | null = '/tmp/Q-7.pdf'
    const invoke = vi.fn(async (name: string, _args?: Record<string, unknown>) => {
      if (name === 'save_file_or_documents_parented') return { path: savePath, in_documents: false }
      if (name === 'preview_quote_pdf') throw 'Not found: Quote 7 not found'
      return null
    })
    vi.stubGlobal('window', { __QUORVANE__: { invoke } })
    const reported: string[] = []
    const pdf = useDocumentPdf({ preview: 'preview_quote_pdf', save: 'save_quote_pdf' }, () => ({ quoteId: 7 }),
      (text) => { reported.push(text) })
    const running = pdf.preview()
    expect([pdf.previewing.value, pdf.saving.value, pdf.busy.value]).toEqual([true, false, true])
    await running
    expect(pdf.busy.value).toBe(false)
    await pdf.save('Q-7.pdf', 'Failed to save the quote')
    savePath = null
    await pdf.save('Q-7.pdf', 'Failed to save the quote')
    expect(reported).toEqual(['Failed to open the preview: Quote 7 not found'])
    const saves = invoke.mock.calls.filter((c) => c[0] === 'save_quote_pdf').map((c) => c[1])
    expect(saves).toEqual([{ quoteId: 7, filePath: '/tmp/Q-7.pdf' }])
    expect(invoke.mock.calls.find((c) => c[0] === 'save_file_or_documents_parented')?.[1])
      .toEqual({ defaultFilename: 'Q-7.pdf', filters: [{ name: 'PDF', extensions: ['pdf'] }] })
  })

  it('prints the PDF the save writes, into a fresh print file, and tells when it went to the viewer', async () => {
    let answer = 'portal'
    const invoke = vi.fn(async (name: string, _args?: Record<string, unknown>) => {
      if (name === 'temp_print_path') return '/run/quorvane-print/Q-7-1a2b3c4d.pdf'
      if (name === 'print_pdf_file') return answer
      if (name === 'save_quote_pdf' && answer === 'fail') throw 'Not found: Quote 7 not found'
      return null
    })
    vi.stubGlobal('window', { __QUORVANE__: { invoke } })
    const reported: string[] = []
    const pdf = useDocumentPdf({ preview: 'preview_quote_pdf', save: 'save_quote_pdf' }, () => ({ quoteId: 7 }),
      (text) => { reported.push(text) })
    const running = pdf.print('Q-7.pdf')
    expect([pdf.printing.value, pdf.busy.value]).toEqual([true, true])
    await running
    expect(invoke.mock.calls.map((c) => [c[0], c[1]])).toEqual([
      ['temp_print_path', { name: 'Q-7.pdf' }],
      ['save_quote_pdf', { quoteId: 7, filePath: '/run/quorvane-print/Q-7-1a2b3c4d.pdf' }],
      ['print_pdf_file', { path: '/run/quorvane-print/Q-7-1a2b3c4d.pdf' }],
    ])
    expect(invoke.mock.calls.some((c) => c[0] === 'print_view')).toBe(false)
    answer = 'viewer'
    await pdf.print('Q-7.pdf')
    answer = 'fail'
    await pdf.print('Q-7.pdf')
    expect(reported).toEqual([VIEWER_NOTICE, 'Printing failed: Quote 7 not found'])
    expect(invoke.mock.calls.filter((c) => c[0] === 'print_pdf_file')).toHaveLength(2)
    expect(pdf.busy.value).toBe(false)
  })

  it('without a file chooser saves into Documents and says where, in its own words', async () => {
    const saved = '/home/ann/Documents/Q-7 (2).pdf'
    let failSave = false
    const invoke = vi.fn(async (name: string, _args?: Record<string, unknown>) => {
      if (name === 'save_file_or_documents_parented') return { path: saved, in_documents: true }
      if (name === 'save_quote_pdf' && failSave) throw 'IO error: Permission denied'
      return null
    })
    vi.stubGlobal('window', { __QUORVANE__: { invoke } })
    const reported: string[] = []
    const pdf = useDocumentPdf({ preview: 'preview_quote_pdf', save: 'save_quote_pdf' }, () => ({ quoteId: 7 }),
      (text) => { reported.push(text) })
    await pdf.save('Q-7.pdf', 'Failed to save the quote')
    failSave = true
    await pdf.save('Q-7.pdf', 'Failed to save the quote')
    expect(reported).toEqual([
      'This desktop has no file chooser service; the PDF was saved to /home/ann/Documents/Q-7 (2).pdf',
      'Failed to save the quote: Permission denied',
    ])
    expect(invoke.mock.calls.filter((c) => c[0] === 'save_quote_pdf').map((c) => c[1]))
      .toEqual([{ quoteId: 7, filePath: saved }, { quoteId: 7, filePath: saved }])
  })
})

describe('letters no installed font can draw', () => {
  const notice = 'This document has letters no installed font can draw: \uE000 (U+E000), \uE001 (U+E001). Install a font that has them '
    + '(for example a Noto font for that script) and make the document again.'

  it('says which letters after the preview, the save and the print, and nothing when every letter was drawn', async () => {
    let answer: unknown = { missing_letters: '\uE000 \uE001' }
    const invoke = vi.fn(async (name: string, _args?: Record<string, unknown>) => {
      if (name === 'save_file_or_documents_parented') return { path: '/tmp/Q-7.pdf', in_documents: false }
      if (name === 'temp_print_path') return '/run/quorvane-print/Q-7-1a2b3c4d.pdf'
      if (name === 'print_pdf_file') return 'portal'
      return answer
    })
    vi.stubGlobal('window', { __QUORVANE__: { invoke } })
    const reported: string[] = []
    const pdf = useDocumentPdf({ preview: 'preview_quote_pdf', save: 'save_quote_pdf' }, () => ({ quoteId: 7 }),
      (text) => { reported.push(text) })
    await pdf.preview()
    await pdf.save('Q-7.pdf', 'Failed to save the quote')
    await pdf.print('Q-7.pdf')
    expect(reported).toEqual([notice, notice, notice])
    answer = null
    await pdf.preview()
    await pdf.save('Q-7.pdf', 'Failed to save the quote')
    await pdf.print('Q-7.pdf')
    expect(reported).toHaveLength(3)
  })

  it('reads only a non-empty text of letters from the answer', () => {
    for (const answer of [null, undefined, 'portal', {}, { missing_letters: '' }, { missing_letters: 7 }]) {
      expect(missingLettersNotice(answer)).toBeNull()
    }
    expect(missingLettersNotice({ missing_letters: '\uE000 \uE001' })).toBe(notice)
    expect(missingLettersNotice({ missing_letters: '\u{1E800}' })).toContain('draw: \u{1E800} (U+1E800). Install')
  })

  it('names the letters an e-mail\'s attachment lacks, once each over a batch\'s rows', () => {
    for (const answer of [null, { success: true, message: 'Emailed to a@b.test' }, [], [{ sent: true }, { missing_letters: '' }]]) {
      expect(attachmentLettersNotice(answer)).toBeNull()
    }
    const one = attachmentLettersNotice({ success: true, message: 'sent', missing_letters: '\uE000' })
    expect(one).toContain('The PDF attached to this e-mail has letters no installed font can draw: \uE000 (U+E000).')
    const rows = [{ sent: true, missing_letters: '\uE000 \uE001' }, { sent: true }, { sent: false, missing_letters: '\uE001' }]
    expect(attachmentLettersNotice(rows)).toContain('draw: \uE000 (U+E000), \uE001 (U+E001). They print')
  })
})
