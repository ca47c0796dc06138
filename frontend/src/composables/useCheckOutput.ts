import { invokeCommand } from '../bridge/invoke'
import { readStored, writeStored } from './storage'
import { chooseOutputFile, showSaveNotice } from './saveOutput'
import { NO_PDF_VIEWER_TEXT, NO_PRINT_SERVICE_TEXT, errorText } from './errorText'
import { missingLettersNotice } from './missingLetters'

// Where printed checks go: saved as a PDF, or sent to the printer.

export type CheckOutput = 'save' | 'print'

export const CHECK_VIEWER_NOTICE =
  'The checks opened in your PDF viewer. Print them from there at Actual size (100%), not "Fit to page", or they won’t line up with the stock.'

export function getCheckOutput(): CheckOutput {
  return readStored('checks:output') === 'save' ? 'save' : 'print'
}

export function setCheckOutput(mode: CheckOutput): void {
  writeStored('checks:output', mode)
}

/** Checks that could not go to a printer: the way round that the check screens offer. */
export const CHECKS_NOT_PRINTED_TEXT =
  'This desktop has neither a print service nor a PDF viewer, so nothing was printed. Choose "Save a PDF where I choose" '
  + 'under Settings → Check Printing, then print the saved file from any PDF program.'

export interface CheckTarget {
  path: string
  /** True when `finish` sends the file to a printer (so it can still fail after the file is written). */
  toPrinter: boolean
  finish: () => Promise<string>
}

/** The path to render the checks to and the step that finishes the output; null when cancelled. */
export async function prepareCheckOutput(defaultName: string): Promise<CheckTarget | null> {
  if (getCheckOutput() === 'save') {
    const to = await chooseOutputFile(defaultName, [{ name: 'PDF', extensions: ['pdf'] }])
    if (!to) return null
    return {
      path: to.path,
      toPrinter: false,
      finish: async () => {
        if (to.notice) showSaveNotice(to.notice)
        return `Saved to ${to.path}.`
      },
    }
  }
  const path = await invokeCommand<string>('temp_print_path', { name: defaultName })
  return {
    path,
    toPrinter: true,
    finish: async () => {
      let answer: string
      try {
        answer = await invokeCommand<string>('print_pdf_file', { path })
      } catch (e) {
        const text = errorText(e)
        throw text === NO_PRINT_SERVICE_TEXT || text === NO_PDF_VIEWER_TEXT ? new Error(CHECKS_NOT_PRINTED_TEXT) : e
      }
      return answer === 'viewer' ? CHECK_VIEWER_NOTICE : 'Sent to the print dialog.'
    },
  }
}

/** Writes the checks to `target` and finishes the output, recording them as printed only once they are out:
 * `write(record)` makes the file (and, when `record`, keeps the numbers and printed marks). Every check screen
 * prints through this one rule: the file is written unrecorded first, with the numbers the checks will have; checks
 * for a printer are then sent; and only then a second write records them (for a file of the user's, once that file
 * was written, also when the file is written by another machine's answer). A failure anywhere rejects, and a failed
 * print or write leaves nothing recorded. `letters` is the notice of letters no installed font could draw on the
 * checks (missingLetters.ts), from the first write's answer; null when every letter was drawn. */
export async function outputChecks<T>(target: CheckTarget, write: (record: boolean) => Promise<T>): Promise<{ answer: T; notice: string; letters: string | null }> {
  const letters = missingLettersNotice(await write(false))
  const printed = target.toPrinter ? await target.finish() : null
  const answer = await write(true)
  return { answer, notice: printed ?? await target.finish(), letters }
}

/** The writer of a check that carries no printed mark of its own (a bill's own payment, a prepayment): its file is
 * written on the unrecorded pass, and there is nothing to record after. */
export function unmarkedCheck<T>(write: () => Promise<T>): (record: boolean) => Promise<T | null> {
  return async (record) => (record ? null : write())
}

export function useCheckOutput() {
  return { getCheckOutput, setCheckOutput, prepareCheckOutput, outputChecks, unmarkedCheck }
}
