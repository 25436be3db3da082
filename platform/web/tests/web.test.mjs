// The web build in the system's chromium, played as a phone would: touches on a landscape
// screen whose shape is not the game's, so the scenery reaches past the canvas and the
// heads-up sits at the screen's edges (screen.test.mjs has the shapes, sizes and colours).
//   HEARTWOOD_URL   where the site is served (tools/web test serves it)
//   HEARTWOOD_SITE  the site's folder, for the size budget
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';
import zlib from 'node:zlib';

import {BASE, SITE, W, active, browser, clientPoint, keptFiles, objects, open, query, sizes, tap, text, waitUntil}
  from './helpers.mjs';

const BUDGET = 500 * 1000;
// The names the site's files are served under (most carry a hash of their contents).
const NAMES = sizes(SITE).names;
const served = name => NAMES[name] ?? name;
// The .br and .gz copies are the same files again, for the host to send instead.
const compressedCopy = name => /\.(br|gz)$/.test(name);
const stored = (page, key) => page.evaluate(k => localStorage.getItem(k), key);

// How many different colours a grid of points across the canvas shows.
const colours = page => page.evaluate(() => {
  const c = document.getElementById('game');
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const seen = new Set();
  for (let gy = 0; gy < 36; gy++) {
    for (let gx = 0; gx < 64; gx++) {
      const i = (Math.floor((gy + 0.5) * c.height / 36) * c.width + Math.floor((gx + 0.5) * c.width / 64)) * 4;
      seen.add(data.slice(i, i + 4).join());
    }
  }
  return seen.size;
});

async function playToMainScene(page) {
  await tap(page, 'BtnPlay');
  await active(page, 'GameManager');
  assert.equal((await objects(page, 'BtnPlay')).length, 0, 'the title scene is gone');
}

// A fresh game opens with the tutorial; its last page starts the first story, left open.
async function throughTutorial(page) {
  for (let i = 1; i <= 4; i++) {
    await active(page, 'Tutorial' + i);
    await tap(page, 'TutorialBtn' + i);
  }
  await waitUntil('the tutorial to close', async () => !(await objects(page, 'TutorialAll'))[0].active);
  await waitUntil('level 1', async () => await text(page, 'stageLvTxt') === 'Lv 1');
  await active(page, 'Stories');
}

async function closeStory(page) {
  await tap(page, 'StoryBtnClose');
  await waitUntil('the story to close', async () => !(await objects(page, 'Stories'))[0].active);
}

// Taps a button and waits for a label to read `expected` (say the hearts it adds).
async function tapUntil(page, button, label, expected) {
  await tap(page, button);
  await waitUntil(`${label} to read ${expected}`, async () => await text(page, label) === expected, 3000);
}

// Taps a heart that has just come, so it is still there to be tapped; the hearts after it.
async function takeHeart(page) {
  const before = Number(await text(page, 'heartNumTxt'));
  const spot = h => `${h.x},${h.y}`;
  const old = new Set((await objects(page, 'heart')).map(spot));
  const heart = await waitUntil('a new heart', async () =>
    (await objects(page, 'heart')).find(h => h.active && !old.has(spot(h))), 15000);
  await page.touchscreen.tap(...await clientPoint(page, heart.x, heart.y));
  const after = String(before + 10);
  await waitUntil('the heart label to rise', async () => await text(page, 'heartNumTxt') === after, 3000);
  return after;
}

