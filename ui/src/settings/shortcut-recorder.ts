import { LEFT_SHIFT_SHORTCUT } from '../generated/declarations';
import { pageInvoke } from '../host';
import { RECORDING_PROMPT, keyName, modifierName, orderedModifiers } from './shortcut-name';

const ignore = () => {};
const invoke = pageInvoke<'settings'>();

/**
 * Records the activation shortcut from real key presses in the field. The
 * host is told while recording runs so that the current shortcut does not
 * fire (and open the overlay) while the user presses it here.
 */
export function wireShortcutRecorder(input: HTMLInputElement, storedShortcut: () => string): void {
  const held = new Set<string>();
  let otherKeyPressed = false;

  input.addEventListener('focus', () => {
    held.clear();
    otherKeyPressed = false;
    input.classList.add('recording');
    input.value = RECORDING_PROMPT;
    invoke('set_shortcut_recording', { recording: true }).catch(ignore);
  });

  input.addEventListener('keydown', (event) => {
    event.preventDefault();
    event.stopImmediatePropagation();
    const modifier = modifierName(event.key);
    if (modifier) {
      held.add(modifier);
      input.value = orderedModifiers(held).join('+');
    } else {
      otherKeyPressed = true;
      input.value = [...orderedModifiers(held), keyName(event.key)].join('+');
    }
  });

  input.addEventListener('keyup', (event) => {
    event.preventDefault();
    event.stopImmediatePropagation();
    const modifier = modifierName(event.key);
    if (!modifier) return;
    // A lone tap of Left Shift is the hook's own activation, not a combination.
    if (!otherKeyPressed && event.code === 'ShiftLeft') input.value = LEFT_SHIFT_SHORTCUT;
    held.delete(modifier);
  });

  input.addEventListener('blur', () => {
    input.classList.remove('recording');
    invoke('set_shortcut_recording', { recording: false }).catch(ignore);
    if (input.value === '' || input.value === RECORDING_PROMPT) input.value = storedShortcut();
  });
}
