import { pictureChannel } from '../host';
import { writeStyleProperties } from './display-settings';
import { GridView } from './grid-view';
import { pictureView, startOverlayMachine, type OverlayKey, type OverlayView } from './overlay-machine';
import type { OverlayPicture } from './overlay-picture';

// The overlay page in a web view: the state machine of overlay-machine.ts with the document
// around it, which draws the grid (where the host does not paint it), forwards the document's
// own keys and tells the machine whether the page is visible.

const keyOfEvent = (event: KeyboardEvent): OverlayKey => ({
  key: event.key,
  ctrl: event.ctrlKey,
  alt: event.altKey,
  shift: event.shiftKey,
});

/** The page draws the grid itself; the style sheet restyles it from the custom properties. */
function gridView(container: HTMLElement, root: HTMLElement): OverlayView {
  const grid = new GridView();
  return {
    show(scene) {
      if (scene.freeCursor) container.replaceChildren();
      else grid.show(container, scene.selection);
    },
    relabel(scene) {
      grid.relabel(scene.labels);
    },
    restyle(scene) {
      writeStyleProperties(root, scene.settings);
    },
  };
}

const isVisible = () => document.visibilityState === 'visible';

export function startOverlayPage(container: HTMLElement): void {
  const root = document.documentElement;
  root.classList.add('overlay-root');
  document.body.classList.add('overlay-body');
  container.classList.add('overlay');

  // Where the host paints the grid itself, the page hands it each picture and draws nothing.
  const paint = pictureChannel<OverlayPicture>();
  const view = paint ? pictureView(paint) : gridView(container, root);
  const machine = startOverlayMachine(view, isVisible(), (error) => console.error(error));

  window.addEventListener('keydown', (event) => void machine.keyDown(keyOfEvent(event)));
  window.addEventListener('keyup', (event) => machine.keyUp(keyOfEvent(event)));
  document.addEventListener('visibilitychange', () => machine.setVisible(isVisible()));
}
