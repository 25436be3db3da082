// The game's sound cues: asked for during a frame, played after it from clips the game makes
// (hw_clip), each made once. Browsers let sound start only from a tap.
export function gameSound() {
  let audio = null;
  let game = null;          // {api, heap} once the game runs
  const clips = new Map();  // name -> AudioBuffer, or null for a clip the game does not have
  const pending = [];       // cues asked for during the frame, played after it
  const listeners = [];     // told the name of each cue played
  let muted = false;

  // Every tap tries until sound may start.
  function unlock() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (!audio) audio = new Context();
    if (audio.state === 'suspended' && !document.hidden) audio.resume().catch(() => {});
  }

  function clip(name) {
    if (clips.has(name)) return clips.get(name);
    let buffer = null;
    const count = game.api.clip(name, audio.sampleRate);
    if (count > 0) {
      const first = game.api.clipSamples() >> 2;
      buffer = audio.createBuffer(1, count, audio.sampleRate);
      buffer.getChannelData(0).set(game.heap.HEAPF32.subarray(first, first + count));
    }
    clips.set(name, buffer);
    return buffer;
  }

  function playPending() {
    for (const name of pending.splice(0)) {
      if (muted || !audio || audio.state !== 'running') continue;
      const buffer = clip(name);
      if (!buffer) continue;
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start();
      for (const listener of listeners) listener(name);
    }
  }

  return {
    unlock,
    playPending,
    ask: name => pending.push(name),
    started: (api, heap) => { game = {api, heap}; },
    mute: on => { muted = on; },
    // While the game stands still, so does its sound.
    pause: () => { if (audio && audio.state === 'running') audio.suspend().catch(() => {}); },
    resume: () => { if (audio && audio.state === 'suspended') audio.resume().catch(() => {}); },
    onPlayed: listener => listeners.push(listener),
  };
}
