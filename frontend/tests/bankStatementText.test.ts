import { describe, expect, it } from 'vitest'
import { declaredStatementCharset, decodeStatementBytes } from '../src/stores/bankStatementText'
import { skippedLinesText } from '../src/stores/bankStatements'

// Bytes of a text in a single-byte encoding: Latin-1 letters as their own
// code, and the few Windows-1252 signs used here at their 1252 places.
const CP1252_SIGNS: Record<string, number> = { '€': 0x80, '’': 0x92 }
function singleByte(text: string): Uint8Array {
  return Uint8Array.from([...text].map((c) => CP1252_SIGNS[c] ?? c.charCodeAt(0)))
}
const utf8 = (text: string) => new TextEncoder().encode(text)
// Bytes of a text in Windows-1251: А-я, Ё, ё and № at their places, ASCII as itself.
const CP1251_SIGNS: Record<string, number> = { 'Ё': 0xa8, 'ё': 0xb8, '№': 0xb9 }
function cyrillic1251(text: string): Uint8Array {
  return Uint8Array.from([...text].map((c) => {
    const cp = c.charCodeAt(0)
    return CP1251_SIGNS[c] ?? (cp >= 0x410 && cp <= 0x44f ? 0xc0 + cp - 0x410 : cp)
  }))
}
// A Russian bank's export as its Windows spreadsheet saves it: semicolons, no declaration.
const russianCsv = 'Тип счёта;Номер счета;Валюта;Дата операции;Референс проводки;Описание операции;Приход;Расход\r\n' +
  'Текущий счёт;40817810;RUR;05.03.2024;CRD_1;Оплата в магазине Пятёрочка №12;0;350,00\r\n'

const ofx1 = (charset: string, name: string) =>
  `OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:${charset}\r\n` +
  `COMPRESSION:NONE\r\n\r\n<OFX><STMTTRN><DTPOSTED>20240115<TRNAMT>-2.00<NAME>${name}</STMTTRN></OFX>\r\n`
const ofx2 = (encoding: string, name: string) =>
  `<?xml version="1.0" encoding="${encoding}" standalone="no"?>\n<?OFX OFXHEADER="200" VERSION="211"?>\n` +
  `<OFX><STMTTRN><DTPOSTED>20240115</DTPOSTED><TRNAMT>10.00</TRNAMT><NAME>${name}</NAME></STMTTRN></OFX>\n`
const csv = (description: string) => `Date,Description,Amount\r\n01/15/2024,${description},-2.50\r\n`

