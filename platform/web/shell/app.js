// Heartwood's page: downloads the game, then runs it. The game (game.wasm) decides everything;
// the page feeds it time and the pointer, draws what it hands back on a 2D canvas, plays its
// sounds and hands it the browser's back. The page fills the whole window: the game's view
// (hw_view, engine/view.h) says where its 1280 x 720 canvas goes, turned a quarter turn on an
// upright screen, and how far the heads-up moves out to the edges, clear of the safe-area insets.
//
// One module a job: loader.js downloads, words.js holds the page's words, painter.js (with
// paint_rules.js) paints the game's items as the game resolved them (and measures texts for
// it to set), retained.js and tiles.js keep the picture and show
// it, play.js takes the pointer, back and the frame loop, sound.js plays the cues,
// saved_game.js looks after the saved game (durable.js keeps its copy that lasts when the
// browser is killed) and opens its menu when the game's button asks. The sound toggle and the
// menu's button are the game's own controls, drawn and tapped as any.
// The browser tests' query (test_query.js) is loaded only when the address asks for it.
import {loadGame, served} from './loader.js';
import {oneTab} from './one_tab.js';
import {painter} from './painter.js';
import {play} from './play.js';
import {replyReader} from './reply.js';
import {retainedFrame} from './retained.js';
import {savedGame} from './saved_game.js';
import {gameSound} from './sound.js';
import {screenTiles} from './tiles.js';
import {choose, currentLanguage, say, showPageWords, speakAsTheGame} from './words.js';

const params = new URLSearchParams(location.search);
const canvas = document.getElementById('game');
const loading = document.getElementById('loading');
// The game's view of the window (hw_view) and the device's pixels to a CSS pixel; until the
// game runs, the bare canvas fitted.
const screen = {view: null, dpr: 1};
const art = new Map();  // sprite name -> decoded picture

let api = null;       // the game's calls, once it runs
let access = null;    // the accessible layer over the canvas (access.js), once it runs
let readReply = null;
let watcher = null;   // {onText, done}: sees the next frame's texts as they are drawn

const sound = gameSound();
const saved = savedGame({say});
const paint = painter({screen, art, measurer: canvas.getContext('2d')});
const tiles = screenTiles({canvas, screen, holder: document.getElementById('tiles'), flush: () => retained.flush()});
const retained = retainedFrame({canvas, screen, paint, tiles});

// The player chose in the game.
function chose(code) {
  choose(code);
  showPageWords();
}

// What the screen's notches, rounded corners and home bar keep, read from a hidden element
// padded by env(safe-area-inset-*).
function insets() {
  const s = getComputedStyle(document.getElementById('safe'));
  const px = v => Math.max(0, parseFloat(v) || 0);
  return [px(s.paddingLeft), px(s.paddingTop), px(s.paddingRight), px(s.paddingBottom)];
}

function toScreen(x, y) {
  const m = screen.view.m;
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

function layout() {
  const vw = window.innerWidth, vh = window.innerHeight;
  Object.assign(canvas.style, {left: '0px', top: '0px', width: vw + 'px', height: vh + 'px'});
  screen.dpr = Math.min(window.devicePixelRatio || 1, 3);
  canvas.width = Math.max(1, Math.round(vw * screen.dpr));
  canvas.height = Math.max(1, Math.round(vh * screen.dpr));
  retained.redrawAll();
  if (!api) return;
  screen.view = JSON.parse(api.view(vw, vh, ...insets(), 1));
  api.pixelRatio(screen.dpr);
  document.body.classList.toggle('turned', screen.view.turned === 1);
  if (access) access.place();
}

// One frame: the game plays it and hands back what to draw.
function frame(seconds) {
  const reply = readReply(api.frame(seconds));
  access.frame();
  sound.playPending();
  const watching = watcher;
  watcher = null;
  retained.draw(reply, watching && watching.onText);
  tiles.tick();
  if (watching) watching.done();
}
const player = play({canvas, sound, frame, pause: () => retained.flush()});

// The game moved to another tab: it stops here for good, and writes nothing more than what was
// still waiting when it was asked to let go (`written`).
let heap = null, moved = false;
const tab = oneTab({say, stop: written => {
  moved = true;
  if (!api) return;
  player.end();
  if (written) api.save();
  heap.storeClosed = true;
  saved.end();
}});

function seed() {
  const asked = params.get('seed');
  if (asked !== null && /^\d{1,10}$/.test(asked) && Number(asked) <= 0xffffffff) return Number(asked);
  return crypto.getRandomValues(new Uint32Array(1))[0];
}

async function start() {
  showPageWords();
  layout();
  window.addEventListener('resize', layout);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  // The game downloads while this tab waits its turn; it starts only once no other tab plays.
  const turn = tab.take();
  [heap] = await Promise.all([loadGame(art, {
    onSound: sound.ask,
    onSaving: saved.saving,
    onSetting: sound.setting,
    onSaveMenu: () => saved.openMenu(),
    onLanguage: chose,
    onPlayed: saved.askToKeep,
    measureText: paint.measure,
  }, turn), turn]);
  if (moved) return;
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
    exportGame: call('hw_export', 'string', []),
    readCode: call('hw_read_code', 'string', ['string']),
    importCode: call('hw_import', 'number', ['string']),
    speak: call('hw_speak', 'string', ['string', 'string']),
    pixelRatio: call('hw_pixel_ratio', null, ['number']),
    pictureSize: call('hw_picture_size', null, ['string', 'number', 'number']),
  };
  for (const [name, image] of art) api.pictureSize(name, image.naturalWidth, image.naturalHeight);
  readReply = replyReader(heap, api.names);
  sound.started(api, heap);
  const before = currentLanguage();
  speakAsTheGame(api.speak);
  if (currentLanguage() !== before) showWords();
  // ?dev=1: the stage's cheat and reset buttons, for whoever works on the game.
  const developer = params.get('dev') === '1';
  api.start(seed(), developer ? 1 : 0);
  layout();
  // Only when the address asks for it (?test=1): where things are, for the browser tests.
  if (params.get('test') === '1') {
    const {offerTestQuery} = await import('./' + served('test_query.js'));
    offerTestQuery({api, canvas, screen, paint, retained, tiles, sound, currentLanguage,
      watchNextFrame: w => { watcher = w; }});
  }
  access = createAccessLayer({api, toPage: toScreen});
  // The browser's reduced-motion setting calms the lights, as the game's own setting does.
  const calm = window.matchMedia('(prefers-reduced-motion: reduce)');
  api.systemMotion(calm.matches ? 1 : 0);
  calm.addEventListener('change', () => api.systemMotion(calm.matches ? 1 : 0));
  saved.started(api, {hold: player.hold, developer});
  loading.hidden = true;
  loading.style.display = 'none';
  player.start(api);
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
