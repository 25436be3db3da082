// The accessible layer over the canvas. The game says, after each frame it changes, which of
// its controls a tap could press now, what they are called, where they are, what dialog is open
// with its words and what the heads-up says (hw_access); this builds real elements from it:
// a button over each control, where a finger exploring the screen finds it, inside a dialog
// when one is open, and a polite live region for what the game announces (hw_announce).
//   taps      a touch or click on a button is the canvas's: the page hands it to the game as a
//             pointer, once, as before, and the click it makes here is let go; a screen
//             reader's activation or a key press, with no pointer going down, clicks the
//             button, which presses the control through the game (hw_press)
//   keyboard  Tab and Shift+Tab move the page's focus over the buttons in reading order, drawn
//             as a ring round the control; Enter or Space press it; Esc is the game's back
//   focus     the game keeps it (game/access/access.h): a dialog that opens takes it in, one
//             that closes gives it back; the layer follows while the focus is in it
// The page hands in its one canvas-to-page mapping, so the layer sits wherever the canvas does.
(() => {
  'use strict';

  const RS = '\x1e', US = '\x1f';

  function createAccessLayer({api, toPage}) {
    const layer = document.getElementById('access');
    const status = layer.querySelector('.status');
    const said = layer.querySelector('.said');
    const stage = layer.querySelector('.stage');
    const dialog = layer.querySelector('[role="dialog"]');
    const dialogName = dialog.querySelector('h2');
    const dialogWords = dialog.querySelector('.words');
    const dialogControls = dialog.querySelector('.controls');
    const buttons = new Map();  // control id -> its button
    let controls = [];          // the last view's, for placing again
    let shownWords = '';        // the dialog's words as last written
    let inLayer = false;        // the page's focus is on one of the layer's buttons
    let pointerAt = -Infinity;  // when a pointer last went down or up, in ms
    const TAP_CLICK = 800;      // a click this soon after is that pointer's own

    layer.addEventListener('focusin', e => {
      inLayer = true;
      const id = e.target.dataset && e.target.dataset.id;
      if (id) api.focus(Number(id));
    });
    // The focus leaving for the page's own controls, or a tap on the canvas: the layer lets it.
    document.addEventListener('focusin', e => { if (!layer.contains(e.target)) inLayer = false; });
    document.addEventListener('pointerdown', () => {
      inLayer = false;
      pointerAt = performance.now();
    }, true);
    document.addEventListener('pointerup', () => { pointerAt = performance.now(); }, true);

    function button(id) {
      let b = buttons.get(id);
      if (!b) {
        b = document.createElement('button');
        b.type = 'button';
        b.dataset.id = id;
        b.appendChild(document.createElement('span'));
        b.addEventListener('click', e => {
          if (e.detail > 0 && performance.now() - pointerAt < TAP_CLICK) return;  // the game had it
          api.press(Number(id));
        });
        buttons.set(id, b);
      }
      return b;
    }

    // Over the control where it is drawn, the view turned or not.
    function place(b, c) {
      const [x0, y0] = toPage(c.x - c.w / 2, c.y - c.h / 2), [x1, y1] = toPage(c.x + c.w / 2, c.y + c.h / 2);
      Object.assign(b.style, {left: Math.min(x0, x1) + 'px', top: Math.min(y0, y1) + 'px',
        width: Math.abs(x1 - x0) + 'px', height: Math.abs(y1 - y0) + 'px'});
    }

    // Puts `wanted` into `box` in this order, moving only what is out of place.
    function arrange(box, wanted) {
      wanted.forEach((b, i) => {
        if (box.children[i] !== b) box.insertBefore(b, box.children[i] || null);
      });
      while (box.children.length > wanted.length) box.lastElementChild.remove();
    }

    function update(reply) {
      const records = reply.split(RS).filter(Boolean).map(r => r.split(US));
      const [head, ...rest] = records;
      const [statusText, dialogTitle, words, focusId] = head;
      controls = rest.map(([id, name, x, y, w, h, inDialog]) =>
        ({id, name, x: Number(x), y: Number(y), w: Number(w), h: Number(h), inDialog: inDialog === '1'}));
      const before = document.activeElement;
      const shown = new Set(controls.map(c => c.id));
      for (const [id, b] of buttons) if (!shown.has(id)) { b.remove(); buttons.delete(id); }
      for (const c of controls) {
        const b = button(c.id);
        if (b.firstChild.textContent !== c.name) b.firstChild.textContent = c.name;
        place(b, c);
      }
      const open = Boolean(dialogTitle);
      dialog.hidden = !open;
      if (dialogName.textContent !== dialogTitle) dialogName.textContent = dialogTitle;
      if (words !== shownWords) {  // moving hearts change the view each frame, not the words
        shownWords = words;
        dialogWords.textContent = '';
        for (const line of words ? words.split('\n') : []) {
          const p = document.createElement('p');
          p.textContent = line;
          dialogWords.appendChild(p);
        }
      }
      // Modal while nothing outside it can be pressed (the first story leaves the upgrade).
      const outside = controls.filter(c => !(open && c.inDialog));
      dialog.setAttribute('aria-modal', String(open && outside.length === 0));
      arrange(dialogControls, controls.filter(c => open && c.inDialog).map(c => buttons.get(c.id)));
      arrange(stage, outside.map(c => buttons.get(c.id)));
      if (status.textContent !== statusText) status.textContent = statusText;
      // Moving a focused button blurs it; the game's focus says where it should be.
      const target = focusId !== '0' ? buttons.get(focusId) : null;
      if (inLayer && target && document.activeElement !== target) target.focus({preventScroll: true});
      else if (inLayer && before && before.isConnected && document.activeElement !== before)
        before.focus({preventScroll: true});
    }

    return {
      // After a frame: the view when it changed, and what to say.
      frame() {
        const reply = api.access();
        if (reply) update(reply);
        const lines = api.announce();
        if (lines) said.textContent = lines.split(RS).filter(Boolean).join(' ');
      },
      // The canvas moved or changed size.
      place() {
        for (const c of controls) place(buttons.get(c.id), c);
      },
    };
  }

  window.createAccessLayer = createAccessLayer;
})();
