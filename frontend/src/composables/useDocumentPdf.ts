import { computed, ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { errorText, isDesktopSentence } from './errorText'
import { saveOutputFile } from './saveOutput'

// The Preview and save-as-PDF actions of one document page. `args` names the
// document for both commands (the save adds `filePath`); a failure is handed
// to `report` as "{failure}: {command's text}". A cancelled save dialog does
// nothing. On a desktop without a file chooser the PDF goes to the user's
// Documents folder and `report` is told where. `previewing` and `saving` tell
// which action runs, `busy` either.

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
  const busy = computed(() => previewing.value || saving.value)

  async function preview(failure = 'Failed to open the preview'): Promise<void> {
    previewing.value = true
    try {
      await invokeCommand(commands.preview, args())
    } catch (e) {
      await report(led(failure, e))
    } finally {
      previewing.value = false
    }
  }

  async function save(fileName: string, failure: string): Promise<void> {
    saving.value = true
    try {
      await saveOutputFile(fileName, PDF_FILTERS, (filePath) => invokeCommand(commands.save, { ...args(), filePath }), report)
    } catch (e) {
      await report(led(failure, e))
    } finally {
      saving.value = false
    }
  }

  return { previewing, saving, busy, preview, save }
}
