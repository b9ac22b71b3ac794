// The settings background: cream paper with faint pencil sketches of key
// caps and a pointer arrow, as if from the designer's sketchbook.
import { hex, mix, random } from './raster.mjs';
import { Pencil } from './pencil.mjs';
import { GLYPHS } from './glyphs.mjs';

const PAPER = hex('#f4eedc');
const PAPER_EDGE = hex('#e9dfc4');
const GRAPHITE = hex('#55574f');

// Smooth value noise: random values on a coarse lattice, blended with a
// smoothstep, gives the slow mottling of real paper.
function valueNoise(width, height, cell, rand) {
  const cols = Math.ceil(width / cell) + 2;
  const rows = Math.ceil(height / cell) + 2;
  const lattice = Float32Array.from({ length: cols * rows }, () => rand());
  const smooth = (t) => t * t * (3 - 2 * t);
  return (x, y) => {
    const gx = x / cell;
    const gy = y / cell;
    const ix = Math.floor(gx);
    const iy = Math.floor(gy);
    const tx = smooth(gx - ix);
    const ty = smooth(gy - iy);
    const at = (cx, cy) => lattice[cy * cols + cx];
    return mix(mix(at(ix, iy), at(ix + 1, iy), tx), mix(at(ix, iy + 1), at(ix + 1, iy + 1), tx), ty);
  };
}

function paperTexture(width, height, rand) {
  const coarse = valueNoise(width, height, 160, rand);
  const medium = valueNoise(width, height, 36, rand);
  const fine = valueNoise(width, height, 5, rand);
  const rgb = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const ex = (x / width - 0.5) * 2;
      const ey = (y / height - 0.5) * 2;
      const vignette = Math.min(1, Math.max(0, (ex * ex * 0.6 + ey * ey * 0.5 - 0.15) * 0.9));
      const shade = (coarse(x, y) - 0.5) * 5 + (medium(x, y) - 0.5) * 3 + (fine(x, y) - 0.5) * 2.2;
      const o = (y * width + x) * 3;
      for (let c = 0; c < 3; c++) rgb[o + c] = Math.round(mix(PAPER[c], PAPER_EDGE[c], vignette) + shade);
    }
  }
  return rgb;
}

// Paper fibres: short, slightly curved hairlines, barely visible.
function fibres(pencil, width, height, rand) {
  pencil.place(0, 0, 0);
  for (let i = 0; i < 420; i++) {
    const x = rand() * width;
    const y = rand() * height;
    const a = rand() * Math.PI;
    const len = 6 + rand() * 16;
    const bend = (rand() - 0.5) * 4;
    pencil.line(
      [
        [x, y],
        [x + (Math.cos(a) * len) / 2 - Math.sin(a) * bend, y + (Math.sin(a) * len) / 2 + Math.cos(a) * bend],
        [x + Math.cos(a) * len, y + Math.sin(a) * len],
      ],
      { width: 0.7, alpha: 0.035 + rand() * 0.03, wobble: 0.5, overshoot: 0 },
    );
  }
}

function roundedRect(x, y, w, h, r) {
  const pts = [];
  const corners = [
    [x + w - r, y + r, -90],
    [x + w - r, y + h - r, 0],
    [x + r, y + h - r, 90],
    [x + r, y + r, 180],
  ];
  for (const [cx, cy, start] of corners) {
    for (let s = 0; s <= 4; s++) {
      const a = ((start + s * 22.5) * Math.PI) / 180;
      pts.push([cx + Math.cos(a) * r, cy + Math.sin(a) * r]);
    }
  }
  pts.push(pts[0]);
  return pts;
}

function glyph(pencil, name, x, y, size) {
  for (const stroke of GLYPHS[name]) {
    pencil.line(
      stroke.map(([gx, gy]) => [x + gx * size * 0.72, y + gy * size]),
      { width: 1.7, alpha: 0.5, wobble: 0.5, overshoot: 1 },
    );
  }
}

/**
 * A key cap seen slightly from the front: the outline of its base, the
 * smaller top face lifted towards the back, the corners joined, the front
 * skirt shaded, and the legend on the top face. Local frame: centre (0, 0).
 */
function keyCap(pencil, legend, w, h) {
  const outer = { x: -w / 2, y: -h / 2, w, h };
  const top = { x: -w / 2 + 11, y: -h / 2 + 5, w: w - 22, h: h - 23 };
  pencil.line(roundedRect(outer.x, outer.y, outer.w, outer.h, 11), { alpha: 0.42, passes: 2 });
  pencil.line(roundedRect(top.x, top.y, top.w, top.h, 8), { alpha: 0.5, passes: 2 });
  const joins = [
    [[outer.x + 3, outer.y + 3], [top.x + 2, top.y + 2]],
    [[outer.x + outer.w - 3, outer.y + 3], [top.x + top.w - 2, top.y + 2]],
    [[outer.x + 3, outer.y + outer.h - 3], [top.x + 2, top.y + top.h - 2]],
    [[outer.x + outer.w - 3, outer.y + outer.h - 3], [top.x + top.w - 2, top.y + top.h - 2]],
  ];
  for (const join of joins) pencil.line(join, { width: 1.2, alpha: 0.3, overshoot: 1 });
  pencil.hatch(
    [
      [top.x + 4, top.y + top.h + 3],
      [top.x + top.w - 4, top.y + top.h + 3],
      [outer.x + outer.w - 8, outer.y + outer.h - 3],
      [outer.x + 8, outer.y + outer.h - 3],
    ],
    62,
    5,
    { width: 1.1, alpha: 0.24 },
  );
  if (legend) {
    const size = Math.min(top.w, top.h) * 0.42;
    glyph(pencil, legend, top.x + top.w / 2 - size * 0.36, top.y + top.h / 2 - size / 2, size);
  }
}

