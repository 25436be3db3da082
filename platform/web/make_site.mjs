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
//   node make_site.mjs --out DIR --shell DIR --assets DIR --page-words PROGRAM --module game.js --font TTF
//        --font-license FILE --woff2 PROGRAM --rsvg PROGRAM --optipng PROGRAM --budget BYTES
import {execFileSync} from 'node:child_process';
import {createRequire} from 'node:module';
import {createHash} from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';


const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const name of ['out', 'shell', 'assets', 'page-words', 'module', 'font', 'font-license', 'woff2', 'rsvg', 'optipng', 'budget']) {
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

// The scripts are served without their comments and the blank lines and indents outside
// their strings (a third of what a player would download): acorn, which emscripten brings,
// finds them.
const require = createRequire(import.meta.url);
const acorn = require(require.resolve('acorn', {paths: [...(process.env.NODE_PATH ?? '').split(':').filter(Boolean),
  '/usr/share/nodejs']}));
function withoutComments(text, sourceType) {
  const comments = new Map();  // start -> [end, what goes in its place]
  const verbatim = new Uint8Array(text.length);  // inside a template string: kept as it is
  const options = {ecmaVersion: 'latest', sourceType, onComment: (block, words, start, end) =>
    comments.set(start, [end, block ? (/[\n\r\u2028\u2029]/.test(words) ? '\n' : ' ') : ''])};
  for (const token of acorn.tokenizer(text, options))
    if (token.type === acorn.tokTypes.template) verbatim.fill(1, token.start, token.end);
  const lines = [];
  let line = [];  // [character, verbatim]
  const endLine = kept => {
    let first = 0, last = line.length;
    while (first < last && !line[first][1] && /\s/.test(line[first][0])) ++first;
    while (last > first && !line[last - 1][1] && /\s/.test(line[last - 1][0])) --last;
    if (first < last || kept) lines.push(line.slice(first, last).map(c => c[0]).join(''));
    line = [];
  };
  for (let i = 0; i < text.length;) {
    const comment = comments.get(i);
    const [end, instead] = comment ?? [i + 1, text[i]];
    for (const c of instead) {
      if (c === '\n') endLine(!comment && verbatim[i]);
      else line.push([c, !comment && verbatim[i]]);
    }
    i = end;
  }
  endLine(false);
  return lines.join('\n') + '\n';
}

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
  // The same pixels in fewer bytes: a tenth of the icons' weight.
  execFileSync(args.optipng, ['-quiet', '-o2', '-strip', 'all', path.join(out, `icon-${size}.png`)]);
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

// The page's scripts, told the downloads' names and sizes (for the loading bar). The page
// loads game.js, access.js and save_menu.js as plain scripts and app.js as a module, which
// imports the others by job; test_query.js is imported only when the address asks for it.
// A module is named after its contents once the modules it imports are, and its imports
// name them so.
const sizeOf = name => fs.statSync(path.join(out, name)).size;
const downloaded = ['game.wasm', 'art.json', 'fonts/comfortaa.woff2'];
const scripts = ['save_menu.js', 'access.js'];
for (const name of scripts) put(name, withoutComments(shell(name), 'script'));
for (const name of [...downloaded, 'game.js', ...scripts]) nameByContents(name);
const downloads = Object.fromEntries(downloaded.map(n => [n, sizeOf(names[n])]));
// The page's own words in every language and which language a browser's tag asks for, read
// from the catalogues by the game's own reader (page_words.h).
const pageWords = JSON.parse(execFileSync(process.execPath, [args['page-words']], {encoding: 'utf8', maxBuffer: 1 << 24}));
const modules = [];
function putModule(name) {
  if (names[name]) return;
  if (!/^\w+\.js$/.test(name) || !fs.existsSync(path.join(args.shell, name))) {
    console.error(`make_site: the module ${name} is not in the shell`);
    process.exit(1);
  }
  let text = shell(name);
  if (text.includes('/*NAMES*/')) {
    putModule('test_query.js');
    text = text.replace('/*SIZES*/{}', JSON.stringify(downloads))
        .replace('/*NAMES*/{}', JSON.stringify(Object.fromEntries([...downloaded, 'test_query.js'].map(n => [n, names[n]]))));
  }
  text = text.replace('/*PAGE_WORDS*/{}', JSON.stringify(pageWords.words)).replace('/*SPEAKS*/{}', JSON.stringify(pageWords.speaks));
  text = text.replace(/(\bfrom\s*)'\.\/([^']*)'/g, (whole, from, imported) => {
    putModule(imported);
    return `${from}'./${names[imported]}'`;
  });
  put(name, withoutComments(text, 'module'));
  nameByContents(name);
  modules.push(name);
}
putModule('app.js');
put('manifest.webmanifest', JSON.stringify(JSON.parse(shell('manifest.webmanifest'))));
// The service worker's version follows every file it keeps; the page knows it too.
const cached = ['index.html', ...scripts, ...modules, 'game.js', ...downloaded, 'manifest.webmanifest', 'icon.svg'];
let page = shell('index.html');
for (const script of ['game.js', ...scripts, 'app.js']) {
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
put('sw.js', withoutComments(shell('sw.js').replace('/*VERSION*/', version)
    .replace('/*FILES*/[]', JSON.stringify(cached.map(served))), 'script'));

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
const beforeTitle = rows.filter(r => ['index.html', ...scripts, ...modules.filter(m => m !== 'test_query.js'), 'game.js',
  ...downloaded].map(served).includes(r.name))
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
