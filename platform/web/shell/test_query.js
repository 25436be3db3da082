// Where things are, for the browser tests: window.heartwoodTest, made only when the address
// asks for it (?test=1). It reads; nothing in it changes the game.
import {OUTLINE, rgb} from './paint_rules.js';
import {itemsOf} from './reply.js';

const RS = '\x1e', US = '\x1f';  // record and field ends in the game's replies

export function offerTestQuery({api, canvas, screen, paint, retained, tiles, sound, buttons, currentLanguage,
                                watchNextFrame}) {
  const own = canvas.getContext('2d');
  const fields = s => s.split(RS).filter(Boolean).map(r => r.split(US));
  const heard = [];
  sound.onPlayed(name => heard.push(name));

  // The colours on `target` at canvas points, as 0..255 triples.
  function pixelsAt(target, points) {
    const m = screen.view.m, dpr = screen.dpr;
    return points.map(([x, y]) => {
      const sx = m[0] * x + m[2] * y + m[4], sy = m[1] * x + m[3] * y + m[5];
      const px = Math.min(canvas.width - 1, Math.max(0, Math.round(sx * dpr)));
      const py = Math.min(canvas.height - 1, Math.max(0, Math.round(sy * dpr)));
      const d = target.getImageData(px, py, 1, 1).data;
      return [d[0], d[1], d[2]];
    });
  }

  // The words of the next frame as drawn: the lines the game set, their box (canvas units), size
  // in CSS pixels, fill and outline colours, and the colours just behind the box before they
  // were drawn.
  const measure = () => new Promise(resolve => {
    const words = [];
    watchNextFrame({
      onText(item, target) {
        const {x, y, r, g, b, a, w: width, h: height} = item;
        const light = item.outline > 0;
        // What lies behind the words: a few points round their box, read before they are drawn.
        const around = [];
        for (const u of [-0.5, 0, 0.5]) for (const v of [-0.5, 0.5]) around.push([x + u * width, y + v * height]);
        words.push({text: item.name, lines: item.lines, x, y, width, height, px: item.extra * screen.view.scale, fill: rgb(r, g, b),
          alpha: a, outline: light ? OUTLINE : null, behind: light ? [] : pixelsAt(target, around)});
      },
      done: () => resolve(words),
    });
  });

  const largestDifference = (a, b, counts = () => true) => {
    let most = 0;
    for (let p = 0; 4 * p < a.length; ++p) {
      if (!counts(p)) continue;
      for (let i = 4 * p; i < 4 * p + 4; ++i) most = Math.max(most, Math.abs(a[i] - b[i]));
    }
    return most;
  };

  // The largest difference of any channel between the retained canvas and the last reply
  // drawn whole on a canvas of its own.
  function differenceFromWhole() {
    const reply = retained.lastReply();
    if (reply === null) return -1;
    retained.flush();
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const c = copy.getContext('2d');
    paint.clear(c, [0, 0, copy.width, copy.height]);
    paint.prepare(c);
    for (const item of itemsOf(reply)) paint.drawItem(c, item);
    return largestDifference(c.getImageData(0, 0, copy.width, copy.height).data,
        own.getImageData(0, 0, copy.width, copy.height).data);
  }

  // The largest difference of any channel between what the tiles and spots show and the
  // retained canvas (a place painted on a tile may differ from it by a shade where an edge is
  // smoothed), everywhere or only inside the places `only`.
  function shownDifference(only = null) {
    retained.flush();
    const shown = tiles.shown();
    const overlaps = (a, r) => r[0] < a.x1 && a.x0 < r[2] && r[1] < a.y1 && a.y0 < r[3];
    let most = 0;
    for (const t of shown.tiles) {
      if (only && !only.some(r => overlaps(t, r))) continue;
      const w = t.x1 - t.x0, h = t.y1 - t.y0;
      const copy = document.createElement('canvas');
      copy.width = w;
      copy.height = h;
      const c = copy.getContext('2d');
      c.drawImage(t.canvas, 0, 0);
      for (const spot of shown.spots) c.drawImage(spot.canvas, spot.x0 - t.x0, spot.y0 - t.y0);
      const inOnly = p => {
        const x = t.x0 + p % w, y = t.y0 + Math.floor(p / w);
        return !only || only.some(r => r[0] <= x && x < r[2] && r[1] <= y && y < r[3]);
      };
      most = Math.max(most, largestDifference(c.getImageData(0, 0, w, h).data, own.getImageData(t.x0, t.y0, w, h).data, inOnly));
    }
    return most;
  }

  window.heartwoodTest = Object.freeze({
    objects: name => fields(api.objects(String(name))).map(([x, y, active]) =>
      ({x: Number(x), y: Number(y), active: active === '1'})),
    text: name => {
      const s = api.text(String(name));
      return s ? s.slice(1) : null;
    },
    sounds: () => heard.slice(),
    // The pictures of that sprite in the last frame drawn, as drawn.
    drawn: sprite => {
      const reply = retained.lastReply();
      return (reply ? itemsOf(reply) : []).filter(f => f.picture && f.name === sprite).map(f =>
        ({x: f.x, y: f.y, w: f.w, h: f.h, rot: f.rot, a: f.a}));
    },
    language: () => currentLanguage(),
    unfit: () => retained.unfit(),
    // The game's view of the window (hw_view).
    view: () => JSON.parse(JSON.stringify(screen.view)),
    // Where an object is drawn, in CSS pixels: {left, top, width, height}, or null.
    place: name => {
      const f = fields(api.place(String(name)))[0];
      return f ? {left: +f[0], top: +f[1], width: +f[2], height: +f[3]} : null;
    },
    // Every control a tap would press now, where it is drawn, the page's sound toggle too.
    controls: () => {
      const all = fields(api.controls()).map(([name, l, t, w, h]) =>
        ({name, left: +l, top: +t, width: +w, height: +h}));
      for (const button of buttons.all()) {
        if (button.disabled) continue;
        const r = button.getBoundingClientRect();
        all.push({name: button.id, left: r.left, top: r.top, width: r.width, height: r.height});
      }
      return all;
    },
    measure,
    frames: () => retained.figures(),
    composed: () => retained.composed(),
    differenceFromWhole,
    shownDifference,
    hotTiles: () => tiles.hot(),
    spots: () => tiles.shown().spots.map(s => [s.x0, s.y0, s.x1, s.y1]),
    canvasPixels: () => canvas.width * canvas.height,
    // In developer mode: the replay and its trace so far, taken in the same moment.
    recorded: () => ({replay: api.replay(), trace: api.trace()}),
  });
}
