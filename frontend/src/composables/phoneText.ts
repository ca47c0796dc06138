// A phone number as a list shows it: the number on one line and an extension
// ("ext. 12345", "x12345") on a line of its own, so that neither breaks.

/** [number, extension]: the extension as written ("ext. 67890"), or null when there is none. */
export function phoneParts(phone: string | null | undefined): [string, string | null] {
  const text = (phone ?? '').trim()
  const m = /^(.*?)\s*((?:ext\.?|x)\s*\d+)$/i.exec(text)
  return m && m[1] ? [m[1], m[2]] : [text, null]
}
