import { shellInvoke } from './shell'
import { rememberLost, rememberRevoked } from './clientMode'
import { BAD_ANSWER_TEXT, BridgeError, TOO_LARGE_TEXT, localOnlyError } from './bridgeError'
import {
  DOCUMENT_COMMANDS,
  HOST_NAMES,
  REWRITTEN_CALLS,
  SAME_NAME_COMMANDS,
  SAVES_READ_AGAIN,
  TRANSFER_COMMANDS,
  VERSION_LOOKUPS,
  type DocumentRoute,
} from './clientTables'

// Client mode of the command bridge: how a call made while this machine works
// in a hosted company reaches the host. Every failure here is a BridgeError.

type Args = Record<string, unknown>

/** The longest base64 text an upload may carry: 7,000,000 characters (5,250,000 bytes). */
export const MAX_UPLOAD_BASE64 = 7_000_000

/** Each top-level key with every A–Z turned into "_" and the lower-case letter; values unchanged. */
export function toSnakeKeys(args: Args): Args {
  const out: Args = {}
  for (const [k, v] of Object.entries(args)) out[k.replace(/[A-Z]/g, (c) => '_' + c.toLowerCase())] = v
  return out
}

/** Text is taken as base64 already; bytes (a list or a byte array) are encoded; anything else is `bad_answer`. */
export function toBase64(value: unknown): string {
  if (typeof value === 'string') return value
  let bytes: ArrayLike<number>
  if (value instanceof Uint8Array) bytes = value
  else if (Array.isArray(value) && value.every((b) => typeof b === 'number')) bytes = value as number[]
  else throw new BridgeError('bad_answer', BAD_ANSWER_TEXT)
  let text = ''
  for (let i = 0; i < bytes.length; i += 32_768) {
    text += String.fromCharCode(...Array.from(Array.prototype.slice.call(bytes, i, i + 32_768) as number[]))
  }
  return btoa(text)
}

/** The bytes of base64 `text` as a list of byte values (the shape the local commands return). */
export function fromBase64(text: string): number[] {
  const raw = atob(text)
  const out = new Array<number>(raw.length)
  for (let i = 0; i < raw.length; i++) out[i] = raw.charCodeAt(i)
  return out
}

function checkSize(base64: string): void {
  if (base64.length > MAX_UPLOAD_BASE64) throw new BridgeError('too_large', TOO_LARGE_TEXT)
}

function lastPathPart(path: string): string {
  return path.split(/[/\\]/).pop() ?? ''
}

/**
 * Calls `wire` on the host through the local `remote_invoke`. A refusal of the
 * host rejects with its code and message (`device_revoked` and `transport` are
 * remembered for the session banner); a failure of `remote_invoke` itself
 * rejects with its text.
 */
export async function callHost<T = unknown>(wire: string, args: Args): Promise<T> {
  return (await callHostNoting<T>(wire, args)).ok
}

/**
 * callHost, with the letters the host's reply names as missing from the documents it made (no font of the host has
 * them; UTF-8, separated by spaces): null when it names none.
 */
async function callHostNoting<T>(wire: string, args: Args): Promise<{ ok: T; missingLetters: string | null }> {
  const answer = await shellInvoke<{ ok?: T; err?: { code?: string; message?: string }; missing_letters?: unknown }>(
    'remote_invoke',
    { command: wire, args },
  )
  if (answer && answer.err) {
    const code = answer.err.code || 'unknown'
    const message = answer.err.message ?? ''
    if (code === 'device_revoked') rememberRevoked(message)
    if (code === 'transport') rememberLost(message)
    throw new BridgeError(code, message)
  }
  const letters = answer?.missing_letters
  return { ok: (answer?.ok ?? null) as T, missingLetters: typeof letters === 'string' && letters !== '' ? letters : null }
}

const IMAGE_TYPES: Record<string, string> = {
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  png: 'image/png',
  gif: 'image/gif',
  webp: 'image/webp',
  pdf: 'application/pdf',
}

async function transfer(name: string, args: Args): Promise<unknown> {
  switch (name) {
    case 'upload_receipt':
    case 'upload_attachment': {
      const sent = toSnakeKeys(args)
      if ('file_data' in sent) {
        const data = toBase64(sent.file_data)
        checkSize(data)
        delete sent.file_data
        sent.file_data_base64 = data
      }
      return callHost(name, sent)
    }
    case 'upload_receipt_from_path': {
      const path = String(args.filePath ?? '')
      const data = await shellInvoke<string>('read_file_base64', { path })
      checkSize(data)
      const fileName = lastPathPart(path) || 'receipt'
      const dot = fileName.lastIndexOf('.')
      const ext = dot >= 0 ? fileName.slice(dot + 1).toLowerCase() : ''
      return callHost('upload_receipt', {
        original_name: fileName,
        file_data_base64: data,
        mime_type: IMAGE_TYPES[ext] ?? null,
      })
    }
    case 'get_receipt_image':
      return fromBase64(await callHost<string>(name, toSnakeKeys(args)))
    default: {
      const a = await callHost<{ original_name: string; mime_type: string; data_base64: string }>(
        name,
        toSnakeKeys(args),
      )
      return { original_name: a.original_name, mime_type: a.mime_type, data: fromBase64(a.data_base64) }
    }
  }
}

