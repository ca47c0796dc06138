import { computed, ref } from 'vue'

// The company's and the customer's details a printed document (an invoice, an
// estimate) carries beside its own lines (an invoice also its wording, the
// company's logo and the credits applied to it). A read of any that fails is kept:
// the page says so where the document is shown, and the document is neither
// printed nor made into a PDF without them (Print, Preview and Download PDF
// are held back, with the reason as their title).

export type PrintedDetail = 'company' | 'customer' | 'wording' | 'logo' | 'credits'

/** How a sentence names each detail. */
const DETAIL_WORDS: Readonly<Record<PrintedDetail, string>> = {
  company: "the company's details",
  customer: "the customer's details",
  wording: "the company's invoice wording",
  logo: "the company's logo",
  credits: 'the credits and write-offs applied to the invoice',
}

const DETAILS: ReadonlyArray<PrintedDetail> = ['company', 'customer', 'wording', 'logo', 'credits']

export interface UnreadDetail {
  /** As a sentence names it: "the company's details". */
  what: string
  failure: unknown
  /** What the page does without it: "The invoice is not printed … without the company's details." */
  lacking: string
}

/** The title of the held-back print buttons, or null when every detail was read. */
export function printHeldText(noun: string, unread: ReadonlyArray<PrintedDetail>): string | null {
  if (unread.length === 0) return null
  const words = unread.map((d) => DETAIL_WORDS[d])
  const names = words.length > 1 ? `${words.slice(0, -1).join(', ')} and ${words[words.length - 1]}` : words[0]
  return `This ${noun} is not printed or made into a PDF without ${names}, which could not be read.`
}

export function usePrintedDetails(noun: string) {
  const failures = ref<Partial<Record<PrintedDetail, unknown>>>({})

  /** Runs the read of `detail`; a failure is kept (and the answer is null), a success clears it. */
  async function read<T>(detail: PrintedDetail, work: () => Promise<T>): Promise<T | null> {
    try {
      const answer = await work()
      failures.value = Object.fromEntries(Object.entries(failures.value).filter(([d]) => d !== detail))
      return answer
    } catch (e) {
      failures.value = { ...failures.value, [detail]: e }
      return null
    }
  }

  const unreadKinds = computed(() => DETAILS.filter((d) => d in failures.value))
  const unread = computed<UnreadDetail[]>(() => unreadKinds.value.map((d) => ({
    what: DETAIL_WORDS[d],
    failure: failures.value[d],
    lacking: `The ${noun} is not printed or made into a PDF without ${DETAIL_WORDS[d]}.`,
  })))
  /** Why printing is held back, or null when it is not. */
  const held = computed(() => printHeldText(noun, unreadKinds.value))

  return { read, unread, held }
}
