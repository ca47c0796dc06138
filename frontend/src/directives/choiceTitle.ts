// `v-choice-title` on a <select>: its hint is the text of the choice it shows,
// so a choice longer than the box (a class or tax rate named past what a
// line grid's column holds) is readable whole on hover, as it is in the open
// list. Kept in step as the choice changes by hand or by the screen's model
// (read again after the element's other hooks: v-model written after this
// directive sets the choice only once this one's hooks have run).
// `v-choice-title="note"`: a note of the line's own (what saving it does)
// follows the choice's text in the hint; none when the note is empty or absent.
import type { DirectiveBinding, ObjectDirective } from 'vue'

const notes = new WeakMap<HTMLSelectElement, string>()

function showChoice(el: HTMLSelectElement): void {
  const text = el.options?.[el.selectedIndex]?.text.trim() ?? ''
  const note = notes.get(el) ?? ''
  if (text === '') el.removeAttribute('title')
  else el.title = note === '' ? text : `${text} — ${note}`
}

function keepNote(el: HTMLSelectElement, binding?: DirectiveBinding<string | undefined>): void {
  const note = typeof binding?.value === 'string' ? binding.value.trim() : ''
  if (note === '') notes.delete(el)
  else notes.set(el, note)
}

const onChange = (e: Event) => showChoice(e.target as HTMLSelectElement)

export const vChoiceTitle: ObjectDirective<HTMLSelectElement, string | undefined> = {
  mounted(el, binding) {
    keepNote(el, binding)
    showChoice(el)
    queueMicrotask(() => showChoice(el))
    el.addEventListener('change', onChange)
  },
  updated(el, binding) {
    keepNote(el, binding)
    showChoice(el)
    queueMicrotask(() => showChoice(el))
  },
  beforeUnmount(el) {
    el.removeEventListener('change', onChange)
  },
}
