// What the browser tests share: a browser of its own, the test query, taps on the canvas
// through the game's view, and a server of their own (serve.mjs) where one is needed. Every
// browser and server a test file starts is closed when its tests end, passed or failed.
import {execFileSync, spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {after} from 'node:test';

import {chromium} from 'playwright-core';

export const SITE = process.env.HEARTWOOD_SITE;
export const BASE = process.env.HEARTWOOD_URL;
if (!BASE || !SITE) throw new Error('HEARTWOOD_URL and HEARTWOOD_SITE must be set (tools/web test does)');
export const W = 1280, H = 720;
export const PHONE = {viewport: {width: 844, height: 390}, hasTouch: true, isMobile: true, deviceScaleFactor: 2};
const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
const closers = [];
after(async () => {
  // One that will not close does not keep the rest open.
  const failed = [];
  for (const close of closers.reverse()) await close().catch(e => failed.push(e));
  if (failed.length) throw failed[0];
});

// A browser with a profile of its own, as on a first visit: the PHONE, unless `options` say
// otherwise (playwright's own; `args` are added to the usual command line). `profile` opens an
// earlier browser's profile again, as the next visit after that one; `kill()` ends the browser
// as a phone's system does, every process of it at once with SIGKILL, nothing written after.
export async function browser({args = [], profile = null, ...options} = {}) {
  profile ??= fs.mkdtempSync(path.join(process.env.HEARTWOOD_PROFILES ?? os.tmpdir(), 'heartwood-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...args],
    ...PHONE,
    ...options,
  });
  let killed = false;
  closers.push(async () => {
    if (!killed) await context.close();
    fs.rmSync(profile, {recursive: true, force: true});
  });
  const page = context.pages()[0] ?? await context.newPage();
  page.errors = [];
  page.on('pageerror', e => page.errors.push(e));
  const kill = () => {
    // The browser is the process started with this profile; its helpers are its descendants.
    const table = execFileSync('ps', ['-eo', 'pid=,ppid=,args='], {encoding: 'utf8'}).trim().split('\n')
        .map(line => line.trim().match(/^(\d+)\s+(\d+)\s+(.*)$/)).filter(Boolean);
    const top = table.filter(([, , , a]) => a.includes(`--user-data-dir=${profile}`) && !a.includes('--type='));
    if (top.length !== 1) throw new Error(`not one browser on ${profile}: ${top.length}`);
    const doomed = new Set([top[0][1]]);
    for (let grew = true; grew;) {
      grew = false;
      for (const [, pid, ppid] of table) {
        if (doomed.has(ppid) && !doomed.has(pid)) {
          doomed.add(pid);
          grew = true;
        }
      }
    }
    killed = true;
    for (const pid of doomed) {
      try {
        process.kill(Number(pid), 'SIGKILL');
      } catch (e) {
        if (e.code !== 'ESRCH') throw e;
      }
    }
  };
  return {context, page, profile, kill};
}

// serve.mjs on a free port over `dir`, logging every response; `requests()` reads the log.
export async function server(dir) {
  const port = await new Promise(resolve => {
    const s = net.createServer().listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => resolve(port));
    });
  });
  const log = path.join(fs.mkdtempSync(path.join(process.env.HEARTWOOD_PROFILES ?? os.tmpdir(), 'heartwood-serve-')), 'requests.log');
  fs.writeFileSync(log, '');
  const child = spawn(process.execPath, [new URL('../serve.mjs', import.meta.url).pathname,
    '--dir', dir, '--port', String(port), '--log', log], {stdio: 'ignore'});
  closers.push(async () => child.kill());
  const url = `http://127.0.0.1:${port}/`;
  await waitUntil('the server', () => fetch(url, {method: 'HEAD'}).then(r => r.ok, () => false), 5000);
  // The server logs a response once it has gone, which may be after the answer came here: the
  // log is emptied only once it holds that first answer, so the tests count what the browser
  // asks for and nothing else.
  await waitUntil('the server\'s log', () => fs.readFileSync(log, 'utf8').length > 0, 5000);
  fs.writeFileSync(log, '');
  const requests = () => fs.readFileSync(log, 'utf8').split('\n').filter(Boolean).map(l => JSON.parse(l));
  return {url, requests, dir};
}

export async function waitUntil(what, check, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise(r => setTimeout(r, 50));
  }
}

export const query = (page, what, ...args) => page.evaluate(([w, a]) => window.heartwoodTest[w](...a), [what, args]);
export const objects = (page, name) => query(page, 'objects', name);
export const text = (page, name) => query(page, 'text', name);
// The first active object of that name, once there is one.
export const active = (page, name, timeout) =>
  waitUntil(`${name} to be shown`, async () => (await objects(page, name)).find(o => o.active), timeout);

// The game at `address` (a full one, or a query on BASE), on its title.
export async function open(page, address = '?test=1&seed=7', timeout) {
  await page.goto(new URL(address, BASE).href);
  await page.waitForFunction(() => window.heartwoodTest);
  await active(page, 'BtnPlay', timeout);
}

// Where a canvas point is in the page, through the game's view of it.
export async function clientPoint(page, x, y) {
  const {m} = await query(page, 'view');
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

// The middle of an object where it is drawn (the heads-up lies at the screen's edges).
export async function tap(page, name, timeout) {
  await active(page, name, timeout);
  const r = await query(page, 'place', name);
  await page.touchscreen.tap(r.left + r.width / 2, r.top + r.height / 2);
}

// The plain names of the site's files and the names they are served under.
export const sizes = site => JSON.parse(fs.readFileSync(path.join(site, '..', 'site-size.json'), 'utf8'));

// The service worker's cache, once it is the page's: the names of what it keeps. Read through
// the browser's developer protocol, from outside the page: opening a cache from the page makes
// it again if the worker has just deleted it, and a test that looked would then see an empty
// old cache beside the new one for good.
export async function keptFiles(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  const cdp = await page.context().newCDPSession(page);
  try {
    const {frameTree} = await cdp.send('Page.getFrameTree');
    const {storageKey} = await cdp.send('Storage.getStorageKeyForFrame', {frameId: frameTree.frame.id});
    const {caches} = await cdp.send('CacheStorage.requestCacheNames', {storageKey});
    const files = {};
    for (const {cacheId, cacheName} of caches.filter(c => c.cacheName.startsWith('heartwood-'))) {
      // One deleted since the names were read is gone, as the page would find it.
      const entries = await cdp.send('CacheStorage.requestEntries', {cacheId, skipCount: 0, pageSize: 1000})
          .then(r => r.cacheDataEntries, () => null);
      if (entries) files[cacheName] = entries.map(e => new URL(e.requestURL).pathname);
    }
    return files;
  } finally {
    await cdp.detach();
  }
}
