// The retained frame: only what changed is drawn again.
// The canvas keeps the last frame. Each frame the game's reply is compared with the last one,
// item by item: where items came, went or changed (the dirty rectangles) is cleared and drawn
// again (everything there, clipped to it); the rest of the canvas stays. An unchanged reply
// costs no canvas work at all. The still pictures at the bottom (the stage's background and its
// stacked level pictures) are composed once into a static layer of their own that those places
// copy from. What the screen shows is the tiles (tiles.js), painted with the same places.
import {itemsOf, same, sameReply} from './reply.js';

const MARGIN = 2;       // pixels round an item's box, for filtering and rounding
const LOOK_AHEAD = 8;   // items searched for a match before one is called new
const MOST_PLACES = 12;
const STILL_SHARE = 16;  // a still picture of at least 1/16 of the canvas goes in the layer

const meet = (a, b) => {
  const r = [Math.max(a[0], b[0]), Math.max(a[1], b[1]), Math.min(a[2], b[2]), Math.min(a[3], b[3])];
  return r[0] < r[2] && r[1] < r[3] ? r : null;
};
const area = r => r ? (r[2] - r[0]) * (r[3] - r[1]) : 0;
const inside = (a, b) => b[0] <= a[0] && b[1] <= a[1] && a[2] <= b[2] && a[3] <= b[3];

