// Naming of recorded shortcuts, kept apart from the DOM so the rules are
// plain to read.

export const RECORDING_PROMPT = 'Press shortcut…';

const MODIFIER_NAMES: Record<string, string> = {
  Control: 'Ctrl',
  Alt: 'Alt',
  Shift: 'Shift',
  Meta: 'Meta',
};
const MODIFIER_ORDER = ['Ctrl', 'Alt', 'Shift', 'Meta'];

/** "Ctrl", "Alt", "Shift" or "Meta" for a modifier key, otherwise null. */
export function modifierName(key: string): string | null {
  return MODIFIER_NAMES[key] ?? null;
}

/** The held modifiers in their fixed order, whatever order they were pressed in. */
export function orderedModifiers(held: ReadonlySet<string>): string[] {
  return MODIFIER_ORDER.filter((name) => held.has(name));
}

/** The name of a key that is not a modifier. */
export function keyName(key: string): string {
  if (key === ' ') return 'Space';
  if ([...key].length === 1) return key.toUpperCase();
  return key;
}
