import { escapeHtml } from '../escape';
import { REGION_KEYS, TARGET_KEYS } from '../keys';

export type Level = 1 | 2 | 3;

export interface Selection {
  level: Level;
  region: string | null;
  target: string | null;
}

function cellClasses(selection: Selection, region: string, target: string): string {
  const classes = ['grid-cell'];
  const isPrecision = region === selection.region && target === selection.target;
  if (selection.region !== null && region === selection.region) classes.push('selected');
  const otherColumn = selection.region !== null && region !== selection.region;
  if (otherColumn || (selection.level === 3 && !isPrecision)) classes.push('muted');
  if (isPrecision) classes.push('precision-cell');
  return classes.join(' ');
}

function miniGrid(): string {
  const labels = TARGET_KEYS.map((key) => `<span>${escapeHtml(key)}</span>`).join('');
  return `<div class="mini-grid">${labels}</div>`;
}

function cell(selection: Selection, region: string, target: string): string {
  const classes = cellClasses(selection, region, target);
  const content =
    selection.level === 3 && classes.includes('precision-cell')
      ? miniGrid()
      : `<span class="region-key">${escapeHtml(region)}</span><span class="target-key">${escapeHtml(target)}</span>`;
  return `<div class="${classes}">${content}</div>`;
}

/** The 300 cells in reading order: one row per target key, one column per region key. */
export function gridMarkup(selection: Selection): string {
  const cells = TARGET_KEYS.flatMap((target) => REGION_KEYS.map((region) => cell(selection, region, target)));
  return `<div class="grid matrix level-${selection.level}">${cells.join('')}</div>`;
}
