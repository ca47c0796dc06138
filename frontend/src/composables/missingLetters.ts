// A document command answers {missing_letters: "..."} when the PDF it made
// has letters no installed font can draw (they print as empty boxes), and
// null when every letter was drawn. The screen that made the document says
// so in one plain notice.

/** The notice for a document command's answer; null when every letter was drawn. */
export function missingLettersNotice(answer: unknown): string | null {
  if (!answer || typeof answer !== 'object') return null
  const letters = (answer as { missing_letters?: unknown }).missing_letters
  if (typeof letters !== 'string' || letters === '') return null
  return `This document has letters no installed font can draw: ${named(letters)}. Install a font that has them (for example a Noto font for that script) and make the document again.`
}

/** Each letter with its code point ("\uE000 (U+E000)"): the screen has no font for them either. */
function named(letters: string): string {
  return letters.split(' ').filter((l) => l !== '')
    .map((l) => `${l} (U+${l.codePointAt(0)!.toString(16).toUpperCase().padStart(4, '0')})`).join(', ')
}

/**
 * The notice for a document e-mail's answer ({success, message, missing_letters?}), or a batch's rows (each may name
 * its own): the PDF attached lacks those letters; null when every attachment drew every letter.
 */
export function attachmentLettersNotice(answer: unknown): string | null {
  const answers = Array.isArray(answer) ? answer : [answer]
  const letters = new Set<string>()
  for (const a of answers) {
    const text = a && typeof a === 'object' ? (a as { missing_letters?: unknown }).missing_letters : null
    if (typeof text === 'string') for (const l of text.split(' ')) if (l !== '') letters.add(l)
  }
  if (letters.size === 0) return null
  return `The PDF attached to this e-mail has letters no installed font can draw: ${named([...letters].join(' '))}. They print as empty boxes; install a font that has them (for example a Noto font for that script) before sending it again.`
}

/**
 * Runs a document command through `make` and hands `report` the notice its answer calls for (`notice`: a document's
 * by default, attachmentLettersNotice for an e-mail).
 */
export async function tellingMissingLetters<T>(
  make: () => Promise<T>,
  report: (text: string) => unknown,
  notice: (answer: unknown) => string | null = missingLettersNotice,
): Promise<T> {
  const answer = await make()
  const text = notice(answer)
  if (text) await report(text)
  return answer
}
