// A pencil on paper: strokes accumulate graphite coverage in a supersampled
// buffer, with wobble, pressure and grain so lines read as drawn by hand.
import { clamp01, random } from './raster.mjs';

const SCALE = 2;

function grain(x, y) {
  let h = Math.imul(x, 374761393) + Math.imul(y, 668265263);
  h = Math.imul(h ^ (h >>> 13), 1274126177);
  return ((h ^ (h >>> 16)) >>> 0) / 4294967296;
}

export class Pencil {
  constructor(width, height, seed) {
    this.width = width * SCALE;
    this.height = height * SCALE;
    this.ink = new Float32Array(this.width * this.height);
    this.rand = random(seed);
    this.transform = (x, y) => [x, y];
  }

  /** Draws the following strokes rotated by `degrees` about (x, y), then moved there. */
  place(x, y, degrees, scale = 1) {
    const a = (degrees * Math.PI) / 180;
    const c = Math.cos(a) * scale;
    const s = Math.sin(a) * scale;
    this.transform = (px, py) => [x + px * c - py * s, y + px * s + py * c];
  }

  // One straight piece of graphite with round ends, alpha fading from a0 to a1.
  segment(ax, ay, bx, by, width, a0, a1) {
    const [x0, y0] = [ax * SCALE, ay * SCALE];
    const [x1, y1] = [bx * SCALE, by * SCALE];
    const half = (width * SCALE) / 2;
    const minX = Math.max(0, Math.floor(Math.min(x0, x1) - half - 1));
    const maxX = Math.min(this.width - 1, Math.ceil(Math.max(x0, x1) + half + 1));
    const minY = Math.max(0, Math.floor(Math.min(y0, y1) - half - 1));
    const maxY = Math.min(this.height - 1, Math.ceil(Math.max(y0, y1) + half + 1));
    const dx = x1 - x0;
    const dy = y1 - y0;
    const lengthSq = dx * dx + dy * dy || 1;
    for (let y = minY; y <= maxY; y++) {
      for (let x = minX; x <= maxX; x++) {
        const px = x + 0.5;
        const py = y + 0.5;
        const t = clamp01(((px - x0) * dx + (py - y0) * dy) / lengthSq);
        const d = Math.hypot(px - x0 - dx * t, py - y0 - dy * t);
        const cover = clamp01(half + 0.5 - d);
        if (cover <= 0) continue;
        const alpha = cover * (a0 + (a1 - a0) * t) * (0.45 + 0.55 * grain(x, y));
        const i = y * this.width + x;
        // Graphite builds up where strokes cross, but never to full black.
        this.ink[i] += alpha * (1 - this.ink[i]);
      }
    }
  }

  /**
   * A hand-drawn line through the given points (in the placed frame): each
   * piece bows slightly, the pressure swells and fades, and the ends
   * overshoot a little the way quick sketch lines do.
   */
  line(points, { width = 1.6, alpha = 0.5, wobble = 1.2, overshoot = 4, passes = 1 } = {}) {
    for (let pass = 0; pass < passes; pass++) {
      const pts = points.map(([x, y]) => this.transform(x, y));
      const [fx, fy] = pts[0];
      const [sx, sy] = pts[1];
      const [lx, ly] = pts[pts.length - 1];
      const [px, py] = pts[pts.length - 2];
      const start = this.extend(fx, fy, sx, sy, overshoot * this.rand());
      const end = this.extend(lx, ly, px, py, overshoot * this.rand());
      pts[0] = start;
      pts[pts.length - 1] = end;
      const shift = pass * (0.6 + this.rand() * 0.8);
      const passAlpha = alpha * (pass === 0 ? 1 : 0.55);
      for (let i = 0; i + 1 < pts.length; i++) this.bowed(pts[i], pts[i + 1], width, passAlpha, wobble, shift);
    }
  }

