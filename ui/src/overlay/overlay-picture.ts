import { REGION_KEYS, TARGET_KEYS } from '../keys';
import type { DisplaySettings } from './display-settings';
import type { Selection } from './grid-markup';

/**
 * What the overlay shows, for a host that paints the grid itself: the level with the chosen
 * keys, whether free cursor mode hides the grid, and the settings the grid is drawn with.
 * The page stays the only keeper of this state; the host only draws it. The alphabets travel
 * with it, so the labels the host draws come from the same declaration as the page's own.
 */
export interface OverlayPicture {
  columns: string;
  rows: string;
  level: Selection['level'];
  region: string | null;
  target: string | null;
  free_cursor: boolean;
  grid_opacity: number;
  grid_line_color: string;
  text_color: string;
  text_size: number;
}

export function overlayPicture(selection: Selection, freeCursor: boolean, settings: DisplaySettings): OverlayPicture {
  return {
    columns: REGION_KEYS.join(''),
    rows: TARGET_KEYS.join(''),
    level: selection.level,
    region: selection.region,
    target: selection.target,
    free_cursor: freeCursor,
    grid_opacity: settings.grid_opacity,
    grid_line_color: settings.grid_line_color,
    text_color: settings.text_color,
    text_size: settings.text_size,
  };
}