test('a first visit: title, play, tutorial, a heart, and the progress after a reload and offline', async () => {
  const {context, page} = await browser();
  await open(page);
  assert.ok(await colours(page) > 50, 'the title is drawn');
  assert.equal(await page.isVisible('#loading'), false, 'the loading screen is gone');
  assert.equal(await page.isVisible('#notice'), false, 'progress can be saved');

  await playToMainScene(page);
  assert.ok((await query(page, 'sounds')).includes('btntouch'), 'the tap on play was heard');
  assert.equal(await text(page, 'heartNumTxt'), '0');

  await throughTutorial(page);
  assert.equal(await stored(page, 'heartwood.afterTuto'), '1');
  await closeStory(page);

  const after = await takeHeart(page);
  assert.equal(await stored(page, 'heartwood.Heart'), after);
  assert.ok((await query(page, 'sounds')).includes('hearttouch'));

  await page.reload();
  await page.waitForFunction(() => window.heartwoodTest);
  await playToMainScene(page);
  assert.equal(await text(page, 'heartNumTxt'), after, 'the hearts came back');
  assert.equal(await text(page, 'stageLvTxt'), 'Lv 1', 'the level came back');
  assert.equal((await objects(page, 'TutorialAll'))[0].active, false, 'the tutorial is not shown again');

  // Once the service worker has the game, it starts with no network at all.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await context.setOffline(true);
  try {
    await open(page, '?test=1&seed=8');
    assert.ok(await colours(page) > 50, 'the title is drawn offline');
    await playToMainScene(page);
    assert.equal(await text(page, 'heartNumTxt'), after);
  } finally {
    await context.setOffline(false);
  }
  assert.deepEqual(page.errors, []);
});

test('the same seed places the first heart in the same spot; another seed elsewhere', async () => {
  const firstHeart = async seed => {
    const {page} = await browser();
    await open(page, `?test=1&seed=${seed}`);
    await playToMainScene(page);
    const [heart] = await waitUntil('a heart', async () => (await objects(page, 'heart')).filter(h => h.active));
    return [heart.x, heart.y];
  };
  const a = await firstHeart(21), b = await firstHeart(21), c = await firstHeart(22);
  assert.deepEqual(a, b);
  assert.notDeepEqual(a, c);
});

test('a mouse plays too, on a screen taller than the game', async () => {
  const {page} = await browser({viewport: {width: 900, height: 900}, hasTouch: false, isMobile: false,
    deviceScaleFactor: 1});  // a desktop's window, not a phone
  await open(page);
  const box = await page.evaluate(() => document.getElementById('game').getBoundingClientRect().toJSON());
  assert.deepEqual([box.left, box.top, box.width, box.height], [0, 0, 900, 900], 'the whole window');
  const play = await active(page, 'BtnPlay');
  const [x, y] = await clientPoint(page, play.x, play.y);
  assert.equal(Math.round(y), Math.round(450 + (360 - 190) * 900 / W), 'the canvas in the middle');
  await page.mouse.click(x, y);
  await active(page, 'GameManager');
});

test('the sound toggle mutes the game and is remembered', async () => {
  const {page} = await browser();
  await open(page);
  assert.deepEqual((await query(page, 'drawn', 'icon_sound_on')).length, 1);
  await tap(page, 'CornerSound');
  await waitUntil('the toggle to show it', async () => (await query(page, 'drawn', 'icon_sound_off')).length === 1);
  assert.equal(await stored(page, 'heartwood-page.muted'), '1');
  assert.deepEqual(await query(page, 'sounds'), [], 'the toggle plays no cue');

  await page.reload();
  await page.waitForFunction(() => window.heartwoodTest);
  await waitUntil('still muted', async () => (await query(page, 'drawn', 'icon_sound_off')).length === 1);
  await playToMainScene(page);
  await page.waitForTimeout(300);
  assert.deepEqual(await query(page, 'sounds'), [], 'nothing is heard while muted');
});

test('without storage the game still plays and says progress cannot be saved', async () => {
  const {context, page} = await browser();
  await context.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', {
      get() {
        throw new DOMException('storage is off', 'SecurityError');
      },
    });
  });
  await open(page);
  assert.equal(await page.isVisible('#notice'), true);
  await playToMainScene(page);
  await tap(page, 'TutorialBtn1');
  await active(page, 'Tutorial2');
  assert.deepEqual(page.errors, []);
});

test('the test query is there only when the address asks for it', async () => {
  const {page} = await browser();
  await page.goto(BASE + '?seed=7');
  await page.waitForSelector('#loading', {state: 'hidden'});
  await waitUntil('a drawn title', async () => await colours(page) > 50);
  assert.equal(await page.evaluate(() => typeof window.heartwoodTest), 'undefined');
});

