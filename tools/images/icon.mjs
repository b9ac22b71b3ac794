// The application icon: a dark green rounded square holding a "Z" built
// from light green grid cells, with a coral crosshair at its centre. The
// drawing is resolution independent so every size comes from one scene.
import { hex, mix, clamp01, roundRectDistance, segmentDistance, renderSquare } from './raster.mjs';

const GREEN_TOP = hex('#2d4d3a');
const GREEN_BOTTOM = hex('#1a2f24');
const RIM = hex('#5f8a68');
const CELL_LIT_TOP = hex('#c4e6b0');
const CELL_LIT_BOTTOM = hex('#92c784');
const CELL_DIM = hex('#8fbf88');
const CORAL = hex('#f2735e');
const HALO = hex('#17291f');
const WHITE = [255, 255, 255];

const CORNER_RADIUS = 0.225;
const GRID = 5;

// Two drawings of one design: the full one, and for sizes of 48 pixels and
// less a simplified one with larger cells, no faint cells and no rim, and a
// bold plus in place of the crosshair, because fine detail turns to mud at those sizes.
const DETAILED = {
  origin: 0.19,
  pitch: 0.124,
  cellHalf: 0.05,
  cellRadius: 0.022,
  faintCells: true,
  rim: true,
  crosshair: { ring: 0.074, inner: 0.034, outer: 0.128, halfWidth: 0.0115, dot: 0.017, halo: 0.01 },
};
const SIMPLIFIED = {
  origin: 0.12,
  pitch: 0.152,
  cellHalf: 0.062,
  cellRadius: 0.018,
  faintCells: false,
  rim: false,
  crosshair: { ring: 0, inner: 0, outer: 0.13, halfWidth: 0.036, dot: 0, halo: 0.03 },
};

// Rows of the monogram, top to bottom: a "Z" whose diagonal runs through
// the centre cell (+), which the crosshair takes the place of.
const MONOGRAM = ['#####', '...#.', '..+..', '.#...', '#####'];

// The width of one pixel in scene units softens edges only where the
// supersampling alone would leave them hard, so small sizes stay crisp.
function coverage(distance, soft) {
  return clamp01(0.5 - distance / soft);
}

function drawBackground(u, v, sample, soft, look) {
  const square = roundRectDistance(u, v, 0.5, 0.5, 0.5, 0.5, CORNER_RADIUS);
  const inside = coverage(square, soft);
  if (inside <= 0) return false;
  const t = clamp01(v * 0.85 + u * 0.15);
  const base = [0, 1, 2].map((c) => mix(GREEN_TOP[c], GREEN_BOTTOM[c], t));
  sample.paint(base, inside);
  const glow = clamp01(1 - Math.hypot(u - 0.28, v - 0.18) / 0.75);
  sample.paint(WHITE, glow * glow * 0.07 * inside);
  if (!look.rim) return true;
  // A thin light rim just inside the edge gives the square some depth.
  const rim = coverage(Math.abs(square + 0.012) - 0.004, soft);
  sample.paint(RIM, rim * 0.35 * clamp01(1.1 - v));
  return true;
}

function drawCells(u, v, sample, soft, look) {
  const { origin, pitch, cellHalf, cellRadius } = look;
  const column = Math.floor((u - origin) / pitch);
  const row = Math.floor((v - origin) / pitch);
  if (column < 0 || row < 0 || column >= GRID || row >= GRID) return;
  const cx = origin + (column + 0.5) * pitch;
  const cy = origin + (row + 0.5) * pitch;
  const d = roundRectDistance(u, v, cx, cy, cellHalf, cellHalf, cellRadius);
  const kind = MONOGRAM[row][column];
  if (kind === '#') {
    const shade = clamp01((v - (cy - cellHalf)) / (2 * cellHalf));
    const colour = [0, 1, 2].map((c) => mix(CELL_LIT_TOP[c], CELL_LIT_BOTTOM[c], shade));
    sample.paint(colour, coverage(d, soft));
  } else if (kind === '.' && look.faintCells) {
    sample.paint(CELL_DIM, coverage(d, soft) * 0.1);
    sample.paint(CELL_DIM, coverage(Math.abs(d + 0.003) - 0.003, soft) * 0.16);
  }
}

function crosshairDistance(u, v, shape, widen) {
  const { ring, inner, outer, halfWidth, dot } = shape;
  const r = Math.hypot(u - 0.5, v - 0.5);
  const ticks = Math.min(
    segmentDistance(u, v, 0.5, 0.5 - outer, 0.5, 0.5 - inner),
    segmentDistance(u, v, 0.5, 0.5 + inner, 0.5, 0.5 + outer),
    segmentDistance(u, v, 0.5 - outer, 0.5, 0.5 - inner, 0.5),
    segmentDistance(u, v, 0.5 + inner, 0.5, 0.5 + outer, 0.5),
  );
  let d = (ring > 0 ? Math.min(Math.abs(r - ring), ticks) : ticks) - halfWidth;
  if (dot > 0) d = Math.min(d, r - dot);
  return d - widen;
}

function drawCrosshair(u, v, sample, soft, shape) {
  if (Math.abs(u - 0.5) > 0.25 || Math.abs(v - 0.5) > 0.25) return;
  sample.paint(HALO, coverage(crosshairDistance(u, v, shape, shape.halo), soft) * 0.8);
  sample.paint(CORAL, coverage(crosshairDistance(u, v, shape, 0), soft));
}

/** Renders the icon at `size` pixels; RGBA with transparent corners. */
export function renderIcon(size) {
  const grid = size >= 512 ? 4 : 6;
  const soft = 1 / size;
  const look = size <= 48 ? SIMPLIFIED : DETAILED;
  return renderSquare(size, grid, (u, v, sample) => {
    if (!drawBackground(u, v, sample, soft, look)) return;
    drawCells(u, v, sample, soft, look);
    drawCrosshair(u, v, sample, soft, look.crosshair);
  });
}
