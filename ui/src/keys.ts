import { REGION_KEYS as REGION_ALPHABET, TARGET_KEYS as TARGET_ALPHABET } from './generated/declarations';

// The grid alphabets, one key a letter; the host resolves keys against the same strings.
export const REGION_KEYS = [...REGION_ALPHABET];
export const TARGET_KEYS = [...TARGET_ALPHABET];

/** The target keys as the keyboard's three letter rows, ten keys each, for display. */
export function targetKeyRows(): string[] {
  return TARGET_ALPHABET.match(/.{1,10}/g) ?? [];
}
