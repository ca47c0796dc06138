import { ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { loadFailureText } from './errorText'

// Whether outgoing e-mail is set up, for a document page's Send Email button.
// Until `check` has answered (or when it fails) e-mail counts as not set up;
// `whenConfigured` then shows the notice through `report` instead of opening
// the send dialog (after a failed check, that check's failure rather than
// "not set up"), and the page links to Settings → Email beside the button.

export const EMAIL_NOT_CONFIGURED = "E-mail isn't set up yet. Enter your mail server in Settings → Email, then send from here."

/** Where e-mail is set up: the Email tab of Settings. */
export const EMAIL_SETTINGS_LINK = { path: '/settings', query: { tab: 'email' } }

export function useEmailConfigured(report: (text: string) => unknown) {
  const configured = ref(false)
  const failure = ref<unknown>(null)

  /** Reads the e-mail settings; a failure is kept and leaves e-mail not set up. */
  async function check(): Promise<void> {
    try {
      configured.value = (await invokeCommand<{ is_configured?: boolean }>('get_email_settings'))?.is_configured === true
      failure.value = null
    } catch (e) {
      failure.value = e
    }
  }

  /** Runs `open` when e-mail is set up, else reports why not: the failed check, or EMAIL_NOT_CONFIGURED. */
  async function whenConfigured(open: () => void): Promise<void> {
    if (failure.value !== null) {
      await report(loadFailureText('whether e-mail is set up', failure.value))
      return
    }
    if (!configured.value) {
      await report(EMAIL_NOT_CONFIGURED)
      return
    }
    open()
  }

  return { configured, failure, check, whenConfigured }
}
