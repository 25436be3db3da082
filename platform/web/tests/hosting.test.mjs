// The site as a static host serves it (serve.mjs): compressed copies with the right types and
// cache headers, a first visit that downloads each file once, and a returning player moved to
// a new version whole, offline too.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';
import zlib from 'node:zlib';

import {SITE, active, browser, keptFiles, open, server, sizes, tap, waitUntil} from './helpers.mjs';

const {names} = sizes(SITE);
const served = name => names[name] ?? name;

test('the host sends the compressed copy the browser takes, with the right type and caching', async () => {
  const host = await server(SITE);
  const cases = [
    {file: served('game.wasm'), type: 'application/wasm', cache: 'public, max-age=31536000, immutable'},
    {file: served('app.js'), type: 'text/javascript; charset=utf-8', cache: 'public, max-age=31536000, immutable'},
    {file: 'manifest.webmanifest', type: 'application/manifest+json', cache: 'no-cache'},
    {file: 'index.html', type: 'text/html; charset=utf-8', cache: 'no-cache'},
    {file: 'sw.js', type: 'text/javascript; charset=utf-8', cache: 'no-cache'},
  ];
  const encodings = [
    {accept: 'gzip, deflate, br', encoding: 'br', decode: zlib.brotliDecompressSync},
    {accept: 'gzip', encoding: 'gzip', decode: zlib.gunzipSync},
    {accept: 'identity', encoding: null, decode: b => b},
  ];
  for (const c of cases) {
    const original = fs.readFileSync(path.join(SITE, c.file));
    for (const e of encodings) {
      const what = `${c.file} for ${e.accept}`;
      const response = await fetchRaw(host.url + c.file, {'accept-encoding': e.accept});
      assert.equal(response.status, 200, what);
      assert.equal(response.headers['content-type'], c.type, what);
      assert.equal(response.headers['cache-control'], c.cache, what);
      assert.equal(response.headers['content-encoding'], e.encoding ?? undefined, what);
      assert.ok(e.decode(response.body).equals(original), `${what}: the file itself`);
      if (e.encoding) assert.ok(response.body.length < original.length, `${what}: smaller`);
      const again = await fetchRaw(host.url + c.file,
          {'accept-encoding': e.accept, 'if-none-match': response.headers.etag});
      assert.equal(again.status, 304, `${what}: unchanged, no body`);
      assert.equal(again.body.length, 0);
    }
  }
  for (const outside of ['/../site-size.json', '/%2e%2e/site-size.json', '/nothing.js', '/fonts/'])
    assert.equal((await fetchRaw(host.url.slice(0, -1) + outside, {})).status, 404, outside);
});

test('a compressed copy the host cannot read is passed over, and the host goes on serving', async () => {
  // A folder where the copy would be stands for one gone as it was read: a site being replaced.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'heartwood-unreadable-'));
  fs.writeFileSync(path.join(dir, 'index.html'), '<p>here</p>\n');
  fs.writeFileSync(path.join(dir, 'notes.txt'), 'plain\n');
  fs.mkdirSync(path.join(dir, 'notes.txt.br'));
  const host = await server(dir);
  const plain = await fetchRaw(host.url + 'notes.txt', {'accept-encoding': 'br'});
  assert.equal(plain.status, 200);
  assert.equal(plain.headers['content-encoding'], undefined);
  assert.equal(plain.body.toString(), 'plain\n');
  assert.equal((await fetchRaw(host.url, {})).body.toString(), '<p>here</p>\n', 'still serving');
  fs.rmSync(dir, {recursive: true, force: true});
});

// A GET as a plain host client makes it: nothing decoded, nothing followed.
async function fetchRaw(url, headers) {
  const http = await import('node:http');
  return new Promise((resolve, reject) => {
    const request = http.get(url, {headers}, response => {
      const parts = [];
      response.on('data', d => parts.push(d));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers, body: Buffer.concat(parts)}));
    });
    request.on('error', reject);
  });
}

test('a first visit downloads each file once, compressed', async () => {
  const host = await server(SITE);
  const {page} = await browser();
  await open(page, host.url + '?test=1&seed=7');
  const kept = await keptFiles(page);
  const [cache] = Object.values(kept);
  assert.equal(Object.keys(kept).length, 1);
  for (const file of ['index.html', 'app.js', 'save_menu.js', 'game.js', 'game.wasm', 'art.json', 'fonts/comfortaa.woff2'])
    assert.ok(cache.includes('/' + served(file)), `${file} is kept for offline play`);
  assert.ok(!cache.includes('/'), 'the page is kept once, as index.html');

  const bodies = host.requests().filter(r => r.status === 200);
  const page200 = bodies.filter(r => r.path === '/' || r.path === '/index.html');
  assert.equal(page200.length, 1, `the page comes once, not as ${page200.map(r => r.path).join(' and ')}`);
  const seen = new Map();
  for (const r of bodies) seen.set(r.path, (seen.get(r.path) ?? 0) + 1);
  for (const [file, times] of seen) assert.equal(times, 1, `${file} is downloaded once, not ${times} times`);
  // Each file as its smallest copy: the brotli one where there is one.
  for (const r of bodies) {
    const file = path.join(SITE, r.path === '/' ? 'index.html' : r.path);
    const [encoding, ending] = fs.existsSync(file + '.br') ? ['br', '.br']
        : fs.existsSync(file + '.gz') ? ['gzip', '.gz'] : ['', ''];
    assert.equal(r.encoding, encoding, r.path);
    assert.equal(r.bytes, fs.statSync(file + ending).size, r.path);
  }
  const total = bodies.reduce((sum, r) => sum + r.bytes, 0);
  console.log(`a first visit: ${(total / 1000).toFixed(1)} KB in ${bodies.length} files`);
  assert.deepEqual(page.errors, []);
});

