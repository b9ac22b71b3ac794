import type { Config } from '../config';
import type { KeyLabels, OverlayKeyPayload } from '../generated/declarations';
import { listen, pageInvoke } from '../host';
import { REGION_KEYS, TARGET_KEYS } from '../keys';
import { initialDisplaySettings, mergeDisplaySettings, type DisplaySettings } from './display-settings';
import { easeVelocity, pointerStep, type Velocity } from './free-cursor';
import { FrameLoop } from './frame-loop';
import type { Selection } from './grid-markup';
import { actionForModifiers } from './mouse-action';
import { overlayPicture, type OverlayPicture } from './overlay-picture';

// The overlay's state machine without the document: it needs of its host only the bridge,
// setTimeout, requestAnimationFrame and performance.now, and is told whether the overlay is
// visible. The page in a web view (overlay-page.ts) wraps it with its grid and the document's
// visibility; the Linux program runs it alone in JavaScriptCore (overlay-script.ts).

/** One key as the key handlers take it: from the hook's `overlay-key`, or from the document's own
 * key events. */
export interface OverlayKey {
  key: string;
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
}

/** What the overlay shows. */
export interface OverlayScene {
  selection: Selection;
  freeCursor: boolean;
  labels: KeyLabels | null;
  settings: DisplaySettings;
}

/** Where the machine's state becomes visible: the page's own grid, or the picture a host paints. */
export interface OverlayView {
  /** The selection or free cursor mode changed. */
  show(scene: OverlayScene): void;
  /** The host told the labels of the user's layout. */
  relabel(scene: OverlayScene): void;
  /** The display settings changed. */
  restyle(scene: OverlayScene): void;
}

/** The view of a host that paints the grid itself: every change is a new picture. */
export function pictureView(paint: (picture: OverlayPicture) => void): OverlayView {
  const send = (scene: OverlayScene) =>
    paint(overlayPicture(scene.selection, scene.freeCursor, scene.settings, scene.labels));
  return { show: send, relabel: send, restyle: send };
}

const ignore = () => {};
const invoke = pageInvoke<'overlay'>();
const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// Keys that act once in free cursor mode, each with the call of the command it sends.
function freeCursorCommand(key: string, scroll: number): (() => Promise<null>) | null {
  switch (key) {
    case ' ':
      return () => invoke('perform_free_mouse_action', { action: 'left' });
    case 'R':
      return () => invoke('perform_free_mouse_action', { action: 'right' });
    case 'E':
      return () => invoke('perform_free_mouse_action', { action: 'double' });
    case 'M':
      return () => invoke('scroll_free', { vertical: scroll, horizontal: 0 });
    case ',':
      return () => invoke('scroll_free', { vertical: -scroll, horizontal: 0 });
    case '.':
      return () => invoke('scroll_free', { vertical: 0, horizontal: -scroll });
    case '/':
      return () => invoke('scroll_free', { vertical: 0, horizontal: scroll });
    default:
      return null;
  }
}

export class OverlayMachine {
  private selection: Selection = { level: 1, region: null, target: null };
  private freeCursor = false;
  private readonly held = new Set<string>();
  private readonly velocity: Velocity = { x: 0, y: 0 };
  private readonly settings: DisplaySettings = initialDisplaySettings();
  private labels: KeyLabels | null = null;
  readonly loop = new FrameLoop(
    (frames) => this.moveFreeCursor(frames),
    () => this.freeCursor && this.visible,
  );

  constructor(
    private readonly view: OverlayView,
    private visible: boolean,
  ) {}

  private scene(): OverlayScene {
    return { selection: this.selection, freeCursor: this.freeCursor, labels: this.labels, settings: this.settings };
  }

  render(): void {
    this.view.show(this.scene());
  }

  /** Takes the display fields of a settings record. */
  applySettings(record: Partial<Config>): void {
    mergeDisplaySettings(this.settings, record);
    this.view.restyle(this.scene());
  }

  /** The host tells the labels before the opening they belong to. */
  relabel(labels: KeyLabels): void {
    this.labels = labels;
    this.view.relabel(this.scene());
  }

  reset(): void {
    this.freeCursor = false;
    this.stopMotion();
    this.selection = { level: 1, region: null, target: null };
    this.render();
  }

  enterFreeCursor(): void {
    this.freeCursor = true;
    this.stopMotion();
    this.render();
    this.loop.wake();
  }

