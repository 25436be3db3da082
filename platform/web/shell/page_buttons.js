// The page's own buttons over the game: the sound toggle, and the saved game's menu left of it
// (save_menu.js makes that one). They keep with the heads-up's top right corner, turned with
// the canvas; the game says when something of its own lies over them.
const MUTE_KEY = 'heartwood-page.muted';  // the page's own setting, apart from the saved game
// Their centres by the top right corner, and their size, in canvas units.
const MUTE_CENTRE = [960, 672], MENU_CENTRE = [856, 672], PAGE_BUTTON_SIZE = 88;

// `art` maps a sprite name to its decoded picture; `sound` is the game's (sound.js).
export function pageButtons({screen, art, sound, say}) {
  const muteButton = document.getElementById('mute');
  const buttons = [{button: muteButton, centre: MUTE_CENTRE}];
  let api = null;
  let muted = false;
  try {
    muted = localStorage.getItem(MUTE_KEY) === '1';
  } catch (e) {
  }
  sound.mute(muted);

  // A picture of the art as a CSS image.
  const face = name => art.has(name) ? `url("${art.get(name).src}")` : 'none';
  const cornerPlace = centre => [centre[0] + screen.view.topRight[0], centre[1] + screen.view.topRight[1]];

  // Where the top right corner's heads-up goes on this screen, turned with the canvas.
  function place({button, centre}) {
    const {view} = screen;
    const [x, y] = cornerPlace(centre);
    const m = view.m;
    const cx = m[0] * x + m[2] * y + m[4], cy = m[1] * x + m[3] * y + m[5];
    const size = PAGE_BUTTON_SIZE * view.scale;
    Object.assign(button.style, {
      left: cx - size / 2 + 'px', top: cy - size / 2 + 'px', width: size + 'px', height: size + 'px',
      transform: view.turned ? 'rotate(90deg)' : '',
    });
  }

  function showMute() {
    muteButton.style.setProperty('--icon', face(muted ? 'icon_sound_off' : 'icon_sound_on'));
    muteButton.style.setProperty('--face', face('round_button'));
    muteButton.style.setProperty('--face-pressed', face('round_button_pressed'));
    muteButton.setAttribute('aria-pressed', String(muted));
    muteButton.setAttribute('aria-label', say(muted ? 'Sound off' : 'Sound on'));
  }

  // Whatever of the game takes taps where a page button sits (a popup's backdrop, say) is on
  // top of it: the button looks dimmed and lets the tap through to the game. On a wide screen
  // the corner can meet a popup's own buttons (its close button): there the button steps out
  // of sight, as the game draws the popup over it.
  function cover() {
    for (const {button, centre} of buttons) {
      const at = cornerPlace(centre);
      const covered = api.covered(...at) === 1;
      const under = covered && api.buttonIn(...at, PAGE_BUTTON_SIZE, PAGE_BUTTON_SIZE) === 1;
      if (button.disabled !== covered) button.disabled = covered;
      if (button.classList.contains('under') !== under) button.classList.toggle('under', under);
    }
  }

  // A tap counts on a page button only when it began there: a tap that closed a popup over it
  // must not land on the button the popup uncovered. Keys (a click with no pointer behind it)
  // always count.
  const tapsBegun = new WeakSet();
  document.addEventListener('pointerdown', e => {
    for (const {button} of buttons) {
      if (button.contains(e.target)) tapsBegun.add(button);
      else tapsBegun.delete(button);
    }
  }, true);
  function tapBeganOn(button, e) {
    const began = tapsBegun.has(button);
    tapsBegun.delete(button);
    return e.detail === 0 || began;
  }

  muteButton.addEventListener('click', e => {
    if (!tapBeganOn(muteButton, e)) return;
    muted = !muted;
    try {
      localStorage.setItem(MUTE_KEY, muted ? '1' : '0');
    } catch (e) {
    }
    sound.mute(muted);
    if (api) api.settingChanged('muted');
    showMute();
    sound.unlock();
  });

  return {
    face,
    tapBeganOn,
    cover,
    // The page's words changed: the toggle's name with them.
    showWords() {
      muteButton.setAttribute('aria-label', say('Sound'));
      if (api) showMute();
    },
    // The game runs: the toggle shows.
    started(gameApi) {
      api = gameApi;
      showMute();
      muteButton.style.display = 'block';
    },
    // The game's settings panel turned the sound on or off.
    settingChanged(key, value) {
      if (key !== 'muted') return;
      muted = Boolean(value);
      sound.mute(muted);
      showMute();
    },
    placeAll: () => buttons.forEach(place),
    addMenu(button) {
      buttons.push({button, centre: MENU_CENTRE});
      place(buttons[buttons.length - 1]);
    },
    all: () => buttons.map(b => b.button),
  };
}
