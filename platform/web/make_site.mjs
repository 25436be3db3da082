// Puts the web build's site together in one folder of static files that any static host can
// serve as they are, then weighs it.
//   - What the page loads carries a hash of its contents in its name (game.1a2b3c4d5e6f7a8b.wasm):
//     a host may keep it for a year, and a new version never mixes with an old one in a cache.
//     The page (index.html), the service worker (sw.js), the manifest and the icons it names keep
//     their names and are to be revalidated on every visit.
//   - Beside each file that compression makes smaller lie its .br (brotli, best) and .gz (gzip,
//     best) copies, for a host to send to browsers that take them (tools/web serve does).
// The weight is every file gzipped on its own at gzip's default level, as a plain server would
// send it; it fails when the whole is over the budget. The figures are printed and written to
// site-size.json next to the site, which is where the README sends whoever wants them:
//   {total, beforeTitle, budget, version, names: {plain name: served name},
//    files: [{name, raw, gzipped, brotli}]}
// `beforeTitle` is what a first visit downloads before the title shows (the icons are fetched
// only to install the game). site-args.json beside it keeps the arguments the site was made with.
//
//   node make_site.mjs --out DIR --shell DIR --assets DIR --po DIR --module game.js --font TTF
//        --font-license FILE --woff2 PROGRAM --rsvg PROGRAM --budget BYTES
import {execFileSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {pageWords} from './page_words.mjs';

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const name of ['out', 'shell', 'assets', 'po', 'module', 'font', 'font-license', 'woff2', 'rsvg', 'budget']) {
  if (!args[name]) {
    console.error(`make_site: --${name} is missing`);
    process.exit(2);
  }
}

const out = args.out;
fs.rmSync(out, {recursive: true, force: true});
fs.mkdirSync(path.join(out, 'fonts'), {recursive: true});
fs.writeFileSync(path.join(out, '..', 'site-args.json'), JSON.stringify(args, null, 1));
const put = (name, data) => fs.writeFileSync(path.join(out, name), data);
const shell = name => fs.readFileSync(path.join(args.shell, name), 'utf8');

// Whitespace between tags and around the text carries nothing in the game's pictures.
const minifySvg = svg => svg.replace(/<!--[\s\S]*?-->/g, '').replace(/>\s+</g, '><').replace(/\s+/g, ' ').trim();

// The module.
const moduleDir = path.dirname(args.module);
fs.copyFileSync(args.module, path.join(out, 'game.js'));
fs.copyFileSync(path.join(moduleDir, 'game.wasm'), path.join(out, 'game.wasm'));

// Every picture in one download, by sprite name; the app icon goes apart.
const pictures = {};
for (const file of fs.readdirSync(args.assets).filter(f => f.endsWith('.svg')).sort()) {
  const svg = minifySvg(fs.readFileSync(path.join(args.assets, file), 'utf8'));
  if (file === 'app_icon.svg') put('icon.svg', svg);
  else pictures[file.slice(0, -4)] = svg;
}
if (!fs.existsSync(path.join(out, 'icon.svg'))) {
  console.error('make_site: assets/app_icon.svg is missing');
  process.exit(1);
}
put('art.json', JSON.stringify(pictures));
for (const size of [192, 512]) {
  execFileSync(args.rsvg, ['-w', String(size), '-h', String(size), '-o',
    path.join(out, `icon-${size}.png`), path.join(out, 'icon.svg')]);
}

// The font, in the web's compressed form, with its licence.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'heartwood-font-'));
fs.copyFileSync(args.font, path.join(scratch, 'font.ttf'));
execFileSync(args.woff2, [path.join(scratch, 'font.ttf')], {stdio: 'ignore'});
fs.copyFileSync(path.join(scratch, 'font.woff2'), path.join(out, 'fonts', 'comfortaa.woff2'));
fs.rmSync(scratch, {recursive: true, force: true});
fs.copyFileSync(args['font-license'], path.join(out, 'fonts', 'Comfortaa-LICENSE.txt'));

// Gives a file the name of its contents: game.wasm becomes game.<hash>.wasm. The names map
// plain names to served ones.
const names = {};
const hashOf = bytes => createHash('sha256').update(bytes).digest('hex').slice(0, 16);
function nameByContents(name) {
  const bytes = fs.readFileSync(path.join(out, name));
  const dot = name.lastIndexOf('.');
  const hashed = `${name.slice(0, dot)}.${hashOf(bytes)}${name.slice(dot)}`;
  fs.renameSync(path.join(out, name), path.join(out, hashed));
  names[name] = hashed;
  return hashed;
}

