import { invokeCommand } from '../bridge/invoke'
import { readStored, writeStored } from './storage'
import { chooseOutputFile, showSaveNotice } from './saveOutput'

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

export interface CheckTarget {
  path: string
  finish: () => Promise<string>
}

/** The path to render the checks to and the step that finishes the output; null when cancelled. */
export async function prepareCheckOutput(defaultName: string): Promise<CheckTarget | null> {
  if (getCheckOutput() === 'save') {
    const to = await chooseOutputFile(defaultName, [{ name: 'PDF', extensions: ['pdf'] }])
    if (!to) return null
    return {
      path: to.path,
      finish: async () => {
        if (to.notice) showSaveNotice(to.notice)
        return `Saved to ${to.path}.`
      },
    }
  }
  const path = await invokeCommand<string>('temp_print_path', { name: defaultName })
  return {
    path,
    finish: async () => {
      const answer = await invokeCommand<string>('print_pdf_file', { path })
      return answer === 'viewer' ? CHECK_VIEWER_NOTICE : 'Sent to the print dialog.'
    },
  }
}

export function useCheckOutput() {
  return { getCheckOutput, setCheckOutput, prepareCheckOutput }
}
