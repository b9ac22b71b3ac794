import type { Config } from '../config';
import type { KeyLabels, OverlayKeyPayload } from '../generated/declarations';
import { listen, pageInvoke, pictureChannel } from '../host';
import { REGION_KEYS, TARGET_KEYS } from '../keys';
import { initialDisplaySettings, mergeDisplaySettings, writeStyleProperties, type DisplaySettings } from './display-settings';
import { easeVelocity, pointerStep, type Velocity } from './free-cursor';
import { FrameLoop } from './frame-loop';
import type { Selection } from './grid-markup';
import { GridView } from './grid-view';
import { actionForModifiers } from './mouse-action';
import { overlayPicture, type OverlayPicture } from './overlay-picture';

/** One key as the page's key handlers take it: from the hook's `overlay-key`, or from the
 * document's own key events. */
interface OverlayKey {
  key: string;
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
}

const ignore = () => {};
const invoke = pageInvoke<'overlay'>();
const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

const keyOfEvent = (event: KeyboardEvent): OverlayKey => ({
  key: event.key,
  ctrl: event.ctrlKey,
  alt: event.altKey,
  shift: event.shiftKey,
});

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

class OverlayPage {
  private selection: Selection = { level: 1, region: null, target: null };
  private freeCursor = false;
  private readonly held = new Set<string>();
  private readonly grid = new GridView();
  private readonly velocity: Velocity = { x: 0, y: 0 };
  private labels: KeyLabels | null = null;
  readonly loop = new FrameLoop(
    (frames) => this.moveFreeCursor(frames),
    () => this.freeCursor && document.visibilityState === 'visible',
  );

  // Where the host paints the grid itself, the page hands it each picture and draws nothing.
  constructor(
    private readonly container: HTMLElement,
    private readonly settings: DisplaySettings,
    private readonly paint: ((picture: OverlayPicture) => void) | null,
  ) {}

  render(): void {
    if (this.paint) this.paint(overlayPicture(this.selection, this.freeCursor, this.settings, this.labels));
    else if (this.freeCursor) this.container.replaceChildren();
    else this.grid.show(this.container, this.selection);
  }

  /** The style sheet restyles a grid the page draws; a painting host needs the new picture. */
  restyle(): void {
    if (this.paint) this.render();
  }

  /** The host tells the labels before the opening they belong to. */
  relabel(labels: KeyLabels): void {
    this.labels = labels;
    this.grid.relabel(labels);
    if (this.paint) this.render();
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
  visibilityChanged(): void {
    if (document.visibilityState === 'visible') this.loop.wake();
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

export function startOverlayPage(container: HTMLElement): void {
  const root = document.documentElement;
  root.classList.add('overlay-root');
  document.body.classList.add('overlay-body');

  const settings = initialDisplaySettings();
  container.classList.add('overlay');
  const page = new OverlayPage(container, settings, pictureChannel<OverlayPicture>());
  const applyRecord = (record: Partial<Config>) => {
    mergeDisplaySettings(settings, record);
    writeStyleProperties(root, settings);
    page.restyle();
  };
  invoke('get_config').then(applyRecord, ignore);
  listen('config-updated', applyRecord);

  // Keys arrive from the keyboard hook, since the overlay never has focus; each goes straight to
  // the page's key handlers.
  listen('overlay-key', (key: OverlayKeyPayload) => {
    if (key.down) void page.keyDown(key);
    else page.keyUp(key);
  });
  listen('key-labels', (labels) => page.relabel(labels));
  listen('overlay-reset', () => page.reset());
  listen('enter-free-cursor', () => page.enterFreeCursor());
  listen('overlay-control', (command) => {
    if (command === 'back') page.back();
  });

  page.render();
  page.loop.wake();
  window.addEventListener('keydown', (event) => void page.keyDown(keyOfEvent(event)));
  window.addEventListener('keyup', (event) => page.keyUp(keyOfEvent(event)));
  document.addEventListener('visibilitychange', () => page.visibilityChanged());
}
