// Downloads what the game needs, moving the loading bar as the bytes come: the module, the
// pictures and the font. The build writes in the downloads' sizes and the names they are
// served under (each carries a hash of its contents). The saved game's lasting copy
// (durable.js) is read meanwhile, so the game starts on the newer saved game.
import {lastingCopy} from './durable.js';

const SIZES = /*SIZES*/{};
const NAMES = /*NAMES*/{};
export const served = name => NAMES[name] || name;

let loaded = 0;
const expected = Object.values(SIZES).reduce((a, b) => a + b, 0);
function progress(bytes) {
  loaded += bytes;
  const share = expected > 0 ? Math.min(1, loaded / expected) : 0;
  document.getElementById('progress').style.width = (share * 100).toFixed(1) + '%';
  document.getElementById('loading').setAttribute('aria-valuenow', Math.round(share * 100));
}

export async function download(url) {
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

// Every picture, decoded, into `art` (sprite name -> picture).
async function loadArt(art) {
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

// The game's module (game.js made it createHeartwood) started with `hooks`, once the pictures
// are in `art`, the font is ready and the saved game's copies agree.
// The lasting copy is read once `turn` comes (one_tab.js: no other tab plays the game).
export async function loadGame(art, hooks, turn) {
  const [wasm, keep] = await Promise.all([download(served('game.wasm')), turn.then(lastingCopy), loadArt(art),
    loadFont()]);
  return createHeartwood({wasmBinary: wasm, keep, ...hooks});
}
