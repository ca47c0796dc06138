import { describe, expect, it } from 'vitest'
import { readdirSync, readFileSync, statSync } from 'node:fs'
import { join, relative } from 'node:path'

// A command's refusal shown behind a lead of the screen's own ("Failed to save: ")
// reads as a chain of two errors; screens show it through refusalText instead.
// Texts about something outside the program (a viewer, a file, the mail) keep
// their lead, and none of those starts with "Failed to" or "Error ".
const CHAINED = /`(?:Failed to|Error )[^`]*: \$\{errorText\([\w]+\)\}`/g

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name)
    if (statSync(path).isDirectory()) return sourceFiles(path)
    return name.endsWith('.vue') ? [path] : []
  })
}

describe('refusals without a chain of leads', () => {
  it('the sales, banking, settings and purchases screens show a refusal as its own sentence', () => {
    const root = join(__dirname, '../src/views')
    const chained: string[] = []
    for (const dir of ['sales', 'banking', 'settings', 'receivables', 'invoices', 'expenses']) {
      for (const path of sourceFiles(join(root, dir))) {
        for (const found of readFileSync(path, 'utf8').match(CHAINED) ?? []) chained.push(`${relative(root, path)}: ${found}`)
      }
    }
    expect(chained).toEqual([])
  })
})
