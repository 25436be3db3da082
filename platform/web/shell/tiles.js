// What the screen shows: tiles of the retained frame (retained.js).
// The retained canvas itself lies unseen over the tiles (it takes the pointer and is what the
// tests read). Whenever any canvas on the page changed, the browser copies every drawn canvas
// on the page afresh for its compositor, all of its pixels: one canvas the size of the screen
// costs a copy of the screen every frame the sparkles twinkle, and so does reading the
// retained canvas to copy from it. So the screen is cut into tiles. A tile that changed lately
// is a canvas of its own on which the changed places are painted as on the retained canvas;
// one still for a while hands its picture to a bitmap shown in its place, which costs nothing
// more until it changes again. A frame costs the tiles where things move.
// A small place that changes frame after frame (a twinkling sparkle, a fading heart) gets a
// canvas of just its size over the tiles, a spot, painted instead of the tiles under it: each
// canvas changed costs the browser a copy of all of it, and a sparkle touches up to four
// tiles. A spot unchanged for a while hands its picture to the tiles under it and goes.
const SIDE = 96;      // CSS pixels a side
const COOL = 30;      // frames without a change before a tile is shown as a bitmap
// Tiles are turned to bitmaps together, every COOL_EVERY frames, at most MOST_COOLED at a
// time: each frame that reads the retained canvas costs the browser a copy of all of it.
const COOL_EVERY = 10, MOST_COOLED = 12;
const MOST_PAINTED = 8;  // tiles a changed place is painted on, at most; more copy it
const SPOT_AFTER = 3;    // frames in a row a place changes before it gets a spot
const MOST_SPOTS = 16;

