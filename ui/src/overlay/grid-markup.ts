import { escapeHtml } from '../escape';
import type { KeyLabels, OverlayPicture } from '../generated/declarations';
import { REGION_KEYS, TARGET_KEYS, keyLabel } from '../keys';

/** The selection's levels, as the overlay picture declares them. */
export type Level = OverlayPicture['level'];

export interface Selection {
  level: Level;
  region: string | null;
  target: string | null;
}

export function gridClasses(level: Level): string {
  return `grid matrix level-${level}`;
}

export function cellClasses(selection: Selection, region: string, target: string): string {
  const classes = ['grid-cell'];
  const isPrecision = region === selection.region && target === selection.target;
  if (selection.region !== null && region === selection.region) classes.push('selected');
  const otherColumn = selection.region !== null && region !== selection.region;
  if (otherColumn || (selection.level === 3 && !isPrecision)) classes.push('muted');
  if (isPrecision) classes.push('precision-cell');
  return classes.join(' ');
}

/** The precision cell's 30 sub-cells, in the rows of the keyboard. */
export function miniGridMarkup(labels: KeyLabels | null = null): string {
  const spans = TARGET_KEYS.map((key) => `<span>${escapeHtml(keyLabel(labels, key))}</span>`).join('');
  return `<div class="mini-grid">${spans}</div>`;
}

function labelsMarkup(region: string, target: string, labels: KeyLabels | null): string {
  return (
    `<span class="region-key">${escapeHtml(keyLabel(labels, region))}</span>` +
    `<span class="target-key">${escapeHtml(keyLabel(labels, target))}</span>`
  );
}

/** The 300 cells at level 1 in reading order: one row per target key, one column per region key. */
export function gridMarkup(labels: KeyLabels | null = null): string {
  const level1: Selection = { level: 1, region: null, target: null };
  const cells = TARGET_KEYS.flatMap((target) =>
    REGION_KEYS.map((region) => `<div class="${cellClasses(level1, region, target)}">${labelsMarkup(region, target, labels)}</div>`),
  );
  return `<div class="${gridClasses(1)}">${cells.join('')}</div>`;
}
