// One tab plays the saved game at a time: a second tab of the same browser waits, saying the
// game is open in another tab, until the player moves the game there; the first then stops,
// writes nothing more and says the game moved, with a way to take it back. Neither ever writes
// over what the other saved.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {BASE, active, browser, open, query, tap, text, waitUntil} from './helpers.mjs';

const ADDRESS = '?test=1&seed=7&dev=1';  // the developer's +200 button earns hearts at a tap
const saved = page => page.evaluate(() => Object.fromEntries(Object.keys(localStorage)
    .filter(k => k.startsWith('heartwood.')).map(k => [k, localStorage.getItem(k)])));
const waiting = async (page, words) => {
  await page.waitForSelector('#take:not([hidden])');
  assert.equal(await page.textContent('#status'), words);
  assert.equal(await page.textContent('#take'), 'Play here');
};
const frames = page => page.evaluate(() => { const f = window.heartwoodTest.frames(); return f.drawn + f.skipped; });

// The label once the stage has set it.
const shows = (page, name, words) =>
  waitUntil(`${name} to read ${words}`, async () => await text(page, name) === words, 3000);

async function onStage(page) {
  await tap(page, 'BtnPlay');
  await active(page, 'GameManager');
}
async function earn(page, times) {
  for (let i = 0; i < times; i++) {
    const before = Number(await text(page, 'heartNumTxt'));
    await tap(page, 'BtnHeartPlus200');
    await waitUntil('the hearts', async () => Number(await text(page, 'heartNumTxt')) === before + 200);
  }
}

test('a second tab waits its turn, and the tab it takes over from writes nothing more', async () => {
  const {context, page: first} = await browser();
  await context.addInitScript(() => {
    if (localStorage.getItem('heartwood.afterTuto') === null) {
      localStorage.setItem('heartwood.afterTuto', '1');
      localStorage.setItem('heartwood.Level', '3');
      localStorage.setItem('heartwood.Stg1LvNeedsHeart', '300');
      localStorage.setItem('heartwood.HideNum', '2');
    }
  });
  await open(first, ADDRESS);
  await onStage(first);
  await earn(first, 1);

  const second = await context.newPage();
  second.errors = [];
  second.on('pageerror', e => second.errors.push(e));
  await second.goto(new URL(ADDRESS, BASE).href);
  await waiting(second, 'Heartwood is open in another tab.');
  assert.equal(await second.evaluate(() => typeof window.heartwoodTest), 'undefined', 'the game has not started');
  // The first plays on meanwhile, and what it earns now is what the second will find.
  await earn(first, 4);
  assert.equal((await saved(first))['heartwood.Heart'], '1000');

  await second.locator('#take').tap();
  await second.waitForFunction(() => window.heartwoodTest);
  await waiting(first, 'Heartwood moved to another tab.');
  await onStage(second);
  await shows(second, 'heartNumTxt', '1000');  // read after the first let go
  await shows(second, 'stageLvTxt', 'Lv 3');

  // The second spends and earns; the first, stopped, neither plays nor writes, whatever comes.
  await tap(second, 'BtnUpgrade');
  await waitUntil('level 4', async () => await text(second, 'stageLvTxt') === 'Lv 4');
  const after = await saved(second);
  assert.equal(after['heartwood.Level'], '4');
  const still = await frames(first);
  await first.evaluate(() => {
    document.dispatchEvent(new Event('visibilitychange'));
    window.dispatchEvent(new Event('pagehide'));
  });
  await first.waitForTimeout(400);
  assert.equal(await frames(first), still, 'no frame in the tab the game left');
  assert.deepEqual(await saved(first), after, 'nothing written over the second tab\'s game');

  // The first takes it back: the second stops in turn.
  await first.locator('#take').tap();
  await first.waitForFunction(() => window.heartwoodTest);
  await waiting(second, 'Heartwood moved to another tab.');
  await onStage(first);
  await shows(first, 'stageLvTxt', 'Lv 4');
  assert.deepEqual([first.errors, second.errors], [[], []]);
});

test('a tab that does not let go in time has the game taken from it, and writes nothing', async () => {
  const {context, page: first} = await browser();
  await open(first, ADDRESS);
  await onStage(first);
  // Frozen, as a browser freezes a tab long in the background: it cannot answer.
  const cdp = await context.newCDPSession(first);
  await cdp.send('Page.setWebLifecycleState', {state: 'frozen'});
  const second = await context.newPage();
  second.errors = [];
  second.on('pageerror', e => second.errors.push(e));
  await second.goto(new URL(ADDRESS, BASE).href);
  await waiting(second, 'Heartwood is open in another tab.');
  await second.locator('#take').tap();
  await second.waitForFunction(() => window.heartwoodTest, null, {timeout: 10000});
  await onStage(second);
  await earn(second, 1);
  const after = await saved(second);
  await cdp.send('Page.setWebLifecycleState', {state: 'active'});
  await waiting(first, 'Heartwood moved to another tab.');
  await first.waitForTimeout(300);
  assert.deepEqual(await saved(first), after);
  assert.equal(await query(second, 'language'), 'en');
  assert.deepEqual([first.errors, second.errors], [[], []]);
});
