// The web build's languages in the system's chromium: the browser's language from the first
// screen, a choice in the game that overrides it and outlasts a reload, every text on the
// title, the tutorial and a story page fitting its box as the game sets it, and the page
// painting the game's lines without setting any text itself.
//   HEARTWOOD_URL   where the site is served (tools/web test serves it)
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {active, browser, open, query, tap, waitUntil} from './helpers.mjs';

// A 640 x 360 phone whose browser speaks `locale`, with a profile of its own.
async function phone(locale) {
  const {page} = await browser({viewport: {width: 640, height: 360}, locale, args: [`--lang=${locale}`]});
  return page;
}

// Two frames on, so what is drawn is what the last step showed.
const settled = page => page.evaluate(() => new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))));
async function fits(page, where) {
  await settled(page);
  assert.deepEqual(await query(page, 'unfit'), [], `every text fits its box on ${where}`);
}

test('the page speaks the browser\'s language; a choice in the game wins and is remembered', async () => {
  const page = await phone('ja-JP');
  await open(page);
  assert.equal(await query(page, 'text', 'BtnPlay'), 'あそぶ');
  assert.equal(await page.getAttribute('html', 'lang'), 'ja');
  assert.equal(await page.getAttribute('#mute', 'aria-label'), '音あり');
  await tap(page, 'BtnOpenInfoPopup');
  await tap(page, 'BtnLanguage');
  await tap(page, 'BtnLanguage_de');
  await waitUntil('the title in German', async () => await query(page, 'text', 'BtnPlay') === 'Spielen');
  assert.ok((await query(page, 'objects', 'InfoPopup'))[0].active, 'the popup is open again');
  assert.equal(await page.getAttribute('html', 'lang'), 'de');
  assert.equal(await page.evaluate(() => localStorage.getItem('heartwood-page.language')), 'de');

  await page.reload();
  await page.waitForFunction(() => window.heartwoodTest);
  await waitUntil('German after a reload', async () => await query(page, 'text', 'BtnPlay') === 'Spielen');
  const keys = await page.evaluate(() => Object.keys(localStorage).filter(k => k.startsWith('heartwood.')));
  assert.ok(!keys.some(k => /lang/i.test(k)), 'the saved game holds no language: ' + keys);

  // The page's own menu for the saved game speaks it too, counts included.
  await page.click('#menu');
  assert.equal(await page.textContent('#saved-game h2'), 'Dein Spielstand');
  await page.click('#saved-game [data-do=export]');
  assert.match(await page.textContent('#saved-game [data-show=holds]'), /^Stufe \d+, \d+ Herz(en)?, \d+ Seiten? gelesen$/);
  await page.click('#saved-game [data-do=close]');
  assert.deepEqual(page.errors, []);
});

for (const [locale, play] of [['de-DE', 'Spielen'], ['ru-RU', 'Играть'], ['ja-JP', 'あそぶ'], ['zh-CN', '开始']]) {
  test(`in ${locale} every text of the title, the tutorial and the first story fits its box`, async () => {
    const page = await phone(locale);
    await open(page);
    assert.equal(await query(page, 'text', 'BtnPlay'), play);
    await fits(page, 'the title');
    await tap(page, 'BtnOpenInfoPopup');
    await fits(page, 'the info popup');
    await tap(page, 'BtnLanguage');
    await fits(page, 'the language list');
    await tap(page, 'BtnCloseLanguageList');
    await tap(page, 'CloseBtn');
    await tap(page, 'BtnPlay');
    for (let i = 1; i <= 4; i++) {
      await active(page, 'Tutorial' + i);
      await fits(page, 'tutorial page ' + i);
      await tap(page, 'TutorialBtn' + i);
    }
    await active(page, 'StoryBtnClose');
    await fits(page, 'the first story');
    assert.deepEqual(page.errors, []);
  });
}

// The game sets every text (engine/text_setting.h) from widths the page measures for it; the
// page paints the lines it is given and measures nothing of its own.
test('the page paints the lines the game set, and measures only when the game asks', async () => {
  const {context, page} = await browser({viewport: {width: 640, height: 360}, locale: 'ja-JP', args: ['--lang=ja-JP']});
  await context.addInitScript(() => {
    const measure = CanvasRenderingContext2D.prototype.measureText;
    const fill = CanvasRenderingContext2D.prototype.fillText;
    window.ownMeasures = [];
    window.filled = [];
    CanvasRenderingContext2D.prototype.measureText = function (text) {
      Error.stackTraceLimit = 50;
      if (!/wasm/.test(new Error().stack)) window.ownMeasures.push(text);
      return measure.call(this, text);
    };
    CanvasRenderingContext2D.prototype.fillText = function (text, ...rest) {
      window.filled.push(text);
      return fill.call(this, text, ...rest);
    };
  });
  await open(page);
  await tap(page, 'BtnPlay');
  await active(page, 'Tutorial1');
  await settled(page);
  await page.evaluate(() => { window.filled = []; });
  const words = await query(page, 'measure');
  const filled = await page.evaluate(() => window.filled);
  const wrapped = words.filter(w => w.lines.length > 1);
  assert.ok(wrapped.length > 0, 'the tutorial has a text of several lines');
  for (const w of words) {
    for (const line of w.lines) assert.ok(filled.includes(line), `"${line}" of "${w.text}" is painted as the game set it`);
  }
  for (const w of wrapped) assert.ok(!filled.includes(w.text), `"${w.text}" is not painted unset`);
  assert.deepEqual(await page.evaluate(() => window.ownMeasures), [], 'the page measures only for the game');
  assert.deepEqual(page.errors, []);
});
