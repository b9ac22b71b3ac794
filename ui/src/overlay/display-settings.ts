import type { Config } from '../config';
import { DEFAULT_CONFIG, OVERLAY_LOOK } from '../generated/declarations';

export type DisplaySettings = Pick<
  Config,
  | 'grid_opacity'
  | 'grid_line_color'
  | 'text_color'
  | 'text_size'
  | 'target_preview_ms'
  | 'base_speed'
  | 'acceleration'
  | 'scroll_speed'
>;

/** What the overlay uses until the host's record arrives: the program's defaults, except the
 * preview pause, for which the page keeps its own fallback of 90 ms. */
export function initialDisplaySettings(): DisplaySettings {
  const { grid_opacity, grid_line_color, text_color, text_size, base_speed, acceleration, scroll_speed } = DEFAULT_CONFIG;
  return { grid_opacity, grid_line_color, text_color, text_size, target_preview_ms: 90, base_speed, acceleration, scroll_speed };
}

/** Takes every display field present in `record`; the others keep their value. */
export function mergeDisplaySettings(settings: DisplaySettings, record: Partial<Config> | null | undefined): void {
  if (!record || typeof record !== 'object') return;
  for (const key of Object.keys(settings) as (keyof DisplaySettings)[]) {
    if (key in record) (settings as Record<string, unknown>)[key] = record[key];
  }
}

// Printing 0.55 * 100 gives 55.00000000000001; a few decimals are plenty
// for a line strength and keep the property readable.
function percent(fraction: number): string {
  return `${Number((fraction * 100).toFixed(4))}%`;
}

/**
 * Writes the grid's custom properties. They are set through the style API,
 * never as markup, so a strange colour text can at worst be ignored.
 */
export function writeStyleProperties(root: HTMLElement, settings: DisplaySettings): void {
  root.style.setProperty('--grid-alpha', percent(settings.grid_opacity));
  root.style.setProperty('--grid-alpha-soft', percent(settings.grid_opacity * OVERLAY_LOOK.SOFT_LINE_STRENGTH));
  root.style.setProperty('--grid-color', String(settings.grid_line_color));
  root.style.setProperty('--grid-text', String(settings.text_color));
  root.style.setProperty('--grid-text-size', `${settings.text_size}px`);
}
