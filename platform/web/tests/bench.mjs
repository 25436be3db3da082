// The web build's drawing cost as a phone sees it (tools/bench-render web runs it): chromium
// in phone emulation, at 1x CPU and slowed 4x through the devtools protocol; at levels 1, 6
// and 11 on the stage, frames a second and main-thread time per frame, from the browser's own
// performance figures (Performance.getMetrics: TaskDuration over the frames counted).
//   HEARTWOOD_URL  HEARTWOOD_BENCH_RUNS  HEARTWOOD_BENCH_SECONDS
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {chromium} from 'playwright-core';

const BASE = process.env.HEARTWOOD_URL;
const RUNS = Number(process.env.HEARTWOOD_BENCH_RUNS || 3);
const SECONDS = Number(process.env.HEARTWOOD_BENCH_SECONDS || 5);
const PHONE = {viewport: {width: 915, height: 412}, hasTouch: true, isMobile: true, deviceScaleFactor: 2.625};
const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();

async function measure(level, throttle) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'heartwood-bench-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath, headless: true, ...PHONE, args: ['--disable-gpu', '--no-first-run'],
  });
  try {
    const page = context.pages()[0] ?? await context.newPage();
    await page.goto(BASE + '?test=1&seed=7');
    await page.evaluate(level => {
      for (const [k, v] of Object.entries({afterTuto: 1, Level: level, Stg1LvNeedsHeart: level * 100, HideNum: 0}))
        localStorage.setItem('heartwood.' + k, String(v));
    }, level);
    await page.reload();
    await page.waitForFunction(() => window.heartwoodTest && window.heartwoodTest.objects('BtnPlay').length);
    const r = await page.evaluate(() => window.heartwoodTest.place('BtnPlay'));
    await page.touchscreen.tap(r.left + r.width / 2, r.top + r.height / 2);
    await page.waitForFunction(() => window.heartwoodTest.objects('GameManager').length);
    await page.waitForTimeout(2000);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    await cdp.send('Emulation.setCPUThrottlingRate', {rate: throttle});
    await page.waitForTimeout(500);
    const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find(m => m.name === 'TaskDuration').value;
    await page.evaluate(() => {
      window.benchFrames = 0;
      const count = () => { window.benchFrames++; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    const t0 = await task(), f0 = await page.evaluate(() => window.benchFrames), w0 = Date.now();
    await page.waitForTimeout(SECONDS * 1000);
    const t1 = await task(), f1 = await page.evaluate(() => window.benchFrames), w1 = Date.now();
    const frames = f1 - f0;
    // TaskDuration is in seconds of the main thread, as slowed: what the phone would spend.
    return {fps: frames / ((w1 - w0) / 1000), msPerFrame: (t1 - t0) * 1000 / Math.max(frames, 1)};
  } finally {
    await context.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

const median = v => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
console.log(`web, phone emulation ${PHONE.viewport.width}x${PHONE.viewport.height}, ${RUNS} runs of ${SECONDS} s:`);
for (const throttle of [1, 4]) {
  for (const level of [1, 6, 11]) {
    const results = [];
    for (let i = 0; i < RUNS; ++i) results.push(await measure(level, throttle));
    const fps = results.map(r => r.fps), ms = results.map(r => r.msPerFrame);
    console.log(`  CPU ${throttle}x, level ${level}: ${median(fps).toFixed(1)} frames/s ` +
      `(min ${Math.min(...fps).toFixed(1)}), main thread ${median(ms).toFixed(2)} ms/frame ` +
      `(max ${Math.max(...ms).toFixed(2)})`);
  }
}
