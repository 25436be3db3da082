// A play recorded in the browser (developer mode) replays headless with the desktop program,
// and the trace is the browser's own, line for line.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';

import {BASE, active, browser, clientPoint, objects, open, tap, text, waitUntil} from './helpers.mjs';

const BINARY = process.env.HEARTWOOD_BINARY;
if (!BINARY) throw new Error('HEARTWOOD_BINARY must name the desktop program (tools/web test does)');

test('a session recorded in the browser traces the same headless', async () => {
  const {page} = await browser({acceptDownloads: true});
  await open(page, BASE + '?dev=1&test=1&seed=7');
  await tap(page, 'BtnPlay');
  for (let i = 1; i <= 4; i++) await tap(page, 'TutorialBtn' + i);
  await tap(page, 'StoryBtnClose');
  await waitUntil('the story to close', async () => !(await objects(page, 'Stories'))[0].active);

  const heart = await waitUntil('a heart', async () => (await objects(page, 'heart')).find(h => h.active));
  await page.touchscreen.tap(...await clientPoint(page, heart.x, heart.y));
  await waitUntil('the heart to pay', async () => await text(page, 'heartNumTxt') === '10', 3000);
  await tap(page, 'BtnTempHeartNumAdd');
  await waitUntil('the +100', async () => await text(page, 'heartNumTxt') === '110', 3000);
  await tap(page, 'BtnUpgrade');
  await waitUntil('level 2', async () => await text(page, 'stageLvTxt') === 'Lv 2', 3000);
  // The browser's back presses the new story's Close once it shows.
  await active(page, 'StoryBtnClose');
  await page.goBack({waitUntil: 'commit'});
  await waitUntil('the story to close', async () => !(await objects(page, 'Stories'))[0].active);
  await page.waitForTimeout(300);

  const {replay, trace} = await page.evaluate(() => window.heartwoodTest.recorded());
  assert.match(replay, /^pointer down /m, 'the taps are in the replay');
  assert.match(replay, /^back$/m, 'and the back');
  assert.match(trace, /log "Hit! : heart"/);
  assert.match(trace, /save Level 2/);

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'heartwood-replay-'));
  try {
    // The page's own control hands both over as files.
    for (const [label, starts] of [['Save replay', '# A replay'], ['Save trace', '0.000 scene 0']]) {
      const [download] = await Promise.all([page.waitForEvent('download'), page.click(`text=${label}`)]);
      const saved = path.join(dir, download.suggestedFilename());
      await download.saveAs(saved);
      assert.ok(fs.readFileSync(saved, 'utf8').startsWith(starts), `${label} saves a file`);
    }
    const script = path.join(dir, 'browser.hws'), replayed = path.join(dir, 'replay.trace');
    fs.writeFileSync(script, replay);
    execFileSync(BINARY, ['--headless', '--script', script, '--trace', replayed]);
    const a = trace.split('\n'), b = fs.readFileSync(replayed, 'utf8').split('\n');
    for (let i = 0; i < Math.max(a.length, b.length); i++)
      assert.equal(b[i], a[i], `line ${i + 1} of the traces`);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
  assert.deepEqual(page.errors, []);
});
