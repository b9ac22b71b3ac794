// The grid alphabets; the host resolves keys against the same strings.
export const REGION_KEYS = [...'ASDFGHJKL;'];
export const TARGET_KEYS = [...'QWERTYUIOPASDFGHJKL;ZXCVBNM,./'];