test('the page is installable: manifest icons and the service worker are served', async () => {
  const {page} = await browser();
  await open(page);
  const manifest = await page.evaluate(async () => {
    const href = document.querySelector('link[rel=manifest]').href;
    return (await fetch(href)).json();
  });
  assert.equal(manifest.display, 'fullscreen');
  const sizes = manifest.icons.map(i => i.sizes);
  assert.ok(sizes.includes('192x192') && sizes.includes('512x512') && sizes.includes('any'));
  for (const icon of manifest.icons) {
    const [ok, type] = await page.evaluate(async src => {
      const response = await fetch(src);
      return [response.ok, response.headers.get('content-type')];
    }, icon.src);
    assert.ok(ok && type.startsWith(icon.type), `${icon.src} is there as ${icon.type}`);
  }
  const kept = Object.values(await keptFiles(page));
  assert.equal(kept.length, 1, 'one cache');
  for (const file of ['index.html', 'app.js', 'save_menu.js', 'game.js', 'game.wasm', 'art.json', 'fonts/comfortaa.woff2'])
    assert.ok(kept[0].includes('/' + served(file)), `${file} is kept for offline play`);
});

test('the whole site is at most 500 KB gzipped', () => {
  const walk = dir => fs.readdirSync(dir, {withFileTypes: true})
    .flatMap(e => e.isDirectory() ? walk(path.join(dir, e.name)) : [path.join(dir, e.name)]);
  const files = walk(SITE).filter(f => !compressedCopy(f));
  for (const needed of ['index.html', 'app.js', 'game.js', 'game.wasm', 'art.json', 'sw.js', 'manifest.webmanifest'])
    assert.ok(files.includes(path.join(SITE, served(needed))), needed);
  const total = files.reduce((sum, f) => sum + zlib.gzipSync(fs.readFileSync(f), {level: 6}).length, 0);
  console.log(`the site: ${(total / 1000).toFixed(1)} KB gzipped`);
  assert.ok(total <= BUDGET, `${total} bytes gzipped is over ${BUDGET}`);
});

test('the cheat and reset buttons are there only in developer mode (?dev=1)', async () => {
  const cases = [
    {address: '?test=1&seed=7', shown: false},
    {address: '?test=1&seed=7&dev=0', shown: false},
    {address: '?test=1&seed=7&dev=1', shown: true},
  ];
  for (const {address, shown} of cases) {
    const {page} = await browser();
    await open(page, address);
    await playToMainScene(page);
    for (const name of ['BtnTempHeartNumAdd', 'BtnHeartPlus200', 'BtnTempClearAllData']) {
      const found = await objects(page, name);
      assert.equal(found.length, 1, `${name} is in the scene (${address})`);
      assert.equal(found[0].active, shown, `${name} with ${address}`);
    }
  }
});

// Storage that refuses writes while the test says so: window.refuse is null (take every
// write), '*' (refuse all, as a full storage does) or one key. Every write the game tries is
// kept in window.tried, the last value for each key, which is what the game last set (the
// page's own probe of storage, heartwood.__probe, is left out).
async function refusingStorage(context) {
  await context.addInitScript(() => {
    const setItem = Storage.prototype.setItem;
    window.refuse = null;
    window.tried = {};
    Storage.prototype.setItem = function(key, value) {
      if (key.startsWith('heartwood.') && !key.startsWith('heartwood.__')) window.tried[key] = String(value);
      if (window.refuse === '*' || window.refuse === key)
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return setItem.call(this, key, value);
    };
  });
}

// The game's values in localStorage (the store's own entries, heartwood.__*, left out).
const savedGame = page => page.evaluate(() => Object.fromEntries(Object.keys(localStorage)
    .filter(k => k.startsWith('heartwood.') && !k.startsWith('heartwood.__')).map(k => [k, localStorage.getItem(k)])));

