import type { Config } from '../config';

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

/** What the overlay uses until the host's record arrives. */
export function initialDisplaySettings(): DisplaySettings {
  return {
    grid_opacity: 0.55,
    grid_line_color: '#ffffff',
    text_color: '#ffffff',
    text_size: 14,
    target_preview_ms: 90,
    base_speed: 7,
    acceleration: 0.18,
    scroll_speed: 120,
  };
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
  root.style.setProperty('--grid-alpha-soft', percent(settings.grid_opacity * 0.82));
  root.style.setProperty('--grid-color', String(settings.grid_line_color));
  root.style.setProperty('--grid-text', String(settings.text_color));
  root.style.setProperty('--grid-text-size', `${settings.text_size}px`);
}
