// The music: buffers of the player's samples queued back to back on a Web
// Audio context that runs at the player's own rate, suspended while the tab
// is in the background.
const AudioContextType = window.AudioContext || window.webkitAudioContext;

// `sound`: false when the page's parameters turned sound off.
export function makeAudio(sound) {
  const audio = { context: null, rate: 0, nextStart: 0, sources: new Set() };
  const available = typeof AudioContextType === 'function';  // the browser has Web Audio

  document.addEventListener('visibilitychange', function () {
    if (!audio.context) return;
    if (document.hidden) audio.context.suspend();
    else audio.context.resume();
  });

  function queuedSeconds() {
    if (!audio.context) return 0;
    return Math.max(0, audio.nextStart - audio.context.currentTime);
  }

  return {
    available,
    // Sound output for samples at `rate` Hz; false: none (the demo runs silent).
    open: function (rate) {
      if (!available || !sound) return false;
      try {
        audio.context = new AudioContextType({ sampleRate: rate });
      } catch (error) {
        try {
          audio.context = new AudioContextType();  // buffers at `rate` are then resampled by the browser
        } catch (error2) {
          audio.context = null;
          return false;
        }
      }
      audio.rate = rate;
      audio.nextStart = 0;
      if (document.hidden) audio.context.suspend();
      else audio.context.resume();
      return true;
    },
    close: function () {
      if (!audio.context) return;
      for (const node of audio.sources) node.stop();
      audio.sources.clear();
      audio.context.close();
      audio.context = null;
    },
    // The Hz the open output plays at (0: none open).
    outputRate: function () { return audio.context ? audio.context.sampleRate : 0; },
    queuedSeconds,
    // The two channels as Web Audio's samples (-1 to 1), made by the demo.
    queue: function (left, right) {
      const context = audio.context;
      if (!context) return;
      const frames = left.length;
      const buffer = context.createBuffer(2, frames, audio.rate);
      buffer.copyToChannel(left, 0);
      buffer.copyToChannel(right, 1);
      const node = context.createBufferSource();
      node.buffer = buffer;
      node.connect(context.destination);
      // A queue that ran dry starts again a little ahead of the output.
      const earliest = context.currentTime + 0.02;
      if (audio.nextStart < earliest) audio.nextStart = earliest;
      node.start(audio.nextStart);
      audio.nextStart += frames / audio.rate;
      audio.sources.add(node);
      node.onended = function () { audio.sources.delete(node); };
    },
    // For the page's record: the context's state and what is queued.
    seen: function () {
      return { state: audio.context ? audio.context.state : 'none', queuedSeconds: queuedSeconds() };
    },
  };
}
