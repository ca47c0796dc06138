// The text of a statement file from its bytes. Banks write OFX 1.x files in
// Windows-1252 or Latin-1 (saying so in the CHARSET header line), OFX 2.x
// files say their encoding in the XML declaration, and a CSV saved by a
// Windows spreadsheet says nothing and is in the system's code page:
// Windows-1252, or Windows-1251 where the system writes Cyrillic. The text sent to the
// reader never holds a replacement character (U+FFFD) that the file did not.

/** The TextDecoder label a file's head declares, or null when it declares none that tells anything. */
export function declaredStatementCharset(bytes: Uint8Array): string | null {
  // The declarations are ASCII and stand in the first lines.
  const head = String.fromCharCode(...bytes.subarray(0, 1024))
  const xml = /<\?xml[^>]*\bencoding\s*=\s*["']([A-Za-z0-9._:-]+)["']/i.exec(head)
  if (xml) return usefulLabel(xml[1])
  if (!/OFXHEADER\s*:/i.test(head)) return null
  const encoding = /^\s*ENCODING\s*:\s*(\S+)/im.exec(head)?.[1] ?? ''
  if (/^UTF-?8$/i.test(encoding)) return 'utf-8'
  const charset = /^\s*CHARSET\s*:\s*(\S+)/im.exec(head)?.[1] ?? ''
  // OFX writes Windows code pages by number ("1252").
  if (/^\d{3,4}$/.test(charset)) return `windows-${charset}`
  return usefulLabel(charset)
}

// ASCII and "no character set" say nothing about the bytes above 127.
function usefulLabel(label: string): string | null {
  if (label === '' || /^(NONE|US-?ASCII|ASCII)$/i.test(label)) return null
  return label.toLowerCase()
}

// Windows-1252 at 0x80-0x9F (the five places it leaves empty keep their C1
// control codes, as the web's decoder does); every other byte is its own
// code point. Written out because some engines decode "windows-1252" as
// Latin-1, which turns € and ’ into control codes.
const CP1252_HIGH =
  '\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F' +
  '\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178'

/** Every byte as its Windows-1252 character (never fails). */
export function decodeWindows1252(bytes: Uint8Array): string {
  let out = ''
  for (let i = 0; i < bytes.length; i += 8192) {
    const chunk = Array.from(bytes.subarray(i, i + 8192), (b) => (b >= 0x80 && b < 0xa0 ? CP1252_HIGH[b - 0x80] : String.fromCharCode(b)))
    out += chunk.join('')
  }
  return out
}

// Windows-1251 (Cyrillic) at 0x80-0xBF (0x98, empty in it, keeps its C1
// code); 0xC0-0xFF are А-я in order.
const CP1251_HIGH =
  '\u0402\u0403\u201A\u0453\u201E\u2026\u2020\u2021\u20AC\u2030\u0409\u2039\u040A\u040C\u040B\u040F' +
  '\u0452\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u0098\u2122\u0459\u203A\u045A\u045C\u045B\u045F' +
  '\u00A0\u040E\u045E\u0408\u00A4\u0490\u00A6\u00A7\u0401\u00A9\u0404\u00AB\u00AC\u00AD\u00AE\u0407' +
  '\u00B0\u00B1\u0406\u0456\u0491\u00B5\u00B6\u00B7\u0451\u2116\u0454\u00BB\u0458\u0405\u0455\u0457'

/** Every byte as its Windows-1251 character (never fails). */
export function decodeWindows1251(bytes: Uint8Array): string {
  let out = ''
  for (let i = 0; i < bytes.length; i += 8192) {
    const chunk = Array.from(bytes.subarray(i, i + 8192), (b) =>
      b < 0x80 ? String.fromCharCode(b) : b < 0xc0 ? CP1251_HIGH[b - 0x80] : String.fromCharCode(0x410 + b - 0xc0))
    out += chunk.join('')
  }
  return out
}

// A byte that is a letter in both sets' upper half: А-я in 1251, À-ÿ in 1252.
const upperLetter = (b: number) => b >= 0xc0

/**
 * True when single-byte text without a declaration reads as Cyrillic (Windows-1251) rather than Western
 * (Windows-1252): in Russian, Ukrainian or Bulgarian words nearly every letter is of the upper half and stands beside
 * another, where French or German words set a lone accented letter among ASCII ones ("Café", "Größe" has one pair).
 */
export function looksCyrillic1251(bytes: Uint8Array): boolean {
  let letters = 0
  let pairs = 0
  for (let i = 0; i < bytes.length; i++) {
    if (!upperLetter(bytes[i])) continue
    letters++
    if (i + 1 < bytes.length && upperLetter(bytes[i + 1])) pairs++
  }
  return letters >= 3 && pairs * 2 >= letters
}

/** Single-byte text without a declaration: Windows-1251 when it reads as Cyrillic, else Windows-1252. */
export function decodeSingleByte(bytes: Uint8Array): string {
  return looksCyrillic1251(bytes) ? decodeWindows1251(bytes) : decodeWindows1252(bytes)
}

function decodeWith(label: string, bytes: Uint8Array): string | null {
  try {
    const decoder = new TextDecoder(label, { fatal: true })
    // Latin-1 and ASCII labels name Windows-1252 on the web, as here.
    if (decoder.encoding === 'windows-1252') return decodeWindows1252(bytes)
    return decoder.decode(bytes)
  } catch {
    return null // an unknown label, or bytes that are not in that encoding
  }
}

function byteOrderMark(bytes: Uint8Array): string | null {
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) return 'utf-8'
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return 'utf-16le'
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return 'utf-16be'
  return null
}

// Sets of two- or four-byte units.
const WIDE_LABEL = /^utf-?(16|32)/i

/**
 * The file's text: by its byte-order mark; else as UTF-8 when the bytes are valid UTF-8 holding letters of more
 * than one byte, whatever single-byte set the file declares (a bank's "CHARSET:1252" over UTF-8 bytes would make
 * "¦" of "Â¦"); else by the character set it declares, else as UTF-8 when the bytes are valid UTF-8, else as
 * Windows-1251 when its letters read as Cyrillic words (a Russian bank's CSV), else as Windows-1252 (both give
 * every byte a character). A declaration of UTF-16 or UTF-32 without a byte-order mark
 * is ignored: it was read one byte a character, so the bytes are not in units of two or four (an OFX 2 file saying
 * encoding="utf-16" over ASCII bytes would become a line of CJK signs).
 */
export function decodeStatementBytes(bytes: Uint8Array): string {
  const mark = byteOrderMark(bytes)
  if (mark) return decodeWith(mark, bytes) ?? decodeWindows1252(bytes)
  const said = declaredStatementCharset(bytes)
  const declared = said && WIDE_LABEL.test(said) ? null : said
  const asUtf8 = decodeWith('utf-8', bytes)
  if (asUtf8 !== null && bytes.some((b) => b >= 0x80)) return asUtf8
  const text = (declared && decodeWith(declared, bytes)) ?? asUtf8
  return text ?? decodeSingleByte(bytes)
}
