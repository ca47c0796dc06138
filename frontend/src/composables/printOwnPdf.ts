import { invokeCommand } from '../bridge/invoke'
import { VIEWER_NOTICE } from './useFileDialog'

// The one way a screen prints: its own PDF, the very file its Download or
// Export PDF writes, is written by `write` into a fresh print file (named
// after `fileName`) and that file goes to the desktop's print dialog. A
// picture of the screen is never printed. When the desktop has no print
// service the PDF opens in the viewer instead and `report` is told so. A
// failing step rejects with its own error and nothing is printed.

export async function printOwnPdf(
  fileName: string,
  write: (path: string) => Promise<unknown>,
  report: (text: string) => unknown,
): Promise<void> {
  const path = await invokeCommand<string>('temp_print_path', { name: fileName })
  await write(path)
  const answer = await invokeCommand<string>('print_pdf_file', { path })
  if (answer === 'viewer') await report(VIEWER_NOTICE)
}
