// The page on screens of every shape, measured from the page itself: no bars from 4:3 to 21:9,
// the heads-up at the screen's edges clear of the safe-area insets, an upright phone playing
// the game turned a quarter turn, and on a small 640 x 360 phone controls of at least 44 x 44
// CSS pixels, words of at least 14 CSS pixels and words that stand out from what lies behind.
//   HEARTWOOD_URL   where the site is served (tools/web test serves it)
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {active, browser, objects, open, query, tap, waitUntil} from './helpers.mjs';

// A phone of that size with touch, its saved game at `level` past the tutorial (none: fresh).
async function phone(width, height, level = null) {
  const {context, page} = await browser({viewport: {width, height}});
  if (level !== null) {
    const pages = [0, 0, 1, 2, 3, 4, 6, 7, 12, 13, 14, 17, 21];
    await context.addInitScript(([lv, read]) => {
      const saved = {afterTuto: 1, Level: lv, Heart: 50, HideNum: read, Stg1LvNeedsHeart: lv * 100};
      for (const [k, v] of Object.entries(saved))
        if (localStorage.getItem('heartwood.' + k) === null) localStorage.setItem('heartwood.' + k, String(v));
    }, [level, pages[level]]);
  }
  await open(page);
  return page;
}

async function toStage(page) {
  await tap(page, 'BtnPlay');
  await active(page, 'GameManager');
  await page.waitForTimeout(400);
}

// Pure black pixels on a grid over the whole page's canvas: the bars, were there any.
const blackShare = page => page.evaluate(() => {
  const c = document.getElementById('game');
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let black = 0, all = 0;
  for (let gy = 0; gy < 40; gy++)
    for (let gx = 0; gx < 80; gx++) {
      const i = (Math.floor((gy + 0.5) * c.height / 40) * c.width + Math.floor((gx + 0.5) * c.width / 80)) * 4;
      all++;
      if (data[i] + data[i + 1] + data[i + 2] === 0) black++;
    }
  return black / all;
});

test('every screen from 4:3 to 21:9 is filled and the heads-up keeps to its edges', async () => {
  for (const [name, w, h] of [['4:3', 800, 600], ['16:9', 640, 360], ['19.5:9', 844, 390], ['21:9', 840, 360]]) {
    const page = await phone(w, h, 5);
    await toStage(page);
    assert.equal(await blackShare(page), 0, `${name}: no bars`);
    const home = await query(page, 'place', 'BtnMoveScene');
    const upgrade = await query(page, 'place', 'BtnUpgrade');
    const restart = await query(page, 'place', 'BtnOpenPopupRestart');
    const edge = 16 * (await query(page, 'view')).scale;  // what the art keeps from the edge, at most
    assert.ok(home.left >= 0 && home.left < edge && home.top >= 0 && home.top < edge, `${name}: home top left ${JSON.stringify(home)}`);
    assert.ok(upgrade.top >= 0 && upgrade.top < edge && w - (upgrade.left + upgrade.width) < 3 * edge, `${name}: upgrade top right`);
    assert.ok(h - (restart.top + restart.height) < edge && w - (restart.left + restart.width) < 3 * edge, `${name}: restart bottom right`);
    // A tap where the book button is drawn opens the book; another closes it.
    await tap(page, 'BtnBookClick');
    await active(page, 'PopupBook');
    await tap(page, 'BtnClosePopup');
    await waitUntil(`${name}: the book to close`, async () => !(await objects(page, 'PopupBook'))[0].active);
    assert.deepEqual(page.errors, []);
  }
});

test('the heads-up moves clear of the safe-area insets', async () => {
  const page = await phone(844, 390, 5);
  await toStage(page);
  const before = await query(page, 'place', 'BtnMoveScene');
  // As a notched phone held with its notch to the left says through env(safe-area-inset-left).
  await page.addStyleTag({content: '#safe { padding: 0 0 21px 47px !important; }'});
  await page.evaluate(() => window.dispatchEvent(new Event('resize')));
  const home = await query(page, 'place', 'BtnMoveScene');
  const restart = await query(page, 'place', 'BtnOpenPopupRestart');
  assert.ok(home.left >= 47 && home.left < 47 + 8, `home clears the notch: ${home.left} (was ${before.left})`);
  assert.ok(restart.top + restart.height <= 390 - 21, 'restart clears the home bar');
  await tap(page, 'BtnMoveScene');
  await active(page, 'BtnPlay');
});

