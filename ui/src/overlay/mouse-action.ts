import type { MouseAction } from '../generated/declarations';

export interface Modifiers {
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
}

/** The action chosen by the modifiers held with the precision key; the first match wins. */
export function actionForModifiers({ ctrl, alt, shift }: Modifiers): MouseAction {
  if (ctrl && shift) return 'down';
  if (ctrl && alt) return 'up';
  if (shift) return 'right';
  if (ctrl) return 'double';
  if (alt) return 'move';
  return 'left';
}
