import type { KeyLabels } from '../generated/declarations';
import { REGION_KEYS, TARGET_KEYS, keyLabel } from '../keys';
import { cellClasses, gridClasses, gridMarkup, miniGridMarkup, type Selection } from './grid-markup';

function elementFrom(markup: string): HTMLElement {
  const template = document.createElement('template');
  template.innerHTML = markup;
  return template.content.firstElementChild as HTMLElement;
}

/**
 * The grid's 300 cells, built once. A level change only rewrites the
 * classes that differ and moves the one mini grid, so the engine restyles
 * the cells in place instead of parsing and laying out new markup on every
 * key.
 */
export class GridView {
  private readonly grid = elementFrom(gridMarkup());
  private readonly cells = [...this.grid.children] as HTMLElement[];
  private readonly miniGrid = elementFrom(miniGridMarkup());
  // The cell showing the mini grid, and the labels it held before.
  private miniGridCell: HTMLElement | null = null;
  private hiddenLabels: Node[] = [];
  // Every label with the key it names, found once: a cell's labels stay the same nodes while the
  // mini grid stands in for them.
  private readonly labelled: [HTMLElement, string][] = [
    ...this.cells.flatMap((cell, index): [HTMLElement, string][] => [
      [cell.children[0] as HTMLElement, REGION_KEYS[index % REGION_KEYS.length]],
      [cell.children[1] as HTMLElement, TARGET_KEYS[Math.floor(index / REGION_KEYS.length)]],
    ]),
    ...[...this.miniGrid.children].map((span, index): [HTMLElement, string] => [span as HTMLElement, TARGET_KEYS[index]]),
  ];

  /** Draws what the user's layout prints on each key. */
  relabel(labels: KeyLabels | null): void {
    for (const [element, key] of this.labelled) {
      const text = keyLabel(labels, key);
      if (element.textContent !== text) element.textContent = text;
    }
  }

  /** Shows the grid in `container` in the state of `selection`. */
  show(container: HTMLElement, selection: Selection): void {
    const classes = gridClasses(selection.level);
    if (this.grid.className !== classes) this.grid.className = classes;
    let precision: HTMLElement | null = null;
    let index = 0;
    for (const target of TARGET_KEYS) {
      for (const region of REGION_KEYS) {
        const cell = this.cells[index++];
        const wanted = cellClasses(selection, region, target);
        if (cell.className !== wanted) cell.className = wanted;
        if (region === selection.region && target === selection.target) precision = cell;
      }
    }
    this.placeMiniGrid(selection.level === 3 ? precision : null);
    if (this.grid.parentElement !== container) container.replaceChildren(this.grid);
  }

  private placeMiniGrid(cell: HTMLElement | null): void {
    if (cell === this.miniGridCell) return;
    if (this.miniGridCell) this.miniGridCell.replaceChildren(...this.hiddenLabels);
    this.miniGridCell = cell;
    this.hiddenLabels = cell ? [...cell.childNodes] : [];
    cell?.replaceChildren(this.miniGrid);
  }
}
