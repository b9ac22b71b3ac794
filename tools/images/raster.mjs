// Shared drawing helpers: colours, signed distances and supersampled
// rendering of a scene given as a function of a point.

export function hex(colour) {
  const n = parseInt(colour.slice(1), 16);
  return [(n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff];
}

export const mix = (a, b, t) => a + (b - a) * t;
export const clamp01 = (v) => (v < 0 ? 0 : v > 1 ? 1 : v);

/** Distance from (px, py) to a rounded rectangle; negative inside. */
export function roundRectDistance(px, py, cx, cy, halfW, halfH, radius) {
  const qx = Math.abs(px - cx) - (halfW - radius);
  const qy = Math.abs(py - cy) - (halfH - radius);
  const ox = Math.max(qx, 0);
  const oy = Math.max(qy, 0);
  return Math.hypot(ox, oy) + Math.min(Math.max(qx, qy), 0) - radius;
}

/** Distance from (px, py) to the segment (ax, ay)-(bx, by). */
export function segmentDistance(px, py, ax, ay, bx, by) {
  const dx = bx - ax;
  const dy = by - ay;
  const lengthSq = dx * dx + dy * dy;
  const t = lengthSq === 0 ? 0 : clamp01(((px - ax) * dx + (py - ay) * dy) / lengthSq);
  return Math.hypot(px - ax - dx * t, py - ay - dy * t);
}

/**
 * A straight-alpha RGBA sample that shapes are painted onto with the
 * "over" operator, front to back order being the call order.
 */
export class Sample {
  constructor() {
    this.r = 0;
    this.g = 0;
    this.b = 0;
    this.a = 0;
  }
  paint([r, g, b], alpha) {
    if (alpha <= 0) return;
    const a = this.a + alpha * (1 - this.a);
    const keep = this.a * (1 - alpha);
    this.r = (r * alpha + this.r * keep) / a;
    this.g = (g * alpha + this.g * keep) / a;
    this.b = (b * alpha + this.b * keep) / a;
    this.a = a;
  }
}

/**
 * Renders `scene(u, v, sample)` over a size x size square, u and v in 0..1,
 * with grid x grid samples per pixel averaged in premultiplied form so edges
 * come out smooth. Returns RGBA bytes.
 */
export function renderSquare(size, grid, scene) {
  const out = new Uint8Array(size * size * 4);
  const sample = new Sample();
  const n = grid * grid;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      let r = 0;
      let g = 0;
      let b = 0;
      let a = 0;
      for (let sy = 0; sy < grid; sy++) {
        for (let sx = 0; sx < grid; sx++) {
          sample.r = sample.g = sample.b = sample.a = 0;
          scene((x + (sx + 0.5) / grid) / size, (y + (sy + 0.5) / grid) / size, sample);
          r += sample.r * sample.a;
          g += sample.g * sample.a;
          b += sample.b * sample.a;
          a += sample.a;
        }
      }
      const o = (y * size + x) * 4;
      if (a > 0) {
        out[o] = Math.round(r / a);
        out[o + 1] = Math.round(g / a);
        out[o + 2] = Math.round(b / a);
      }
      out[o + 3] = Math.round((a / n) * 255);
    }
  }
  return out;
}

/** Flattens RGBA bytes onto a solid background, giving RGB bytes. */
export function flatten(rgba, background) {
  const out = new Uint8Array((rgba.length / 4) * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
    const a = rgba[i + 3] / 255;
    for (let c = 0; c < 3; c++) out[j + c] = Math.round(rgba[i + c] * a + background[c] * (1 - a));
  }
  return out;
}

/** Deterministic pseudo-random numbers (mulberry32). */
export function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
