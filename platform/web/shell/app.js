// Heartwood's page: downloads the game, then runs it. The game (game.wasm) decides everything;
// this script feeds it time and the pointer, draws what it hands back on a 2D canvas, plays
// its sounds and hands it the browser's back. The canvas is the game's 1280 x 720 units,
// letterboxed into the window.
(() => {
  'use strict';

  const W = 1280, H = 720;
  const LONGEST_FRAME = 0.1;  // seconds; a longer stall is not played as game time
  const MUTE_KEY = 'heartwood-page.muted';  // the page's own setting, apart from the saved game
  const MUTE_CENTRE = [960, 672], MUTE_SIZE = 72;  // the sound toggle, in canvas units
  const RETRY_SAVE = 5000;  // ms between tries of the saved game while the browser refuses it
  const RS = '\x1e', US = '\x1f';  // record and field ends in the game's replies
  // The downloads' sizes, written in by the build, for the loading bar.
  const SIZES = /*SIZES*/{};

  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('game');
  let ctx = canvas.getContext('2d');  // the page's canvas, or for a moment the kept layer's
  const muteButton = document.getElementById('mute');
  const loading = document.getElementById('loading');

  let api = null;       // the game's calls, once it runs
  let heap = null;      // the game's module, for its memory
  const art = new Map();  // sprite name -> decoded picture
  let box = {x: 0, y: 0, scale: 1};  // the canvas in CSS pixels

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
    const pictures = JSON.parse(new TextDecoder().decode(await download('art.json')));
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
      const face = new FontFace('Comfortaa', await download('fonts/comfortaa.woff2'));
      document.fonts.add(await face.load());
    } catch (e) {
      console.warn('heartwood: playing with the browser\'s own font', e);
    }
  }

  // --- drawing

  function layout() {
    const vw = window.innerWidth, vh = window.innerHeight;
    const scale = Math.min(vw / W, vh / H);
    const w = W * scale, h = H * scale;
    box = {x: (vw - w) / 2, y: (vh - h) / 2, scale};
    Object.assign(canvas.style, {left: box.x + 'px', top: box.y + 'px', width: w + 'px', height: h + 'px'});
    const dpr = Math.min(window.devicePixelRatio || 1, 3);
    canvas.width = Math.max(1, Math.round(w * dpr));
    canvas.height = Math.max(1, Math.round(h * dpr));
    kept.redrawAll();
    const size = MUTE_SIZE * scale;
    Object.assign(muteButton.style, {
      left: box.x + (MUTE_CENTRE[0] - MUTE_SIZE / 2) * scale + 'px',
      top: box.y + (H - MUTE_CENTRE[1] - MUTE_SIZE / 2) * scale + 'px',
      width: size + 'px', height: size + 'px',
    });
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

  function rgb(r, g, b) {
    const c = v => Math.round(Math.min(1, Math.max(0, v)) * 255);
    return `rgb(${c(r)},${c(g)},${c(b)})`;
  }

  // Lines of a text: its own line breaks, then words wrapped to `width` when it is positive.
  const wrapped = new Map();
  function lines(text, size, width) {
    const key = size + US + width + US + text;
    let result = wrapped.get(key);
    if (result) return result;
    result = [];
    for (const paragraph of text.split('\n')) {
      if (!(width > 0)) {
        result.push(paragraph);
        continue;
      }
      let line = '';
      for (const word of paragraph.split(' ')) {
        const candidate = line ? line + ' ' + word : word;
        if (line && ctx.measureText(candidate).width > width) {
          result.push(line);
          line = word;
        } else {
          line = candidate;
        }
      }
      result.push(line);
    }
    if (wrapped.size > 400) wrapped.clear();
    wrapped.set(key, result);
    return result;
  }

  // Draws one item of the game's reply, its fields split, at k pixels per canvas unit.
  function drawItem(f, k) {
    const [x, y, w, h, rot, r, g, b, a] = f.slice(3, 12).map(Number);
    if (!(a > 0)) return;
    // Canvas units, origin at the item's centre, y down.
    ctx.setTransform(k, 0, 0, k, x * k, (H - y) * k);
    if (rot) ctx.rotate(-rot * Math.PI / 180);
    ctx.globalAlpha = Math.min(1, a);
    if (f[0] === 'i') {
      let image = picture(f[1], Number(f[2]));
      if (!image || !w || !h) return;
      if (r !== 1 || g !== 1 || b !== 1) image = tint(f[1], image, r, g, b);
      ctx.scale(Math.sign(w), Math.sign(h));  // a negative size mirrors
      ctx.drawImage(image, -Math.abs(w) / 2, -Math.abs(h) / 2, Math.abs(w), Math.abs(h));
    } else {
      const size = Number(f[2]);
      if (!f[1] || !(size > 0)) return;
      ctx.font = `${size}px Comfortaa, "Trebuchet MS", sans-serif`;
      ctx.fillStyle = rgb(r, g, b);
      const all = lines(f[1], size, Math.abs(w));
      const step = size * 1.2;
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
    let stillRecords = [];
    const figures = {drawn: 0, skipped: 0, pixels: 0, layers: 0};
    const boxes = new Map();  // record -> its box, at the scale `boxScale`
    let boxScale = 0;

    function boxOf(f, k) {
      const [x, y, w, h, rot] = f.slice(3, 8).map(Number);
      let bw, bh;
      if (f[0] === 'i') {
        bw = Math.abs(w) * k / 2;
        bh = Math.abs(h) * k / 2;
      } else {
        const size = Number(f[2]);
        if (!f[1] || !(size > 0)) return null;
        ctx.font = `${size}px Comfortaa, "Trebuchet MS", sans-serif`;
        const all = lines(f[1], size, Math.abs(w));
        let widest = 0;
        for (const line of all) widest = Math.max(widest, ctx.measureText(line).width);
        bw = (widest / 2 + size * 0.3) * k;  // glyphs reach past their advance a little
        bh = (all.length * size * 1.2 / 2 + size * 0.3) * k;
      }
      if (rot) {
        const t = rot * Math.PI / 180, c = Math.abs(Math.cos(t)), s = Math.abs(Math.sin(t));
        [bw, bh] = [bw * c + bh * s, bw * s + bh * c];
      }
      const cx = x * k, cy = (H - y) * k;
      return [Math.floor(cx - bw) - MARGIN, Math.floor(cy - bh) - MARGIN,
        Math.ceil(cx + bw) + MARGIN, Math.ceil(cy + bh) + MARGIN];
    }

    const meet = (a, b) => {
      const r = [Math.max(a[0], b[0]), Math.max(a[1], b[1]), Math.min(a[2], b[2]), Math.min(a[3], b[3])];
      return r[0] < r[2] && r[1] < r[3] ? r : null;
    };
    const area = r => r ? (r[2] - r[0]) * (r[3] - r[1]) : 0;

    function changedPlaces(before, after, screen) {
      const places = [];
      const mark = item => {
        if (!item.visible || !item.box) return;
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
          if (before[i].record !== after[j].record) {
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
      target.setTransform(1, 0, 0, 1, 0, 0);
      target.globalAlpha = 1;
      target.fillStyle = '#000';
      target.fillRect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
    }

    function composeLayer(items, count, k) {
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
      for (let i = 0; i < count; ++i) drawItem(items[i].fields, k);
      ctx = own;
      stillRecords = items.slice(0, count).map(item => item.record);
      figures.layers++;
      figures.pixels += still.width * still.height;
    }

    function draw(reply) {
      if (!whole && reply === lastReply) {
        figures.skipped++;
        return false;
      }
      const k = canvas.width / W;
      const screen = [0, 0, canvas.width, canvas.height];
      const items = [];
      for (const record of reply.split(RS)) {
        if (!record) continue;
        const fields = record.split(US);
        if (k !== boxScale || boxes.size > 2000) {
          boxes.clear();
          boxScale = k;
        }
        let box = boxes.get(record);
        if (box === undefined) {
          box = boxOf(fields, k);
          boxes.set(record, box);
        }
        items.push({record, fields, key: fields[0] + US + fields[1], visible: Number(fields[11]) > 0, box});
      }
      const places = whole || !last ? [screen] : changedPlaces(last, items, screen);
      lastReply = reply;
      if (!places.length) {
        last = items;
        figures.skipped++;
        return false;
      }
      // The layer serves while it is still the bottom of the list; a longer still run is
      // composed afresh.
      let lead = 0;
      if (!whole && still && stillRecords.length <= items.length &&
          stillRecords.every((record, i) => items[i].record === record))
        lead = stillRecords.length;
      if (!whole) {
        const least = canvas.width * canvas.height / STILL_SHARE;
        let run = 0;
        while (run < items.length && run < last.length && items[run].fields[0] === 'i' &&
               items[run].record === last[run].record && area(items[run].box && meet(items[run].box, screen)) >= least)
          ++run;
        if (run > lead) {
          composeLayer(items, run, k);
          lead = run;
        }
      } else {
        stillRecords = [];
      }
      // Places never overlap (overlapping ones were joined), so each is repainted whole on its
      // own, under a plain rectangle clip.
      for (const r of places) {
        ctx.save();
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.beginPath();
        ctx.rect(r[0], r[1], r[2] - r[0], r[3] - r[1]);
        ctx.clip();
        if (lead > 0) {
          ctx.globalAlpha = 1;
          ctx.drawImage(still, r[0], r[1], r[2] - r[0], r[3] - r[1], r[0], r[1], r[2] - r[0], r[3] - r[1]);
        } else {
          clearTo(ctx, r);
        }
        figures.pixels += area(r);
        ctx.textAlign = 'center';
        ctx.textBaseline = 'middle';
        for (let i = lead; i < items.length; ++i) {
          const item = items[i];
          if (!item.visible || !item.box) continue;
          const touched = area(meet(item.box, r));
          if (!touched) continue;
          drawItem(item.fields, k);
          figures.pixels += touched;
        }
        ctx.restore();
      }
      last = items;
      whole = false;
      figures.drawn++;
      return true;
    }

    return {
      draw,
      // The canvas was cleared or resized: everything is drawn afresh at its new pixels.
      redrawAll: () => { whole = true; },
      figures: () => ({...figures}),
      composed: () => stillRecords.length,
      // For the tests: the largest difference of any channel between the kept canvas and the
      // last reply drawn whole on a canvas of its own.
      differenceFromWhole() {
        if (lastReply === null) return -1;
        const copy = document.createElement('canvas');
        copy.width = canvas.width;
        copy.height = canvas.height;
        const own = ctx;
        ctx = copy.getContext('2d');
        clearTo(ctx, [0, 0, copy.width, copy.height]);
        ctx.textAlign = 'center';
        ctx.textBaseline = 'middle';
        for (const record of lastReply.split(RS)) if (record) drawItem(record.split(US), copy.width / W);
        const a = ctx.getImageData(0, 0, copy.width, copy.height).data;
        ctx = own;
        const b = ctx.getImageData(0, 0, copy.width, copy.height).data;
        let most = 0;
        for (let i = 0; i < a.length; ++i) most = Math.max(most, Math.abs(a[i] - b[i]));
        return most;
      },
    };
  })();

  function draw(reply) {
    kept.draw(reply);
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

  function showMute() {
    const face = n => art.has(n) ? `url("${art.get(n).src}")` : 'none';
    muteButton.style.setProperty('--icon', face(muted ? 'icon_sound_off' : 'icon_sound_on'));
    muteButton.style.setProperty('--face', face('round_button'));
    muteButton.style.setProperty('--face-pressed', face('round_button_pressed'));
    muteButton.setAttribute('aria-pressed', String(muted));
    muteButton.setAttribute('aria-label', muted ? 'Sound off' : 'Sound on');
  }

  // Whatever of the game takes taps where the toggle sits (a popup's backdrop, say) is on top
  // of it: the toggle looks dimmed and lets the tap through to the game.
  let muteCovered = false;
  function coverMute(covered) {
    if (covered === muteCovered) return;
    muteCovered = covered;
    muteButton.disabled = covered;
  }

  muteButton.addEventListener('click', () => {
    muted = !muted;
    try {
      localStorage.setItem(MUTE_KEY, muted ? '1' : '0');
    } catch (e) {
    }
    showMute();
    unlockAudio();
  });

  // --- the pointer: the first finger down (or the mouse) until it lifts

  let finger = null;
  function toCanvas(e) {
    const r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * W / r.width, H - (e.clientY - r.top) * H / r.height];
  }
  canvas.addEventListener('pointerdown', e => {
    e.preventDefault();
    unlockAudio();
    if (finger !== null || !api) return;
    finger = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    api.pointer(0, ...toCanvas(e));
  });
  canvas.addEventListener('pointermove', e => {
    if (!api || (finger === null ? e.pointerType !== 'mouse' : e.pointerId !== finger)) return;
    api.pointer(2, ...toCanvas(e));
  });
  canvas.addEventListener('pointerup', e => {
    unlockAudio();
    if (e.pointerId !== finger) return;
    finger = null;
    api.pointer(1, ...toCanvas(e));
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

  // --- the loop, which stands still while the page is hidden

  let frameRequest = 0;
  let last = null;
  let held = false;  // the page's menu is open: the game stands still
  function tick(now) {
    frameRequest = requestAnimationFrame(tick);
    const seconds = last === null ? 0 : Math.min(Math.max((now - last) / 1000, 0), LONGEST_FRAME);
    last = now;
    const reply = api.frame(seconds);
    coverMute(api.covered(MUTE_CENTRE[0], MUTE_CENTRE[1]) === 1);
    keepBackEntry();
    playPending();
    draw(reply);
  }
  function run() {
    if (document.hidden || held) {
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
      tell('Your progress is being saved again.', 4000);
      return;
    }
    console.warn('heartwood: the browser refuses to store the saved game (' + (detail || 'no storage') +
        '); the game keeps it in memory and tries again with every save');
    tell('Your progress may not last: this browser is not saving it right now.', 10000);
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
      face: name => art.has(name) ? `url("${art.get(name).src}")` : 'none',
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
      frames: () => kept.figures(),
      composed: () => kept.composed(),
      differenceFromWhole: () => kept.differenceFromWhole(),
      canvasPixels: () => canvas.width * canvas.height,
    });
  }

  async function start() {
    layout();
    window.addEventListener('resize', layout);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
    const [wasm] = await Promise.all([download('game.wasm'), loadArt(), loadFont()]);
    heap = await createHeartwood({
      wasmBinary: wasm,
      onSound: name => pending.push(name),
      onSaving: saving,
      onPlayed: askToKeep,
    });
    const call = (name, result, args) => heap.cwrap(name, result, args);
    api = {
      start: call('hw_start', 'number', ['number', 'number']),
      frame: call('hw_frame', 'string', ['number']),
      pointer: call('hw_pointer', null, ['number', 'number', 'number']),
      clip: call('hw_clip', 'number', ['string', 'number']),
      clipSamples: call('hw_clip_samples', 'number', []),
      objects: call('hw_objects', 'string', ['string']),
      text: call('hw_text', 'string', ['string']),
      covered: call('hw_covered', 'number', ['number', 'number']),
      save: call('hw_save', null, []),
      back: call('hw_back', 'number', []),
      wantsBack: call('hw_wants_back', 'number', []),
      exportGame: call('hw_export', 'string', []),
      readCode: call('hw_read_code', 'string', ['string']),
      importCode: call('hw_import', 'number', ['string']),
    };
    // ?dev=1: the stage's cheat and reset buttons, for whoever works on the game.
    api.start(seed(), params.get('dev') === '1' ? 1 : 0);
    if (params.get('test') === '1') offerTestQuery();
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
    if ('serviceWorker' in navigator)
      navigator.serviceWorker.register('sw.js').catch(e => console.warn('heartwood: cannot work offline', e));
  }

  start().catch(e => {
    console.error(e);
    loading.classList.add('failed');
    document.getElementById('status').textContent =
        'Heartwood could not start. Check the connection and reload the page.';
  });
})();