// A phone's system kills a browser in the background without warning, and the browser writes
// localStorage to its disk only seconds later: the saved game has to be on the disk at once.
test('a browser killed hard half a second after a heart has the heart when opened again', async () => {
  const first = await browser();
  await open(first.page);
  await playToMainScene(first.page);
  await throughTutorial(first.page);
  await closeStory(first.page);
  const after = await takeHeart(first.page);
  await new Promise(resolve => setTimeout(resolve, 500));
  first.kill();

  const {page} = await browser({profile: first.profile});
  await open(page);
  await playToMainScene(page);
  assert.equal(await text(page, 'heartNumTxt'), after, 'the hearts');
  assert.equal((await objects(page, 'TutorialAll'))[0].active, false, 'the tutorial is not shown again');
  assert.equal(await stored(page, 'heartwood.Heart'), after, 'the game reads the newer copy');
  assert.deepEqual(page.errors, []);
});

test('writes the browser refused are saved once it takes writes again', async () => {
  const cases = [
    {what: 'a full storage, then more play', refuse: '*', playOn: true},
    {what: 'only the level of an upgrade refused, then more play', refuse: 'heartwood.Level', playOn: true},
    {what: 'a full storage that frees before the page is left', refuse: '*', playOn: false},
  ];
  for (const {what, refuse, playOn} of cases) {
    const {context, page} = await browser();
    await refusingStorage(context);
    const logged = [];
    page.on('console', m => logged.push(m.text()));
    await open(page, '?test=1&seed=7&dev=1');
    await playToMainScene(page);
    await throughTutorial(page);
    await closeStory(page);
    const hearts = Number(await text(page, 'heartNumTxt'));

    await page.evaluate(r => { window.refuse = r; }, refuse);
    await tapUntil(page, 'BtnTempHeartNumAdd', 'heartNumTxt', String(hearts + 100));
    await tapUntil(page, 'BtnUpgrade', 'stageLvTxt', 'Lv 2');
    await closeStory(page);
    assert.equal(await page.isVisible('#notice'), true, `${what}: the player is told`);
    assert.match(await page.textContent('#notice'), /progress may not last/i, what);
    assert.ok(logged.some(line => line.includes('QuotaExceededError')), `${what}: the detail is in the console`);

    await page.evaluate(() => { window.refuse = null; });
    if (playOn) {
      await tapUntil(page, 'BtnTempHeartNumAdd', 'heartNumTxt', String(hearts + 100));
      await waitUntil('the notice to stop warning', async () => !await page.isVisible('#notice') ||
          !/may not last/i.test(await page.textContent('#notice')), 3000);
      const tried = await page.evaluate(() => window.tried);
      assert.deepEqual(await savedGame(page), tried, `${what}: every value is saved as last set`);
    }
    const shown = {hearts: await text(page, 'heartNumTxt'), level: await text(page, 'stageLvTxt')};
    const tried = await page.evaluate(() => window.tried);

    await page.reload();
    await page.waitForFunction(() => window.heartwoodTest);
    assert.deepEqual(await savedGame(page), tried, `${what}: after a reload`);
    await playToMainScene(page);
    assert.deepEqual({hearts: await text(page, 'heartNumTxt'), level: await text(page, 'stageLvTxt')}, shown,
        `${what}: the game comes back as it was left`);
    assert.deepEqual(page.errors, []);
  }
});