// The page and its script, told the downloads' names and sizes (for the loading bar).
const sizeOf = name => fs.statSync(path.join(out, name)).size;
const downloaded = ['game.wasm', 'art.json', 'fonts/comfortaa.woff2'];
put('save_menu.js', shell('save_menu.js'));
put('access.js', shell('access.js'));
for (const name of [...downloaded, 'game.js', 'save_menu.js', 'access.js']) nameByContents(name);
const downloads = Object.fromEntries(downloaded.map(n => [n, sizeOf(names[n])]));
put('manifest.webmanifest', JSON.stringify(JSON.parse(shell('manifest.webmanifest'))));
// The service worker's version follows every file it keeps; the page knows it too.
const cached = ['index.html', 'access.js', 'app.js', 'save_menu.js', 'game.js', ...downloaded, 'manifest.webmanifest',
  'icon.svg'];
put('app.js', shell('app.js').replace('/*SIZES*/{}', JSON.stringify(downloads))
    .replace('/*NAMES*/{}', JSON.stringify(Object.fromEntries(downloaded.map(n => [n, names[n]]))))
    .replace('/*PAGE_WORDS*/{}', JSON.stringify(pageWords(args.po))));
nameByContents('app.js');
let page = shell('index.html');
for (const script of ['game.js', 'save_menu.js', 'access.js', 'app.js']) {
  if (!page.includes(`src="${script}"`)) {
    console.error(`make_site: index.html does not load ${script}`);
    process.exit(1);
  }
  page = page.replace(`src="${script}"`, `src="${names[script]}"`);
}
put('index.html', page);
const served = name => names[name] ?? name;
const hash = createHash('sha256');
for (const name of [...cached, 'icon-192.png', 'icon-512.png'])
  hash.update(name).update(fs.readFileSync(path.join(out, served(name))));
const version = hash.digest('hex').slice(0, 16);
// The page is kept once, as index.html: the worker answers for ./ with it.
put('sw.js', shell('sw.js').replace('/*VERSION*/', version)
    .replace('/*FILES*/[]', JSON.stringify(cached.map(served))));

// The weight, as served.
function files(dir, prefix = '') {
  return fs.readdirSync(dir, {withFileTypes: true}).flatMap(e => e.isDirectory()
    ? files(path.join(dir, e.name), prefix + e.name + '/') : [prefix + e.name]);
}
// The compressed copies, where they are smaller.
const best = {
  br: bytes => zlib.brotliCompressSync(bytes, {params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}}),
  gz: bytes => zlib.gzipSync(bytes, {level: 9}),
};
const rows = files(out).sort().map(name => {
  const bytes = fs.readFileSync(path.join(out, name));
  const copies = {};
  for (const [ending, compress] of Object.entries(best)) {
    const smaller = compress(bytes);
    if (smaller.length >= bytes.length) continue;
    fs.writeFileSync(path.join(out, `${name}.${ending}`), smaller);
    copies[ending] = smaller.length;
  }
  return {name, raw: bytes.length, gzipped: zlib.gzipSync(bytes, {level: 6}).length,
    brotli: copies.br ?? bytes.length};
});
const total = rows.reduce((sum, r) => sum + r.gzipped, 0);
const beforeTitle = rows.filter(r => ['index.html', 'access.js', 'app.js', 'save_menu.js', 'game.js', ...downloaded].map(served).includes(r.name))
    .reduce((sum, r) => sum + r.gzipped, 0);
const budget = Number(args.budget);
const kb = n => (n / 1000).toFixed(1).padStart(7) + ' KB';
for (const r of rows) console.log(`  ${r.name.padEnd(40)} ${kb(r.raw)} ${kb(r.gzipped)} gzipped ${kb(r.brotli)} brotli`);
console.log(`Heartwood web: ${kb(total).trim()} gzipped in all (budget ${kb(budget).trim()}), ` +
    `${kb(beforeTitle).trim()} before the title shows, version ${version}`);
fs.writeFileSync(path.join(out, '..', 'site-size.json'),
    JSON.stringify({total, beforeTitle, budget, version, names, files: rows}, null, 1));
if (!(total <= budget)) {
  console.error(`make_site: the site is ${total - budget} bytes over its budget`);
  fs.rmSync(path.join(out, 'index.html'));  // so the next build tries again
  process.exit(1);
}
