import { computed, ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { errorText, isDesktopSentence } from './errorText'
import { saveOutputFile } from './saveOutput'
import { printOwnPdf } from './printOwnPdf'
import { tellingMissingLetters } from './missingLetters'

// The Preview, save-as-PDF and Print actions of one document page. `args`
// names the document for both commands (the save adds `filePath`); a failure
// is handed to `report` as "{failure}: {command's text}". A cancelled save
// dialog does nothing. On a desktop without a file chooser the PDF goes to
// the user's Documents folder and `report` is told where. Print sends the
// same PDF the save writes to the print dialog (printOwnPdf). `previewing`,
// `saving` and `printing` tell which action runs, `busy` any. A document
// with letters no installed font can draw has `report` say which
// (missingLetters.ts).

export interface DocumentPdfCommands {
  preview: string
  save: string
}

const PDF_FILTERS = [{ name: 'PDF', extensions: ['pdf'] }]

/** "{failure}: {text}", or the text alone when it is a plain sentence about the desktop. */
function led(failure: string, e: unknown): string {
  const text = errorText(e)
  return isDesktopSentence(text) ? text : `${failure}: ${text}`
}

export function useDocumentPdf(
  commands: DocumentPdfCommands,
  args: () => Record<string, unknown>,
  report: (text: string) => unknown,
) {
  const previewing = ref(false)
  const saving = ref(false)
  const printing = ref(false)
  const busy = computed(() => previewing.value || saving.value || printing.value)

  async function preview(failure = 'Failed to open the preview'): Promise<void> {
    previewing.value = true
    try {
      await tellingMissingLetters(() => invokeCommand(commands.preview, args()), report)
    } catch (e) {
      await report(led(failure, e))
    } finally {
      previewing.value = false
    }
  }

  async function save(fileName: string, failure: string): Promise<void> {
    saving.value = true
    try {
      await saveOutputFile(fileName, PDF_FILTERS, (filePath) => tellingMissingLetters(() => invokeCommand(commands.save, { ...args(), filePath }), report), report)
    } catch (e) {
      await report(led(failure, e))
    } finally {
      saving.value = false
    }
  }

  async function print(fileName: string, failure = 'Printing failed'): Promise<void> {
    printing.value = true
    try {
      await printOwnPdf(fileName, (filePath) => tellingMissingLetters(() => invokeCommand(commands.save, { ...args(), filePath }), report), report)
    } catch (e) {
      await report(led(failure, e))
    } finally {
      printing.value = false
    }
  }

  return { previewing, saving, printing, busy, preview, save, print }
}
