import { invokeCommand } from '../../bridge/invoke'
import { printOwnPdf } from '../../composables/printOwnPdf'
import { saveOutputFile } from '../../composables/saveOutput'
import { tellingMissingLetters } from '../../composables/missingLetters'

// The employees' W-2 copies for a year, in one PDF the user saves or prints.

/** Asks where to save the year's W-2 copies and writes them; the path, or null when cancelled. */
export async function saveW2Copies(year: number): Promise<string | null> {
  const saved = await saveOutputFile(w2CopiesFileName(year), [{ name: 'PDF', extensions: ['pdf'] }], (filePath) =>
    invokeCommand('save_w2_pdf', { year, filePath }))
  return saved?.path ?? null
}

export const w2CopiesFileName = (year: number) => `W2_EmployeeCopies_${year}.pdf`

/** "W2_{last}_{first}_{year}.pdf", each run of other than letters and digits in the names as "-". */
export function w2OfFileName(year: number, first: string, last: string): string {
  const part = (s: string) => s.replace(/[^\p{L}\p{N}]+/gu, '-')
  return `W2_${part(last)}_${part(first)}_${year}.pdf`
}

/** Prints one employee's W-2 page, the copies' own page for them; `report` hears the viewer notice and which letters no font can draw. */
export function printW2Of(year: number, employee: { employee_id: number; employee_first_name: string; employee_last_name: string },
  report: (text: string) => unknown): Promise<void> {
  return printOwnPdf(w2OfFileName(year, employee.employee_first_name, employee.employee_last_name), (filePath) =>
    tellingMissingLetters(() => invokeCommand('save_w2_pdf', { year, employeeId: employee.employee_id, filePath }), report), report)
}

/** Prints the very PDF saveW2Copies writes; `report` hears the viewer notice and which letters no font can draw. */
export function printW2Copies(year: number, report: (text: string) => unknown): Promise<void> {
  return printOwnPdf(w2CopiesFileName(year), (filePath) =>
    tellingMissingLetters(() => invokeCommand('save_w2_pdf', { year, filePath }), report), report)
}
