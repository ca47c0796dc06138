// Text files the user downloads from a page (CSV exports and templates): the
// save dialog picks the place, `write_text_file` writes it. The desktop web
// view has no download manager of its own, so a page never relies on one.
import { invokeCommand } from '../bridge/invoke'
import { saveFile } from './useFileDialog'

/** Asks where to save `text` and writes it there; the path, or null when cancelled. */
export async function saveTextAs(defaultName: string, filter: { name: string; extensions: string[] }, text: string): Promise<string | null> {
  const path = await saveFile(defaultName, [filter])
  if (!path) return null
  await invokeCommand('write_text_file', { path, content: text })
  return path
}