test('a returning player gets a new version whole, and it plays offline too', async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'heartwood-versions-'));
  const live = path.join(scratch, 'live');
  fs.cpSync(SITE, live, {recursive: true});
  const host = await server(live);
  const {context, page} = await browser();
  await open(page, host.url + '?test=1&seed=7');
  const first = Object.keys(await keptFiles(page));

  // The same build with one change to the page's script: its name, the page and the worker's
  // version follow.
  const made = JSON.parse(fs.readFileSync(path.join(SITE, '..', 'site-args.json'), 'utf8'));
  const shell = path.join(scratch, 'shell');
  fs.cpSync(made.shell, shell, {recursive: true});
  fs.writeFileSync(path.join(shell, 'app.js'), 'window.heartwoodBuild = "second";\n' +
      fs.readFileSync(path.join(shell, 'app.js'), 'utf8'));
  const second = path.join(scratch, 'second', 'site');
  const argv = Object.entries({...made, shell, out: second}).flatMap(([k, v]) => ['--' + k, v]);
  execFileSync(process.execPath, [new URL('../make_site.mjs', import.meta.url).pathname, ...argv], {stdio: 'ignore'});
  const newNames = sizes(second).names;
  assert.notEqual(newNames['app.js'], served('app.js'));
  fs.rmSync(live, {recursive: true});
  fs.cpSync(second, live, {recursive: true});

  await open(page, host.url + '?test=1&seed=7');
  assert.equal(await page.evaluate(() => window.heartwoodBuild), 'second', 'the new version plays at once');
  const loaded = await page.evaluate(() => [...document.scripts].map(s => s.src)
      .concat(performance.getEntriesByType('resource').map(e => e.name)));
  for (const url of loaded) {
    const name = new URL(url).pathname.slice(1);
    assert.ok(!Object.values(names).includes(name) || Object.values(newNames).includes(name),
        `${name} is not left over from the first version`);
  }
  // The page asks for sw.js again as it starts, finds the new version and keeps it whole; the
  // old version's cache goes. What the caches held last is in the message if it never comes.
  let seen = {};
  await waitUntil('the new version\'s cache alone', async () => {
    seen = await keptFiles(page);
    const keys = Object.keys(seen);
    return keys.length === 1 && !first.includes(keys[0]) && seen[keys[0]].includes('/' + newNames['app.js']);
  }, 30000).catch(e => {
    const held = Object.entries(seen).map(([k, files]) => `${k} (${files.length} files)`).join(', ');
    throw new Error(`${e.message}; the caches: ${held || 'none'}, the first version's: ${first.join(', ')}`);
  });
  await tap(page, 'BtnPlay');
  await active(page, 'GameManager');

  await context.setOffline(true);
  try {
    await open(page, host.url + '?test=1&seed=8');
    assert.equal(await page.evaluate(() => window.heartwoodBuild), 'second', 'offline, the new version');
  } finally {
    await context.setOffline(false);
  }
  assert.deepEqual(page.errors, []);
  fs.rmSync(scratch, {recursive: true, force: true});
});

test('once its cache is deleted, the game plays offline again after one visit online', async () => {
  const host = await server(SITE);
  const {context, page} = await browser();
  await open(page, host.url + '?test=1&seed=7');
  const whole = Object.values(await keptFiles(page))[0].slice().sort();
  // As the browser does when it is short of space, or a player clearing the site's data.
  const cdp = await context.newCDPSession(page);
  const {frameTree} = await cdp.send('Page.getFrameTree');
  const {storageKey} = await cdp.send('Storage.getStorageKeyForFrame', {frameId: frameTree.frame.id});
  for (const {cacheId} of (await cdp.send('CacheStorage.requestCacheNames', {storageKey})).caches)
    await cdp.send('CacheStorage.deleteCache', {cacheId});
  await cdp.detach();
  assert.deepEqual(await keptFiles(page), {});

  await open(page, host.url + '?test=1&seed=7');
  let seen = {};
  await waitUntil('the cache refilled', async () => {
    seen = await keptFiles(page);
    const files = Object.values(seen)[0] ?? [];
    return whole.every(f => files.includes(f));
  }).catch(e => { throw new Error(`${e.message}: ${JSON.stringify(seen)} against ${whole.join(' ')}`); });

  await context.setOffline(true);
  try {
    await open(page, host.url + '?test=1&seed=8');
    await tap(page, 'BtnPlay');
    await active(page, 'GameManager');
  } finally {
    await context.setOffline(false);
  }
  assert.deepEqual(page.errors, []);
});
