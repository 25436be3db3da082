// The page as a player without sight of the canvas, or without a pointer, meets it: the
// accessible layer's tree on each screen, axe-core's checks, a play-through by keyboard alone,
// taps that still reach the game once, and reduced motion.
//   HEARTWOOD_URL   where the site is served (tools/web test serves it)
import assert from 'node:assert/strict';
import {createRequire} from 'node:module';
import path from 'node:path';
import {test} from 'node:test';

import * as shared from './helpers.mjs';
import {browser, objects, query, text} from './helpers.mjs';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
const PHONE = {viewport: {width: 915, height: 412}};  // the wider phone, with touch
const SHOTS = process.env.HEARTWOOD_SHOTS;  // a folder to keep the screenshots in, when set
const sleep = ms => new Promise(r => setTimeout(r, ms));

// Generous: on a busy machine the page's frames, and so the game's time, come slowly.
const PATIENCE = 45000;
const waitUntil = (what, check, timeout = PATIENCE) => shared.waitUntil(what, check, timeout);
const open = (page, address) => shared.open(page, address, PATIENCE);
const tap = (page, name) => shared.tap(page, name, PATIENCE);
const phone = async (options = PHONE) => (await browser(options)).page;

// The layer's button of that name, and whether the game offers it now.
const control = (page, name) => page.locator('#access').getByRole('button', {name, exact: true});
const offered = async (page, name) => await control(page, name).count() > 0;
const focusedName = page => page.evaluate(() => {
  const e = document.activeElement;
  return e && e.closest('#access') ? e.textContent : '';
});

// Tabs forwards until the focus is on `name`; false if it went once round without finding it.
async function tabTo(page, name) {
  const count = await page.locator('#access button').count();
  for (let i = 0; i <= count + 2; i++) {
    if (await focusedName(page) === name) return true;
    await page.keyboard.press('Tab');
  }
  return await focusedName(page) === name;
}

async function pressByKeys(page, name, key = 'Enter') {
  await waitUntil(`"${name}" to be offered`, () => offered(page, name));
  assert.ok(await tabTo(page, name), `Tab reaches "${name}"`);
  await page.keyboard.press(key);
}

async function axeFinds(page) {
  if (!await page.evaluate(() => Boolean(window.axe))) await page.addScriptTag({path: AXE});
  const result = await page.evaluate(() => window.axe.run(document));
  return result.violations.map(v => `${v.id}: ${v.help} (${v.nodes.map(n => n.target.join(' ')).join(', ')})`);
}

