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

/** Runs a document command through `make` and hands `report` the notice its answer calls for. */
export async function tellingMissingLetters<T>(make: () => Promise<T>, report: (text: string) => unknown): Promise<T> {
  const answer = await make()
  const notice = missingLettersNotice(answer)
  if (notice) await report(notice)
  return answer
}
