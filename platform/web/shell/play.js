// What the player does and when frames come: the pointer, the browser's back and Esc, and the
// frame loop, which stands still while the page is hidden or the page's menu is open.
// `frame(seconds)` plays and draws one frame; `pause()` goes with standing still.
const W = 1280, H = 720;
const LONGEST_FRAME = 0.1;  // seconds; a longer stall is not played as game time

export function play({canvas, sound, frame, pause}) {
  let api = null;

  // --- the pointer: the first finger down (or the mouse) until it lifts
  // Screen points go to the game as they are: its view maps them, turned or not. The
  // accessible layer's buttons lie over the controls; a touch or click on one is the canvas's,
  // through the same path (access.js ignores the click it makes).
  let finger = null;
  const at = e => [e.clientX, e.clientY];
  const layer = document.getElementById('access');
  function onPointerDown(e) {
    e.preventDefault();
    sound.unlock();
    if (finger !== null || !api) return;
    finger = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    api.pointerAt(0, ...at(e));
  }
  canvas.addEventListener('pointerdown', onPointerDown);
  layer.addEventListener('pointerdown', onPointerDown);
  canvas.addEventListener('pointermove', e => {
    if (!api || (finger === null ? e.pointerType !== 'mouse' : e.pointerId !== finger)) return;
    api.pointerAt(2, ...at(e));
  });
  canvas.addEventListener('pointerup', e => {
    sound.unlock();
    if (e.pointerId !== finger) return;
    finger = null;
    api.pointerAt(1, ...at(e));
  });
  // A touch the browser took over lifts off the canvas, so it clicks nothing.
  canvas.addEventListener('pointercancel', e => {
    if (e.pointerId !== finger) return;
    finger = null;
    api.pointer(1, -W, -H);
  });
  for (const type of ['dblclick', 'contextmenu', 'gesturestart', 'touchmove'])
    document.addEventListener(type, e => e.preventDefault(), {passive: false});

  // --- the back action: a phone's back gesture and the browser's back button
  // While the game has a use for back (anywhere past the title, or a popup over it) one
  // history entry of the page's own lies on top; going back from it is the game's back action,
  // and another is laid down while the game still wants back. On the bare title back is the
  // browser's again: the player leaves the page as they would any other.
  const BACK_ENTRY = {heartwood: 'back'};
  const onBackEntry = state => Boolean(state && state.heartwood === BACK_ENTRY.heartwood);
  let backEntry = onBackEntry(history.state);  // a reload keeps the entry it was on
  function keepBackEntry() {
    if (backEntry || !api.wantsBack()) return;
    history.pushState(BACK_ENTRY, '');
    backEntry = true;
  }
  window.addEventListener('popstate', e => {
    backEntry = onBackEntry(e.state);  // forward onto the entry again: nothing to do
    if (backEntry || !api) return;
    // The game went back to the bare title by itself: this back was meant for the browser.
    if (!api.wantsBack()) {
      history.back();
      return;
    }
    if (api.back() === 1) keepBackEntry();
  });
  // Esc, from the keyboard, is the same back action.
  document.addEventListener('keydown', e => {
    // While the page's menu is open its own dialog takes Esc.
    if (e.key !== 'Escape' || !api || held || !api.wantsBack()) return;
    e.preventDefault();
    api.back();
  });

  // --- the loop
  let frameRequest = 0;
  let last = null;
  let held = false;  // the page's menu is open: the game stands still
  let ended = false;  // the game moved to another tab: no frame comes again
  function tick(now) {
    frameRequest = requestAnimationFrame(tick);
    const seconds = last === null ? 0 : Math.min(Math.max((now - last) / 1000, 0), LONGEST_FRAME);
    last = now;
    frame(seconds);
    keepBackEntry();
  }
  function run() {
    if (document.hidden || held || ended) {
      pause();
      cancelAnimationFrame(frameRequest);
      frameRequest = 0;
      last = null;
      sound.pause();
    } else if (!frameRequest) {
      sound.resume();
      frameRequest = requestAnimationFrame(tick);
    }
  }

  return {
    // The game runs: frames come while the page is seen.
    start(gameApi) {
      api = gameApi;
      document.addEventListener('visibilitychange', run);
      run();
    },
    // Stops or restarts the game's clock.
    hold(on) {
      held = on;
      last = null;
      run();
    },
    // Stops the game's clock for good.
    end() {
      ended = true;
      run();
    },
  };
}