  back(): void {
    if (this.freeCursor) return;
    this.selection = { level: 1, region: null, target: null };
    this.render();
  }

  // A hidden overlay must never move the pointer: the hook may have hidden
  // it before the release of a held direction key was forwarded, so held
  // keys and speed are dropped, and the frame loop stops until it is shown.
  setVisible(visible: boolean): void {
    this.visible = visible;
    if (visible) this.loop.wake();
    else this.stopMotion();
  }

  async keyDown(pressed: OverlayKey): Promise<void> {
    const key = pressed.key;
    const upper = key.toUpperCase();
    if (this.freeCursor) {
      this.held.add(upper);
      const command = freeCursorCommand(upper, this.settings.scroll_speed);
      if (command) await command().catch(ignore);
      return;
    }
    const { level } = this.selection;
    if (key === 'ArrowLeft' || key === 'ArrowRight') {
      await invoke('switch_overlay_monitor', { direction: key === 'ArrowLeft' ? -1 : 1 }).catch(ignore);
    } else if (key === 'Backspace') {
      this.back();
    } else if (level === 1 && REGION_KEYS.includes(upper)) {
      this.selection = { level: 2, region: upper, target: null };
      this.render();
    } else if (level === 2 && TARGET_KEYS.includes(upper)) {
      this.selection = { ...this.selection, level: 3, target: upper };
      this.render();
    } else if (level === 3 && TARGET_KEYS.includes(upper)) {
      await this.finishSelection(upper, pressed);
    }
  }

  keyUp(released: OverlayKey): void {
    this.held.delete(released.key.toUpperCase());
  }

  private async finishSelection(precision: string, pressed: OverlayKey): Promise<void> {
    const { region, target } = this.selection;
    // Level 3 always has both keys chosen; the check only tells the compiler so.
    if (region === null || target === null) return;
    try {
      await invoke('preview_grid_selection', { first: region, second: target, third: precision });
    } catch {
      // The host refused the point: stay on level 3 so the next key can try again.
      return;
    }
    if (this.settings.target_preview_ms > 0) await pause(this.settings.target_preview_ms);
    const action = actionForModifiers(pressed);
    this.selection = { level: 1, region: null, target: null };
    this.render();
    await invoke('perform_mouse_action', { action }).catch(ignore);
  }

  private stopMotion(): void {
    this.held.clear();
    this.velocity.x = 0;
    this.velocity.y = 0;
  }

  private moveFreeCursor(frames: number): void {
    if (!this.freeCursor) return;
    easeVelocity(this.velocity, this.held, frames, this.settings);
    const step = pointerStep(this.velocity);
    // Steps are not awaited: a slow answer must never hold up the next frame.
    if (step) invoke('move_pointer_relative', step).catch(ignore);
  }
}

/**
 * Starts the machine on the bridge: its settings, the host's events, and the first picture.
 * A failure of a handler, at once or in its promise, goes to `fault`, so that a host without a
 * console still learns of it.
 */
export function startOverlayMachine(
  view: OverlayView,
  visible: boolean,
  fault: (error: unknown) => void,
): OverlayMachine {
  const machine = new OverlayMachine(view, visible);
  const guarded =
    <T>(handler: (payload: T) => void | Promise<void>) =>
    (payload: T): void => {
      try {
        const done = handler(payload);
        if (done) done.catch(fault);
      } catch (error) {
        fault(error);
      }
    };
  invoke('get_config').then(
    guarded((record: Partial<Config>) => machine.applySettings(record)),
    ignore,
  );
  listen('config-updated', guarded((record) => machine.applySettings(record)));

  // Keys arrive from the keyboard hook, since the overlay never has focus; each goes straight to
  // the key handlers.
  listen(
    'overlay-key',
    guarded((key: OverlayKeyPayload) => (key.down ? machine.keyDown(key) : machine.keyUp(key))),
  );
  listen('key-labels', guarded((labels) => machine.relabel(labels)));
  listen('overlay-reset', guarded(() => machine.reset()));
  listen('enter-free-cursor', guarded(() => machine.enterFreeCursor()));
  listen(
    'overlay-control',
    guarded((command) => {
      if (command === 'back') machine.back();
    }),
  );

  machine.render();
  machine.loop.wake();
  return machine;
}
