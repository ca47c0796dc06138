import { invokeCommand } from '../../bridge/invoke'
import { saveOutputFile } from '../../composables/saveOutput'

// The employees' W-2 copies for a year, in one PDF the user saves.

/** Asks where to save the year's W-2 copies and writes them; the path, or null when cancelled. */
export async function saveW2Copies(year: number): Promise<string | null> {
  const saved = await saveOutputFile(`W2_EmployeeCopies_${year}.pdf`, [{ name: 'PDF', extensions: ['pdf'] }], (filePath) =>
    invokeCommand('save_w2_pdf', { year, filePath }))
  return saved?.path ?? null
}