async function centreOf(page, name) {
  await waitUntil(`"${name}" to be offered`, () => offered(page, name));
  const box = await control(page, name).first().boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

test('each screen offers its controls by name and its words, and axe finds nothing wrong', async () => {
  const page = await phone();
  await open(page);
  const screens = [];
  const look = async (screen, wanted) => {
    const tree = await page.locator('#access').ariaSnapshot();
    for (const line of wanted) assert.ok(tree.includes(line), `${screen} shows ${line} in\n${tree}`);
    screens.push([screen, await axeFinds(page)]);
  };

  await look('the title', ['- button "Play"', '- button "About the game and settings"']);
  await pressByKeys(page, 'Play');
  await waitUntil('the tutorial', () => offered(page, 'Next page'));
  await look('the tutorial', ['- dialog "How to play"', await text(page, 'TutorialTitle'), '- button "Next page"']);
  for (let i = 0; i < 4; i++) {
    await waitUntil('a tutorial page', () => focusedName(page).then(n => n === 'Next page' || n === 'Start the game'));
    await page.keyboard.press('Enter');
    await sleep(100);
  }
  await waitUntil('the first story', () => offered(page, 'Close the story'));
  await look('a story', ['- dialog "The story"', await text(page, 'StoryTitle'), '- button "Close the story"',
    '- button "Upgrade, costs 100 hearts"']);
  await page.keyboard.press('Escape');  // as the story's own button
  await waitUntil('the story to close', async () => !await offered(page, 'Close the story'));
  await pressByKeys(page, 'Open the book');
  await waitUntil('the book', () => offered(page, 'Close the book'));
  await look('the book', ['- dialog "The book"', `- button "Read ${await text(page, 'StoryTitle')}"`,
    '- button "Close the book"']);
  assert.equal(await offered(page, 'Open the book'), false, 'what the book covers is not offered');

  for (const [screen, found] of screens) assert.deepEqual(found, [], `axe on ${screen}`);
  assert.deepEqual(page.errors, []);
});

test('a tap on the canvas reaches the game once, with the layer over it', async () => {
  const page = await phone();
  await open(page);
  await tap(page, 'BtnPlay');
  await waitUntil('the tutorial', async () => (await objects(page, 'Tutorial1'))[0]?.active);
  await page.mouse.click(...await centreOf(page, 'Next page'));  // a mouse, on the layer too
  await waitUntil('page 2', async () => (await objects(page, 'Tutorial2'))[0].active);
  await sleep(300);
  assert.equal((await objects(page, 'Tutorial3'))[0].active, false, 'one tap turns one page');
  for (const n of [2, 3, 4]) {
    await tap(page, 'TutorialBtn' + n);
    await sleep(200);
  }
  await tap(page, 'StoryBtnClose');
  // A heart, tapped where the layer offers it: the layer lies over the heart, the tap goes under.
  // The first heart may have come while the story was open and fade before the finger lands
  // on a slow machine: then the next one.
  for (let tries = 1; ; tries++) {
    await waitUntil('a heart', () => offered(page, 'Catch the heart'));
    const box = await control(page, 'Catch the heart').first().boundingBox({timeout: 1000}).catch(() => null);
    const [x, y] = box ? [box.x + box.width / 2, box.y + box.height / 2] : [0, 0];
    const under = box && await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.textContent, [x, y]);
    if (under === 'Catch the heart') {
      await page.touchscreen.tap(x, y);
      const caught = await waitUntil('the catch', async () => await text(page, 'heartNumTxt') !== '0', 3000)
          .catch(() => false);
      if (caught) break;
    }
    // Missed only because that heart is gone: none offered there now.
    const now = await control(page, 'Catch the heart').first().boundingBox({timeout: 1000}).catch(() => null);
    assert.ok(!box || !now || now.x !== box.x || now.y !== box.y, 'the finger lands on the layer\'s button');
    assert.ok(tries < 4, 'one of three hearts is caught');
  }
  await sleep(300);
  assert.equal(await text(page, 'heartNumTxt'), '10', 'one tap catches once');
});

test('the keyboard alone plays a fresh game to level 2, catching hearts', {timeout: 600000}, async () => {
  const page = await phone();
  await open(page);
  await pressByKeys(page, 'Play');
  for (let i = 0; i < 4; i++) {
    await waitUntil('the tutorial button to take the focus',
        () => focusedName(page).then(n => n === 'Next page' || n === 'Start the game'));
    await page.keyboard.press(i % 2 ? 'Space' : 'Enter');
    await sleep(100);
  }
  await pressByKeys(page, 'Close the story', 'Space');
  await waitUntil('level 1', async () => await text(page, 'stageLvTxt') === 'Lv 1');

  let watched = false, caught = 0;
  const end = Date.now() + 480000;
  while (Number(await text(page, 'heartNumTxt')) < 100) {
    assert.ok(Date.now() < end, 'a hundred hearts by now');
    if (!watched && await offered(page, 'Watch an advert for 50 hearts')) {
      await pressByKeys(page, 'Watch an advert for 50 hearts');
      watched = true;
      continue;
    }
    for (const name of ['Catch the heart', 'Pet the dog, 1 heart']) {
      if (!await offered(page, name) || !await tabTo(page, name)) continue;
      const before = Number(await text(page, 'heartNumTxt'));
      // The dog stays where the focus is: a few pets a visit, so a slow machine gets there too.
      for (let presses = name === 'Catch the heart' ? 1 : 5; presses > 0; presses--) {
        await page.keyboard.press('Space');
        await sleep(100);
      }
      if (name === 'Catch the heart' && Number(await text(page, 'heartNumTxt')) === before + 10) caught++;
    }
    await sleep(100);
  }
  assert.ok(caught > 0, 'hearts were caught from the keyboard');
  await pressByKeys(page, 'Upgrade, costs 100 hearts');
  await waitUntil('level 2', async () => await text(page, 'stageLvTxt') === 'Lv 2');
  assert.equal(await page.locator('#access .said').textContent() !== '', true, 'something was announced');
  assert.deepEqual(page.errors, []);
});

