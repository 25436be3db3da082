// Paints the game's items (reply.js) on a 2D canvas: each call is told what it paints into.
// Canvas units go through the game's view of the screen (screen.view, engine/view.h) and the
// device's pixel ratio (screen.dpr), origin at an item's centre, y up as in the game.
import {OUTLINE, US, font, raster, rgb} from './paint_rules.js';

const W = 1280, H = 720;
const ALIGN = ['center', 'left', 'right'];  // a text's lines: centred, at its start, at its end

// `art` maps a sprite name to its decoded picture; `measurer` is the 2D context texts are
// measured with, for the game to set them.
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

  // The width of `text` on one line at `size` (canvas units), as the game asks it
  // (Module.measureText) to set its texts; each is measured once.
  const widths = new Map();
  function measure(text, size) {
    const key = size + US + text;
    let width = widths.get(key);
    if (width === undefined) {
      if (widths.size > 8000) widths.clear();
      measurer.font = font(size);
      width = measurer.measureText(text).width;
      widths.set(key, width);
    }
    return width;
  }

  // Draws one item on `target`, whose pixels are the screen's moved up and left by `dx`, `dy`.
  // `onText(item, target)`, when given, sees each text just before it is drawn.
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
      else image = raster(item.name + US + item.extra, image, item.step, item.rw, item.rh);
      target.scale(Math.sign(w), Math.sign(h));  // a negative size mirrors
      target.drawImage(image, -Math.abs(w) / 2, -Math.abs(h) / 2, Math.abs(w), Math.abs(h));
    } else {
      const lines = item.lines;
      if (!lines) return;
      target.font = font(item.extra);
      target.fillStyle = rgb(r, g, b);
      target.textAlign = ALIGN[item.align];
      const left = item.align === 0 ? 0 : (item.align === 1 ? -0.5 : 0.5) * Math.abs(w);
      if (onText) onText(item, target);
      if (item.outline > 0) {
        target.lineWidth = 2 * item.outline;
        target.strokeStyle = OUTLINE;
        lines.forEach((line, i) => target.strokeText(line, left, item.first + i * item.gap));
      }
      lines.forEach((line, i) => target.fillText(line, left, item.first + i * item.gap));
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

  return {drawItem, measure, prepare, clear};
}
