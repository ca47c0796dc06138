import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { CHECKS_NOT_PRINTED_TEXT, outputChecks, prepareCheckOutput, unmarkedCheck } from '../src/composables/useCheckOutput'
import { printedFirstNumber } from '../src/stores/bankRegister'
import { errorText } from '../src/composables/errorText'

// A fake window shell: records each command and answers print_pdf_file with `printer`.
let calls: Array<{ name: string; args: Record<string, unknown> }>
let printer: () => unknown

beforeEach(() => {
  calls = []
  printer = () => 'printed'
  vi.stubGlobal('window', {
    __QUORVANE__: {
      invoke: async (name: string, args: Record<string, unknown>) => {
        calls.push({ name, args })
        if (name === 'temp_print_path') return '/tmp/Checks.pdf'
        if (name === 'print_pdf_file') return printer()
        return null
      },
    },
  })
  vi.stubGlobal('localStorage', { getItem: () => null, setItem: () => undefined, removeItem: () => undefined })
})
afterEach(() => vi.unstubAllGlobals())

/** The writes of the checks' file, by whether each recorded the checks as printed. */
async function printedWith(write: (record: boolean, writes: boolean[]) => Promise<unknown> = async (record, writes) => {
  writes.push(record)
}): Promise<{ writes: boolean[]; failure: string | null }> {
  const writes: boolean[] = []
  const target = await prepareCheckOutput('Checks.pdf')
  if (!target) throw new Error('no target')
  try {
    await outputChecks(target, (record) => write(record, writes))
    return { writes, failure: null }
  } catch (e) {
    return { writes, failure: errorText(e) }
  }
}

describe('checks sent to a printer', () => {
  it('are recorded as printed only after the printer took them', async () => {
    const done = await printedWith()
    expect(done).toEqual({ writes: [false, true], failure: null })
    expect(calls.map((c) => c.name)).toEqual(['temp_print_path', 'print_pdf_file'])
  })

  it('stay unprinted when the print fails after the file was written, and the refusal names what the screens have', async () => {
    printer = () => {
      throw new Error('Could not print (no print service on this desktop) or open a PDF viewer: lp not found')
    }
    const failed = await printedWith()
    expect(failed.writes).toEqual([false])
    expect(failed.failure).toBe(CHECKS_NOT_PRINTED_TEXT)
    expect(failed.failure).not.toContain('Download PDF')
  })

  it('pass on any other failure of the printer as it is, still unrecorded', async () => {
    printer = () => {
      throw new Error('Validation error: The printer is out of paper')
    }
    const failed = await printedWith()
    expect(failed).toEqual({ writes: [false], failure: 'The printer is out of paper' })
  })
})

describe('checks saved to a file of the user', () => {
  beforeEach(() => {
    vi.stubGlobal('localStorage', { getItem: () => 'save', setItem: () => undefined, removeItem: () => undefined })
    const shell = (window as unknown as { __QUORVANE__: { invoke: (n: string, a: Record<string, unknown>) => Promise<unknown> } }).__QUORVANE__
    const answer = shell.invoke
    shell.invoke = async (name, args) => (name === 'save_file_or_documents_parented' ? { path: '/home/a/Checks.pdf' } : answer(name, args))
  })

  it('are written unrecorded, then recorded once the file was written, and never printed', async () => {
    expect(await printedWith()).toEqual({ writes: [false, true], failure: null })
    expect(calls.map((c) => c.name)).not.toContain('print_pdf_file')
  })

  it('are not recorded when the file cannot be written', async () => {
    const failed = await printedWith(async (record, writes) => {
      writes.push(record)
      throw new Error('Validation error: Failed to save PDF: Permission denied')
    })
    expect(failed).toEqual({ writes: [false], failure: 'Failed to save PDF: Permission denied' })
  })
})

describe('a check without a printed mark (a bill payment, a prepayment)', () => {
  it('is written once, before the printer, whatever the printer does', async () => {
    const written: string[] = []
    const check = unmarkedCheck(async () => {
      written.push('save_check_pdf')
    })
    expect((await printedWith((record) => check(record))).failure).toBeNull()
    printer = () => {
      throw new Error('Validation error: The printer is out of paper')
    }
    expect((await printedWith((record) => check(record))).failure).toBe('The printer is out of paper')
    expect(written).toEqual(['save_check_pdf', 'save_check_pdf'])
  })
})

describe('register checks recorded after the printer took them', () => {
  const check = (id: number, reference: string | null) => ({ journal_entry_id: id, date: '2026-03-05', amount: 10, reference })
  const printed = (...numbers: string[]) => numbers.map((n, i) => ({ journal_entry_id: i + 1, check_number: n }))
  it.each([
    ['the number the first unnumbered check was printed with', [check(1, '0990'), check(2, null)], printed('0990', '1001'), '1001', '1001'],
    ['the number the printer pass chose when none was given', [check(1, null), check(2, ' ')], printed('1001', '1002'), null, '1001'],
    ['the first number as given when every check had its own', [check(1, '0990')], printed('0990'), null, null],
  ])('keep %s', (_what, chosen, answer, first, pinned) => {
    expect(printedFirstNumber(chosen, answer, first)).toBe(pinned)
  })
})
