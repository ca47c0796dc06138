// When the e-file reminder shows: dismissed per tax year in local storage;
// shown when electronic filing is mandated, or around filing season
// (October to January by the local clock) when there is anything to file.

export interface EfileMandateStatus {
  w2_count: number
  form1099_count: number
  total: number
  mandated: boolean
  mandate_threshold: number
}

export const dismissKey = (taxYear: number) => `efile_nudge_dismissed_${taxYear}`

/** `month` is 1-12 of the local clock. */
export function bannerShows(status: EfileMandateStatus | null, dismissed: boolean, month: number): boolean {
  if (!status || dismissed) return false
  if (status.mandated) return true
  return (month >= 10 || month === 1) && status.total > 0
}