// The light bursts of a level-up, as drawn over the next second and a half.
async function lightsOfALevelUp(page, tag) {
  await open(page, '?test=1&seed=7&dev=1');
  await tap(page, 'BtnPlay');
  for (const n of [1, 2, 3, 4]) {
    await waitUntil('a tutorial page', async () => (await objects(page, 'Tutorial' + n))[0]?.active);
    await tap(page, 'TutorialBtn' + n);
  }
  await tap(page, 'StoryBtnClose');
  await waitUntil('the story to close', async () => !(await objects(page, 'StoryImgDim'))[0].active);
  await tap(page, 'BtnTempHeartNumAdd');
  await waitUntil('100 hearts', async () => await text(page, 'heartNumTxt') === '100');
  await tap(page, 'BtnUpgrade');
  // A dozen looks at frames that draw a light, however slowly the frames come.
  const lights = [], sparkles = [];
  const end = Date.now() + 60000;
  for (let seen = 0; seen < 12 && Date.now() < end;) {
    await sleep(100);
    const drawn = await query(page, 'drawn', 'light_burst');
    if (drawn.length && ++seen === 4 && SHOTS) await page.screenshot({path: path.join(SHOTS, `level-up-${tag}.png`)});
    lights.push(...drawn);
    sparkles.push(...await query(page, 'drawn', 'sparkle'));
  }
  return {lights, sparkles};
}

test('with reduced motion the lights stand still and the sparkles shine steadily', {timeout: 300000}, async () => {
  const calm = await lightsOfALevelUp(await phone({...PHONE, reducedMotion: "reduce"}), "calm");
  assert.ok(calm.lights.length > 0, 'the level-up lights are drawn');
  assert.deepEqual(calm.lights.filter(l => l.rot !== 0 || ![420, 600].includes(Math.abs(l.w))), [],
      'no light turns or grows');
  assert.ok(calm.sparkles.length > 0 && calm.sparkles.every(s => s.a === calm.sparkles[0].a), 'sparkles hold still');

  const lively = await lightsOfALevelUp(await phone(), "lively");
  assert.ok(lively.lights.some(l => l.rot !== 0), 'without it the lights turn');
  assert.ok(new Set(lively.sparkles.map(s => s.a)).size > 1, 'and the sparkles twinkle');
});

test('Tab reaches the sound toggle, named by how it is set, and Enter mutes the game', async () => {
  const page = await phone();
  await open(page);
  await pressByKeys(page, 'Sound on');
  await waitUntil('the toggle to say so', () => offered(page, 'Sound off'));
  assert.equal(await page.evaluate(() => localStorage.getItem('heartwood-page.muted')), '1');
  assert.equal(await focusedName(page), 'Sound off', 'the focus stays on it');
  await pressByKeys(page, 'About the game and settings');
  await waitUntil('the popup to cover it', async () => !await offered(page, 'Sound off'));
});

test('the settings panel keeps its switches beside the sound setting, never in the saved game', async () => {
  const page = await phone();
  await open(page);
  await pressByKeys(page, 'About the game and settings');
  await pressByKeys(page, 'Settings');
  await waitUntil('the settings', () => offered(page, 'Reduced motion: off'));
  assert.equal(await page.locator('#access [role="dialog"]').getAttribute('aria-label') ??
      await page.locator('#access [role="dialog"] h2').textContent(), 'Settings');
  for (const name of ['Reduced motion: off', 'Larger text: off', 'Sound: on']) await pressByKeys(page, name);
  await waitUntil('the switches to show', () => offered(page, 'Sound: off'));
  const kept = await page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map(k => [k, localStorage.getItem(k)])));
  assert.equal(kept['heartwood-page.reduced-motion'], '1');
  assert.equal(kept['heartwood-page.larger-text'], '1');
  assert.equal(kept['heartwood-page.muted'], '1');
  assert.deepEqual(Object.keys(kept).filter(k => k.startsWith('heartwood.') && /motion|text|muted/.test(k)), []);
  await page.keyboard.press('Escape');
  await waitUntil('the settings to close', async () => !await offered(page, 'Sound: off'));
  assert.equal(await focusedName(page), 'Settings', 'the focus goes back to what opened the panel');
  await page.reload();
  await page.waitForFunction(() => window.heartwoodTest);
  await pressByKeys(page, 'About the game and settings');
  await pressByKeys(page, 'Settings');
  await waitUntil('the settings as they were left', () => offered(page, 'Reduced motion: on'));
});
