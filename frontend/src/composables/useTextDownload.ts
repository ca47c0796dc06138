// Text files the user downloads from a page (CSV exports and templates): the
// save dialog picks the place, `write_text_file` writes it. The desktop web
// view has no download manager of its own, so a page never relies on one.
import { invokeCommand } from '../bridge/invoke'
import { saveOutputFile } from './saveOutput'

/** Asks where to save `text` and writes it there; the path, or null when cancelled. */
export async function saveTextAs(defaultName: string, filter: { name: string; extensions: string[] }, text: string): Promise<string | null> {
  const saved = await saveOutputFile(defaultName, [filter], (path) => invokeCommand('write_text_file', { path, content: text }))
  return saved?.path ?? null
}