function keyRow(pencil, x, y, degrees, legends, { size = 118, gap = 16, offsets = [] } = {}) {
  legends.forEach((legend, i) => {
    const dx = i * (size + gap) + (offsets[i] ?? 0);
    const a = (degrees * Math.PI) / 180;
    pencil.place(x + dx * Math.cos(a), y + dx * Math.sin(a), degrees);
    keyCap(pencil, legend, legend === 'shift' ? size * 1.9 : size, size);
  });
}

// The classic pointer, tip at (0, 0), in units of `s` pixels.
function pointerArrow(pencil, x, y, degrees, s) {
  pencil.place(x, y, degrees);
  const P = (pts) => pts.map(([px, py]) => [px * s, py * s]);
  const outline = P([[0, 0], [0, 17], [4, 13.2], [6.9, 20], [9.6, 18.8], [6.8, 12.2], [12, 12.2], [0, 0]]);
  // Construction lines first, lighter, as a designer would lay them out.
  pencil.line(P([[-4, -4], [15, 15.4]]), { width: 1, alpha: 0.16, overshoot: 10 });
  pencil.line(P([[0, -5], [0, 23]]), { width: 1, alpha: 0.14, overshoot: 8 });
  pencil.line(outline, { width: 2, alpha: 0.55, passes: 2, wobble: 1.5 });
  pencil.hatch(P([[0.7, 2.2], [0.7, 15.2], [10, 11.5]]), 58, 6, { width: 1.1, alpha: 0.22 });
  pencil.hatch(P([[4.8, 13.4], [7.3, 19.1], [8.8, 18.4], [6.3, 12.6]]), 58, 6, { width: 1.1, alpha: 0.22 });
  // A cast shadow down and to the right, only partly drawn.
  pencil.line(P([[12.6, 13], [7.6, 13], [10.4, 19.6], [7.6, 20.9]]), { width: 1.2, alpha: 0.22, wobble: 2 });
  // The target it points at: a ring with ticks, and a corner of the grid.
  pencil.place(x, y, 0);
  const ring = [];
  for (let i = 0; i <= 40; i++) {
    const a = (i / 40) * Math.PI * 2 + 0.3;
    ring.push([Math.cos(a) * 3.4 * s, Math.sin(a) * 3.4 * s]);
  }
  pencil.line(ring, { width: 1.3, alpha: 0.32, wobble: 0.3, overshoot: 0 });
  for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
    pencil.line([[dx * 2.2 * s, dy * 2.2 * s], [dx * 5.4 * s, dy * 5.4 * s]], { width: 1.3, alpha: 0.34, overshoot: 2 });
  }
  for (let i = -2; i <= 2; i++) {
    pencil.line([[-9 * s, i * 4 * s], [-5 * s, i * 4 * s]], { width: 0.9, alpha: 0.12, overshoot: 6 });
    pencil.line([[i * 4 * s, -9 * s], [i * 4 * s, -5 * s]], { width: 0.9, alpha: 0.12, overshoot: 6 });
  }
}

// A measurement line with end ticks, the kind that annotates a sketch.
function dimension(pencil, x0, y0, x1, y1) {
  pencil.place(0, 0, 0);
  const a = Math.atan2(y1 - y0, x1 - x0) + Math.PI / 2;
  const tx = Math.cos(a) * 7;
  const ty = Math.sin(a) * 7;
  pencil.line([[x0, y0], [x1, y1]], { width: 1, alpha: 0.22, overshoot: 3 });
  pencil.line([[x0 - tx, y0 - ty], [x0 + tx, y0 + ty]], { width: 1, alpha: 0.24, overshoot: 0 });
  pencil.line([[x1 - tx, y1 - ty], [x1 + tx, y1 + ty]], { width: 1, alpha: 0.24, overshoot: 0 });
}

/** Renders the paper at width x height; RGB bytes. */
export function renderPaper(width, height) {
  const rand = random(0x5eed1e55);
  const rgb = paperTexture(width, height, rand);
  const pencil = new Pencil(width, height, 0x0c0ffee);
  fibres(pencil, width, height, rand);

  keyRow(pencil, 110, 190, -7, ['Q', 'W', 'E', 'R'], { offsets: [0, 4, -3, 6] });
  dimension(pencil, 52, 120, 190, 103);

  pointerArrow(pencil, 560, 560, -14, 12.5);

  keyRow(pencil, 330, 930, 5, ['J', 'K', 'L', ';'], { size: 112, offsets: [0, -2, 5, 2] });
  keyRow(pencil, 150, 1090, 5, ['A', 'S', 'D', 'F'], { size: 104, gap: 14, offsets: [0, 3, 0, -4] });
  dimension(pencil, 150, 1185, 254, 1194);

  keyRow(pencil, 520, 1330, -4, ['up'], { size: 96 });
  keyRow(pencil, 410, 1440, -4, ['left', 'down', 'right'], { size: 96, gap: 14 });
  keyRow(pencil, 150, 1600, 3, ['shift'], { size: 100 });
  pencil.place(0, 0, 0);
  pencil.line([[560, 1585], [840, 1570]], { width: 1, alpha: 0.16, overshoot: 12 });

  pencil.applyTo(rgb, GRAPHITE);
  return rgb;
}
