// The recipient-address check every "send by e-mail" dialog runs before it
// sends: a clear message for the usual slips, and the trimmed address when it
// passes. It is no full address grammar; the mail server has the last word.

/** The sample address the fields show and the refusal points to. */
export const SAMPLE_EMAIL_ADDRESS = 'name@example.com'

export type EmailAddressCheck = { ok: true; address: string } | { ok: false; message: string }

const ADDRESS_SHAPE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/

/** The typed address checked: empty, holding a space, or not shaped like local@domain.tld are refused. */
export function checkEmailAddress(typed: string | null | undefined): EmailAddressCheck {
  const address = (typed ?? '').trim()
  if (address === '') return { ok: false, message: 'Enter a recipient email address.' }
  if (/\s/.test(address)) return { ok: false, message: 'That address contains a space. Check for a stray character and try again.' }
  if (!ADDRESS_SHAPE.test(address)) {
    return { ok: false, message: `“${address}” doesn't look like an email address. It should look like ${SAMPLE_EMAIL_ADDRESS}` }
  }
  return { ok: true, address }
}

export function useEmailAddress() {
  return { checkEmailAddress, sampleAddress: SAMPLE_EMAIL_ADDRESS }
}
