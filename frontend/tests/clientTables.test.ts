import { describe, expect, it } from 'vitest'
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import {
  DOCUMENT_COMMANDS,
  HOST_NAMES,
  LOCAL_COMMANDS,
  REWRITTEN_CALLS,
  SAME_NAME_COMMANDS,
  SAVES_READ_AGAIN,
  TRANSFER_COMMANDS,
  VERSION_LOOKUPS,
} from '../src/bridge/clientTables'

// The host's remote command table, read from its source so the two cannot drift.
const hostSource = readFileSync(
  fileURLToPath(new URL('../../src/boundary/remote_command_table_data.cpp', import.meta.url)),
  'utf8',
)
const hostNames = new Set([...hostSource.matchAll(/\{"([a-z0-9_]+)", /g)].map((m) => m[1]))

describe('client-mode tables', () => {
  it('hold the listed numbers of names', () => {
    expect(hostNames.size).toBe(555)
    // 61 of this machine's commands and the access log of its own host.
    expect(LOCAL_COMMANDS.size).toBe(62)
    expect(LOCAL_COMMANDS.has('list_access_log')).toBe(true)
    expect(Object.keys(HOST_NAMES)).toHaveLength(38)
    expect(SAME_NAME_COMMANDS.size).toBe(482)
    expect(Object.keys(DOCUMENT_COMMANDS)).toHaveLength(34)
    expect(TRANSFER_COMMANDS.size).toBe(5)
  })

  it('send only names the host knows', () => {
    const wires = [
      ...Object.values(HOST_NAMES),
      ...SAME_NAME_COMMANDS,
      ...Object.values(DOCUMENT_COMMANDS).map((d) => d.wire),
      ...Object.values(REWRITTEN_CALLS).map((r) => r.wire),
      ...[...TRANSFER_COMMANDS].filter((n) => n !== 'upload_receipt_from_path'),
      ...Object.values(VERSION_LOOKUPS),
    ]
    expect(wires.filter((w) => !hostNames.has(w))).toEqual([])
  })

  it('route each name one way only', () => {
    const routed = [
      ...Object.keys(HOST_NAMES),
      ...SAME_NAME_COMMANDS,
      ...Object.keys(DOCUMENT_COMMANDS),
      ...Object.keys(REWRITTEN_CALLS),
      ...TRANSFER_COMMANDS,
    ]
    expect(new Set(routed).size).toBe(routed.length)
    expect(routed.filter((n) => LOCAL_COMMANDS.has(n))).toEqual([])
    // A versioned read or save goes under its own name too, and each save's read has its lookup.
    const versioned = [...Object.keys(VERSION_LOOKUPS), ...Object.keys(SAVES_READ_AGAIN)]
    expect(versioned.filter((n) => !SAME_NAME_COMMANDS.has(n))).toEqual([])
    expect(Object.values(SAVES_READ_AGAIN).filter((r) => !(r in VERSION_LOOKUPS))).toEqual([])
  })
})
