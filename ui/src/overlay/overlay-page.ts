import type { Config } from '../config';
import { invoke, listen, pictureChannel } from '../host';
import { REGION_KEYS, TARGET_KEYS } from '../keys';
import { initialDisplaySettings, mergeDisplaySettings, writeStyleProperties, type DisplaySettings } from './display-settings';
import { easeVelocity, pointerStep, type Velocity } from './free-cursor';
import { FrameLoop } from './frame-loop';
import type { Selection } from './grid-markup';
import { GridView } from './grid-view';
import { actionForModifiers } from './mouse-action';
import { overlayPicture, type OverlayPicture } from './overlay-picture';

interface OverlayKeyPayload {
  key: string;
  down: boolean;
  ctrl: boolean;
  alt: boolean;
  shift: boolean;
}

const ignore = () => {};
const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// Keys that act once in free cursor mode, with the command each one sends.
function freeCursorCommand(key: string, scroll: number): [string, Record<string, unknown>] | null {
  switch (key) {
    case ' ':
      return ['perform_free_mouse_action', { action: 'left' }];
    case 'R':
      return ['perform_free_mouse_action', { action: 'right' }];
    case 'E':
      return ['perform_free_mouse_action', { action: 'double' }];
    case 'M':
      return ['scroll_free', { vertical: scroll, horizontal: 0 }];
    case ',':
      return ['scroll_free', { vertical: -scroll, horizontal: 0 }];
    case '.':
      return ['scroll_free', { vertical: 0, horizontal: -scroll }];
    case '/':
      return ['scroll_free', { vertical: 0, horizontal: scroll }];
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
    if (this.paint) this.paint(overlayPicture(this.selection, this.freeCursor, this.settings));
    else if (this.freeCursor) this.container.replaceChildren();
    else this.grid.show(this.container, this.selection);
  }

  /** The style sheet restyles a grid the page draws; a painting host needs the new picture. */
  restyle(): void {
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

  async keyDown(event: KeyboardEvent): Promise<void> {
    const key = event.key;
    const upper = key.toUpperCase();
    if (this.freeCursor) {
      this.held.add(upper);
      const command = freeCursorCommand(upper, this.settings.scroll_speed);
      if (command) await invoke(command[0], command[1]).catch(ignore);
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
      await this.finishSelection(upper, event);
    }
  }

  keyUp(event: KeyboardEvent): void {
    this.held.delete(event.key.toUpperCase());
  }

  private async finishSelection(precision: string, event: KeyboardEvent): Promise<void> {
    const { region, target } = this.selection;
    try {
      await invoke('preview_grid_selection', { first: region, second: target, third: precision });
    } catch {
      // The host refused the point: stay on level 3 so the next key can try again.
      return;
    }
    if (this.settings.target_preview_ms > 0) await pause(this.settings.target_preview_ms);
    const action = actionForModifiers({ ctrl: event.ctrlKey, alt: event.altKey, shift: event.shiftKey });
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
  invoke<Config>('get_config').then(applyRecord, ignore);
  listen<Config>('config-updated', applyRecord);

  // Keys arrive from the keyboard hook, since the overlay never has focus;
  // they are replayed as ordinary key events for the page's key handlers.
  listen<OverlayKeyPayload>('overlay-key', (key) => {
    const init = { key: key.key, ctrlKey: key.ctrl, altKey: key.alt, shiftKey: key.shift };
    window.dispatchEvent(new KeyboardEvent(key.down ? 'keydown' : 'keyup', init));
  });
  listen('overlay-reset', () => page.reset());
  listen('enter-free-cursor', () => page.enterFreeCursor());
  listen<string>('overlay-control', (command) => {
    if (command === 'back') page.back();
  });

  page.render();
  page.loop.wake();
  window.addEventListener('keydown', (event) => void page.keyDown(event));
  window.addEventListener('keyup', (event) => page.keyUp(event));
  document.addEventListener('visibilitychange', () => page.visibilityChanged());
}
