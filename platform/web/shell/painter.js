// Paints the game's items (reply.js) on a 2D canvas: each call is told what it paints into.
// Canvas units go through the game's view of the screen (screen.view, engine/view.h) and the
// device's pixel ratio (screen.dpr), origin at an item's centre, y up as in the game.
import {LINE_STEP, OUTLINE, OUTLINE_SHARE, US, font, outlined, raster, rgb, setText} from './paint_rules.js';

const W = 1280, H = 720;

// `art` maps a sprite name to its decoded picture; `measurer` is the 2D context texts are
// measured with.
export function painter({screen, art, measurer}) {
  // A button's picture shows its look where the art has one.
  function picture(name, look) {
    if (look === 1 && art.has(name + '_pressed')) return art.get(name + '_pressed');
    if (look === 2 && art.has(name + '_disabled')) return art.get(name + '_disabled');
    return art.get(name);
  }

  // Pictures drawn in a colour other than white are multiplied by it, once, and kept.
  const tinted = new Map();
  function tint(name, image, r, g, b) {
    const key = name + US + r + US + g + US + b;
    let c = tinted.get(key);
    if (!c) {
      c = document.createElement('canvas');
      c.width = image.naturalWidth || W;
      c.height = image.naturalHeight || H;
      const t = c.getContext('2d');
      t.drawImage(image, 0, 0, c.width, c.height);
      t.globalCompositeOperation = 'multiply';
      t.fillStyle = rgb(r, g, b);
      t.fillRect(0, 0, c.width, c.height);
      t.globalCompositeOperation = 'destination-in';
      t.drawImage(image, 0, 0, c.width, c.height);
      tinted.set(key, c);
    }
    return c;
  }

  // The set text of a text item, or null for one that draws nothing.
  function textOf(item) {
    const size = item.extra;
    if (!item.name || !(size > 0)) return null;
    return setText(measurer, item.name, size, Math.abs(item.w), Math.abs(item.h));
  }

  // Draws one item on `target`, whose pixels are the screen's moved up and left by `dx`, `dy`.
  // `onText(item, set, target)`, when given, sees each text just before it is drawn.
  function drawItem(target, item, dx = 0, dy = 0, onText = null) {
    const {view, dpr} = screen;
    const m = view.m;
    const {x, y, w, h, rot, r, g, b, a} = item;
    if (!(a > 0)) return;
    target.setTransform(m[0] * dpr, m[1] * dpr, m[2] * dpr, m[3] * dpr, m[4] * dpr - dx, m[5] * dpr - dy);
    target.translate(x, y);
    target.scale(1, -1);
    if (rot) target.rotate(-rot * Math.PI / 180);
    target.globalAlpha = Math.min(1, a);
    if (item.picture) {
      let image = picture(item.name, item.extra);
      if (!image || !w || !h) return;
      if (r !== 1 || g !== 1 || b !== 1) image = tint(item.name, image, r, g, b);
      else image = raster(item.name + US + item.extra, image, Math.abs(w) * view.scale * dpr, Math.abs(h) * view.scale * dpr);
      target.scale(Math.sign(w), Math.sign(h));  // a negative size mirrors
      target.drawImage(image, -Math.abs(w) / 2, -Math.abs(h) / 2, Math.abs(w), Math.abs(h));
    } else {
      const set = textOf(item);
      if (!set) return;
      target.font = font(set.size);
      target.fillStyle = rgb(r, g, b);
      const all = set.lines;
      const step = set.size * LINE_STEP;
      const light = outlined(r, g, b);
      if (onText) onText(item, set, target);
      if (light) {
        // At least one screen pixel round every letter.
        target.lineWidth = 2 * Math.max(1 / view.scale, set.size * OUTLINE_SHARE);
        target.strokeStyle = OUTLINE;
        all.forEach((line, i) => target.strokeText(line, 0, (i - (all.length - 1) / 2) * step));
      }
      all.forEach((line, i) => target.fillText(line, 0, (i - (all.length - 1) / 2) * step));
    }
  }

  // Gets `target` ready for items: texts centred on their place, round joins.
  function prepare(target) {
    target.textAlign = 'center';
    target.textBaseline = 'middle';
    target.lineJoin = 'round';
  }

  // Paints the place `r` (screen pixels) black on `target` (moved by `dx`, `dy`).
  function clear(target, r, dx = 0, dy = 0) {
    target.setTransform(1, 0, 0, 1, -dx, -dy);
    target.globalAlpha = 1;
    target.fillStyle = '#000';
    target.fillRect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
  }

  return {drawItem, textOf, prepare, clear};
}
