// The game's reply to a frame: numbers in its memory (platform/web/draw_wire.h), copied out,
// with names as indices into a table kept here and grown from hw_names.
const RS = '\x1e';  // a record end in the game's replies
const HEAD = 3, FIELDS = 19;

// `heap` is the game's module, `names(from)` its hw_names.
export function replyReader(heap, names) {
  let table = [], tableId = -1;
  return address => {
    const numbers = heap.HEAPF32, at = address >> 2;
    const count = numbers[at], total = numbers[at + 1], id = numbers[at + 2];
    if (id !== tableId) {
      table = [];
      tableId = id;
    }
    // Copied out before the names are asked for: making their text may grow the module's
    // memory, which leaves `numbers` viewing nothing.
    const reply = {numbers: numbers.slice(at, at + HEAD + count * FIELDS), table: id, names: table};
    if (table.length < total) table.push(...names(table.length).split(RS).slice(0, -1));
    return reply;
  };
}

export const sameReply = (a, b) => {
  if (!a || !b || a.table !== b.table || a.numbers.length !== b.numbers.length) return false;
  for (let i = 0; i < a.numbers.length; ++i) if (a.numbers[i] !== b.numbers[i]) return false;
  return true;
};

// The reply's items: `key` tells apart what is drawn (kind and name), `same` compares all.
// A picture comes with the raster to draw it from (step, rw x rh pixels); a text with its
// lines, where the first goes and the gap to the next, its outline's reach (0: none), how far
// its ink reaches past its box, its alignment and whether it fits.
const split = new Map();  // a text's lines as sent -> the lines, each split once
function linesOf(sent) {
  let lines = split.get(sent);
  if (!lines) {
    if (split.size > 4096) split.clear();
    lines = sent.split('\n').slice(0, -1);
    split.set(sent, lines);
  }
  return lines;
}
export function itemsOf(reply) {
  const n = reply.numbers, items = [];
  for (let o = HEAD; o < n.length; o += FIELDS) {
    const picture = n[o] === 0;
    const item = {n, o, key: n[o] * 1e7 + n[o + 1], picture, name: reply.names[n[o + 1]], extra: n[o + 2],
      x: n[o + 3], y: n[o + 4], w: n[o + 5], h: n[o + 6], rot: n[o + 7],
      r: n[o + 8], g: n[o + 9], b: n[o + 10], a: n[o + 11], visible: n[o + 11] > 0, box: undefined};
    if (picture) Object.assign(item, {step: n[o + 12], rw: n[o + 13], rh: n[o + 14]});
    else if (n[o + 5] || n[o + 6]) {
      Object.assign(item, {lines: linesOf(reply.names[n[o + 12]]), first: n[o + 13],
        gap: n[o + 14], outline: n[o + 15], ink: n[o + 16], align: n[o + 17], fits: n[o + 18] === 1});
    }
    items.push(item);
  }
  return items;
}

export function same(p, q) {
  if (p.key !== q.key) return false;
  for (let k = 2; k < FIELDS; ++k) if (p.n[p.o + k] !== q.n[q.o + k]) return false;
  return true;
}
