import type { DisplaySettings } from './display-settings';

const FRAME_MS = 16.67;
const MAX_FRAMES = 3;
const STEP_THRESHOLD = 0.35;

export interface Velocity {
  x: number;
  y: number;
}

/** The speed multiplier of the held speed keys, checked in the order F, D, S, A. */
export function speedMultiplier(held: ReadonlySet<string>): number {
  if (held.has('F')) return 3.2;
  if (held.has('D')) return 2.2;
  if (held.has('S')) return 1.4;
  if (held.has('A')) return 0.45;
  return 1;
}

/** Elapsed frames since the previous time stamp, capped so a stall cannot overshoot. */
export function elapsedFrames(now: number, previous: number): number {
  return Math.min((now - previous) / FRAME_MS, MAX_FRAMES);
}

const axis = (held: ReadonlySet<string>, plus: string, minus: string) =>
  (held.has(plus) ? 1 : 0) - (held.has(minus) ? 1 : 0);

/** Eases the velocity towards the held keys' target, scaled by the elapsed frames. */
export function easeVelocity(
  velocity: Velocity,
  held: ReadonlySet<string>,
  frames: number,
  settings: Pick<DisplaySettings, 'base_speed' | 'acceleration'>,
): void {
  const speed = speedMultiplier(held) * settings.base_speed;
  const targetX = axis(held, 'L', 'J') * speed;
  const targetY = axis(held, 'K', 'I') * speed;
  const k = Math.min(settings.acceleration * frames, 1);
  velocity.x += (targetX - velocity.x) * k;
  velocity.y += (targetY - velocity.y) * k;
}

// Halves go towards positive infinity, so -2.5 becomes -2 and 2.5 becomes 3.
const roundHalfUp = (value: number) => Math.floor(value + 0.5);

/** The pointer step for this velocity, or null when it is too slow to send. */
export function pointerStep(velocity: Velocity): { dx: number; dy: number } | null {
  if (Math.abs(velocity.x) <= STEP_THRESHOLD && Math.abs(velocity.y) <= STEP_THRESHOLD) return null;
  return { dx: roundHalfUp(velocity.x), dy: roundHalfUp(velocity.y) };
}
