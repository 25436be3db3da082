// The saved game, as far as the page goes: what the player is told when the browser will not
// keep it, asking the browser to keep it, the page's menu for it (save_menu.js) and, in
// developer mode, the record of play as files.
const RETRY_SAVE = 5000;  // ms between tries of the saved game while the browser refuses it
const US = '\x1f';  // a field end in the game's replies

export function savedGame({say}) {
  let api = null;
  const notice = document.getElementById('notice');
  let noticeTimer = 0, retryTimer = 0;
  notice.addEventListener('click', () => { notice.hidden = true; });
  function tell(words, ms) {
    notice.textContent = words;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, ms);
  }

  // The game tries again with every save; between saves the page asks it now and then, and
  // before the page goes away, so freed space is used even when the player does nothing.
  let ended = false;  // the game moved to another tab: this one keeps nothing any more
  function saving(ok, detail) {
    if (ended) return;
    clearInterval(retryTimer);
    retryTimer = 0;
    if (ok) {
      console.info('heartwood: the browser stores the saved game again; everything is saved');
      tell(say('Your progress is being saved again.'), 4000);
      return;
    }
    console.warn('heartwood: the browser refuses to store the saved game (' + (detail || 'no storage') +
        '); the game keeps it in memory and tries again with every save');
    tell(say('Your progress may not last: this browser is not saving it right now.'), 10000);
    retryTimer = setInterval(() => api && api.save(), RETRY_SAVE);
  }
  const saveNow = () => { if (api && retryTimer) api.save(); };

  // A browser may clear a site's storage when space runs short (and some after days without
  // a visit); once the player has progress, the page asks it to keep the saved game. The
  // browser decides, often without asking the player; the answer goes to the console.
  let keepAsked = false;
  function askToKeep() {
    if (keepAsked || !navigator.storage || !navigator.storage.persist) return;
    keepAsked = true;
    navigator.storage.persisted()
        .then(kept => kept || navigator.storage.persist())
        .then(kept => console.info(kept ? 'heartwood: the browser keeps the saved game until it is cleared by hand'
            : 'heartwood: the browser may clear the saved game when it runs short of space'))
        .catch(e => console.warn('heartwood: cannot ask the browser to keep the saved game', e));
  }

  // The page's menu for the saved game (save_menu.js): the game makes and reads the codes, and
  // its button opens it. `hold(on)` stops the game's clock.
  let menu = null;
  function offerMenu(hold) {
    if (!window.heartwoodSaveMenu) return;
    const fields = s => s.split(US);
    menu = window.heartwoodSaveMenu({
      exportGame: () => {
        const [code, holds, file] = fields(api.exportGame());
        return {code, holds, file};
      },
      readCode: text => {
        const [ok, words] = fields(api.readCode(String(text)));
        return {ok: ok === '1', words};
      },
      // 1: in play and saved; 2: in play, but waiting for the browser to take it.
      importCode: text => api.importCode(String(text)),
      hold,
      tell: words => tell(words, 6000),
      say,
    });
  }

  // Developer mode (?dev=1): what was played so far, as a script the headless runner plays
  // again (`heartwood --headless --script heartwood-replay.hws`), and its trace, as files.
  function offerReplay() {
    const bar = document.createElement('div');
    bar.id = 'replay';
    // In the bottom-left corner, which the stage leaves free, clear of its developer buttons.
    bar.style.cssText = 'position:fixed;left:6px;bottom:6px;z-index:2;display:flex;flex-direction:column;gap:4px';
    const save = (label, file, contents) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = label;
      b.style.cssText = 'font:12px sans-serif;padding:3px 6px;border-radius:6px;border:1px solid #665544;background:#FFFFEE';
      b.addEventListener('click', () => {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([contents()], {type: 'text/plain'}));
        link.download = file;
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
      });
      bar.append(b);
    };
    save('Save replay', 'heartwood-replay.hws', () => api.replay());
    save('Save trace', 'heartwood.trace', () => api.trace());
    document.body.append(bar);
  }

  return {
    saving,
    askToKeep,
    // The game stopped for good in this tab: nothing is tried again, nothing more is said.
    end() {
      ended = true;
      clearInterval(retryTimer);
      retryTimer = 0;
      notice.hidden = true;
      const menu = document.getElementById('saved-game');
      if (menu && menu.open) menu.close();
    },
    // The game runs: its saved game is kept before the page goes away.
    // The game's saved-game button was pressed.
    openMenu() {
      if (menu) menu.open();
    },
    started(gameApi, {hold, developer}) {
      api = gameApi;
      if (developer) offerReplay();
      offerMenu(hold);
      document.addEventListener('visibilitychange', () => { if (document.hidden) saveNow(); });
      window.addEventListener('pagehide', saveNow);
    },
  };
}
