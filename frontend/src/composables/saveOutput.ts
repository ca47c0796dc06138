import { notify } from './dialogs'
import { saveFileOrDocuments, savedWithoutChooserText, type FileFilter } from './useFileDialog'

// Every file the program writes for the user (exports, PDFs, pay stubs,
// wage and bank files, backups) is placed here: the desktop's save dialog
// picks the place, or, on a desktop with no file chooser service, a new name
// in the user's Documents folder (never over an existing file). In that case
// the user is told where once the file is written; a write that fails tells
// nothing of the kind, the caller shows its refusal instead.

/** Where an output file goes, and the sentence owed to the user once it is written there. */
export interface OutputTarget {
  path: string
  /** Names the Documents path the program chose; null when the user chose the place. */
  notice: string | null
}

/** The place for an output file; null when the save dialog was cancelled. */
export async function chooseOutputFile(defaultFilename: string, filters: FileFilter[]): Promise<OutputTarget | null> {
  const to = await saveFileOrDocuments(defaultFilename, filters)
  if (!to.path) return null
  return { path: to.path, notice: to.in_documents ? savedWithoutChooserText(to.path) : null }
}

/** Shows a notice as an in-app message without waiting for it to be closed. */
export function showSaveNotice(text: string): void {
  void notify(text)
}

/** A file written: where, and what the write answered. */
export interface SavedOutput<T> {
  path: string
  written: T
}

/**
 * Chooses the place, writes the file there with `write`, then hands `tell`
 * the Documents notice when there is one. Null when cancelled; a failing
 * `write` rejects with its own error and `tell` is not called.
 */
export async function saveOutputFile<T>(
  defaultFilename: string,
  filters: FileFilter[],
  write: (path: string) => Promise<T>,
  tell: (text: string) => unknown = showSaveNotice,
): Promise<SavedOutput<T> | null> {
  const to = await chooseOutputFile(defaultFilename, filters)
  if (!to) return null
  const written = await write(to.path)
  if (to.notice) await tell(to.notice)
  return { path: to.path, written }
}
