// `v-choice-title` on a <select>: its hint is the text of the choice it shows,
// so a choice longer than the box (a class or tax rate named past what a
// line grid's column holds) is readable whole on hover, as it is in the open
// list. Kept in step as the choice changes by hand or by the screen's model
// (read again after the element's other hooks: v-model written after this
// directive sets the choice only once this one's hooks have run).
import type { ObjectDirective } from 'vue'

function showChoice(el: HTMLSelectElement): void {
  const text = el.options?.[el.selectedIndex]?.text.trim() ?? ''
  if (text === '') el.removeAttribute('title')
  else el.title = text
}

const onChange = (e: Event) => showChoice(e.target as HTMLSelectElement)

export const vChoiceTitle: ObjectDirective<HTMLSelectElement> = {
  mounted(el) {
    showChoice(el)
    queueMicrotask(() => showChoice(el))
    el.addEventListener('change', onChange)
  },
  updated(el) {
    showChoice(el)
    queueMicrotask(() => showChoice(el))
  },
  beforeUnmount(el) {
    el.removeEventListener('change', onChange)
  },
}
