// The page's sound (tkSound): the game's clips played through WebAudio, once the player touched
// the page.
'use strict';

const tkSound = (() => {
  let audio = null;
  const buffers = [];  // by the game's clip index, made at a clip's first play
  return {
    // Browsers start sound only after the player touched the page.
    unlock() {
      if (audio || !running) return;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      audio = new Context();
      audio.resume();
    },
    // Clip `clip` of the game's sounds; the browser mixes clips that overlap.
    play(clip) {
      if (!audio || audio.state !== 'running') return;
      if (!buffers[clip]) {
        const at = Module._tk_sound_samples(clip, audio.sampleRate), n = Module._tk_sound_count();
        if (!at || n <= 0) return;
        const buffer = audio.createBuffer(1, n, audio.sampleRate);
        const data = buffer.getChannelData(0);
        for (let k = 0; k < n; ++k) data[k] = Module.HEAP16[(at >> 1) + k] / 32768;
        buffers[clip] = buffer;
      }
      const source = audio.createBufferSource();
      source.buffer = buffers[clip];
      source.connect(audio.destination);
      source.start();
    },
  };
})();
