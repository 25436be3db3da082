// Heartwood's page: downloads the game, then runs it. The game (game.wasm) decides everything;
// this script feeds it time and the pointer, draws what it hands back on a 2D canvas, plays
// its sounds and hands it the browser's back. The page fills the whole window: the game's view
// (hw_view, engine/view.h) says where its 1280 x 720 canvas goes, turned a quarter turn on an
// upright screen, and how far the heads-up moves out to the edges, clear of the safe-area insets.
(() => {
  'use strict';

  const W = 1280, H = 720;
  const LONGEST_FRAME = 0.1;  // seconds; a longer stall is not played as game time
  const MUTE_KEY = 'heartwood-page.muted';  // the page's own setting, apart from the saved game
  // The sound toggle, in canvas units; it keeps with the heads-up's top right corner.
  // The page's own buttons, by the top right corner (canvas units): the sound toggle, and the
  // saved game's menu left of it.
  const MUTE_CENTRE = [960, 672], MENU_CENTRE = [856, 672], PAGE_BUTTON_SIZE = 88;
  // Light words get a dark outline, as engine/platform.h says every front end draws them.
  const OUTLINE = '#4A3428', OUTLINE_SHARE = 0.08, LIGHT = 0.4;
  const RETRY_SAVE = 5000;  // ms between tries of the saved game while the browser refuses it
  const RS = '\x1e', US = '\x1f';  // record and field ends in the game's replies
  // The downloads' sizes, written in by the build, for the loading bar, and the names they are
  // served under (each carries a hash of its contents).
  const SIZES = /*SIZES*/{};
  const LANGUAGE_KEY = 'heartwood-page.language';  // the player's choice, beside the sound's
  // The page's own words in every language, {code: {english: words}}, written in by the build
  // from the catalogues (their "page" entries); the game's words are the game's own.
  const PAGE_WORDS = /*PAGE_WORDS*/{};
  const NAMES = /*NAMES*/{};
  const served = name => NAMES[name] || name;

  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('game');
  let ctx = canvas.getContext('2d');  // the page's canvas, or for a moment the kept layer's
  const muteButton = document.getElementById('mute');
  const loading = document.getElementById('loading');

  // --- words: the language is the player's choice, else the browser's first one the game
  // speaks, else English

  const LANGUAGES = ['en', ...Object.keys(PAGE_WORDS)];
  function spoken(tag) {
    const t = String(tag).toLowerCase().replace(/-/g, '_');
    const lang = t.split('_')[0];
    if (lang === 'pt') return 'pt_BR';
    if (lang === 'zh') return 'zh_CN';
    return LANGUAGES.includes(lang) ? lang : null;
  }
  function startLanguage() {
    try {
      const chosen = localStorage.getItem(LANGUAGE_KEY);
      if (LANGUAGES.includes(chosen)) return chosen;
    } catch (e) {
    }
    for (const tag of navigator.languages || [navigator.language || 'en']) {
      const found = spoken(tag);
      if (found) return found;
    }
    return 'en';
  }
  let language = startLanguage();
  const say = english => (PAGE_WORDS[language] || {})[english] || english;
  function showPageWords() {
    document.documentElement.lang = language.replace('_', '-');
    loading.setAttribute('aria-label', say('Loading Heartwood'));
    const status = document.getElementById('status');
    if (!loading.classList.contains('failed')) status.textContent = say('Loading…');

    muteButton.setAttribute('aria-label', say('Sound'));
    const description = document.querySelector('meta[name=description]');
    if (description) description.content = say('Heartwood: collect hearts and raise a story stage, level by level.');
    if (api) showMute();
  }
  // The player chose in the game: kept beside the sound setting, never in the saved game.
  function chose(code) {
    language = code;
    try {
      localStorage.setItem(LANGUAGE_KEY, code);
    } catch (e) {
    }
    showPageWords();
  }

  let api = null;       // the game's calls, once it runs
  let access = null;    // the accessible layer over the canvas (access.js), once it runs
  let heap = null;      // the game's module, for its memory
  const art = new Map();  // sprite name -> decoded picture
  // The game's view of the window (see hw_view); until the game runs, the bare canvas fitted.
  let view = null;
  let dpr = 1;
  let redrawWhole = true;  // the canvas was sized afresh: the next frame draws all of it
  let measuring = null;  // the test query's request to measure the next frame's words
  let shift = [0, 0];  // canvas pixels the drawing is moved up and left by (onto a tile)

  // --- loading

  let loaded = 0;
  const expected = Object.values(SIZES).reduce((a, b) => a + b, 0);
  function progress(bytes) {
    loaded += bytes;
    const share = expected > 0 ? Math.min(1, loaded / expected) : 0;
    document.getElementById('progress').style.width = (share * 100).toFixed(1) + '%';
    loading.setAttribute('aria-valuenow', Math.round(share * 100));
  }

  async function download(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status);
    if (!response.body) {
      const whole = await response.arrayBuffer();
      progress(whole.byteLength);
      return whole;
    }
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      parts.push(value);
      size += value.length;
      progress(value.length);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes.buffer;
  }

  async function loadArt() {
    const pictures = JSON.parse(new TextDecoder().decode(await download(served('art.json'))));
    await Promise.all(Object.entries(pictures).map(async ([name, svg]) => {
      const image = new Image();
      image.src = URL.createObjectURL(new Blob([svg], {type: 'image/svg+xml'}));
      try {
        await image.decode();
        art.set(name, image);
      } catch (e) {
        console.warn('heartwood: cannot draw the picture', name);
      }
    }));
  }

  async function loadFont() {
    try {
      const face = new FontFace('Comfortaa', await download(served('fonts/comfortaa.woff2')));
      document.fonts.add(await face.load());
    } catch (e) {
      console.warn('heartwood: playing with the browser\'s own font', e);
    }
  }

  // --- drawing

  // What the screen's notches, rounded corners and home bar keep, read from a hidden element
  // padded by env(safe-area-inset-*).
  function insets() {
    const s = getComputedStyle(document.getElementById('safe'));
    const px = v => Math.max(0, parseFloat(v) || 0);
    return [px(s.paddingLeft), px(s.paddingTop), px(s.paddingRight), px(s.paddingBottom)];
  }

  function toScreen(x, y) {
    const m = view.m;
    return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
  }

  const pageButtons = [{button: muteButton, centre: MUTE_CENTRE}];
  const cornerPlace = centre => [centre[0] + view.topRight[0], centre[1] + view.topRight[1]];

  // Where the top right corner's heads-up goes on this screen, turned with the canvas.
  function placePageButton({button, centre}) {
    const [cx, cy] = toScreen(...cornerPlace(centre));
    const size = PAGE_BUTTON_SIZE * view.scale;
    Object.assign(button.style, {
      left: cx - size / 2 + 'px', top: cy - size / 2 + 'px', width: size + 'px', height: size + 'px',
      transform: view.turned ? 'rotate(90deg)' : '',
    });
  }

  function layout() {
    const vw = window.innerWidth, vh = window.innerHeight;
    Object.assign(canvas.style, {left: '0px', top: '0px', width: vw + 'px', height: vh + 'px'});
    dpr = Math.min(window.devicePixelRatio || 1, 3);
    canvas.width = Math.max(1, Math.round(vw * dpr));
    canvas.height = Math.max(1, Math.round(vh * dpr));
    redrawWhole = true;
    if (!api) return;
    view = JSON.parse(api.view(vw, vh, ...insets(), 1));
    document.body.classList.toggle('turned', view.turned === 1);
    pageButtons.forEach(placePageButton);
    if (access) access.place();
  }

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

  // Pictures are drawn from bitmaps of their own, rasterised at scales a quarter octave apart
  // (never shown more than about 19% smaller than rasterised): a picture drawn straight from
  // its SVG comes out a little differently where a clip cuts it, and the kept canvas repaints
  // under clips.
  const rasters = new Map();  // name + step -> canvas
  function raster(name, image, pixelsWide, pixelsHigh) {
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

  function rgb(r, g, b) {
    const c = v => Math.round(Math.min(1, Math.max(0, v)) * 255);
    return `rgb(${c(r)},${c(g)},${c(b)})`;
  }

  // How a text is set in its box, as the desktop sets it: lines break at the text's own
  // breaks, at spaces and between two characters of Chinese or Japanese (never before a
  // closing mark, nor after an opening one); then the size goes down a tenth at a time, to half
  // at most, until the lines fit the box's height too.
  // Chinese and Japanese break anywhere; Korean at its spaces, as the Latin languages do.
  const CJK = /[\u2e80-\u312f\u3190-\u9fff\uf900-\ufaff\ufe30-\ufe4f\uff00-\uffef]/u;
  const CLOSING = '、。，．・：；？！）」』】〉》〕ー…々ぁぃぅぇぉっゃゅょァィゥェォッャュョ,.!?:;)';
  const OPENING = '「『（【〈《〔("';
  const LINE_STEP = 1.2;  // the distance between lines, in font sizes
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
  function wrap(text, width) {
    const result = [];
    for (const paragraph of text.split('\n')) {
      if (!(width > 0)) {
        result.push(paragraph);
        continue;
      }
      let line = '', space = false;
      for (const p of pieces(paragraph)) {
        const candidate = line ? line + (space ? ' ' : '') + p.text : p.text;
        if (line && ctx.measureText(candidate).width > width) {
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
  const font = size => `${size}px Comfortaa, "Trebuchet MS", sans-serif`;
  const setTexts = new Map();
  function setText(text, size, width, height) {
    const key = size + US + width + US + height + US + text;
    let set = setTexts.get(key);
    if (set) return set;
    const smallest = Math.max(1, Math.min(Math.floor(size / 2), size));
    for (let s = size; ; s = Math.max(smallest, Math.min(s - 1, Math.floor(s * 9 / 10)))) {
      ctx.font = font(s);
      const all = wrap(text, width);
      const widest = Math.max(...all.map(l => ctx.measureText(l).width));
      const fits = (!(width > 0) || widest <= width) && (!(height > 0) || all.length * s * LINE_STEP <= height);
      set = {lines: all, size: s, width: widest, height: all.length * s * LINE_STEP, fits};
      if (fits || s <= smallest) break;
    }
    if (setTexts.size > 400) setTexts.clear();
    setTexts.set(key, set);
    return set;
  }

  // The game's reply to a frame: numbers in its memory (platform/web/draw_wire.h), copied out,
  // with names as indices into a table kept here and grown from hw_names.
  const HEAD = 3, FIELDS = 12;
  let names = [], namesTable = -1;
  function readReply(address) {
    const numbers = heap.HEAPF32, at = address >> 2;
    const count = numbers[at], total = numbers[at + 1], table = numbers[at + 2];
    if (table !== namesTable) {
      names = [];
      namesTable = table;
    }
    // Copied out before the names are asked for: making their text may grow the module's
    // memory, which leaves `numbers` viewing nothing.
    const reply = {numbers: numbers.slice(at, at + HEAD + count * FIELDS), table, names};
    if (names.length < total) names.push(...api.names(names.length).split(RS).slice(0, -1));
    return reply;
  }
  const sameReply = (a, b) => {
    if (!a || !b || a.table !== b.table || a.numbers.length !== b.numbers.length) return false;
    for (let i = 0; i < a.numbers.length; ++i) if (a.numbers[i] !== b.numbers[i]) return false;
    return true;
  };
  // The reply's items: `key` tells apart what is drawn (kind and name), `same` compares all.
  function itemsOf(reply) {
    const n = reply.numbers, items = [];
    for (let o = HEAD; o < n.length; o += FIELDS) {
      const picture = n[o] === 0;
      items.push({n, o, key: n[o] * 1e7 + n[o + 1], picture, name: reply.names[n[o + 1]], extra: n[o + 2],
        x: n[o + 3], y: n[o + 4], w: n[o + 5], h: n[o + 6], rot: n[o + 7],
        r: n[o + 8], g: n[o + 9], b: n[o + 10], a: n[o + 11], visible: n[o + 11] > 0, box: undefined});
    }
    return items;
  }
  function same(p, q) {
    if (p.key !== q.key) return false;
    for (let k = 2; k < FIELDS; ++k) if (p.n[p.o + k] !== q.n[q.o + k]) return false;
    return true;
  }

  const lum = v => (v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4));
  const luminance = (r, g, b) => 0.2126 * lum(r) + 0.7152 * lum(g) + 0.0722 * lum(b);

  // The colours on the canvas so far at canvas points, as 0..255 triples (for the test query).
  function pixelsAt(points) {
    return points.map(([x, y]) => {
      const [sx, sy] = toScreen(x, y);
      const px = Math.min(canvas.width - 1, Math.max(0, Math.round(sx * dpr)));
      const py = Math.min(canvas.height - 1, Math.max(0, Math.round(sy * dpr)));
      const d = ctx.getImageData(px, py, 1, 1).data;
      return [d[0], d[1], d[2]];
    });
  }

  // Draws one item of the game's reply (see itemsOf): canvas units through the view.
  // `words`, when given, gathers what the test query measures of each text drawn.
  function drawItem(item, words) {
    const m = view.m;
    const {x, y, w, h, rot, r, g, b, a} = item;
    if (!(a > 0)) return;
    // Canvas units through the view, origin at the item's centre, y down.
    ctx.setTransform(m[0] * dpr, m[1] * dpr, m[2] * dpr, m[3] * dpr, m[4] * dpr - shift[0], m[5] * dpr - shift[1]);
    ctx.translate(x, y);
    ctx.scale(1, -1);
    if (rot) ctx.rotate(-rot * Math.PI / 180);
    ctx.globalAlpha = Math.min(1, a);
    if (item.picture) {
      let image = picture(item.name, item.extra);
      if (!image || !w || !h) return;
      if (r !== 1 || g !== 1 || b !== 1) image = tint(item.name, image, r, g, b);
      else image = raster(item.name + US + item.extra, image, Math.abs(w) * view.scale * dpr, Math.abs(h) * view.scale * dpr);
      ctx.scale(Math.sign(w), Math.sign(h));  // a negative size mirrors
      ctx.drawImage(image, -Math.abs(w) / 2, -Math.abs(h) / 2, Math.abs(w), Math.abs(h));
    } else {
      const size = item.extra;
      if (!item.name || !(size > 0)) return;
      const set = setText(item.name, size, Math.abs(w), Math.abs(h));
      ctx.font = font(set.size);
      ctx.fillStyle = rgb(r, g, b);
      const all = set.lines;
      const step = set.size * LINE_STEP;
      const outlined = luminance(r, g, b) > LIGHT;
      if (words) {
        const width = Math.max(...all.map(line => ctx.measureText(line).width));
        const height = all.length * step;
        // What lies behind the words: a few points round their box, read before they are drawn.
        const around = [];
        for (const u of [-0.5, 0, 0.5]) for (const v of [-0.5, 0.5]) around.push([x + u * width, y + v * height]);
        words.push({text: item.name, x, y, width, height, px: set.size * view.scale, fill: rgb(r, g, b), alpha: a,
                    outline: outlined ? OUTLINE : null, behind: outlined ? [] : pixelsAt(around)});
      }
      if (outlined) {
        // At least one screen pixel round every letter.
        ctx.lineWidth = 2 * Math.max(1 / view.scale, set.size * OUTLINE_SHARE);
        ctx.strokeStyle = OUTLINE;
        all.forEach((line, i) => ctx.strokeText(line, 0, (i - (all.length - 1) / 2) * step));
      }
      all.forEach((line, i) => ctx.fillText(line, 0, (i - (all.length - 1) / 2) * step));
    }
  }

  // --- the kept picture: only what changed is drawn again
  // The canvas keeps the last frame. Each frame the game's reply is compared with the last one,
  // item by item: where items came, went or changed is cleared and drawn again (everything
  // there, clipped to it); the rest of the canvas stays. An unchanged reply costs no canvas
  // work at all. The still pictures at the bottom (the stage's background and its stacked level
  // pictures) are composed once into a layer of their own that those places copy from.
  const kept = (() => {
    const MARGIN = 2;       // pixels round an item's box, for filtering and rounding
    const LOOK_AHEAD = 8;   // items searched for a match before one is called new
    const MOST_PLACES = 12;
    const STILL_SHARE = 16;  // a still picture of at least 1/16 of the canvas goes in the layer
    let last = null;         // the items shown: {record, key, fields, box}
    let lastReply = null;
    let whole = true;        // the next frame draws everything
    let still = null;        // the composed layer, and what it holds
    let stillItems = [];
    const figures = {drawn: 0, skipped: 0, pixels: 0, layers: 0};

    // The item's box in canvas pixels (through the view, a quarter turn included), with
    // `unfit` set on a text that does not fit its own box.
    function boxOf(item) {
      const {x, y, w, h, rot} = item;
      let bw, bh, unfitting = false;
      if (item.picture) {
        bw = Math.abs(w) / 2;
        bh = Math.abs(h) / 2;
      } else {
        const size = item.extra;
        if (!item.name || !(size > 0)) return null;
        const set = setText(item.name, size, Math.abs(w), Math.abs(h));
        unfitting = !set.fits;
        // Glyphs reach past their advance a little, and an outline past them.
        const reach = set.size * (0.3 + OUTLINE_SHARE) + 1 / view.scale;
        bw = set.width / 2 + reach;
        bh = set.lines.length * set.size * LINE_STEP / 2 + reach;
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

    const meet = (a, b) => {
      const r = [Math.max(a[0], b[0]), Math.max(a[1], b[1]), Math.min(a[2], b[2]), Math.min(a[3], b[3])];
      return r[0] < r[2] && r[1] < r[3] ? r : null;
    };
    const area = r => r ? (r[2] - r[0]) * (r[3] - r[1]) : 0;
    const boxFor = item => item.box === undefined ? (item.box = boxOf(item)) : item.box;
    // Where `after` differs from `before`; an item the same in both keeps its box.
    function changedPlaces(before, after, screen) {
      const places = [];
      const mark = item => {
        if (!item.visible || !boxFor(item)) return;
        let r = meet(item.box, screen);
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

    function clearTo(target, r) {
      target.setTransform(1, 0, 0, 1, -shift[0], -shift[1]);
      target.globalAlpha = 1;
      target.fillStyle = '#000';
      target.fillRect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
    }

    function composeLayer(items, count) {
      if (!still || still.width !== canvas.width || still.height !== canvas.height) {
        still = document.createElement('canvas');
        still.width = canvas.width;
        still.height = canvas.height;
      }
      // The items draw through the page's own context: point it at the layer meanwhile.
      const layer = still.getContext('2d');
      const own = ctx;
      ctx = layer;
      clearTo(layer, [0, 0, still.width, still.height]);
      layer.textAlign = 'center';
      layer.textBaseline = 'middle';
      for (let i = 0; i < count; ++i) drawItem(items[i], null);
      ctx = own;
      stillItems = items.slice(0, count);
      figures.layers++;
      figures.pixels += still.width * still.height;
    }

    // Paints the place `r` (canvas pixels) afresh on `target`, whose pixels are the canvas's
    // moved up and left by `dx`, `dy`: the composed layer there, then every item over it.
    function paint(target, r, dx, dy, lead, items, words) {
      const own = ctx;
      ctx = target;
      shift = [dx, dy];
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, -dx, -dy);
      ctx.beginPath();
      ctx.rect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
      ctx.clip();
      if (lead > 0) {
        ctx.globalAlpha = 1;
        ctx.drawImage(still, r[0], r[1], r[2] - r[0], r[3] - r[1], r[0], r[1], r[2] - r[0], r[3] - r[1]);
      } else {
        clearTo(ctx, r);
      }
      const counted = target === own;
      if (counted) figures.pixels += area(r);
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      ctx.lineJoin = 'round';
      for (let i = lead; i < items.length; ++i) {
        const item = items[i];
        if (!item.visible || !item.box) continue;
        const touched = area(meet(item.box, r));
        if (!touched) continue;
        drawItem(item, words);
        if (counted) figures.pixels += touched;
      }
      ctx.restore();
      ctx = own;
      shift = [0, 0];
    }

    // Places the tiles show afresh that the kept canvas has not been painted with yet. Nothing
    // shows the kept canvas: it is painted when something reads it (a tile turning to a
    // bitmap, a copy, the tests), and every few frames, with the items of the last frame,
    // which is what all of those places hold now.
    let owed = [];
    const inside = (a, b) => b[0] <= a[0] && b[1] <= a[1] && a[2] <= b[2] && a[3] <= b[3];
    function owe(r) {
      if (owed.some(p => inside(r, p))) return;
      owed = owed.filter(p => !inside(p, r));
      owed.push(r);
    }
    function flush(words = null) {
      if (!owed.length || !last) return;
      const lead = still && stillItems.length <= last.length && stillItems.every((item, i) => same(last[i], item))
        ? stillItems.length : 0;
      for (const r of owed) paint(ctx, r, 0, 0, lead, last, words);
      owed = [];
    }

    function draw(reply) {
      if (redrawWhole) {
        whole = true;
        redrawWhole = false;
      }
      // A measurement for the test query reads every text as it is drawn: draw all of it.
      const words = measuring ? [] : null;
      if (words) whole = true;
      if (!whole && sameReply(reply, lastReply)) {
        figures.skipped++;
        return null;
      }
      // A new table of names gives the same names other indices: draw all of it.
      if (lastReply && reply.table !== lastReply.table) whole = true;
      const screen = [0, 0, canvas.width, canvas.height];
      const items = itemsOf(reply);
      const places = whole || !last ? [screen] : changedPlaces(last, items, screen);
      for (const item of items) boxFor(item);
      lastReply = reply;
      if (!places.length) {
        last = items;
        figures.skipped++;
        return null;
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
               same(items[run], last[run]) && area(items[run].box && meet(items[run].box, screen)) >= least)
          ++run;
        if (run > lead) {
          composeLayer(items, run);
          lead = run;
        }
      } else {
        stillItems = [];
      }
      // Places never overlap (overlapping ones were joined), so each is repainted whole on its
      // own, under a plain rectangle clip: on the screen's tiles now, and on the kept canvas
      // when it is next read (flush).
      last = items;
      if (whole) owed = [];
      for (const r of places) owe(r);
      if (words || places.some(tiles.copies)) flush(words);
      for (const r of places) tiles.show(r, (t, part) => paint(t.ctx, part, t.x0, t.y0, lead, items, null));
      if (words) {
        measuring(words);
        measuring = null;
      }
      whole = false;
      figures.drawn++;
      return places;
    }

    return {
      draw,
      figures: () => ({...figures}),
      flush: () => flush(),
      composed: () => stillItems.length,
      // Texts of the last frame drawn that did not fit their boxes.
      unfit: () => (last || []).filter(item => item.visible && item.box && item.box.unfit).map(item => item.name),
      // For the tests: the largest difference of any channel between the kept canvas and the
      // last reply drawn whole on a canvas of its own.
      differenceFromWhole() {
        if (lastReply === null) return -1;
        flush();
        const copy = document.createElement('canvas');
        copy.width = canvas.width;
        copy.height = canvas.height;
        const own = ctx;
        ctx = copy.getContext('2d');
        clearTo(ctx, [0, 0, copy.width, copy.height]);
        ctx.textAlign = 'center';
        ctx.textBaseline = 'middle';
        ctx.lineJoin = 'round';
        for (const item of itemsOf(lastReply)) drawItem(item, null);
        const a = ctx.getImageData(0, 0, copy.width, copy.height).data;
        ctx = own;
        const b = ctx.getImageData(0, 0, copy.width, copy.height).data;
        let most = 0;
        for (let i = 0; i < a.length; ++i) most = Math.max(most, Math.abs(a[i] - b[i]));
        return most;
      },
    };
  })();

  // --- what the screen shows: tiles of the kept picture
  // The kept canvas itself lies unseen over the tiles (it takes the pointer and is what the
  // tests read). Whenever any canvas on the page changed, the browser copies every drawn canvas
  // on the page afresh for its compositor, all of its pixels: one canvas the size of the screen
  // costs a copy of the screen every frame the sparkles twinkle, and so does reading the kept
  // canvas to copy from it. So the screen is cut into tiles. A tile that changed lately is a
  // canvas of its own on which the changed places are painted as on the kept canvas; one still
  // for a while hands its picture to a bitmap shown in its place, which costs nothing more
  // until it changes again. A frame costs the tiles where things move.
  // A small place that changes frame after frame (a twinkling sparkle, a fading heart) gets a
  // canvas of just its size over the tiles, a spot, painted instead of the tiles under it: each
  // canvas changed costs the browser a copy of all of it, and a sparkle touches up to four
  // tiles. A spot unchanged for a while hands its picture to the tiles under it and goes.
  const tiles = (() => {
    const SIDE = 96;      // CSS pixels a side
    const COOL = 30;      // frames without a change before a tile is shown as a bitmap
    // Tiles are turned to bitmaps together, every COOL_EVERY frames, at most MOST_COOLED at a
    // time: each frame that reads the kept canvas costs the browser a copy of all of it.
    const COOL_EVERY = 10, MOST_COOLED = 12;
    const MOST_PAINTED = 8;  // tiles a changed place is painted on, at most; more copy it
    const SPOT_AFTER = 3;    // frames in a row a place changes before it gets a spot
    const MOST_SPOTS = 16;
    const holder = document.getElementById('tiles');
    let grid = [];        // {x0, y0, x1, y1} in canvas pixels, its two canvases, `hot`, `changed`
    let spots = [];       // {x0, y0, x1, y1}, its canvas and context, `changed`
    let recent = new Map();  // a changed place's edges -> {frame, run}: frames in a row so far
    let laid = '';
    let frame = 0;
    // Browsers without bitmaps made off the page keep every tile a canvas: as costly as one
    // canvas, and as good to look at.
    const canCool = typeof OffscreenCanvas === 'function' && 'transferToImageBitmap' in OffscreenCanvas.prototype;
    const place = (c, t) => Object.assign(c.style, {left: t.x0 / dpr + 'px', top: t.y0 / dpr + 'px',
      width: (t.x1 - t.x0) / dpr + 'px', height: (t.y1 - t.y0) / dpr + 'px'});
    // Tile edges fall on whole canvas pixels; each tile is placed where those pixels are.
    function lay() {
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
    // The tile's picture from the kept canvas, whole, on its own canvas and as a bitmap; the
    // canvas keeps it, hidden, for when the tile changes again. (A place painted on a tile may
    // differ from the kept canvas by a shade where an edge is smoothed: the copy clears that.)
    function cool(t) {
      const w = t.x1 - t.x0, h = t.y1 - t.y0;
      t.ctx.drawImage(canvas, t.x0, t.y0, w, h, 0, 0, w, h);
      const c = new OffscreenCanvas(w, h);
      c.getContext('2d', {alpha: false}).drawImage(t.warm, 0, 0);
      t.bitmap.transferFromImageBitmap(c.transferToImageBitmap());
      t.warm.style.display = 'none';
      t.hot = false;
    }
    // The place `r` (canvas pixels) of the kept canvas has changed: `paint(tile, part)` paints
    // the part of it in a tile on the tile's canvas. A place over many tiles is copied from the
    // kept canvas instead (reading the kept canvas costs the browser a copy of all of it).
    const overlaps = (a, r) => r[0] < a.x1 && a.x0 < r[2] && r[1] < a.y1 && a.y0 < r[3];
    const touching = r => grid.filter(t => overlaps(t, r));
    // Whether showing the place `r` copies it from the kept canvas.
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
      if ((x1 - x0) * (y1 - y0) > SIDE * SIDE * dpr * dpr || spots.some(spot => overlaps(spot, r))) return null;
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
      kept.flush();
      let cooled = 0;
      for (const t of grid)
        if (t.hot && t.bitmap && frame - t.changed >= COOL && cooled < MOST_COOLED) {
          cool(t);
          ++cooled;
        }
    }
    // For the tests: the largest difference of any channel between what the tiles and spots
    // show and the kept canvas (a place painted on a tile may differ from the kept canvas by a
    // shade where an edge is smoothed), everywhere or only inside the places `only`.
    function differenceFromKept(only = null) {
      kept.flush();
      let most = 0;
      for (const t of grid) {
        if (only && !only.some(r => overlaps(t, r))) continue;
        const w = t.x1 - t.x0, h = t.y1 - t.y0;
        const copy = document.createElement('canvas');
        copy.width = w;
        copy.height = h;
        const c = copy.getContext('2d');
        c.drawImage(t.hot ? t.warm : t.cold, 0, 0);
        for (const spot of spots) c.drawImage(spot.canvas, spot.x0 - t.x0, spot.y0 - t.y0);
        const a = c.getImageData(0, 0, w, h).data;
        const b = ctx.getImageData(t.x0, t.y0, w, h).data;
        for (let p = 0; p < w * h; ++p) {
          const x = t.x0 + p % w, y = t.y0 + Math.floor(p / w);
          if (only && !only.some(r => r[0] <= x && x < r[2] && r[1] <= y && y < r[3])) continue;
          for (let i = 4 * p; i < 4 * p + 4; ++i) most = Math.max(most, Math.abs(a[i] - b[i]));
        }
      }
      return most;
    }
    return {show, copies, tick, differenceFromKept, hot: () => grid.filter(t => t.hot).length, spots: () => spots.map(spot => [spot.x0, spot.y0, spot.x1, spot.y1])};
  })();

  function draw(reply) {
    kept.draw(reply);
    tiles.tick();
  }

  // --- sound

  let audio = null;
  const clips = new Map();  // name -> AudioBuffer, or null for a clip the game does not have
  const pending = [];       // cues asked for during the frame, played after it
  const heard = [];         // cues that did play, for the test query
  let muted = false;
  try {
    muted = localStorage.getItem(MUTE_KEY) === '1';
  } catch (e) {
  }

  // Browsers let sound start only from a tap; every tap tries until it has.
  function unlockAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (!audio) audio = new Context();
    if (audio.state === 'suspended' && !document.hidden) audio.resume().catch(() => {});
  }

  function clip(name) {
    if (clips.has(name)) return clips.get(name);
    let buffer = null;
    const count = api.clip(name, audio.sampleRate);
    if (count > 0) {
      const first = api.clipSamples() >> 2;
      buffer = audio.createBuffer(1, count, audio.sampleRate);
      buffer.getChannelData(0).set(heap.HEAPF32.subarray(first, first + count));
    }
    clips.set(name, buffer);
    return buffer;
  }

  function playPending() {
    for (const name of pending.splice(0)) {
      if (muted || !audio || audio.state !== 'running') continue;
      const buffer = clip(name);
      if (!buffer) continue;
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start();
      heard.push(name);
    }
  }

  // A picture of the art as a CSS image, for the page's own buttons.
  const face = name => art.has(name) ? `url("${art.get(name).src}")` : 'none';

  function showMute() {
    muteButton.style.setProperty('--icon', face(muted ? 'icon_sound_off' : 'icon_sound_on'));
    muteButton.style.setProperty('--face', face('round_button'));
    muteButton.style.setProperty('--face-pressed', face('round_button_pressed'));
    muteButton.setAttribute('aria-pressed', String(muted));
    muteButton.setAttribute('aria-label', say(muted ? 'Sound off' : 'Sound on'));
  }

  // Whatever of the game takes taps where a page button sits (a popup's backdrop, say) is on
  // top of it: the button looks dimmed and lets the tap through to the game. On a wide screen
  // the corner can meet a popup's own buttons (its close button): there the button steps out
  // of sight, as the game draws the popup over it.
  function coverPageButtons() {
    for (const {button, centre} of pageButtons) {
      const at = cornerPlace(centre);
      const covered = api.covered(...at) === 1;
      const under = covered && api.buttonIn(...at, PAGE_BUTTON_SIZE, PAGE_BUTTON_SIZE) === 1;
      if (button.disabled !== covered) button.disabled = covered;
      if (button.classList.contains('under') !== under) button.classList.toggle('under', under);
    }
  }

  // A tap counts on a page button only when it began there: a tap that closed a popup over it
  // must not land on the button the popup uncovered. Keys (a click with no pointer behind it)
  // always count.
  const tapsBegun = new WeakSet();
  document.addEventListener('pointerdown', e => {
    for (const {button} of pageButtons) {
      if (button.contains(e.target)) tapsBegun.add(button);
      else tapsBegun.delete(button);
    }
  }, true);
  function tapBeganOn(button, e) {
    const began = tapsBegun.has(button);
    tapsBegun.delete(button);
    return e.detail === 0 || began;
  }

  muteButton.addEventListener('click', e => {
    if (!tapBeganOn(muteButton, e)) return;
    muted = !muted;
    try {
      localStorage.setItem(MUTE_KEY, muted ? '1' : '0');
    } catch (e) {
    }
    if (api) api.settingChanged('muted');
    showMute();
    unlockAudio();
  });
  // The game's settings panel turned the sound on or off.
  function settingChanged(key, value) {
    if (key !== 'muted') return;
    muted = Boolean(value);
    showMute();
  }

  // --- the pointer: the first finger down (or the mouse) until it lifts

  // Screen points go to the game as they are: its view maps them, turned or not.
  let finger = null;
  const at = e => [e.clientX, e.clientY];
  // And back: where a canvas point is on the page, in CSS pixels from its top left (the canvas
  // fills the page from its top left corner).
  // The accessible layer's buttons lie over the controls; a touch or click on one is the
  // canvas's, through the same path (access.js ignores the click it makes).
  const layer = document.getElementById('access');
  function onPointerDown(e) {
    e.preventDefault();
    unlockAudio();
    if (finger !== null || !api) return;
    finger = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    api.pointerAt(0, ...at(e));
  }
  canvas.addEventListener('pointerdown', onPointerDown);
  layer.addEventListener('pointerdown', onPointerDown);
  canvas.addEventListener('pointermove', e => {
    if (!api || (finger === null ? e.pointerType !== 'mouse' : e.pointerId !== finger)) return;
    api.pointerAt(2, ...at(e));
  });
  canvas.addEventListener('pointerup', e => {
    unlockAudio();
    if (e.pointerId !== finger) return;
    finger = null;
    api.pointerAt(1, ...at(e));
  });
  // A touch the browser took over lifts off the canvas, so it clicks nothing.
  canvas.addEventListener('pointercancel', e => {
    if (e.pointerId !== finger) return;
    finger = null;
    api.pointer(1, -W, -H);
  });
  for (const type of ['dblclick', 'contextmenu', 'gesturestart', 'touchmove'])
    document.addEventListener(type, e => e.preventDefault(), {passive: false});

  // --- the back action: a phone's back gesture and the browser's back button
  // While the game has a use for back (anywhere past the title, or a popup over it) one
  // history entry of the page's own lies on top; going back from it is the game's back action,
  // and another is laid down while the game still wants back. On the bare title back is the
  // browser's again: the player leaves the page as they would any other.

  const BACK_ENTRY = {heartwood: 'back'};
  const onBackEntry = state => Boolean(state && state.heartwood === BACK_ENTRY.heartwood);
  let backEntry = onBackEntry(history.state);  // a reload keeps the entry it was on
  function keepBackEntry() {
    if (backEntry || !api.wantsBack()) return;
    history.pushState(BACK_ENTRY, '');
    backEntry = true;
  }
  window.addEventListener('popstate', e => {
    backEntry = onBackEntry(e.state);  // forward onto the entry again: nothing to do
    if (backEntry || !api) return;
    // The game went back to the bare title by itself: this back was meant for the browser.
    if (!api.wantsBack()) {
      history.back();
      return;
    }
    if (api.back() === 1) keepBackEntry();
  });
  // Esc, from the keyboard, is the same back action.
  document.addEventListener('keydown', e => {
    // While the page's menu is open its own dialog takes Esc.
    if (e.key !== 'Escape' || !api || held || !api.wantsBack()) return;
    e.preventDefault();
    api.back();
  });

  // --- the loop, which stands still while the page is hidden

  let frameRequest = 0;
  let last = null;
  let lastDrawn = null;  // the last frame's draw list, for the test query
  let held = false;  // the page's menu is open: the game stands still
  function tick(now) {
    frameRequest = requestAnimationFrame(tick);
    const seconds = last === null ? 0 : Math.min(Math.max((now - last) / 1000, 0), LONGEST_FRAME);
    last = now;
    const reply = readReply(api.frame(seconds));
    access.frame();
    coverPageButtons();
    keepBackEntry();
    playPending();
    draw(reply);
    lastDrawn = reply;
  }
  function run() {
    if (document.hidden || held) {
      kept.flush();
      cancelAnimationFrame(frameRequest);
      frameRequest = 0;
      last = null;
      if (audio && audio.state === 'running') audio.suspend().catch(() => {});
    } else if (!frameRequest) {
      if (audio && audio.state === 'suspended') audio.resume().catch(() => {});
      frameRequest = requestAnimationFrame(tick);
    }
  }

  function seed() {
    const asked = params.get('seed');
    if (asked !== null && /^\d{1,10}$/.test(asked) && Number(asked) <= 0xffffffff) return Number(asked);
    return crypto.getRandomValues(new Uint32Array(1))[0];
  }

  // --- the saved game: what the player is told when the browser will not keep it

  const notice = document.getElementById('notice');
  let noticeTimer = 0, retryTimer = 0;
  notice.addEventListener('click', () => { notice.hidden = true; });
  function tell(words, ms) {
    notice.textContent = words;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, ms);
  }

  // The game tries again with every save; between saves the page asks it now and then, and
  // before the page goes away, so freed space is used even when the player does nothing.
  function saving(ok, detail) {
    clearInterval(retryTimer);
    retryTimer = 0;
    if (ok) {
      console.info('heartwood: the browser stores the saved game again; everything is saved');
      tell(say('Your progress is being saved again.'), 4000);
      return;
    }
    console.warn('heartwood: the browser refuses to store the saved game (' + (detail || 'no storage') +
        '); the game keeps it in memory and tries again with every save');
    tell(say('Your progress may not last: this browser is not saving it right now.'), 10000);
    retryTimer = setInterval(() => api && api.save(), RETRY_SAVE);
  }
  const saveNow = () => { if (api && retryTimer) api.save(); };

  // A browser may clear a site's storage when space runs short (and some after days without
  // a visit); once the player has progress, the page asks it to keep the saved game. The
  // browser decides, often without asking the player; the answer goes to the console.
  let keepAsked = false;
  function askToKeep() {
    if (keepAsked || !navigator.storage || !navigator.storage.persist) return;
    keepAsked = true;
    navigator.storage.persisted()
        .then(kept => kept || navigator.storage.persist())
        .then(kept => console.info(kept ? 'heartwood: the browser keeps the saved game until it is cleared by hand'
            : 'heartwood: the browser may clear the saved game when it runs short of space'))
        .catch(e => console.warn('heartwood: cannot ask the browser to keep the saved game', e));
  }

  // The page's menu for the saved game (save_menu.js): the game makes and reads the codes.
  function offerSaveMenu() {
    if (!window.heartwoodSaveMenu) return;
    const fields = s => s.split(US);
    window.heartwoodSaveMenu({
      exportGame: () => {
        const [code, holds, file] = fields(api.exportGame());
        return {code, holds, file};
      },
      readCode: text => {
        const [ok, words] = fields(api.readCode(String(text)));
        return {ok: ok === '1', words};
      },
      importCode: text => api.importCode(String(text)) === 1,
      hold: on => {
        held = on;
        last = null;
        run();
      },
      tell: words => tell(words, 6000),
      place: button => {
        pageButtons.push({button, centre: MENU_CENTRE});
        placePageButton(pageButtons[pageButtons.length - 1]);
      },
      tapBeganOn,
      face,
      say,
    });
  }

  // Only when the address asks for it (?test=1): where things are, for the browser tests.
  // It reads; nothing in it changes the game.
  function offerTestQuery() {
    const fields = s => s.split(RS).filter(Boolean).map(r => r.split(US));
    window.heartwoodTest = Object.freeze({
      objects: name => fields(api.objects(String(name))).map(([x, y, active]) =>
        ({x: Number(x), y: Number(y), active: active === '1'})),
      text: name => {
        const s = api.text(String(name));
        return s ? s.slice(1) : null;
      },
      sounds: () => heard.slice(),
      // The pictures of that sprite in the last frame drawn, as drawn.
      drawn: sprite => (lastDrawn ? itemsOf(lastDrawn) : []).filter(f => f.picture && f.name === sprite).map(f =>
        ({x: f.x, y: f.y, w: f.w, h: f.h, rot: f.rot, a: f.a})),
      language: () => language,
      unfit: () => kept.unfit(),
      // The game's view of the window (hw_view).
      view: () => JSON.parse(JSON.stringify(view)),
      // Where an object is drawn, in CSS pixels: {left, top, width, height}, or null.
      place: name => {
        const f = fields(api.place(String(name)))[0];
        return f ? {left: +f[0], top: +f[1], width: +f[2], height: +f[3]} : null;
      },
      // Every control a tap would press now, where it is drawn, the page's sound toggle too.
      controls: () => {
        const all = fields(api.controls()).map(([name, l, t, w, h]) =>
          ({name, left: +l, top: +t, width: +w, height: +h}));
        for (const {button} of pageButtons) {
          if (button.disabled) continue;
          const r = button.getBoundingClientRect();
          all.push({name: button.id, left: r.left, top: r.top, width: r.width, height: r.height});
        }
        return all;
      },
      // The words of the next frame as drawn: box (canvas units), size in CSS pixels, fill and
      // outline colours, and the colours just behind the box before they were drawn.
      measure: () => new Promise(resolve => { measuring = resolve; }),
      frames: () => kept.figures(),
      composed: () => kept.composed(),
      differenceFromWhole: () => kept.differenceFromWhole(),
      shownDifference: only => tiles.differenceFromKept(only),
      hotTiles: () => tiles.hot(),
      spots: () => tiles.spots(),
      canvasPixels: () => canvas.width * canvas.height,
      // In developer mode: the replay and its trace so far, taken in the same moment.
      recorded: () => ({replay: api.replay(), trace: api.trace()}),
    });
  }

  // Developer mode (?dev=1): what was played so far, as a script the headless runner plays
  // again (`heartwood --headless --script heartwood-replay.hws`), and its trace, as files.
  function offerReplay() {
    const bar = document.createElement('div');
    bar.id = 'replay';
    // In the bottom-left corner, which the stage leaves free, clear of its developer buttons.
    bar.style.cssText = 'position:fixed;left:6px;bottom:6px;z-index:2;display:flex;flex-direction:column;gap:4px';
    const save = (label, file, contents) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      b.style.cssText = 'font:12px sans-serif;padding:3px 6px;border-radius:6px;border:1px solid #665544;background:#FFFFEE';
      b.addEventListener('click', () => {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([contents()], {type: 'text/plain'}));
        link.download = file;
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
      });
      bar.append(b);
    };
    save('Save replay', 'heartwood-replay.hws', () => api.replay());
    save('Save trace', 'heartwood.trace', () => api.trace());
    document.body.append(bar);
  }

  async function start() {
    showPageWords();
    layout();
    window.addEventListener('resize', layout);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
    const [wasm] = await Promise.all([download(served('game.wasm')), loadArt(), loadFont()]);
    heap = await createHeartwood({
      wasmBinary: wasm,
      onSound: name => pending.push(name),
      onSaving: saving,
      onSetting: settingChanged,
      onLanguage: chose,
      onPlayed: askToKeep,
    });
    const call = (name, result, args) => heap.cwrap(name, result, args);
    api = {
      start: call('hw_start', 'number', ['number', 'number']),
      frame: call('hw_frame', 'number', ['number']),
      names: call('hw_names', 'string', ['number']),
      pointer: call('hw_pointer', null, ['number', 'number', 'number']),
      pointerAt: call('hw_pointer_at', null, ['number', 'number', 'number']),
      view: call('hw_view', 'string', ['number', 'number', 'number', 'number', 'number', 'number', 'number']),
      place: call('hw_place', 'string', ['string']),
      controls: call('hw_controls', 'string', []),
      clip: call('hw_clip', 'number', ['string', 'number']),
      clipSamples: call('hw_clip_samples', 'number', []),
      objects: call('hw_objects', 'string', ['string']),
      text: call('hw_text', 'string', ['string']),
      covered: call('hw_covered', 'number', ['number', 'number']),
      buttonIn: call('hw_button_in', 'number', ['number', 'number', 'number', 'number']),
      save: call('hw_save', null, []),
      back: call('hw_back', 'number', []),
      wantsBack: call('hw_wants_back', 'number', []),
      replay: call('hw_replay', 'string', []),
      trace: call('hw_trace', 'string', []),
      access: call('hw_access', 'string', []),
      announce: call('hw_announce', 'string', []),
      press: call('hw_press', 'number', ['number']),
      focus: call('hw_focus', null, ['number']),
      systemMotion: call('hw_system_motion', null, ['number']),
      settingChanged: call('hw_setting_changed', null, ['string']),
      exportGame: call('hw_export', 'string', []),
      readCode: call('hw_read_code', 'string', ['string']),
      importCode: call('hw_import', 'number', ['string']),
      language: call('hw_language', 'number', ['string']),
    };
    api.language(language);
    // ?dev=1: the stage's cheat and reset buttons, for whoever works on the game.
    api.start(seed(), params.get('dev') === '1' ? 1 : 0);
    layout();
    if (params.get('test') === '1') offerTestQuery();
    if (params.get('dev') === '1') offerReplay();
    access = createAccessLayer({api, toPage: toScreen});
    // The browser's reduced-motion setting calms the lights, as the game's own setting does.
    const calm = window.matchMedia('(prefers-reduced-motion: reduce)');
    api.systemMotion(calm.matches ? 1 : 0);
    calm.addEventListener('change', () => api.systemMotion(calm.matches ? 1 : 0));
    showMute();
    muteButton.style.display = 'block';
    offerSaveMenu();
    loading.hidden = true;
    loading.style.display = 'none';
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) saveNow();
      run();
    });
    window.addEventListener('pagehide', saveNow);
    run();
    // A returning player's browser is asked at once whether a new version is out (sw.js names
    // every file of its version), so it is kept for the next visit; this page plays on as it
    // is. (Asked during the first install, the question would hold up the next visit's.)
    if ('serviceWorker' in navigator) {
      const sw = navigator.serviceWorker;
      sw.getRegistration()
          .then(before => sw.register('sw.js').then(r => before && before.active && r.update()))
          .catch(e => console.warn('heartwood: cannot work offline', e));
    }
  }

  start().catch(e => {
    console.error(e);
    loading.classList.add('failed');
    document.getElementById('status').textContent =
        say('Heartwood could not start. Check the connection and reload the page.');
  });
})();
