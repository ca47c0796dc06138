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

export function pickFiles(filters: FileFilter[] = []): Promise<string[] | null> {
  return single(null, () => invokeCommand<string[] | null>('pick_files_parented', { filters }))
}

export function saveFile(defaultFilename: string, filters: FileFilter[] = []): Promise<string | null> {
  return single(null, () => invokeCommand<string | null>('save_file_parented', { defaultFilename, filters }))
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
  return { pickFile, pickFiles, saveFile, pickFolder, printView }
}
