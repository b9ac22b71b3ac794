import { elapsedFrames } from './free-cursor';

/**
 * Runs `frame` on every display frame while `wanted()` holds, passing the
 * number of 16.67 ms frames that have passed. When it is not wanted the
 * loop stops asking for frames, so an idle or hidden overlay costs nothing;
 * `wake` starts it again.
 */
export class FrameLoop {
  private running = false;
  private last = 0;

  constructor(
    private readonly frame: (frames: number) => void,
    private readonly wanted: () => boolean,
  ) {}

  wake(): void {
    if (this.running || !this.wanted()) return;
    this.running = true;
    this.last = performance.now();
    requestAnimationFrame(this.tick);
  }

  private readonly tick = (now: number): void => {
    const frames = elapsedFrames(now, this.last);
    this.last = now;
    this.frame(frames);
    if (this.wanted()) requestAnimationFrame(this.tick);
    else this.running = false;
  };
}