// The notice speaks to a player; error names and storage words are for the console.
test('the notice about saving is short and plain, and goes once saving works again', async () => {
  const {context, page} = await browser();
  await refusingStorage(context);
  await open(page, '?test=1&seed=7&dev=1');
  await playToMainScene(page);
  await throughTutorial(page);
  await closeStory(page);
  await page.evaluate(() => { window.refuse = '*'; });
  await tapUntil(page, 'BtnTempHeartNumAdd', 'heartNumTxt', String(Number(await text(page, 'heartNumTxt')) + 100));
  await waitUntil('the notice', () => page.isVisible('#notice'));
  const words = await page.textContent('#notice');
  assert.ok(words.length <= 90, `short: "${words}"`);
  assert.doesNotMatch(words, /error|quota|exceeded|storage|local|cache|[0-9]|\(/i, 'no jargon');
  assert.match(words, /progress/i);

  await page.evaluate(() => { window.refuse = null; });
  await tapUntil(page, 'BtnTempHeartNumAdd', 'heartNumTxt', String(Number(await text(page, 'heartNumTxt')) + 100));
  await waitUntil('the notice to change', async () => await page.textContent('#notice') !== words, 3000);
  if (await page.isVisible('#notice')) assert.match(await page.textContent('#notice'), /saved/i);
});

// Popups whose backdrop covers the whole canvas, so they cover the corner's controls wherever
// the game's layout puts them: covered, they take no tap (the game's backdrop does), and taken
// out of the controls offered; uncovered, a tap toggles the sound again.
test('the sound toggle and the menu button are covered and let taps through while a popup is up', async () => {
  const {page} = await browser();
  await open(page);
  await playToMainScene(page);
  await throughTutorial(page);
  await closeStory(page);
  const muted = () => stored(page, 'heartwood-page.muted');
  const offered = async name => (await query(page, 'controls')).some(c => c.name === name);
  const corner = await query(page, 'place', 'CornerSound');
  const at = [corner.left + corner.width / 2, corner.top + corner.height / 2];
  for (const [opener, popup, closer] of [['BtnBookClick', 'PopupBook', 'BtnClosePopup'],
    ['BtnOpenEndingImage', 'EndingImage', 'BtnCloseEndingImage']]) {
    await waitUntil('the corner to be live', async () => await offered('CornerSound') && await offered('CornerSaveMenu'), 3000);
    await tap(page, opener);
    await active(page, popup);
    await waitUntil(`the corner to be covered by ${popup}`, async () =>
      !await offered('CornerSound') && !await offered('CornerSaveMenu'), 3000);
    const before = await muted();
    await page.touchscreen.tap(...at);
    await page.evaluate(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.equal(await muted(), before, `${popup}: a tap there does not toggle the sound`);
    assert.equal(await page.isVisible('#saved-game'), false, `${popup}: nor opens the menu`);
    if ((await objects(page, popup))[0].active) await tap(page, closer);
    await waitUntil(`${popup} to close`, async () => !(await objects(page, popup))[0].active);
    await waitUntil('the corner to be live again', () => offered('CornerSound'), 3000);
    await page.touchscreen.tap(...at);
    await waitUntil(`${popup} closed: it toggles again`, async () => await muted() !== before, 3000);
  }
});

test('the size figures are the build\'s own, and the README quotes none', () => {
  const figures = JSON.parse(fs.readFileSync(path.join(SITE, '..', 'site-size.json'), 'utf8'));
  const gzipped = name => zlib.gzipSync(fs.readFileSync(path.join(SITE, name)), {level: 6}).length;
  for (const f of figures.files) assert.equal(f.gzipped, gzipped(f.name), f.name);
  assert.equal(figures.total, figures.files.reduce((sum, f) => sum + f.gzipped, 0));
  // Every script but the test query, and what they download.
  const scripts = Object.keys(figures.names).filter(name => name.endsWith('.js') && name !== 'test_query.js');
  assert.ok(['access.js', 'app.js', 'save_menu.js', 'game.js', 'painter.js'].every(name => scripts.includes(name)));
  const start = ['index.html', ...scripts, 'game.wasm', 'art.json', 'fonts/comfortaa.woff2'];
  assert.equal(figures.beforeTitle, start.reduce((sum, name) => sum + gzipped(served(name)), 0));
  assert.ok(figures.files.every(f => !compressedCopy(f.name)), 'the compressed copies are not counted again');

  const readme = fs.readFileSync(new URL('../../../README.md', import.meta.url), 'utf8');
  const web = readme.slice(readme.indexOf('\n## Web'));
  const quoted = [...web.matchAll(/([0-9][0-9.,]*)\s*(KB|kB|MB|bytes)/g)].map(m => m[0]);
  assert.deepEqual(quoted.filter(q => q !== '500 KB'), [], 'only the budget is written by hand');
});

// The browser's back (a phone's back gesture) is the game's back action while the game has a
// use for it, and the page stays; on the bare title it leaves the page as on any other.
test('back closes the book and keeps the game, and on the title leaves the page', async () => {
  const {page} = await browser();
  await page.goto(BASE + 'index.html?from=1');  // somewhere to go back to
  const address = BASE + '?test=1&seed=7';
  await open(page);
  const onBackEntry = () => waitUntil('the page\'s history entry', () =>
    page.evaluate(() => Boolean(history.state && history.state.heartwood)), 3000);
  const back = () => page.goBack({waitUntil: 'commit'});
  const stillTheGame = async what => {
    assert.equal(page.url(), address, `${what}: the same page`);
    assert.ok(await page.evaluate(() => Boolean(window.heartwoodTest)), `${what}: the same game`);
    assert.ok((await objects(page, 'GameManager')).some(o => o.active), `${what}: on the stage`);
  };

  await playToMainScene(page);
  await active(page, 'Tutorial1');
  await onBackEntry();
  await back();
  await stillTheGame('back in the tutorial');
  assert.ok((await objects(page, 'Tutorial1'))[0].active, 'the tutorial is read to its end');

  await throughTutorial(page);
  await closeStory(page);
  await onBackEntry();
  await tap(page, 'BtnBookClick');
  await active(page, 'PopupBook');
  await back();
  await waitUntil('the book to close', async () => !(await objects(page, 'PopupBook'))[0].active, 3000);
  await stillTheGame('back over the book');

  await onBackEntry();
  await back();
  await active(page, 'BtnPlay', 3000);
  assert.equal(page.url(), address, 'back from the stage goes to the title, on the same page');
  await page.waitForTimeout(200);
  assert.equal(await page.evaluate(() => history.state), null, 'the bare title keeps no entry');

  // The stage's own home button leaves the entry behind; one back still leaves the page.
  await playToMainScene(page);
  await onBackEntry();
  await tap(page, 'BtnMoveScene');
  await active(page, 'BtnPlay');
  await back();
  await waitUntil('the page before the game', async () => page.url() === BASE + 'index.html?from=1', 5000);
  assert.deepEqual(page.errors, []);
});

// --- the saved game taken along, through the page's menu beside the game

// What `heartwood --export` writes on the desktop for this game: the same code works here.
const AWAY = {'heartwood.Level': '3', 'heartwood.Heart': '250', 'heartwood.HideNum': '6',
  'heartwood.afterTuto': '1', 'heartwood.Stg1LvNeedsHeart': '250'};  // a cost the ladder would not give
const AWAY_CODE = '043F-80RC-0BT0-6DK1-SM';
const AWAY_HOLDS = 'Level 3, 250 hearts, 6 pages read';

async function menu(page, action) {
  if (!await page.isVisible('#saved-game')) {
    await tap(page, 'CornerSaveMenu');
    await page.waitForSelector('#saved-game[open]');
  }
  if (action) await page.locator(`#saved-game [data-pane=choose] [data-do=${action}]`).tap();
}
const shownIn = (page, name) => page.textContent(`#saved-game [data-show=${name}]`);

// A game played a little, to be replaced: level 1 after the tutorial.
async function someGame(page) {
  await open(page);
  await playToMainScene(page);
  await throughTutorial(page);
  await closeStory(page);
  return savedGame(page);
}

test('export gives the code and a file, and import brings the game back exactly, restarted', async () => {
  const {page: away} = await browser();
  await open(away);
  await away.evaluate(values => Object.entries(values).forEach(([k, v]) => localStorage.setItem(k, v)), AWAY);
  await away.reload();
  await away.waitForFunction(() => window.heartwoodTest);
  await menu(away, 'export');
  assert.equal(await shownIn(away, 'holds'), AWAY_HOLDS);
  assert.equal(await shownIn(away, 'code'), AWAY_CODE, 'the code the desktop makes for the same game');
  const [download] = await Promise.all([away.waitForEvent('download'),
    away.locator('#saved-game [data-do=download]').tap()]);
  const file = fs.readFileSync(await download.path(), 'utf8');
  assert.match(file, new RegExp(`^code: ${AWAY_CODE}$`, 'm'));
  assert.ok(file.includes(AWAY_HOLDS));
  await away.locator('#saved-game [data-do=close]').tap();
  assert.equal(await away.isVisible('#saved-game'), false);

  const cases = [
    {what: 'a code typed in lower case, spaced', give: async page => {
      await page.fill('#saved-game textarea', AWAY_CODE.toLowerCase().replaceAll('-', ' '));
      await page.locator('#saved-game [data-do=check]').tap();
    }},
    {what: 'the exported file', give: async page => {
      await page.setInputFiles('#saved-game input[type=file]', {name: 'saved.txt', mimeType: 'text/plain',
        buffer: Buffer.from(file)});
    }},
  ];
  for (const {what, give} of cases) {
    const {page} = await browser();
    const before = await someGame(page);
    assert.equal(before['heartwood.Level'], '1', what);
    await menu(page, 'import');
    await give(page);
    await page.waitForSelector('#saved-game [data-pane=confirm]:not([hidden])');
    assert.equal(await shownIn(page, 'incoming'), AWAY_HOLDS, what);
    assert.match(await shownIn(page, 'now'), /^Level 1, /, `${what}: what it replaces`);
    await page.locator('#saved-game [data-do=replace]').tap();
    await waitUntil('the menu to close', async () => !await page.isVisible('#saved-game'), 3000);
    assert.deepEqual(await savedGame(page), AWAY, `${what}: the five values as they were`);
    await active(page, 'BtnPlay', 3000);  // the game starts again, from the title
    await playToMainScene(page);
    assert.equal(await text(page, 'heartNumTxt'), '250', what);
    assert.equal(await text(page, 'stageLvTxt'), 'Lv 3', what);
    await page.reload();
    await page.waitForFunction(() => window.heartwoodTest);
    assert.deepEqual(await savedGame(page), AWAY, `${what}: after a reload`);
    assert.deepEqual(page.errors, []);
  }
});

// Storage that takes some values of an import and refuses one: the first the store writes,
// or one after others were written.
test('an import the browser takes only in part changes nothing and is not said to be back', async () => {
  for (const refuse of ['heartwood.Heart', 'heartwood.Stg1LvNeedsHeart']) {
    const {context, page} = await browser();
    await refusingStorage(context);
    const before = await someGame(page);
    const shown = {hearts: await text(page, 'heartNumTxt'), level: await text(page, 'stageLvTxt')};
    await page.evaluate(r => { window.refuse = r; }, refuse);
    await menu(page, 'import');
    await page.fill('#saved-game textarea', AWAY_CODE);
    await page.locator('#saved-game [data-do=check]').tap();
    await page.waitForSelector('#saved-game [data-pane=confirm]:not([hidden])');
    await page.locator('#saved-game [data-do=replace]').tap();
    await waitUntil('the menu to close', async () => !await page.isVisible('#saved-game'), 3000);
    assert.deepEqual(await savedGame(page), before, `${refuse} refused: nothing of the code is stored`);
    assert.equal(await page.isVisible('#notice'), true, `${refuse} refused: the player is told`);
    assert.match(await page.textContent('#notice'), /progress may not last/i, refuse);

    await page.reload();  // still refused as the page goes
    await page.waitForFunction(() => window.heartwoodTest);
    assert.deepEqual(await savedGame(page), before, `${refuse} refused: after a reload`);
    await playToMainScene(page);
    assert.deepEqual({hearts: await text(page, 'heartNumTxt'), level: await text(page, 'stageLvTxt')}, shown,
        `${refuse} refused: the game as it was`);
    assert.deepEqual(page.errors, []);
  }
});

test('a bad code, a bad file or a "not now" changes nothing', async () => {
  const {page} = await browser();
  const before = await someGame(page);
  const typo = AWAY_CODE.replace('RC', 'CR');
  await menu(page, 'import');
  for (const [code, says] of [[typo, /mistake/], ['', /no code here/], ['hello, world!', /no code has/],
    [AWAY_CODE.slice(0, 9), /right length/], ['A'.repeat(2_000_000), /far too long/]]) {
    await page.fill('#saved-game textarea', code);
    await page.locator('#saved-game [data-do=check]').tap();
    const shown = code.length > 50 ? `${code.length} characters` : code;
    assert.match(await shownIn(page, 'problem'), says, shown);
    assert.equal(await page.isVisible('#saved-game [data-pane=import]'), true, `${shown}: no question`);
  }
  await page.setInputFiles('#saved-game input[type=file]', {name: 'photo.png', mimeType: 'image/png',
    buffer: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])});
  await waitUntil('the file to be refused', async () => /no code has/.test(await shownIn(page, 'problem')), 3000);

  await page.fill('#saved-game textarea', AWAY_CODE);
  await page.locator('#saved-game [data-do=check]').tap();
  await page.locator('#saved-game [data-pane=confirm] [data-do=import]').tap();  // not now
  await page.locator('#saved-game [data-do=close]').tap();
  assert.deepEqual(await savedGame(page), before);
  assert.equal(await text(page, 'stageLvTxt'), 'Lv 1', 'the game plays on as it was');
  assert.deepEqual(page.errors, []);
});

