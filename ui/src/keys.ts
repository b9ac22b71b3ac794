import { REGION_KEYS as REGION_ALPHABET, TARGET_KEYS as TARGET_ALPHABET, type KeyLabels } from './generated/declarations';

// The grid alphabets, one key a letter; the host resolves keys against the same strings.
export const REGION_KEYS = [...REGION_ALPHABET];
export const TARGET_KEYS = [...TARGET_ALPHABET];

/** The target keys as the keyboard's three letter rows, ten keys each, for display. */
export function targetKeyRows(): string[] {
  return TARGET_ALPHABET.match(/.{1,10}/g) ?? [];
}

/**
 * What the user's keyboard layout prints on `key`, as the host tells it; a key the host gave no
 * label (or every key, before it told anything) shows its own name, a US layout's label. Keys are
 * always matched by their names: only what is drawn follows the layout.
 */
export function keyLabel(labels: KeyLabels | null, key: string): string {
  return labels?.[key] ?? key;
}

/** The labels of the region keys, then of the target keys in the keyboard's three rows. */
export function regionLabels(labels: KeyLabels | null): string {
  return REGION_KEYS.map((key) => keyLabel(labels, key)).join('');
}

export function targetLabelRows(labels: KeyLabels | null): string[] {
  return targetKeyRows().map((row) => [...row].map((key) => keyLabel(labels, key)).join(''));
}
