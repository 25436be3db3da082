// The game's reply to a frame: numbers in its memory (platform/web/draw_wire.h), copied out,
// with names as indices into a table kept here and grown from hw_names.
const RS = '\x1e';  // a record end in the game's replies
const HEAD = 3, FIELDS = 12;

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
export function itemsOf(reply) {
  const n = reply.numbers, items = [];
  for (let o = HEAD; o < n.length; o += FIELDS) {
    const picture = n[o] === 0;
    items.push({n, o, key: n[o] * 1e7 + n[o + 1], picture, name: reply.names[n[o + 1]], extra: n[o + 2],
      x: n[o + 3], y: n[o + 4], w: n[o + 5], h: n[o + 6], rot: n[o + 7],
      r: n[o + 8], g: n[o + 9], b: n[o + 10], a: n[o + 11], visible: n[o + 11] > 0, box: undefined});
  }
  return items;
}

export function same(p, q) {
  if (p.key !== q.key) return false;
  for (let k = 2; k < FIELDS; ++k) if (p.n[p.o + k] !== q.n[q.o + k]) return false;
  return true;
}