// `canvas` is the retained frame's, `holder` the element the tiles go in, `flush()` paints
// the retained canvas with what it owes.
export function screenTiles({canvas, screen, holder, flush}) {
  let grid = [];        // {x0, y0, x1, y1} in canvas pixels, its two canvases, `hot`, `changed`
  let spots = [];       // {x0, y0, x1, y1}, its canvas and context, `changed`
  let recent = new Map();  // a changed place's edges -> {frame, run}: frames in a row so far
  let laid = '';
  let frame = 0;
  // Browsers without bitmaps made off the page keep every tile a canvas: as costly as one
  // canvas, and as good to look at.
  const canCool = typeof OffscreenCanvas === 'function' && 'transferToImageBitmap' in OffscreenCanvas.prototype;
  const place = (c, t) => Object.assign(c.style, {left: t.x0 / screen.dpr + 'px', top: t.y0 / screen.dpr + 'px',
    width: (t.x1 - t.x0) / screen.dpr + 'px', height: (t.y1 - t.y0) / screen.dpr + 'px'});
  // Tile edges fall on whole canvas pixels; each tile is placed where those pixels are.
  function lay() {
    const dpr = screen.dpr;
    const key = canvas.width + ' ' + canvas.height + ' ' + dpr;
    if (key === laid) return;
    laid = key;
    const edges = size => {
      const out = [0];
      for (let k = 1; Math.round(k * SIDE * dpr) < size; ++k) out.push(Math.round(k * SIDE * dpr));
      out.push(size);
      return out;
    };
    const xs = edges(canvas.width), ys = edges(canvas.height);
    for (const t of grid) t.cold.remove(), t.warm.remove();
    for (const spot of spots) spot.canvas.remove();
    grid = [];
    spots = [];
    recent = new Map();
    for (let j = 0; j + 1 < ys.length; ++j)
      for (let i = 0; i + 1 < xs.length; ++i) {
        const t = {x0: xs[i], y0: ys[j], x1: xs[i + 1], y1: ys[j + 1], hot: true, changed: 0};
        t.cold = document.createElement('canvas');
        t.warm = document.createElement('canvas');
        for (const c of [t.cold, t.warm]) {
          c.width = t.x1 - t.x0;
          c.height = t.y1 - t.y0;
          place(c, t);
          holder.append(c);
        }
        t.bitmap = canCool ? t.cold.getContext('bitmaprenderer') : null;
        t.ctx = t.warm.getContext('2d', {alpha: false});
        grid.push(t);
      }
  }
  // The tile's picture from the retained canvas, whole, on its own canvas and as a bitmap; the
  // canvas keeps it, hidden, for when the tile changes again. (A place painted on a tile may
  // differ from the retained canvas by a shade where an edge is smoothed: the copy clears that.)
  function cool(t) {
    const w = t.x1 - t.x0, h = t.y1 - t.y0;
    t.ctx.drawImage(canvas, t.x0, t.y0, w, h, 0, 0, w, h);
    const c = new OffscreenCanvas(w, h);
    c.getContext('2d', {alpha: false}).drawImage(t.warm, 0, 0);
    t.bitmap.transferFromImageBitmap(c.transferToImageBitmap());
    t.warm.style.display = 'none';
    t.hot = false;
  }
  const overlaps = (a, r) => r[0] < a.x1 && a.x0 < r[2] && r[1] < a.y1 && a.y0 < r[3];
  const touching = r => grid.filter(t => overlaps(t, r));
  // Whether showing the place `r` copies it from the retained canvas.
  const copies = r => {
    lay();
    return touching(r).length > MOST_PAINTED;
  };
  const within = (r, a) => a.x0 <= r[0] && a.y0 <= r[1] && r[2] <= a.x1 && r[3] <= a.y1;
  const partOf = (r, a) => [Math.max(r[0], a.x0), Math.max(r[1], a.y0), Math.min(r[2], a.x1), Math.min(r[3], a.y1)];
  // A place changing frame after frame, no larger than a tile, gets a spot of its own.
  function spotFor(r) {
    const key = r.join(' ');
    const seen = recent.get(key);
    const run = seen && seen.frame === frame - 1 ? seen.run + 1 : 1;
    recent.set(key, {frame, run});
    if (run < SPOT_AFTER || spots.length >= MOST_SPOTS) return null;
    const [x0, y0, x1, y1] = r;
    if ((x1 - x0) * (y1 - y0) > SIDE * SIDE * screen.dpr * screen.dpr || spots.some(spot => overlaps(spot, r))) return null;
    const spot = {x0, y0, x1, y1, changed: frame, canvas: document.createElement('canvas')};
    spot.canvas.width = x1 - x0;
    spot.canvas.height = y1 - y0;
    place(spot.canvas, spot);
    spot.ctx = spot.canvas.getContext('2d', {alpha: false});
    holder.append(spot.canvas);
    spots.push(spot);
    return spot;
  }
  // The spot's picture onto the tiles under it, which it has covered since it came, and away.
  function retire(spot) {
    for (const t of grid) {
      if (!overlaps(t, [spot.x0, spot.y0, spot.x1, spot.y1])) continue;
      const [x0, y0, x1, y1] = partOf([spot.x0, spot.y0, spot.x1, spot.y1], t);
      warm(t);
      t.ctx.drawImage(spot.canvas, x0 - spot.x0, y0 - spot.y0, x1 - x0, y1 - y0, x0 - t.x0, y0 - t.y0, x1 - x0, y1 - y0);
      t.changed = frame;
    }
    spot.canvas.remove();
    spots = spots.filter(s => s !== spot);
  }
  function warm(t) {
    if (!t.hot) {  // its canvas still holds the picture it went cold with
      t.warm.style.display = '';
      t.hot = true;
    }
  }
  // The place `r` (canvas pixels) of the retained canvas has changed: `paint(tile, part)`
  // paints the part of it in a tile on the tile's canvas. A place over many tiles is copied
  // from the retained canvas instead (reading it costs the browser a copy of all of it).
  function show(r, paint) {
    lay();
    const touched = touching(r);
    const copy = touched.length > MOST_PAINTED;
    // Painted on its spot only, the tiles under it waiting for the spot to go.
    const own = copy ? null : spots.find(spot => within(r, spot)) || spotFor(r);
    const targets = own ? [own] : [...touched, ...spots.filter(spot => overlaps(spot, r))];
    for (const t of targets) {
      const part = partOf(r, t);
      if (t.warm) warm(t);
      if (copy) {
        const [x0, y0, x1, y1] = part;
        t.ctx.drawImage(canvas, x0, y0, x1 - x0, y1 - y0, x0 - t.x0, y0 - t.y0, x1 - x0, y1 - y0);
      } else {
        paint(t, part);
      }
      t.changed = frame;
    }
  }
  // Every frame: tiles still for a while go cold, a few at a time.
  function tick() {
    ++frame;
    if (frame % COOL_EVERY) return;
    for (const spot of spots.filter(spot => frame - spot.changed >= COOL)) retire(spot);
    for (const [key, seen] of recent) if (seen.frame < frame - 1) recent.delete(key);
    flush();
    let cooled = 0;
    for (const t of grid)
      if (t.hot && t.bitmap && frame - t.changed >= COOL && cooled < MOST_COOLED) {
        cool(t);
        ++cooled;
      }
  }
  return {
    show, copies, tick,
    // What is on the screen: each tile's edges and the canvas it shows now, then the spots'.
    shown: () => ({tiles: grid.map(t => ({x0: t.x0, y0: t.y0, x1: t.x1, y1: t.y1, canvas: t.hot ? t.warm : t.cold})),
      spots: spots.map(spot => ({x0: spot.x0, y0: spot.y0, x1: spot.x1, y1: spot.y1, canvas: spot.canvas}))}),
    hot: () => grid.filter(t => t.hot).length,
  };
}