test('the game stands still while the menu is open', async () => {
  const {page} = await browser();
  await someGame(page);
  const picture = () => page.evaluate(() => document.getElementById('game').toDataURL());
  await menu(page);
  const held = await picture();
  await page.waitForTimeout(1500);
  assert.equal(await picture(), held, 'nothing moves behind the menu');
  const box = await page.locator('#saved-game').boundingBox();
  await page.touchscreen.tap(box.x + 6, box.y + box.height / 2);  // its own margin
  assert.equal(await page.isVisible('#saved-game'), true, 'a tap inside keeps the menu');
  await page.touchscreen.tap(box.x / 2, box.y + box.height / 2);  // the dimmed page around it
  await waitUntil('the menu to close', async () => !await page.isVisible('#saved-game'), 3000);
  await waitUntil('the game to move again', async () => await picture() !== held, 5000);
  await tap(page, 'BtnBookClick');
  await active(page, 'PopupBook');
});

test('a stored value that is no 32-bit whole number reads as on the desktop', async () => {
  const {page} = await browser();
  await open(page);
  for (const [stored, shown] of [['99999999999', '2147483647'], ['-5e20', '-2147483648'], ['12.9', '12'],
    ['abc', '0']]) {
    await page.evaluate(v => {
      localStorage.setItem('heartwood.afterTuto', '1');
      localStorage.setItem('heartwood.Level', '1');
      localStorage.setItem('heartwood.Heart', v);
    }, stored);
    await page.reload();
    await page.waitForFunction(() => window.heartwoodTest);
    await playToMainScene(page);
    assert.equal(await text(page, 'heartNumTxt'), shown, stored);
  }
});

test('the page asks the browser to keep the saved game once, after the player has played', async () => {
  const {context, page} = await browser();
  await context.addInitScript(() => {
    window.keepAsked = 0;
    navigator.storage.persisted = async () => false;
    navigator.storage.persist = async () => { window.keepAsked++; return true; };
  });
  await open(page);
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.keepAsked), 0, 'not for a look at the title');
  await playToMainScene(page);
  await throughTutorial(page);
  await closeStory(page);
  await waitUntil('the browser to be asked', () => page.evaluate(() => window.keepAsked === 1), 3000);
  await tap(page, 'BtnBookClick');
  await active(page, 'PopupBook');
  assert.equal(await page.evaluate(() => window.keepAsked), 1, 'once');
});