test('an upright phone plays the game turned a quarter turn, taps mapped to match', async () => {
  const page = await phone(412, 915);
  const view = await query(page, 'view');
  assert.equal(view.turned, 1);
  assert.equal(await page.isVisible('#rotate'), false, 'no request to turn the phone');
  assert.equal(await blackShare(page), 0, 'filled');
  // The canvas's top lies along the screen's right edge: the title's logo right of its button.
  const logo = await query(page, 'place', 'TitleTxt'), play = await query(page, 'place', 'BtnPlay');
  assert.ok(logo.left > play.left + play.width / 2, 'turned clockwise');
  assert.ok(play.height > play.width, 'the wide button stands upright');
  // The accessible layer's button lies over it, turned the same way.
  const offered = await page.locator('#access button', {hasText: 'Play'}).boundingBox();
  for (const side of ['x', 'y', 'width', 'height'])
    assert.ok(Math.abs(offered[side] - play[{x: 'left', y: 'top'}[side] ?? side]) < 1.5,
      `the layer's Play ${side}: ${offered[side]} against ${play[{x: 'left', y: 'top'}[side] ?? side]}`);
  await toStage(page);
  for (let i = 1; i <= 4; i++) await tap(page, 'TutorialBtn' + i);
  await waitUntil('the first story', async () => (await objects(page, 'Stories'))[0].active);
  await tap(page, 'StoryBtnClose');
  await waitUntil('the story to close', async () => !(await objects(page, 'Stories'))[0].active);
  await tap(page, 'BtnBookClick');
  await active(page, 'PopupBook');
  await tap(page, 'BtnClosePopup');
  await waitUntil('the book to close', async () => !(await objects(page, 'PopupBook'))[0].active);
  // The corner's controls turn with the game, as the heads-up does, and still answer a tap.
  // The canvas's top right corner is the screen's bottom right: the toggle there, the menu
  // above it, along the right edge, as the upgrade button beside them.
  const sound = await query(page, 'place', 'CornerSound'), menu = await query(page, 'place', 'CornerSaveMenu');
  const upgrade = await query(page, 'place', 'BtnUpgrade');
  assert.ok(menu.top + menu.height <= sound.top + 1, 'the menu above the toggle');
  assert.ok(sound.top + sound.height <= upgrade.top + 1, 'the toggle above the upgrade button');
  for (const [name, r] of [['the menu', menu], ['the toggle', sound]])
    assert.ok(r.left + r.width > 412 - 100 && r.left + r.width <= 412, `${name} along the right edge: ${r.left}`);
  await tap(page, 'CornerSound');
  await waitUntil('the sound to go off', async () =>
    await page.evaluate(() => localStorage.getItem('heartwood-page.muted')) === '1');
  await tap(page, 'CornerSaveMenu');
  await page.waitForSelector('#saved-game[open]');
  await page.click('#saved-game [data-do=close]');
  // Turned back, the same game lies flat again.
  await page.setViewportSize({width: 915, height: 412});
  await waitUntil('the game to lie flat', async () => (await query(page, 'view')).turned === 0);
  assert.deepEqual(page.errors, []);
});

const channel = v => {
  v /= 255;
  return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
};
const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
const contrast = (a, b) => {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
};
const rgb = s => s.match(/\d+/g).slice(0, 3).map(Number);
const hex = s => [1, 3, 5].map(i => parseInt(s.slice(i, i + 2), 16));

// Sizes and contrast of everything drawn now, with the states' names for the messages.
async function measure(page, where) {
  for (const c of await query(page, 'controls')) {
    assert.ok(c.width >= 44 - 0.01 && c.height >= 44 - 0.01,
        `${where}: ${c.name} is ${c.width.toFixed(1)} x ${c.height.toFixed(1)} CSS px`);
  }
  const words = await query(page, 'measure');
  assert.ok(words.length > 0, `${where}: words drawn`);
  for (const w of words) {
    assert.ok(w.px >= 14 - 0.01, `${where}: "${w.text}" is ${w.px.toFixed(1)} CSS px`);
    const fill = rgb(w.fill);
    if (luminance(fill) > 0.4) assert.ok(w.outline, `${where}: light "${w.text}" has its outline`);
    if (w.alpha < 0.99) continue;  // fading in or out
    // The "+N" marks and large words need 3:1, the rest 4.5:1, against what is behind them.
    const need = /^\+\d+$/.test(w.text) || w.px >= 24 ? 3 : 4.5;
    const behind = w.outline ? [hex(w.outline)] : w.behind;
    const worst = Math.min(...behind.map(b => contrast(fill, b)));
    assert.ok(worst >= need, `${where}: "${w.text}" has ${worst.toFixed(2)}:1 against ${JSON.stringify(behind)}`);
  }
}

