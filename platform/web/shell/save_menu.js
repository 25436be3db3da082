// The page's own small menu for the saved game, opened by the game's button in the corner
// (game/frontend/CornerControls.h): Export shows it as a code to
// copy and offers it as a file; Import takes a code or such a file, shows what it holds and
// what it replaces, asks, then has the game put it in place and start again from the title.
// The game reads and checks the codes (game/services/save_code.h), so a code from the desktop
// works here and back. The game stands still while the menu is open.
//
// app.js hands it the game's calls once the game runs:
//   heartwoodSaveMenu({exportGame, readCode, importCode, hold, tell, say}) -> {open}
//     exportGame()      -> {code, holds, file}
//     readCode(text)    -> {ok, words}: what the code holds, or what is wrong with it
//     importCode(text)  -> 1 once the game holds it, saved, and has started again; 2 when it
//                          waits for the browser to take it; 0 for a bad code
//     hold(on)          stops or restarts the game's clock
//     tell(words)       the page's notice
(() => {
  'use strict';

  const FILE_NAME = 'heartwood-saved-game.txt';
  const LONGEST_FILE = 8192;  // bytes read of a chosen file; a save file is far smaller
  // Characters of a pasted text handed to the game: past the longest it reads, so a longer one is
  // still called too long, and short enough for the module's stack, which a text is copied onto.
  const LONGEST_TEXT = 2 * LONGEST_FILE;

  const STYLE = `
#saved-game {
  border: 0; border-radius: 1em; padding: .8em 1.2em; background: #FFFFEE; color: #665544;
  box-shadow: 0 4px 16px rgba(0, 0, 0, .35); width: min(92vw, 30em); max-height: 94vh;
  box-sizing: border-box; overflow: auto; font: 15px/1.35 Comfortaa, "Trebuchet MS", sans-serif;
  text-align: center;
}
#saved-game::backdrop { background: rgba(0, 0, 0, .45); }
#saved-game h2 { margin: 0 0 .3em; font-size: 1.25em; font-weight: normal; color: #B03A5B; }
#saved-game p { margin: .35em 0; }
#saved-game button {
  min-width: 44px; min-height: 44px; margin: .25em; padding: .3em 1.1em; border: 0;
  border-radius: 22px; background: #CC4466; color: #fff; font: inherit; cursor: pointer;
}
#saved-game button.quiet { background: #FFCCDD; color: #665544; }
#saved-game button:focus-visible { outline: 3px solid #665544; }
#saved-game .code {
  display: block; margin: .3em auto; padding: .3em .6em; border-radius: .4em; background: #fff;
  font: 1.2em/1.4 monospace; letter-spacing: .06em; -webkit-user-select: all; user-select: all;
  word-break: break-all;
}
#saved-game textarea {
  display: block; width: 100%; box-sizing: border-box; margin: .3em 0; padding: .3em .5em;
  border: 2px solid #FFCCDD; border-radius: .4em; font: 1.1em monospace; resize: none;
  -webkit-user-select: text; user-select: text; text-transform: uppercase;
}
#saved-game .problem { color: #B03040; min-height: 1.35em; }
#saved-game [hidden] { display: none; }
`;

  const MARKUP = `
<h2 id="saved-game-title">Your saved game</h2>
<section data-pane="choose">
  <p>Take your game to another phone or computer, or bring one here.</p>
  <button type="button" data-do="export">Export</button>
  <button type="button" data-do="import">Import</button>
</section>
<section data-pane="export" hidden>
  <p data-show="holds"></p>
  <p>Keep this code, or save it as a file, to play on elsewhere:</p>
  <output class="code" data-show="code"></output>
  <button type="button" data-do="copy">Copy</button>
  <button type="button" data-do="download">Save as a file</button>
  <p data-show="copied" role="status"></p>
</section>
<section data-pane="import" hidden>
  <label for="saved-game-code">Paste or type a code, or open a saved file:</label>
  <textarea id="saved-game-code" rows="2" spellcheck="false" autocomplete="off"
    autocapitalize="characters"></textarea>
  <input type="file" accept=".txt,text/plain" hidden>
  <button type="button" class="quiet" data-do="file">Open a file</button>
  <button type="button" data-do="check">Go on</button>
  <p class="problem" data-show="problem" role="alert"></p>
</section>
<section data-pane="confirm" hidden>
  <p>Your game now: <span data-show="now"></span></p>
  <p>The code holds: <span data-show="incoming"></span></p>
  <p>Replace your game with it? The game now is lost unless you exported it.</p>
  <button type="button" data-do="replace">Replace</button>
  <button type="button" class="quiet" data-do="import">Not now</button>
</section>
<button type="button" class="quiet" data-do="close">Close</button>
`;

  window.heartwoodSaveMenu = game => {
    const style = document.createElement('style');
    style.textContent = STYLE;
    document.head.append(style);

    // The menu's words in the language spoken (say: English -> words), set again at each open,
    // as the player may have chosen another language since.
    const say = game.say || (english => english);
    const dialog = document.createElement('dialog');
    dialog.id = 'saved-game';
    dialog.setAttribute('aria-labelledby', 'saved-game-title');
    dialog.innerHTML = MARKUP;
    const canvas = document.getElementById('game');
    canvas.after(dialog);

    const part = name => dialog.querySelector(`[data-show="${name}"]`);
    const written = [];  // each word of the markup, with its English
    for (const el of dialog.querySelectorAll('h2, p, button, label')) {
      for (const node of el.childNodes)
        if (node.nodeType === Node.TEXT_NODE && node.textContent.trim()) written.push([node, node.textContent]);
    }
    function speak() {
      for (const [node, english] of written) {
        const [, before, words, after] = english.match(/^(\s*)([\s\S]*?)(\s*)$/);
        node.textContent = before + say(words) + after;
      }
    }
    speak();
    const input = dialog.querySelector('textarea');
    const picker = dialog.querySelector('input[type=file]');
    let exported = null;

    function show(pane) {
      for (const section of dialog.querySelectorAll('[data-pane]')) section.hidden = section.dataset.pane !== pane;
      const first = dialog.querySelector(`[data-pane="${pane}"] textarea, [data-pane="${pane}"] button`);
      if (first) first.focus();
    }

    function open() {
      if (dialog.open) return;
      before = document.activeElement;
      tapBegun = false;
      speak();
      game.hold(true);
      part('problem').textContent = '';
      part('copied').textContent = '';
      show('choose');
      dialog.showModal();
    }
    // Closed, the focus goes back to where it was (the game's button in the accessible layer).
    let before = null;
    dialog.addEventListener('close', () => {
      game.hold(false);
      if (before && before.isConnected) before.focus();
    });
    // A tap on the dimmed page around the menu closes it, as on the game's popups (the
    // backdrop's taps come to the dialog itself, as do those on its own margin); not the tap
    // on the game's button that opened it, whose click comes after.
    let tapBegun = false;
    dialog.addEventListener('pointerdown', () => { tapBegun = true; });
    dialog.addEventListener('click', e => {
      if (e.target !== dialog || !tapBegun) return;
      const r = dialog.getBoundingClientRect();
      if (e.clientX < r.left || e.clientX > r.right || e.clientY < r.top || e.clientY > r.bottom) dialog.close();
    });
    let incoming = '';
    function check(pasted) {
      const text = pasted.slice(0, LONGEST_TEXT);
      const reading = game.readCode(text);
      if (!reading.ok) {
        part('problem').textContent = reading.words;
        return;
      }
      incoming = text;
      part('problem').textContent = '';
      part('now').textContent = game.exportGame().holds;
      part('incoming').textContent = reading.words;
      show('confirm');
    }

    const actions = {
      export() {
        exported = game.exportGame();
        part('holds').textContent = exported.holds;
        part('code').textContent = exported.code;
        part('copied').textContent = '';
        show('export');
      },
      import() {
        part('problem').textContent = '';
        show('import');
      },
      async copy() {
        try {
          await navigator.clipboard.writeText(exported.code);
          part('copied').textContent = say('Copied.');
        } catch (e) {
          getSelection().selectAllChildren(part('code'));
          part('copied').textContent = say('Hold the code to copy it.');
        }
      },
      download() {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([exported.file], {type: 'text/plain'}));
        link.download = FILE_NAME;
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      },
      file() { picker.click(); },
      check() { check(input.value); },
      replace() {
        const done = game.importCode(incoming);
        if (!done) {
          show('import');
          part('problem').textContent = game.readCode(incoming).words;
          return;
        }
        input.value = '';
        dialog.close();
        // Not back while the browser has not taken it: the store's refusal is what is said.
        game.tell(done === 1 ? say('Your saved game is back: %s.').replace('%s', part('incoming').textContent)
          : say('Your progress may not last: this browser is not saving it right now.'));
      },
      close() { dialog.close(); },
    };
    dialog.addEventListener('click', e => {
      const what = e.target.closest('[data-do]');
      if (what && actions[what.dataset.do]) actions[what.dataset.do]();
    });
    picker.addEventListener('change', async () => {
      const chosen = picker.files[0];
      picker.value = '';
      if (!chosen) return;
      try {
        input.value = await chosen.slice(0, LONGEST_FILE).text();
      } catch (e) {
        part('problem').textContent = say('That file cannot be read.');
        return;
      }
      check(input.value);
    });
    return {open};
  };
})();
