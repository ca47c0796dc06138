// `v-choice-title` on a <select>: its hint is the text of the choice it shows,
// so a choice longer than the box (a class or tax rate named past what a
// line grid's column holds) is readable whole on hover, as it is in the open
// list. Kept in step as the choice changes by hand or by the screen's model.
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
    el.addEventListener('change', onChange)
  },
  updated(el) {
    showChoice(el)
  },
  beforeUnmount(el) {
    el.removeEventListener('change', onChange)
  },
}
