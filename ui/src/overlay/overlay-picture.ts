import type { KeyLabels, OverlayPicture } from '../generated/declarations';
import { REGION_KEYS, TARGET_KEYS, regionLabels, targetLabelRows } from '../keys';
import type { DisplaySettings } from './display-settings';
import type { Selection } from './grid-markup';

export type { OverlayPicture };

/**
 * What the overlay shows, for a host that paints the grid itself: the level with the chosen
 * keys, whether free cursor mode hides the grid, and the settings the grid is drawn with.
 * The page stays the only keeper of this state; the host only draws it. The alphabets travel
 * with it, so the labels the host draws come from the same declaration as the page's own.
 */
export function overlayPicture(
  selection: Selection,
  freeCursor: boolean,
  settings: DisplaySettings,
  labels: KeyLabels | null = null,
): OverlayPicture {
  const drawn = labels ? { column_labels: regionLabels(labels), row_labels: targetLabelRows(labels).join('') } : {};
  return {
    columns: REGION_KEYS.join(''),
    rows: TARGET_KEYS.join(''),
    ...drawn,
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
