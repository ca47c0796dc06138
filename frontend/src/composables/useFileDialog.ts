import { invokeCommand } from '../bridge/invoke'
import { errorText, isDesktopSentence } from './errorText'

// Native file dialogs and printing, one dialog at a time: a call made while a
// dialog is open returns the empty answer at once.

export interface FileFilter {
  name: string
  extensions: string[]
}

export const VIEWER_NOTICE =
  'This desktop has no print service, so the page was opened in your PDF viewer. Print it from there.'

let dialogOpen = false

async function single<T>(empty: T, run: () => Promise<T>): Promise<T> {
  if (dialogOpen) return empty
  dialogOpen = true
  try {
    return await run()
  } finally {
    dialogOpen = false
  }
}

export function pickFile(filters: FileFilter[] = []): Promise<string | null> {
  return single(null, () => invokeCommand<string | null>('pick_file_parented', { filters }))
}

/** pickFile, but a chooser the desktop could not show rejects with the reason instead of answering null. */
export function pickFileOrFailure(filters: FileFilter[] = []): Promise<string | null> {
  return single(null, () => invokeCommand<string | null>('pick_file_parented', { filters, sayFailure: true }))
}

/**
 * The one rule for a file chooser the desktop could not open (no portal or
 * chooser service, "Failed to execute child process …"): said in the
 * program's words, with what to do instead; the screen offers a field to
 * type the file's path.
 */
export const NO_FILE_CHOOSER_TEXT =
  'This desktop could not open a file chooser (it has no file chooser service). Type the path of the file instead.'

/** The words for a chooser that could not open: NO_FILE_CHOOSER_TEXT, whatever the system said. */
export function chooserFailureText(_e: unknown): string {
  return NO_FILE_CHOOSER_TEXT
}

export function pickFiles(filters: FileFilter[] = []): Promise<string[] | null> {
  return single(null, () => invokeCommand<string[] | null>('pick_files_parented', { filters }))
}

export function saveFile(defaultFilename: string, filters: FileFilter[] = []): Promise<string | null> {
  return single(null, () => invokeCommand<string | null>('save_file_parented', { defaultFilename, filters }))
}

/** Where a save goes: the chosen path, or the program's own in the Documents folder (`in_documents`). */
export interface SaveDestination {
  path: string | null
  in_documents: boolean
}

/**
 * The desktop's save dialog; when the desktop has no file chooser service, a
 * new path in the user's Documents folder (never an existing file) instead.
 */
export function saveFileOrDocuments(defaultFilename: string, filters: FileFilter[] = []): Promise<SaveDestination> {
  return single({ path: null, in_documents: false }, () =>
    invokeCommand<SaveDestination>('save_file_or_documents_parented', { defaultFilename, filters }))
}

/**
 * What the user reads after the program saved a file itself, for want of a
 * file chooser: a PDF is called one, anything else "the file".
 */
export function savedWithoutChooserText(path: string): string {
  const kind = /\.pdf$/i.test(path) ? 'the PDF' : 'the file'
  return `This desktop has no file chooser service; ${kind} was saved to ${path}`
}

/** A folder from the desktop's chooser, or null when none is chosen. */
export function pickFolder(): Promise<string | null> {
  return single(null, () => invokeCommand<string | null>('pick_folder_parented'))
}

/** Prints the current screen; tells the user when it went to the PDF viewer instead. */
export function printView(): Promise<void> {
  return single(undefined, async () => {
    try {
      const answer = await invokeCommand<string>('print_view')
      if (answer === 'viewer') window.alert(VIEWER_NOTICE)
    } catch (e) {
      console.error('print_view failed:', e)
      const text = errorText(e)
      window.alert(isDesktopSentence(text) ? text : `Printing failed: ${text}`)
    }
  })
}

export function useFileDialog() {
  return { pickFile, pickFiles, saveFile, saveFileOrDocuments, pickFolder, printView }
}
