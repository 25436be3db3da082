// The kept canvas: an unchanged frame does no canvas work, a changed one repaints where it
// changed, and the result is what drawing the whole frame gives, also after a resize. The
// screen's tiles and spots show exactly the kept canvas; on a still screen all of them are
// bitmaps and no spot is left.
//   HEARTWOOD_URL   where the site is served (tools/web test serves it)
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, test} from 'node:test';

import {chromium} from 'playwright-core';

const BASE = process.env.HEARTWOOD_URL;
if (!BASE) throw new Error('HEARTWOOD_URL must be set (tools/web test does)');
const PHONE = {viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true, deviceScaleFactor: 2};
const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
const profiles = [];
let context = null;

after(async () => {
  if (context) await context.close();
  for (const p of profiles) fs.rmSync(p, {recursive: true, force: true});
});

async function page() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'heartwood-chromium-'));
  profiles.push(profile);
  context = await chromium.launchPersistentContext(profile, {
    executablePath, headless: true, ...PHONE,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  const p = context.pages()[0] ?? await context.newPage();
  p.errors = [];
  p.on('pageerror', e => p.errors.push(e));
  return p;
}

const query = (p, what, ...args) => p.evaluate(([w, a]) => window.heartwoodTest[w](...a), [what, args]);
const settle = ms => new Promise(r => setTimeout(r, ms));

// A saved game at `level`, past the tutorial, opened on the title.
async function openAt(p, level) {
  await p.goto(BASE + '?test=1&seed=7');
  await p.evaluate(level => {
    for (const [k, v] of Object.entries({afterTuto: 1, Level: level, Stg1LvNeedsHeart: level * 100,
      HideNum: 0, Heart: 0}))
      localStorage.setItem('heartwood.' + k, String(v));
  }, level);
  await p.reload();
  await p.waitForFunction(() => window.heartwoodTest && window.heartwoodTest.objects('BtnPlay').length);
}

// Where the control is on the page, through the screen's view.
async function tap(p, name) {
  const r = await query(p, 'place', name);
  await p.touchscreen.tap(r.left + r.width / 2, r.top + r.height / 2);
}

test('a still title draws nothing; the stage repaints what changed, as drawing it whole would', async () => {
  const p = await page();
  await openAt(p, 11);
  await settle(1500);
  const idle = await query(p, 'frames');
  await settle(1000);
  const later = await query(p, 'frames');
  assert.equal(later.drawn, idle.drawn, 'the still title is not drawn again');
  assert.ok(later.skipped - idle.skipped > 20, `frames still run (${later.skipped - idle.skipped})`);
  assert.ok(await query(p, 'differenceFromWhole') <= 3);
  assert.ok(await query(p, 'shownDifference') <= 3, 'the tiles show the kept canvas');
  assert.equal(await query(p, 'hotTiles'), 0, 'a still screen is shown from bitmaps only');

  await tap(p, 'BtnPlay');
  await p.waitForFunction(() => window.heartwoodTest.objects('GameManager').length);
  await settle(2500);
  const start = await query(p, 'frames');
  const pixels = await query(p, 'canvasPixels');
  for (let i = 0; i < 5; ++i) {
    await settle(300);
    assert.ok(await query(p, 'differenceFromWhole') <= 3, 'the kept canvas is the whole frame');
    assert.ok(await query(p, 'shownDifference') <= 3, 'the tiles show the kept canvas');
  }
  const end = await query(p, 'frames');
  assert.ok(end.drawn > start.drawn, 'the sparkles twinkle');
  const perFrame = (end.pixels - start.pixels) / (end.drawn - start.drawn) / pixels;
  assert.ok(perFrame < 1.5, `at level 11 a frame paints ${perFrame.toFixed(2)} canvases`);
  assert.ok(await query(p, 'composed') >= 2, 'the background and the stage pictures are composed');
  // The twinkling sparkles are painted on spots of their own, not on the tiles under them.
  const spots = await query(p, 'spots'), hot = await query(p, 'hotTiles');
  assert.ok(spots.length >= 3, `places changing every frame with spots of their own: ${spots.length}`);
  assert.ok(hot < 12, `tiles taking changes: ${hot}`);
  // Calmed, the sparkles hold still: their spots go, and the tiles under them, unpainted while
  // the spots were there, take what the spots showed last.
  await p.emulateMedia({reducedMotion: 'reduce'});
  await settle(1500);
  const calm = await query(p, 'spots');
  assert.ok(calm.length < spots.length, `spots left once the sparkles hold still: ${calm.length} of ${spots.length}`);
  const shown = await query(p, 'shownDifference', spots);
  assert.ok(shown <= 3, `the tiles show the kept canvas where spots went (${shown})`);
  await p.emulateMedia({reducedMotion: 'no-preference'});

  // A new size: drawn afresh at the canvas's new pixels, the still layer with it.
  const layers = end.layers;
  await p.setViewportSize({width: 640, height: 360});
  await settle(800);
  assert.ok(await query(p, 'differenceFromWhole') <= 3);
  assert.ok(await query(p, 'shownDifference') <= 3, 'the tiles show the kept canvas at the new size');
  assert.ok((await query(p, 'frames')).layers > layers, 'the layer was composed again');

  // Back on the still title the spots hand their pictures to the tiles and go.
  await tap(p, 'BtnMoveScene');
  await p.waitForFunction(() => window.heartwoodTest.objects('BtnPlay').length);
  await settle(2500);
  assert.deepEqual(await query(p, 'spots'), [], 'no spot is left on a still screen');
  assert.equal(await query(p, 'hotTiles'), 0, 'a still screen is shown from bitmaps only');
  assert.ok(await query(p, 'shownDifference') <= 3, 'the tiles show the kept canvas once the spots went');
  assert.deepEqual(p.errors, []);
});