/** "invoice-42": the name without "preview_" and "_pdf", a hyphen, the first text or number argument. */
export function previewName(name: string, args: Args): string {
  const base = name.replace(/^preview_/, '').replace(/_pdf$/, '')
  const first = Object.values(args).find((v) => typeof v === 'number' || typeof v === 'string')
  return `${base}-${first ?? ''}`
}

/**
 * A document rendered by the host, saved or shown here, answered as the desktop command answers: a document's
 * {missing_letters} (or null when every letter was drawn), a print's {[resultField], missing_letters}, or a file's
 * own result.
 */
async function document(name: string, route: DocumentRoute, args: Args): Promise<unknown> {
  const { filePath, ...rest } = args
  const sent = toSnakeKeys(rest)
  if (route.sendsFileName) sent.file_name = lastPathPart(String(filePath ?? ''))
  const { ok: answer, missingLetters } = await callHostNoting<Record<string, unknown>>(route.wire, sent)
  const doc = route.documentField === null ? answer : answer?.[route.documentField]
  const dataBase64 = toBase64(doc)
  if (route.mode === 'save') await shellInvoke('write_file_bytes', { path: filePath, dataBase64 })
  else await shellInvoke('open_pdf_bytes', { name: previewName(name, args), dataBase64 })
  if (route.resultField === null) return missingLetters === null ? null : { missing_letters: missingLetters }
  const result = answer?.[route.resultField] ?? null
  return route.lettered ? { [route.resultField]: result, missing_letters: missingLetters } : result
}

/**
 * Read `name` of a record whose contents version the host gives by `lookup` only: the record with that version as
 * `row_version`, which its form sends back with the save (`expectedRowVersion`). The version is asked first: a save
 * landing between the two calls leaves the form a version older than what it shows, so its save is refused as
 * stale, never one that would overwrite a change it did not show. A host older than the lookup answers
 * `unknown_command`: the record then comes without a version and its save goes unchecked, as before.
 */
async function versionedRead<T>(name: string, lookup: string, args: Args): Promise<T> {
  let version: unknown
  try {
    version = (await callHost<{ row_version?: unknown } | null>(lookup, {}))?.row_version
  } catch (e) {
    if (!(e instanceof BridgeError && e.code === 'unknown_command')) throw e
  }
  const record = await callHost<T>(name, toSnakeKeys(args))
  if (typeof version !== 'number' || !record || typeof record !== 'object') return record
  return { ...record, row_version: version } as T
}

/**
 * Save `name` of such a record, then its read `read` again (with its version, as above), which answers for the
 * save; when that read fails, the save's own answer, without a version (the form keeps the one it read, so a
 * second save from it is refused as stale rather than let through unchecked).
 */
async function versionedSave<T>(name: string, read: string, args: Args): Promise<T> {
  const saved = await callHost<T>(name, toSnakeKeys(args))
  try {
    return await versionedRead<T>(read, VERSION_LOOKUPS[read], {})
  } catch {
    return saved
  }
}

/** Routes call `name` to the host as client mode says; a name in no table is `local_only`, with no call made. */
export async function routeToHost<T>(name: string, args: Args | undefined): Promise<T> {
  const a = args ?? {}
  const lookup = VERSION_LOOKUPS[name]
  if (lookup) return versionedRead<T>(name, lookup, a)
  const readAgain = SAVES_READ_AGAIN[name]
  if (readAgain) return versionedSave<T>(name, readAgain, a)
  if (TRANSFER_COMMANDS.has(name)) return (await transfer(name, a)) as T
  const doc = DOCUMENT_COMMANDS[name]
  if (doc) return (await document(name, doc, a)) as T
  const rewritten = REWRITTEN_CALLS[name]
  if (rewritten) return callHost<T>(rewritten.wire, structuredClone(rewritten.args))
  const hostName = HOST_NAMES[name]
  if (hostName) return callHost<T>(hostName, toSnakeKeys(a))
  if (SAME_NAME_COMMANDS.has(name)) return callHost<T>(name, toSnakeKeys(a))
  throw localOnlyError(name)
}
