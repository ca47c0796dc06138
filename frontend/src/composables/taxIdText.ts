// Taxpayer numbers as people read them, the way the program's paper writes them.

/** Nine digits, with or without dashes and blanks between them, as "12-3456789"; any other text as it is. */
export function einText(text: string | null | undefined): string {
  const t = text ?? ''
  const digits = t.replace(/[\s-]/g, '')
  return /^\d{9}$/.test(digits) ? `${digits.slice(0, 2)}-${digits.slice(2)}` : t
}
