// Puts the web build's site together in one folder of static files, then weighs it: every
// file gzipped on its own at gzip's default level, as a server would send it. Fails when the
// whole is over the budget. The figures are printed and written to site-size.json next to the
// site, which is where the README sends whoever wants them:
//   {total, beforeTitle, budget, version, files: [{name, raw, gzipped}]}
// `beforeTitle` is what a first visit downloads before the title shows (the icons are fetched
// only to install the game).
//
//   node make_site.mjs --out DIR --shell DIR --assets DIR --module game.js --font TTF
//        --font-license FILE --woff2 PROGRAM --rsvg PROGRAM --budget BYTES
import {execFileSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const name of ['out', 'shell', 'assets', 'module', 'font', 'font-license', 'woff2', 'rsvg', 'budget']) {
  if (!args[name]) {
    console.error(`make_site: --${name} is missing`);
    process.exit(2);
  }
}

const out = args.out;
fs.rmSync(out, {recursive: true, force: true});
fs.mkdirSync(path.join(out, 'fonts'), {recursive: true});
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

// The page and its script, told how big the downloads are for the loading bar.
const sizeOf = name => fs.statSync(path.join(out, name)).size;
const downloads = Object.fromEntries(['game.wasm', 'art.json', 'fonts/comfortaa.woff2'].map(n => [n, sizeOf(n)]));
// What the page fetches before the title shows, after index.html itself.
const downloadedAtStart = ['app.js', 'save_menu.js', 'game.js', ...Object.keys(downloads)];
put('index.html', shell('index.html'));
put('manifest.webmanifest', JSON.stringify(JSON.parse(shell('manifest.webmanifest'))));
put('app.js', shell('app.js').replace('/*SIZES*/{}', JSON.stringify(downloads)));
put('save_menu.js', shell('save_menu.js'));

// The service worker keeps everything the game needs to start (the PNG icons are only for
// installing, which happens online); its version follows all the files.
const cached = ['index.html', 'app.js', 'save_menu.js', 'game.js', 'game.wasm', 'art.json', 'fonts/comfortaa.woff2',
  'manifest.webmanifest', 'icon.svg'];
const hash = createHash('sha256');
for (const name of [...cached, 'icon-192.png', 'icon-512.png'])
  hash.update(name).update(fs.readFileSync(path.join(out, name)));
const version = hash.digest('hex').slice(0, 16);
put('sw.js', shell('sw.js').replace('/*VERSION*/', version).replace('/*FILES*/[]', JSON.stringify(['./', ...cached])));

// The weight, as served.
function files(dir, prefix = '') {
  return fs.readdirSync(dir, {withFileTypes: true}).flatMap(e => e.isDirectory()
    ? files(path.join(dir, e.name), prefix + e.name + '/') : [prefix + e.name]);
}
const rows = files(out).sort().map(name => {
  const bytes = fs.readFileSync(path.join(out, name));
  return {name, raw: bytes.length, gzipped: zlib.gzipSync(bytes, {level: 6}).length};
});
const total = rows.reduce((sum, r) => sum + r.gzipped, 0);
const beforeTitle = rows.filter(r => ['index.html', ...downloadedAtStart].includes(r.name))
    .reduce((sum, r) => sum + r.gzipped, 0);
const budget = Number(args.budget);
const kb = n => (n / 1000).toFixed(1).padStart(7) + ' KB';
for (const r of rows) console.log(`  ${r.name.padEnd(32)} ${kb(r.raw)} ${kb(r.gzipped)} gzipped`);
console.log(`Heartwood web: ${kb(total).trim()} gzipped in all (budget ${kb(budget).trim()}), ` +
    `${kb(beforeTitle).trim()} before the title shows, version ${version}`);
fs.writeFileSync(path.join(out, '..', 'site-size.json'),
    JSON.stringify({total, beforeTitle, budget, version, files: rows}, null, 1));
if (!(total <= budget)) {
  console.error(`make_site: the site is ${total - budget} bytes over its budget`);
  fs.rmSync(path.join(out, 'index.html'));  // so the next build tries again
  process.exit(1);
}