describe('statement file bytes to text', () => {
  it.each([
    ['a Windows-1252 OFX 1.x file', singleByte(ofx1('1252', "Compte d'épargne")), ofx1('1252', "Compte d'épargne")],
    ['the signs only Windows-1252 has', singleByte(ofx1('1252', 'Frais 5 € d’agence')), ofx1('1252', 'Frais 5 € d’agence')],
    ['a Latin-1 OFX 2 file', singleByte(ofx2('ISO-8859-1', 'TED-CRÉDITO')), ofx2('ISO-8859-1', 'TED-CRÉDITO')],
    ['a Windows-1252 CSV saying nothing', singleByte(csv('Gebühr')), csv('Gebühr')],
    ['a UTF-8 CSV saying nothing', utf8(csv('Gebühr')), csv('Gebühr')],
    ['a UTF-8 CSV with a byte-order mark', Uint8Array.from([0xef, 0xbb, 0xbf, ...utf8(csv('Gebühr'))]), csv('Gebühr')],
    ['an OFX 1.x file of no character set with Latin-1 bytes', singleByte(ofx1('NONE', "Compte d'épargne")), ofx1('NONE', "Compte d'épargne")],
    ['an OFX 2 file saying UTF-8 and written in Latin-1', singleByte(ofx2('UTF-8', 'TED-CRÉDITO')), ofx2('UTF-8', 'TED-CRÉDITO')],
    // Valid UTF-8 bytes with letters of two or more bytes are UTF-8, whatever single-byte set is declared.
    ['a QFX declaring 1252 over UTF-8 bytes', utf8(ofx1('1252', 'SQ *ECCO UN POCO ¦ NATURA')), ofx1('1252', 'SQ *ECCO UN POCO ¦ NATURA')],
    ['an OFX 2 file declaring Latin-1 over UTF-8 bytes', utf8(ofx2('ISO-8859-1', 'TED-CRÉDITO €')), ofx2('ISO-8859-1', 'TED-CRÉDITO €')],
    ['a declared 1252 file whose bytes are not UTF-8', singleByte(ofx1('1252', 'Caf\u00e9 \u00e0 l\u2019heure')), ofx1('1252', 'Caf\u00e9 \u00e0 l\u2019heure')],
    ['a replacement character that is in the file', utf8(csv('Gebühr \uFFFD')), csv('Gebühr \uFFFD')],
    // A two-byte set declared in bytes of one byte a character is not what the bytes are.
    // (An even and an odd number of bytes each: a UTF-16 decoder takes the one and refuses the other.)
    ['an OFX 2 file declaring UTF-16 over ASCII bytes', utf8(ofx2('utf-16', 'MONEY MARKET')), ofx2('utf-16', 'MONEY MARKET')],
    ['the same with one byte more', utf8(ofx2('UTF-16', 'MONEY MARKETS')), ofx2('UTF-16', 'MONEY MARKETS')],
    ['an OFX 2 file declaring UTF-16 over UTF-8 bytes', utf8(ofx2('utf-16', 'TED-CRÉDITO €')), ofx2('utf-16', 'TED-CRÉDITO €')],
    ['the same with one byte more', utf8(ofx2('utf-16', 'TED-CRÉDITO €.')), ofx2('utf-16', 'TED-CRÉDITO €.')],
    ['an OFX 2 file declaring UTF-16 over Latin-1 bytes', singleByte(ofx2('utf-16', 'TED-CRÉDITO')), ofx2('utf-16', 'TED-CRÉDITO')],
    ['an OFX 1.x file declaring CHARSET UTF-16 over ASCII', utf8(ofx1('UTF-16', 'FEE')), ofx1('UTF-16', 'FEE')],
    // A file that declares nothing: Cyrillic words read as Windows-1251, Western ones as Windows-1252.
    ['a Windows-1251 CSV saying nothing', cyrillic1251(russianCsv), russianCsv],
    ['a Windows-1252 CSV of several accented words', singleByte(csv('Crédit épargne à Größe été')), csv('Crédit épargne à Größe été')],
    ['a UTF-16 file with its byte-order mark', Uint8Array.from([0xff, 0xfe, ...[...ofx2('utf-16', 'FEE')].flatMap((c) => [c.charCodeAt(0), 0])]), ofx2('utf-16', 'FEE')],
  ])('%s arrives whole', (_name, bytes, text) => {
    expect(decodeStatementBytes(bytes)).toBe(text)
  })

  it('holds no replacement character for any byte', () => {
    const everyByte = Uint8Array.from({ length: 256 }, (_, i) => i)
    expect(decodeStatementBytes(everyByte)).not.toContain('\uFFFD')
  })

  it.each([
    [ofx1('1252', 'x'), 'windows-1252'],
    [ofx1('ISO-8859-1', 'x'), 'iso-8859-1'],
    [ofx1('NONE', 'x'), null],
    [ofx1('1252', 'x').replace('ENCODING:USASCII', 'ENCODING:UTF-8'), 'utf-8'],
    [ofx2('windows-1252', 'x'), 'windows-1252'],
    [ofx2('US-ASCII', 'x'), null],
    [csv('CHARSET:1252'), null],
  ])('the head of %j declares %s', (text, label) => {
    expect(declaredStatementCharset(utf8(text))).toBe(label)
  })
})

describe('what the program passed over', () => {
  it.each([
    [[], ''],
    [[{ kind: 'line', number: 5, reason: 'no date' }, { kind: 'line', number: 9, reason: 'no amount' }],
      '2 lines were not imported: line 5 has no date; line 9 has no amount.'],
    [[{ kind: 'transaction', number: 3, reason: 'no amount' }], '1 transaction was not imported: transaction 3 has no amount.'],
  ])('%j reads %j', (skipped, text) => {
    expect(skippedLinesText(skipped)).toBe(text)
  })
})
