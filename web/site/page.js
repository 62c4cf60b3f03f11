// The page around the demo: start screen, canvas, console panel, keys, Web
// Audio and the deterministic mode's record.  This module ties the parts
// together; the program (taluvern.js and taluvern.wasm) calls in through
// Module.page, made here (see page_bridge.h).
//   page_record.js      what the page has seen (window.taluvern), made before the modules run
//   page_parameters.js  the page's parameters (in its URL)
//   page_picture.js     the frame and its area, drawn by page_webgl.js or page_canvas.js
//   page_detail.js      the detail's control and its art
//   page_motion.js      the motion's control
//   page_clock.js       the visible time
//   page_audio.js       the music through Web Audio
//   page_keys.js        keys and taps
//   page_steps.js       the runs and their steps
//   page_load.js        loading the program (with page_fetch.js)
import { readOptions } from './page_parameters.js';
import { makePicture } from './page_picture.js';
import { makeDetail } from './page_detail.js';
import { makeMotion } from './page_motion.js';
import { makeVisibleClock } from './page_clock.js';
import { makeAudio } from './page_audio.js';
import { touchOnly, listenForKeys } from './page_keys.js';
import { makeSteps } from './page_steps.js';
import { loadProgram } from './page_load.js';

// What the parts share, given to each as they are made.
const { options, notes } = readOptions(window.location.search);
const shared = {
  options,                           // the page's parameters (page_parameters.js)
  notes,                             // the parameters it ignored, as said in the console panel
  deterministic: options.fps > 0,    // the capture's virtual clock, not real time
  // The page's elements; screen is replaced by a fresh canvas when the renderer changes.
  element: {
    stage: document.getElementById('stage'),
    screen: document.getElementById('screen'),
    console: document.getElementById('console'),
    start: document.getElementById('start'),
    startNote: document.getElementById('start-note'),
    startPrompt: document.getElementById('start-prompt'),
    again: document.getElementById('again'),
    controls: document.getElementById('controls'),
    retry: document.getElementById('retry'),
    fullscreen: document.getElementById('fullscreen'),
    detail: document.getElementById('detail'),
    detailStatus: document.getElementById('detail-status'),
    motion: document.getElementById('motion'),
  },
  record: window.taluvern,           // what the page has seen (page_record.js)
};
const { element, record } = shared;
record.options = options;
record.parameterNotes = notes;

function reportError(text) {
  record.errors.push(text);
}
window.addEventListener('error', function (event) { reportError(String(event.message)); });
window.addEventListener('unhandledrejection', function (event) { reportError(String(event.reason)); });

// The program's Module: what the program is given, and once its runtime is
// ready, its calls (_web_...), memory and files.
const program = {
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
};

const visibleTimeMs = makeVisibleClock();
const picture = makePicture(shared);
const detail = makeDetail(shared, program);
const motion = makeMotion(shared, program);
window.addEventListener('resize', function () {
  picture.place();
  detail.followSharp();
});
const audio = makeAudio(options.sound);
record.audio = audio.seen;
record.visibleTimeMs = visibleTimeMs;
const steps = makeSteps(shared, { program, picture, detail, motion, visibleTimeMs, reportError });

function toHex(buffer) {
  return Array.from(new Uint8Array(buffer), function (b) { return b.toString(16).padStart(2, '0'); }).join('');
}

// The page's calls for the program (page_bridge.js).
program.page = {
  visibleTimeMs: visibleTimeMs,
  showPicture: function (indices, colours, present, pictureWidth, pictureHeight) {
    picture.keep(indices, colours, pictureWidth, pictureHeight);
    steps.drawSoon();
    if (!present) return;
    // The first present covers the console lines the graphics screen had.
    if (!element.console.hidden) element.console.hidden = true;
    const run = steps.currentRun();
    if (shared.deterministic) return;
    run.presents += 1;
    run.presentMs.push(visibleTimeMs());
    if (run.firstPresentMs === null && record.gestureMs !== null) {
      run.firstPresentMs = performance.now() - record.gestureMs;
    }
  },
  setGraphicsMode: function (graphics) {
    element.screen.hidden = !graphics;
    element.console.hidden = false;
    if (!graphics) picture.clear();
  },
  consolePrint: function (text) {
    steps.currentRun().console.push(text);
    element.console.textContent += text;
  },
  peekKey: steps.peekKey,
  dropKey: steps.dropKey,
  audioOpen: function (rate) {
    if (!audio.open(rate)) return false;
    steps.currentRun().audioRate = audio.outputRate();
    return true;
  },
  audioClose: audio.close,
  audioQueuedSeconds: audio.queuedSeconds,
  audioQueue: audio.queue,
  recordFrame: function (pixels, number) {
    const run = steps.currentRun();
    run.presents = number + 1;
    if (options.record) run.frameDigests.push(crypto.subtle.digest('SHA-256', pixels.slice()).then(toHex));
  },
  recordPalette: function (palette) { steps.currentRun().palettes.push(Array.from(palette)); },
  recordMusic: function (samples) {
    if (options.record) steps.currentRun().music.push(samples.slice());
  },
  detailChanged: function (k, changed) {
    const run = steps.currentRun();
    run.detailChanges.push({ detail: k, changed: changed, afterPresent: run.presents });
    detail.changed(k, changed);
  },
  motionChanged: function (smooth) {
    const run = steps.currentRun();
    run.motionChanges.push({ motion: smooth ? 'smooth' : 'original', afterPresent: run.presents });
    motion.changed(smooth);
  },
  exit: function (status) {
    steps.currentRun().status = status;
    record.state = 'stopped';
  },
};

// The start gesture (a key, a click or a tap), on the start screen or after a run.
function gesture() {
  if (record.state === 'start' || record.state === 'over') {
    record.gestureMs = performance.now();
    steps.start();
  }
}
listenForKeys(shared, { press: steps.press, gesture });
element.start.addEventListener('click', gesture);
element.again.addEventListener('click', gesture);

element.fullscreen.hidden = typeof element.stage.requestFullscreen !== 'function';
element.fullscreen.addEventListener('click', function () {
  if (document.fullscreenElement) document.exitFullscreen();
  else element.stage.requestFullscreen().catch(function () {});
});

function unsupported(text) {
  record.state = 'unsupported';
  element.startPrompt.textContent = text;
  element.start.style.cursor = 'default';
}

picture.place();
detail.showChoice();
if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
  unsupported('This browser cannot run the demo: it has no WebAssembly (or it is turned off).');
} else {
  const endWord = touchOnly ? 'a tap' : 'a key';
  const startNotes = notes.slice();
  if (!audio.available) {
    startNotes.push('This browser has no Web Audio: the demo runs without music, and only ' + endWord + ' ends it.');
  } else if (!options.sound) {
    startNotes.push('Sound is off: only ' + endWord + ' ends the demo.');
  }
  element.startNote.textContent = startNotes.join(' ');

  program.onRuntimeInitialized = function () {
    if (shared.deterministic) {
      // No sound to wait for a gesture for; the run starts at the detail
      // asked for once its art is here (or at 1 when it failed).
      detail.programReady().then(steps.start);
      return;
    }
    detail.programReady();
    record.state = 'start';
    element.startPrompt.textContent = touchOnly ? 'Tap to start' : 'Press a key or click to start';
  };
  program.onAbort = function (what) {
    reportError('abort: ' + what);
    unsupported('The demo stopped with an error: ' + what);
  };
  window.Module = program;
  loadProgram(shared, program);
}
