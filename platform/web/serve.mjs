// Serves the site as a static host should, so that what is measured here is what players
// download:
//   - the compressed copy the browser takes (.br before .gz, by Accept-Encoding), with
//     Content-Encoding and Vary, else the file itself;
//   - the right type for each file (application/wasm, application/manifest+json, ...);
//   - hashed names (name.<16 hex>.ext) cached for a year, as immutable; everything else
//     (the page, the service worker, the manifest, the icons) revalidated on every use, by ETag;
//   - nothing outside the site's folder, and only GET and HEAD.
//
//   node serve.mjs --dir SITE --port PORT [--host 127.0.0.1] [--log FILE]
// --log appends a line of JSON for each response: {path, status, encoding, bytes} (bytes: of
// the body sent), which the browser tests read to count a visit's downloads.
import {createHash} from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const args = {host: '127.0.0.1'};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!args.dir || !args.port) {
  console.error('usage: node serve.mjs --dir SITE --port PORT [--host HOST] [--log FILE]');
  process.exit(2);
}
const root = path.resolve(args.dir);

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.json': 'application/json',
  '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml', '.png': 'image/png', '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
};
const HASHED = /\.[0-9a-f]{16}\.[a-z0-9]+$/;
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// The file a path names, inside the site; null for anything else.
function fileFor(urlPath) {
  let name;
  try {
    name = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (name.includes('\0')) return null;
  if (name.endsWith('/')) name += 'index.html';
  const file = path.resolve(root, '.' + path.posix.normalize('/' + name));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  try {
    return fs.statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

// The file's bytes, or null where there is no file to read.
function readable(file) {
  try {
    return fs.readFileSync(file);
  } catch {
    return null;
  }
}

function log(entry) {
  if (args.log) fs.appendFileSync(args.log, JSON.stringify(entry) + '\n');
}

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://localhost');
  const send = (status, headers, body = null) => {
    response.writeHead(status, headers);
    const sent = request.method === 'HEAD' || !body ? 0 : body.length;
    response.end(request.method === 'HEAD' ? undefined : body ?? undefined);
    log({path: url.pathname, status, encoding: headers['Content-Encoding'] || '', bytes: sent});
  };
  if (request.method !== 'GET' && request.method !== 'HEAD')
    return send(405, {Allow: 'GET, HEAD', 'Content-Type': 'text/plain'}, Buffer.from('GET or HEAD only\n'));
  const file = fileFor(url.pathname);
  const notFound = () => send(404, {'Content-Type': 'text/plain'}, Buffer.from('not found\n'));
  if (!file) return notFound();

  const accepted = String(request.headers['accept-encoding'] || '').split(',')
      .map(e => e.trim().split(';')[0]);
  let body = null, encoding = '';
  for (const [name, ending] of ENCODINGS) {
    if (!accepted.includes(name) || !(body = readable(file + ending))) continue;
    encoding = name;
    break;
  }
  // A file gone since it was looked for (a site being replaced) is not found, and the host
  // goes on serving.
  if (!body && !(body = readable(file))) return notFound();
  const etag = `"${createHash('sha1').update(body).digest('base64url')}${encoding ? '-' + encoding : ''}"`;
  const headers = {
    'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
    'Cache-Control': HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
    ETag: etag,
    Vary: 'Accept-Encoding',
    'X-Content-Type-Options': 'nosniff',
  };
  if (encoding) headers['Content-Encoding'] = encoding;
  if (request.headers['if-none-match'] === etag) return send(304, headers);
  headers['Content-Length'] = body.length;
  send(200, headers, body);
});
server.listen(Number(args.port), args.host, () => {
  console.log(`heartwood: serving ${root} on http://${args.host}:${args.port}/`);
});
