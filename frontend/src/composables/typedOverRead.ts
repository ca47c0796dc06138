// What a field being typed in shows after the screen reads its record again: what the person typed over the last
// read is kept; a field still showing the last read takes the new one.

type FieldValue = number | string | null | undefined

/**
 * Whether a field's value differs from what was read into it: empty, blank and null are all nothing; two numbers
 * (or numeric texts) are the same within half a cent; other texts compare as written.
 */
export function typedOver(shown: FieldValue, read: FieldValue): boolean {
  const blank = (v: FieldValue) => v === null || v === undefined || (typeof v === 'string' && v.trim() === '')
  if (blank(shown) || blank(read)) return blank(shown) !== blank(read)
  const a = Number(shown)
  const b = Number(read)
  if (Number.isFinite(a) && Number.isFinite(b)) return Math.abs(a - b) >= 0.005
  return String(shown) !== String(read)
}

/**
 * The fields after a read again: each field typed over `lastRead` keeps what `shown` holds, every other takes
 * `read`'s value. With no last read (the first read, or one that starts the form anew) every field takes `read`.
 */
export function keptOverRead<T extends Record<string, FieldValue>>(shown: T, lastRead: T | null, read: T): T {
  if (!lastRead) return { ...read }
  const out = { ...read }
  for (const k of Object.keys(read) as Array<keyof T>) if (typedOver(shown[k], lastRead[k])) out[k] = shown[k]
  return out
}
