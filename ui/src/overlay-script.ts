// The overlay's script where the program runs it without a web view (in JavaScriptCore, on
// Linux): the state machine of overlay/overlay-machine.ts alone, handing every picture to the
// host, which paints it. The build makes it a classic script (overlay-script.js) that defines
// the global `ZentrivoOverlay`; the host evaluates it after the bridge, calls `startOverlay`
// once, and tells the overlay's visibility through the inputs it returns.
import { pictureChannel } from './host';
import { pictureView, startOverlayMachine } from './overlay/overlay-machine';
import type { OverlayPicture } from './overlay/overlay-picture';

export interface OverlayInputs {
  /** Whether the overlay is on the screen: a hidden overlay runs no frames and moves nothing. */
  setVisible(visible: boolean): void;
}

/** Starts the overlay, hidden. `fault` learns of every failure of its handlers. */
export function startOverlay(fault: (error: unknown) => void): OverlayInputs {
  const paint = pictureChannel<OverlayPicture>();
  if (!paint) throw new Error('The Zentrivo host takes no overlay picture');
  const machine = startOverlayMachine(pictureView(paint), false, fault);
  return { setVisible: (visible) => machine.setVisible(visible === true) };
}