// `canvas` is the retained frame's own canvas, `paint` a painter (painter.js), `tiles` what the
// screen shows (tiles.js).
export function retainedFrame({canvas, screen, paint, tiles}) {
  const own = canvas.getContext('2d');
  let last = null;         // the items shown
  let lastReply = null;
  let whole = true;        // the next frame draws everything
  let still = null;        // the static layer's canvas, and what it holds
  let stillItems = [];
  const figures = {drawn: 0, skipped: 0, pixels: 0, layers: 0};

  // The item's box in canvas pixels (through the view, a quarter turn included), with
  // `unfit` set on a text that does not fit its own box.
  function boxOf(item) {
    const {view, dpr} = screen;
    const {x, y, w, h, rot} = item;
    let bw, bh, unfitting = false;
    if (item.picture) {
      bw = Math.abs(w) / 2;
      bh = Math.abs(h) / 2;
    } else {
      if (!item.lines) return null;
      unfitting = !item.fits;
      // Its lines' box, and as far as the game says its glyphs and outline may reach past it.
      bw = Math.abs(w) / 2 + item.ink;
      bh = Math.abs(h) / 2 + item.ink;
    }
    if (rot) {
      const t = rot * Math.PI / 180, c = Math.abs(Math.cos(t)), s = Math.abs(Math.sin(t));
      [bw, bh] = [bw * c + bh * s, bw * s + bh * c];
    }
    const m = view.m;
    const xs = [], ys = [];
    for (const [u, v] of [[x - bw, y - bh], [x + bw, y - bh], [x - bw, y + bh], [x + bw, y + bh]]) {
      xs.push((m[0] * u + m[2] * v + m[4]) * dpr);
      ys.push((m[1] * u + m[3] * v + m[5]) * dpr);
    }
    const box = [Math.floor(Math.min(...xs)) - MARGIN, Math.floor(Math.min(...ys)) - MARGIN,
      Math.ceil(Math.max(...xs)) + MARGIN, Math.ceil(Math.max(...ys)) + MARGIN];
    box.unfit = unfitting;
    return box;
  }
  const boxFor = item => item.box === undefined ? (item.box = boxOf(item)) : item.box;

  // Where `after` differs from `before`; an item the same in both keeps its box.
  function changedPlaces(before, after, whole) {
    const places = [];
    const mark = item => {
      if (!item.visible || !boxFor(item)) return;
      let r = meet(item.box, whole);
      if (!r) return;
      for (let joined = true; joined;) {
        joined = false;
        for (let i = 0; i < places.length; ++i)
          if (meet(places[i], r)) {
            const p = places.splice(i, 1)[0];
            r = [Math.min(p[0], r[0]), Math.min(p[1], r[1]), Math.max(p[2], r[2]), Math.max(p[3], r[3])];
            joined = true;
            break;
          }
      }
      places.push(r);
    };
    let i = 0, j = 0;
    while (i < before.length && j < after.length) {
      if (before[i].key === after[j].key) {
        if (same(before[i], after[j])) {
          if (after[j].box === undefined) after[j].box = before[i].box;
        } else {
          mark(before[i]);
          mark(after[j]);
        }
        ++i;
        ++j;
        continue;
      }
      let gone = 0, came = 0;
      for (let k = 1; k <= LOOK_AHEAD && !gone; ++k)
        if (i + k < before.length && before[i + k].key === after[j].key) gone = k;
      for (let k = 1; k <= LOOK_AHEAD && !came; ++k)
        if (j + k < after.length && before[i].key === after[j + k].key) came = k;
      if (gone && (!came || gone <= came)) {
        for (let k = 0; k < gone; ++k) mark(before[i + k]);
        i += gone;
      } else if (came) {
        for (let k = 0; k < came; ++k) mark(after[j + k]);
        j += came;
      } else {
        mark(before[i++]);
        mark(after[j++]);
      }
    }
    for (; i < before.length; ++i) mark(before[i]);
    for (; j < after.length; ++j) mark(after[j]);
    if (places.length > MOST_PLACES)
      return [places.reduce((a, b) => [Math.min(a[0], b[0]), Math.min(a[1], b[1]),
        Math.max(a[2], b[2]), Math.max(a[3], b[3])])];
    return places;
  }

  function composeLayer(items, count) {
    if (!still || still.width !== canvas.width || still.height !== canvas.height) {
      still = document.createElement('canvas');
      still.width = canvas.width;
      still.height = canvas.height;
    }
    const layer = still.getContext('2d');
    paint.clear(layer, [0, 0, still.width, still.height]);
    paint.prepare(layer);
    for (let i = 0; i < count; ++i) paint.drawItem(layer, items[i]);
    stillItems = items.slice(0, count);
    figures.layers++;
    figures.pixels += still.width * still.height;
  }

  // Paints the place `r` (canvas pixels) afresh on `target`, whose pixels are the canvas's
  // moved up and left by `dx`, `dy`: the static layer there, then every item over it.
  function repaint(target, r, dx, dy, lead, items, onText) {
    target.save();
    target.setTransform(1, 0, 0, 1, -dx, -dy);
    target.beginPath();
    target.rect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
    target.clip();
    if (lead > 0) {
      target.globalAlpha = 1;
      target.drawImage(still, r[0], r[1], r[2] - r[0], r[3] - r[1], r[0], r[1], r[2] - r[0], r[3] - r[1]);
    } else {
      paint.clear(target, r, dx, dy);
    }
    const counted = target === own;
    if (counted) figures.pixels += area(r);
    paint.prepare(target);
    for (let i = lead; i < items.length; ++i) {
      const item = items[i];
      if (!item.visible || !item.box) continue;
      const touched = area(meet(item.box, r));
      if (!touched) continue;
      paint.drawItem(target, item, dx, dy, onText);
      if (counted) figures.pixels += touched;
    }
    target.restore();
  }

  // Places the tiles show afresh that the retained canvas has not been painted with yet.
  // Nothing shows the retained canvas: it is painted when something reads it (a tile turning
  // to a bitmap, a copy, the tests), and every few frames, with the items of the last frame,
  // which is what all of those places hold now.
  let owed = [];
  function owe(r) {
    if (owed.some(p => inside(r, p))) return;
    owed = owed.filter(p => !inside(p, r));
    owed.push(r);
  }
  function flush(onText = null) {
    if (!owed.length || !last) return;
    const lead = still && stillItems.length <= last.length && stillItems.every((item, i) => same(last[i], item))
      ? stillItems.length : 0;
    for (const r of owed) repaint(own, r, 0, 0, lead, last, onText);
    owed = [];
  }

  // Draws the frame `reply` (reply.js) where it differs from the last one. `onText`, when
  // given, sees every text of it as it is drawn, and so all of it is drawn.
  function draw(reply, onText = null) {
    if (onText) whole = true;
    if (!whole && sameReply(reply, lastReply)) {
      figures.skipped++;
      return;
    }
    // A new table of names gives the same names other indices: draw all of it.
    if (lastReply && reply.table !== lastReply.table) whole = true;
    const screenBox = [0, 0, canvas.width, canvas.height];
    const items = itemsOf(reply);
    const places = whole || !last ? [screenBox] : changedPlaces(last, items, screenBox);
    for (const item of items) boxFor(item);
    lastReply = reply;
    if (!places.length) {
      last = items;
      figures.skipped++;
      return;
    }
    // The layer serves while it is still the bottom of the list; a longer still run is
    // composed afresh.
    let lead = 0;
    if (!whole && still && stillItems.length <= items.length &&
        stillItems.every((item, i) => same(items[i], item)))
      lead = stillItems.length;
    if (!whole) {
      const least = canvas.width * canvas.height / STILL_SHARE;
      let run = 0;
      while (run < items.length && run < last.length && items[run].picture &&
             same(items[run], last[run]) && area(items[run].box && meet(items[run].box, screenBox)) >= least)
        ++run;
      if (run > lead) {
        composeLayer(items, run);
        lead = run;
      }
    } else {
      stillItems = [];
    }
    // Places never overlap (overlapping ones were joined), so each is repainted whole on its
    // own, under a plain rectangle clip: on the screen's tiles now, and on the retained canvas
    // when it is next read (flush).
    last = items;
    if (whole) owed = [];
    for (const r of places) owe(r);
    if (onText || places.some(tiles.copies)) flush(onText);
    for (const r of places) tiles.show(r, (t, part) => repaint(t.ctx, part, t.x0, t.y0, lead, items, null));
    whole = false;
    figures.drawn++;
  }

  return {
    draw,
    flush: () => flush(),
    // The canvas was sized afresh: the next frame draws all of it.
    redrawAll: () => { whole = true; },
    figures: () => ({...figures}),
    composed: () => stillItems.length,
    lastReply: () => lastReply,
    // Texts of the last frame drawn that did not fit their boxes.
    unfit: () => (last || []).filter(item => item.visible && item.box && item.box.unfit).map(item => item.name),
  };
}
