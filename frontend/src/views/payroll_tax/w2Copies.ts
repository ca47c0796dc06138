import { invokeCommand } from '../../bridge/invoke'
import { printOwnPdf } from '../../composables/printOwnPdf'
import { saveOutputFile } from '../../composables/saveOutput'

// The employees' W-2 copies for a year, in one PDF the user saves or prints.

/** Asks where to save the year's W-2 copies and writes them; the path, or null when cancelled. */
export async function saveW2Copies(year: number): Promise<string | null> {
  const saved = await saveOutputFile(w2CopiesFileName(year), [{ name: 'PDF', extensions: ['pdf'] }], (filePath) =>
    invokeCommand('save_w2_pdf', { year, filePath }))
  return saved?.path ?? null
}

export const w2CopiesFileName = (year: number) => `W2_EmployeeCopies_${year}.pdf`

/** Prints the very PDF saveW2Copies writes; `report` hears the viewer notice. */
export function printW2Copies(year: number, report: (text: string) => unknown): Promise<void> {
  return printOwnPdf(w2CopiesFileName(year), (filePath) => invokeCommand('save_w2_pdf', { year, filePath }), report)
}
