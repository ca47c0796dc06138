import { ref, watch } from 'vue'
import { readStored, writeStored } from './storage'

// The display size: the page's root font size, so every size given in
// relative units follows it.

export type DisplaySize = 'standard' | 'large' | 'larger'

export const DISPLAY_SIZES: ReadonlyArray<{ value: DisplaySize; label: string; note: string; px: number }> = [
  { value: 'standard', label: 'Standard', note: 'The default', px: 16 },
  { value: 'large', label: 'Large', note: 'About 12% bigger', px: 18 },
  { value: 'larger', label: 'Larger', note: 'About 25% bigger', px: 20 },
]

const KEY = 'quorAcc.display.size'

/** The stored size; `standard` when missing or unknown. */
export function storedDisplaySize(): DisplaySize {
  const v = readStored(KEY)
  return DISPLAY_SIZES.some((s) => s.value === v) ? (v as DisplaySize) : 'standard'
}

export function applyDisplaySize(size: DisplaySize): void {
  const px = DISPLAY_SIZES.find((s) => s.value === size)?.px ?? 16
  if (typeof document !== 'undefined') document.documentElement.style.fontSize = `${px}px`
}

const size = ref<DisplaySize>(storedDisplaySize())
watch(size, (s) => {
  applyDisplaySize(s)
  writeStored(KEY, s)
})

export function useDisplaySize() {
  return { size, options: DISPLAY_SIZES }
}
