// Brings a message box into view when its text appears or changes, so a refusal
// shown at the top of a long form is seen by the user at the form's button.
// The move is immediate: the message is in view once the next frame is drawn.
import { nextTick, watch, type Ref } from 'vue'

export function useShowWhenSet(text: () => string, box: Ref<HTMLElement | null>): void {
  watch(text, (now, before) => {
    if (now === '' || now === before) return
    void nextTick(() => {
      const el = box.value
      if (el && typeof el.scrollIntoView === 'function') el.scrollIntoView({ block: 'nearest' })
    })
  })
}
