// The page's own words from the catalogues: every entry in the context "page" of every
// po/LL.po, as {LL: {english: words}}, for the page to show before the game has loaded.
// Reads just what those entries need: msgctxt, msgid and msgstr with their continued lines.
import fs from 'node:fs';
import path from 'node:path';

function unquote(line) {
  const s = line.trim();
  return JSON.parse(s.slice(s.indexOf('"')));
}

export function readPo(text) {
  const entries = [];
  let entry = {}, field = null;
  const finish = () => {
    if (entry.msgid !== undefined && entry.msgstr !== undefined) entries.push(entry);
    entry = {};
  };
  for (const line of text.split('\n')) {
    const s = line.trim();
    if (!s || s.startsWith('#')) {
      if (s.startsWith('#,') && entry.msgstr !== undefined) finish();
      if (s.startsWith('#,')) entry.fuzzy = s.includes('fuzzy');
      continue;
    }
    if (s.startsWith('"')) {
      if (field) entry[field] += unquote(s);
      continue;
    }
    const word = s.split(/\s/)[0];
    if ((word === 'msgctxt' || word === 'msgid') && entry.msgstr !== undefined) finish();
    field = ['msgctxt', 'msgid', 'msgstr'].includes(word) ? word : null;
    if (field) entry[field] = unquote(s.slice(word.length));
  }
  finish();
  return entries;
}

export function pageWords(dir) {
  const words = {};
  for (const file of fs.readdirSync(dir).filter(f => f.endsWith('.po')).sort()) {
    const code = file.slice(0, -3);
    words[code] = {};
    for (const e of readPo(fs.readFileSync(path.join(dir, file), 'utf8')))
      if (e.msgctxt === 'page' && e.msgstr && !e.fuzzy) words[code][e.msgid] = e.msgstr;
  }
  return words;
}
