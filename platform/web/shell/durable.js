// The saved game's lasting copy. localStorage stays the game's own (local_store.cpp reads and
// writes it at once), but the browser writes it to disk lazily, and a phone that kills the
// browser takes the last seconds of play with it. So every value storage took goes here too,
// into IndexedDB, in one transaction a task with strict durability: once it completes, the
// value is on the disk.
//
// Each try of the store carries a number, kept in localStorage ("heartwood.__seq") and beside
// each value here. At the start, before the game reads anything, the newer copy wins: this
// one's values are written back into localStorage when its number is higher; otherwise (also
// when it is empty, as on the first visit with a saved game from before) localStorage's saved
// game is copied here whole. Without IndexedDB, or when it refuses, localStorage alone stays.
const PREFIX = 'heartwood.', SEQ = PREFIX + '__seq', STORE = 'saved';

const answer = request => new Promise((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error);
});
const finished = t => new Promise((resolve, reject) => {
  t.oncomplete = resolve;
  t.onerror = t.onabort = () => reject(t.error || new Error('aborted'));
});

function open() {
  const asked = indexedDB.open('heartwood', 1);
  asked.onupgradeneeded = () => asked.result.createObjectStore(STORE);
  // A browser that never answers does not hold up the game.
  return Promise.race([answer(asked), new Promise((_, no) => setTimeout(() => no(new Error('no answer')), 3000))]);
}

// Reconciles the two copies; then the store's writer (Module.keep), or undefined without one.
export async function lastingCopy() {
  try {
    const db = await open();
    const read = db.transaction(STORE).objectStore(STORE);
    const [keys, records] = await Promise.all([answer(read.getAllKeys()), answer(read.getAll())]);
    const seq = Number(localStorage.getItem(SEQ)) || 0;
    const newest = records.reduce((n, r) => Math.max(n, r.seq), -1);
    const write = (entries, clear) => {
      const t = db.transaction(STORE, 'readwrite', {durability: 'strict'});
      const store = t.objectStore(STORE);
      if (clear) store.clear();
      for (const [key, value, at] of entries) store.put({value, seq: at}, key);
      return finished(t);
    };
    if (keys.length && newest > seq) {
      keys.forEach((key, i) => localStorage.setItem(PREFIX + key, String(records[i].value)));
      localStorage.setItem(SEQ, String(newest));
    } else {
      await write(Object.keys(localStorage).filter(k => k.startsWith(PREFIX) && !k.startsWith(PREFIX + '__'))
          .map(k => [k.slice(PREFIX.length), localStorage.getItem(k), seq]), true);
    }
    let batch = null;
    return (key, value, at) => {
      if (!batch) {
        batch = new Map();
        queueMicrotask(() => {
          const entries = [...batch].map(([k, [v, n]]) => [k, v, n]);
          batch = null;
          write(entries).catch(e => console.warn('heartwood: the lasting copy refused a save', e));
        });
      }
      batch.set(key, [value, at]);
    };
  } catch (e) {
    console.warn('heartwood: the saved game is kept in localStorage alone', e);
    return undefined;
  }
}
