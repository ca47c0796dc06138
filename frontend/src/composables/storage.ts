// Local and session storage that never throws: a storage failure (private
// mode, quota, no storage at all) reads as "nothing stored" and a write that
// fails is dropped, so every caller falls back to its default.

function local(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage
  } catch {
    return null
  }
}

/** The text stored under `key`, or null when none is stored or storage fails. */
export function readStored(key: string): string | null {
  try {
    return local()?.getItem(key) ?? null
  } catch {
    return null
  }
}

/** Stores `value` under `key`; failures are ignored. */
export function writeStored(key: string, value: string): void {
  try {
    local()?.setItem(key, value)
  } catch {
    // ignored: the setting simply is not remembered
  }
}

/** Reads a stored JSON value; null when missing or not JSON. */
export function readStoredJson(key: string): unknown {
  const text = readStored(key)
  if (text === null) return null
  try {
    return JSON.parse(text)
  } catch {
    return null
  }
}
