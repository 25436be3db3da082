// How the page sets a text in its box, outlines light words and picks a picture's raster size,
// as the desktop does. These are rules about what is drawn, kept here together until the game
// hands the page its texts already set.
export const US = '\x1f';  // a field end in the game's replies, and in the caches' keys here
const W = 1280, H = 720;

// Light words get a dark outline, as engine/platform.h says every front end draws them.
export const OUTLINE = '#4A3428', OUTLINE_SHARE = 0.08;
const LIGHT = 0.4;
const lum = v => (v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4));
const luminance = (r, g, b) => 0.2126 * lum(r) + 0.7152 * lum(g) + 0.0722 * lum(b);
export const outlined = (r, g, b) => luminance(r, g, b) > LIGHT;

export function rgb(r, g, b) {
  const c = v => Math.round(Math.min(1, Math.max(0, v)) * 255);
  return `rgb(${c(r)},${c(g)},${c(b)})`;
}

// Pictures are drawn from bitmaps of their own, rasterised at scales a quarter octave apart
// (never shown more than about 19% smaller than rasterised): a picture drawn straight from
// its SVG comes out a little differently where a clip cuts it, and the retained frame repaints
// under clips.
const rasters = new Map();  // name + step -> canvas
export function raster(name, image, pixelsWide, pixelsHigh) {
  const w = image.naturalWidth || W, h = image.naturalHeight || H;
  let step = Math.ceil(Math.log2(Math.max(pixelsWide / w, pixelsHigh / h, 1e-3)) * 4 - 1e-4);
  while (step > -40 && Math.max(w, h) * 2 ** (step / 4) > 4096) --step;
  const key = name + US + step;
  let c = rasters.get(key);
  if (!c) {
    if (rasters.size > 300) rasters.clear();
    c = document.createElement('canvas');
    c.width = Math.max(1, Math.ceil(w * 2 ** (step / 4)));
    c.height = Math.max(1, Math.ceil(h * 2 ** (step / 4)));
    c.getContext('2d').drawImage(image, 0, 0, c.width, c.height);
    rasters.set(key, c);
  }
  return c;
}

// How a text is set in its box, as the desktop sets it: lines break at the text's own
// breaks, at spaces and between two characters of Chinese or Japanese (never before a
// closing mark, nor after an opening one); then the size goes down a tenth at a time, to half
// at most, until the lines fit the box's height too.
// Chinese and Japanese break anywhere; Korean at its spaces, as the Latin languages do.
const CJK = /[\u2e80-\u312f\u3190-\u9fff\uf900-\ufaff\ufe30-\ufe4f\uff00-\uffef]/u;
const CLOSING = '、。，．・：；？！）」』】〉》〕ー…々ぁぃぅぇぉっゃゅょァィゥェォッャュョ,.!?:;)';
const OPENING = '「『（【〈《〔("';
export const LINE_STEP = 1.2;  // the distance between lines, in font sizes
function pieces(paragraph) {
  const out = [];
  let piece = '', before = '';
  for (const c of paragraph) {
    if (c === ' ') {
      if (piece) out.push({text: piece, space: true});
      else if (out.length) out[out.length - 1].space = true;
      piece = before = '';
      continue;
    }
    if (piece && before && (CJK.test(c) || CJK.test(before)) && !CLOSING.includes(c) && !OPENING.includes(before)) {
      out.push({text: piece, space: false});
      piece = '';
    }
    piece += c;
    before = c;
  }
  if (piece) out.push({text: piece, space: false});
  return out;
}
// `measurer` is a 2D context whose font is the text's.
function wrap(measurer, text, width) {
  const result = [];
  for (const paragraph of text.split('\n')) {
    if (!(width > 0)) {
      result.push(paragraph);
      continue;
    }
    let line = '', space = false;
    for (const p of pieces(paragraph)) {
      const candidate = line ? line + (space ? ' ' : '') + p.text : p.text;
      if (line && measurer.measureText(candidate).width > width) {
        result.push(line);
        line = p.text;
      } else {
        line = candidate;
      }
      space = p.space;
    }
    result.push(line);
  }
  return result;
}
export const font = size => `${size}px Comfortaa, "Trebuchet MS", sans-serif`;
const setTexts = new Map();
// The text set in a box of `width` x `height` (0: unbounded) from `size` down, measured with
// the 2D context `measurer` (its font is left at the last size tried): {lines, size, width,
// height, fits}.
export function setText(measurer, text, size, width, height) {
  const key = size + US + width + US + height + US + text;
  let set = setTexts.get(key);
  if (set) return set;
  const smallest = Math.max(1, Math.min(Math.floor(size / 2), size));
  for (let s = size; ; s = Math.max(smallest, Math.min(s - 1, Math.floor(s * 9 / 10)))) {
    measurer.font = font(s);
    const all = wrap(measurer, text, width);
    const widest = Math.max(...all.map(l => measurer.measureText(l).width));
    const fits = (!(width > 0) || widest <= width) && (!(height > 0) || all.length * s * LINE_STEP <= height);
    set = {lines: all, size: s, width: widest, height: all.length * s * LINE_STEP, fits};
    if (fits || s <= smallest) break;
  }
  if (setTexts.size > 400) setTexts.clear();
  setTexts.set(key, set);
  return set;
}
