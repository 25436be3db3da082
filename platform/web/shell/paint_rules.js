// What the page paints the game's items with. The rules of what is drawn (how a text is set,
// which words get the outline, the raster step a picture is drawn from) are the game's
// (engine/text_setting.h): its items come resolved (reply.js), and the page only paints them.
export const US = '\x1f';  // a field end in the game's replies, and in the caches' keys here

// The dark outline under light words, as engine/platform.h says every front end draws it.
export const OUTLINE = '#4A3428';

export function rgb(r, g, b) {
  const c = v => Math.round(Math.min(1, Math.max(0, v)) * 255);
  return `rgb(${c(r)},${c(g)},${c(b)})`;
}

export const font = size => `${size}px Comfortaa, "Trebuchet MS", sans-serif`;

// Pictures are drawn from bitmaps of their own, `width` x `height` pixels at the raster step
// the game picked: a picture drawn straight from its SVG comes out a little differently where
// a clip cuts it, and the retained frame repaints under clips.
const rasters = new Map();  // name + step -> canvas
export function raster(name, image, step, width, height) {
  const key = name + US + step;
  let c = rasters.get(key);
  if (!c) {
    if (rasters.size > 300) rasters.clear();
    c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    c.getContext('2d').drawImage(image, 0, 0, c.width, c.height);
    rasters.set(key, c);
  }
  return c;
}
