import { openUrl } from '../bridge/shell'
import { notify } from './dialogs'
import { errorText } from './errorText'

/**
 * Opens `url` in the desktop's web browser. When the desktop cannot open it, the person is told so with the
 * address itself, to open by hand; the promise settles once that message is closed.
 */
export async function openAddress(url: string): Promise<void> {
  try {
    await openUrl(url)
  } catch (e) {
    await notify(`The page could not be opened in a web browser: ${errorText(e)}\nIts address is ${url} — open it in a browser by hand.`)
  }
}
