import { describe, expect, it } from 'vitest'
import { createSSRApp, h } from 'vue'
import { renderToString } from 'vue/server-renderer'
import { BridgeError } from '../src/bridge/bridgeError'
import { TRY_AGAIN_TEXT } from '../src/composables/errorText'
import RereadFailureNote from '../src/components/shared/RereadFailureNote.vue'

// What the frame says above a record page whose read again failed, and that it says nothing otherwise.
describe('the frame\'s note of a record that could not be read again', () => {
  it('says the record could not be read again and may be out of date, with the reason; nothing without a failure', async () => {
    const LEAD = 'Could not read this record again. What is shown is as last read and may be out of date.'
    // [failure, words the note holds (null: no note)]
    const cases: Array<[unknown, string[] | null]> = [
      [null, null],
      [new BridgeError('transport', 'The host is out of reach'), [LEAD, 'The host is out of reach', TRY_AGAIN_TEXT]],
      [new Error('Database error: disk I/O error'), [LEAD, 'disk I/O error']],
    ]
    for (const [failure, words] of cases) {
      const html = await renderToString(createSSRApp({ render: () => h(RereadFailureNote, { failure }) }))
      const name = String(failure)
      if (words === null) expect(html, name).not.toContain('reread-failure')
      else {
        expect(html, name).toContain('data-test="reread-failure"')
        for (const w of words) expect(html, `${name}: ${w}`).toContain(w)
      }
    }
  })
})