test('on a 640 x 360 phone: controls of 44 px, words of 14 px, and contrast', async () => {
  const page = await phone(640, 360, 5);
  await measure(page, 'title');
  await tap(page, 'BtnOpenInfoPopup');
  await active(page, 'InfoPopup');
  await measure(page, 'info');
  await tap(page, 'CloseBtn');
  await toStage(page);
  await page.waitForTimeout(1500);  // the dog has come in
  await measure(page, 'stage');
  // A heart taken: its "+10" is white as it fades, over the pale sky, with its outline.
  const spot = h => `${h.x},${h.y}`;
  const old = new Set((await objects(page, 'heart')).map(spot));
  const heart = await waitUntil('a new heart', async () =>
    (await objects(page, 'heart')).find(h => h.active && !old.has(spot(h))));
  const {m} = await query(page, 'view');
  await page.touchscreen.tap(m[0] * heart.x + m[2] * heart.y + m[4], m[1] * heart.x + m[3] * heart.y + m[5]);
  // Frame by frame while it shows: once the fade writes it white, it has its outline.
  const marks = [];
  for (let i = 0; i < 40; i++) marks.push(...(await query(page, 'measure')).filter(w => w.text === '+10'));
  const white = marks.filter(w => luminance(rgb(w.fill)) > 0.9);
  assert.ok(white.length > 0, `the "+10" mark turns white as it fades (${marks.length} seen)`);
  assert.ok(white.every(w => w.outline === '#4A3428'), 'over its dark outline');
  for (const [opener, popup, closer] of [['BtnBookClick', 'PopupBook', 'BtnClosePopup'],
    ['BtnOpenEndingImage', 'EndingImage', 'BtnCloseEndingImage'],
    ['BtnOpenPopupRestart', 'PopupRestart', 'BtnClosePopupRestart']]) {
    await tap(page, opener);
    await active(page, popup);
    await page.waitForTimeout(200);
    await measure(page, popup);
    await tap(page, closer);
    await waitUntil(`${popup} to close`, async () => !(await objects(page, popup))[0].active);
  }
  // The page's own menu for the saved game: its words as large and as plain as the game's.
  await tap(page, 'CornerSaveMenu');
  await page.waitForSelector('#saved-game[open]');
  const menuWords = await page.evaluate(() => [...document.querySelectorAll(
    '#saved-game h2, #saved-game p, #saved-game button, #saved-game label')]
    .filter(el => el.offsetParent !== null && el.textContent.trim()).map(el => {
      let under = el, back = 'rgba(0, 0, 0, 0)';
      while (under && (back = getComputedStyle(under).backgroundColor) === 'rgba(0, 0, 0, 0)') under = under.parentElement;
      const style = getComputedStyle(el);
      return {text: el.textContent.trim(), fill: style.color, back, px: parseFloat(style.fontSize)};
    }));
  assert.ok(menuWords.length >= 4, 'the menu shows its title, words and buttons');
  for (const w of menuWords) {
    assert.ok(w.px >= 14, `menu "${w.text}": ${w.px} px`);
    assert.ok(contrast(rgb(w.fill), rgb(w.back)) >= 4.5, `menu "${w.text}": ${w.fill} on ${w.back}`);
  }
  await page.keyboard.press('Escape');
  // A fresh game's tutorial and first story.
  const fresh = await phone(640, 360);
  await toStage(fresh);
  await measure(fresh, 'tutorial');
  for (let i = 1; i <= 4; i++) await tap(fresh, 'TutorialBtn' + i);
  await active(fresh, 'StoryBtnClose');
  await fresh.waitForTimeout(1200);  // the page's words have faded in
  await measure(fresh, 'first story');
  assert.deepEqual([...page.errors, ...fresh.errors], []);
});
