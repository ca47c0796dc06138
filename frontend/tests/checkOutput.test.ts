import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { CHECKS_NOT_PRINTED_TEXT, outputChecks, prepareCheckOutput } from '../src/composables/useCheckOutput'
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
async function printedWith(): Promise<{ writes: boolean[]; failure: string | null }> {
  const writes: boolean[] = []
  const target = await prepareCheckOutput('Checks.pdf')
  if (!target) throw new Error('no target')
  try {
    await outputChecks(target, async (record) => {
      writes.push(record)
    })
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
