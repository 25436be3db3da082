// One tab plays the saved game at a time, as one copy of the desktop game does. The tab that
// plays holds the browser's lock on the game for as long as it plays. A tab opened beside it
// waits on the loading screen, saying the game is open in another tab, until the player asks
// to play there; it then asks the playing tab to let go, which stops at once, writes what was
// still waiting to be written and nothing more, lets the lock go and says the game moved.
// Only then does the new tab start the game and read the saved game, so no tab ever writes
// over what another wrote. A tab that does not let go in time (frozen in the background) has
// the lock taken from it, and stops without writing. Without the browser's locks every tab
// plays, as before there were any.
const LOCK = 'heartwood-game';
const LET_GO_WAIT = 3000;  // ms a playing tab has to let go before the lock is taken from it
const TAKE_KEY = 'heartwood-page.take';  // in sessionStorage: this tab asked to play here
const GOING_WAIT = 300;  // ms to wait before a tab that finds the lock held says so

// `say` gives the page's words; `stop(written)` is the page's own: the game stops for good in
// this tab, writing what waits first when `written` is true.
export function oneTab({say, stop}) {
  const locks = navigator.locks;
  const channel = 'BroadcastChannel' in window ? new BroadcastChannel(LOCK) : null;
  const loading = document.getElementById('loading');
  const button = document.getElementById('take');
  let letGo = null;  // lets go of the lock while this tab holds it
  let playing = false;

  // True once this tab holds the lock, false if it did not get it (not free, or asked no more).
  function hold(options) {
    return new Promise(resolve => {
      let granted = false;
      locks.request(LOCK, options, lock => {
        if (!lock) return resolve(false);
        granted = true;
        resolve(true);
        return new Promise(release => { letGo = release; });
      }).catch(() => granted ? moved(false) : resolve(false));  // taken from it, or not asked
    });
  }

  // The loading screen with `words` and the button to play here, which waits for a press.
  function offer(words) {
    loading.hidden = false;
    loading.style.display = '';
    loading.classList.add('elsewhere');
    loading.setAttribute('role', 'alertdialog');
    loading.setAttribute('aria-label', words);
    document.getElementById('status').textContent = words;
    button.textContent = say('Play here');
    button.hidden = false;
    button.focus();
    return new Promise(resolve => { button.onclick = resolve; });
  }

  async function takeOver() {
    const asking = new AbortController();
    const timer = setTimeout(() => asking.abort(), LET_GO_WAIT);
    if (channel) channel.postMessage('let go');
    const given = await hold({signal: asking.signal});
    clearTimeout(timer);
    if (!given) await hold({steal: true});
  }

  // Stops this tab's game for good; `written`: it let go when asked, having written what waited.
  function moved(written) {
    if (!playing) return;
    playing = false;
    letGo = null;
    stop(written);
    offer(say('Heartwood moved to another tab.')).then(() => {
      sessionStorage.setItem(TAKE_KEY, '1');
      location.reload();
    });
  }

  // The page goes: the lock goes with it at once. One kept by the browser to be shown again
  // (back and forward) starts again, as it may have been played elsewhere meanwhile.
  window.addEventListener('pagehide', () => { if (letGo) letGo(); });
  window.addEventListener('pageshow', e => { if (e.persisted) location.reload(); });

  if (channel) {
    channel.onmessage = e => {
      if (e.data !== 'let go' || !letGo || !playing) return;
      const release = letGo;
      moved(true);
      release();
    };
  }

  return {
    // Resolves once this tab may play: at once when no other tab plays, else once the player
    // has asked to play here and the other tab has let go.
    async take() {
      if (!locks) return;
      let asked = false;
      try {
        asked = sessionStorage.getItem(TAKE_KEY) === '1';
        sessionStorage.removeItem(TAKE_KEY);
      } catch (e) {
      }
      // A tab reloaded may meet the lock its last page held for a moment as that page goes.
      const free = () => hold({ifAvailable: true});
      if (asked) {
        await takeOver();
      } else if (!await free() &&
                 !await new Promise(r => setTimeout(r, GOING_WAIT)).then(free)) {
        await offer(say('Heartwood is open in another tab.'));
        button.hidden = true;
        await takeOver();
      }
      button.hidden = true;
      loading.classList.remove('elsewhere');
      loading.setAttribute('role', 'progressbar');
      loading.setAttribute('aria-label', say('Loading Heartwood'));
      document.getElementById('status').textContent = say('Loading…');
      playing = true;
    },
  };
}
