// The web build's languages in the system's chromium: the browser's language from the first
// screen, a choice in the game that overrides it and outlasts a reload, and every text on the
// title, the tutorial and a story page fitting its box as the page sets it.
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
  await waitUntil('the sound toggle named in Japanese', async () =>
    await page.locator('#access').getByRole('button', {name: '音あり', exact: true}).count() === 1);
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
  await tap(page, 'CornerSaveMenu');
  await page.waitForSelector('#saved-game[open]');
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