  extend(x, y, towardX, towardY, by) {
    const d = Math.hypot(x - towardX, y - towardY) || 1;
    return [x + ((x - towardX) / d) * by, y + ((y - towardY) / d) * by];
  }

  bowed([ax, ay], [bx, by], width, alpha, wobble, shift) {
    const length = Math.hypot(bx - ax, by - ay);
    const steps = Math.max(1, Math.ceil(length / 6));
    const nx = -(by - ay) / (length || 1);
    const ny = (bx - ax) / (length || 1);
    const bow = (this.rand() - 0.5) * 2 * wobble;
    const phase = this.rand() * Math.PI * 2;
    const pressure = (t) => alpha * (0.55 + 0.45 * Math.sin(Math.PI * (0.1 + 0.8 * t))) * (0.85 + 0.15 * Math.sin(phase + t * 9));
    let prev = null;
    for (let s = 0; s <= steps; s++) {
      const t = s / steps;
      const off = bow * Math.sin(Math.PI * t) + shift;
      const point = [ax + (bx - ax) * t + nx * off, ay + (by - ay) * t + ny * off, pressure(t)];
      if (prev) this.segment(prev[0], prev[1], point[0], point[1], width, prev[2], point[2]);
      prev = point;
    }
  }

  /** Parallel strokes at `degrees` filling the convex polygon (placed frame). */
  hatch(polygon, degrees, spacing, options) {
    const a = (degrees * Math.PI) / 180;
    const dir = [Math.cos(a), Math.sin(a)];
    const normal = [-dir[1], dir[0]];
    const offsets = polygon.map(([x, y]) => x * normal[0] + y * normal[1]);
    const lo = Math.min(...offsets);
    const hi = Math.max(...offsets);
    for (let o = lo + spacing / 2; o < hi; o += spacing) {
      const hit = clipLine(polygon, [normal[0] * o, normal[1] * o], dir);
      if (hit) this.line(hit, { wobble: 0.4, overshoot: 1.5, ...options });
    }
  }

  /** Mixes the graphite into RGB paper pixels (width x height x 3 bytes). */
  applyTo(rgb, colour) {
    const w = this.width / SCALE;
    const h = this.height / SCALE;
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const i = y * SCALE * this.width + x * SCALE;
        const a = (this.ink[i] + this.ink[i + 1] + this.ink[i + this.width] + this.ink[i + this.width + 1]) / 4;
        if (a <= 0) continue;
        const o = (y * w + x) * 3;
        for (let c = 0; c < 3; c++) rgb[o + c] = Math.round(rgb[o + c] * (1 - a) + colour[c] * a);
      }
    }
  }
}

// Cuts the infinite line through `point` along `dir` to a convex polygon.
function clipLine(polygon, point, dir) {
  let t0 = -Infinity;
  let t1 = Infinity;
  const n = polygon.length;
  // Winding decides which side of each edge is inside.
  let area = 0;
  for (let i = 0; i < n; i++) {
    const [x0, y0] = polygon[i];
    const [x1, y1] = polygon[(i + 1) % n];
    area += x0 * y1 - x1 * y0;
  }
  const sign = area > 0 ? 1 : -1;
  for (let i = 0; i < n; i++) {
    const [x0, y0] = polygon[i];
    const [x1, y1] = polygon[(i + 1) % n];
    const inward = [-(y1 - y0) * sign, (x1 - x0) * sign];
    const denom = inward[0] * dir[0] + inward[1] * dir[1];
    const dist = inward[0] * (point[0] - x0) + inward[1] * (point[1] - y0);
    if (Math.abs(denom) < 1e-9) {
      if (dist < 0) return null;
      continue;
    }
    const t = -dist / denom;
    if (denom > 0) t0 = Math.max(t0, t);
    else t1 = Math.min(t1, t);
  }
  if (t0 >= t1) return null;
  return [
    [point[0] + dir[0] * t0, point[1] + dir[1] * t0],
    [point[0] + dir[0] * t1, point[1] + dir[1] * t1],
  ];
}
