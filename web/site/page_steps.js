// The runs and their steps: a run starts the program's web_run_begin, then
// each step (web_run_step) draws and presents one frame and says what to
// wait for before the next (web_run.h's WebWait): nothing, the next frame's
// deadline in visible time, or a key.  The picture is drawn once per
// animation frame at most, however fast presents come.
const wait = { nothing: 0, deadline: 1, key: 2, over: 3 };

// One run's record in window.taluvern.runs.
function newRun() {
  return {
    console: [],
    presents: 0,
    firstPresentMs: null,  // after the start gesture
    presentMs: [],         // visible time of each shown present (real time)
    workMs: [],            // main-thread time of each call into the demo (its start, then each step)
    drawMs: [],            // main-thread time of each enlarging and scaling of the picture
    frameDigests: [],      // deterministic with record=1: SHA-256 of each present, as promises
    palettes: [],          // deterministic: every uploaded palette
    music: [],             // deterministic with record=1: the music of each present
    keys: [],              // the demo keys it was given
    detail: 1,             // the detail it started at
    detailChanges: [],     // the detail changes in the run: { detail, changed, afterPresent }
    motion: 'original',    // the motion it started at
    motionChanges: [],     // the motion changes in the run: { motion, afterPresent }
    audioRate: 0,          // Hz of its Web Audio context; 0: no sound output
    status: null,
    screenshot: null,      // bytes of the screenshot it offered for download
  };
}

// The screenshot the program wrote, offered as a download.
function offerScreenshot(program, run) {
  const name = 'taluvern.tga';
  if (!program.FS.analyzePath('/' + name).exists) return;
  const bytes = program.FS.readFile('/' + name);
  program.FS.unlink('/' + name);
  run.screenshot = bytes;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
}

// The runs of `program` (the program's Module), recorded in record.runs;
// picture.draw() draws the frame kept, detail.forRun() and motion.forRun()
// give the detail and the motion a run starts at, visibleTimeMs() is the
// page's visible time.
export function makeSteps({ element, record, options, notes, deterministic },
                          { program, picture, detail, motion, visibleTimeMs, reportError }) {
  const keys = [];  // demo keys not read yet
  const stepChannel = new MessageChannel();
  let onRunOver = null;  // the running run's end, given its status

  function currentRun() {
    return record.runs.length > 0 ? record.runs[record.runs.length - 1] : null;
  }

  // Drawn in the animation frame the demo waits for, before it resumes, or
  // in one of its own when the demo's stretch of work ended without such a
  // wait.  (One request of an animation frame fewer per frame: in Chromium
  // the first request in a frame can hold the main thread for milliseconds.)
  let drawNeeded = false;
  let drawRequested = false;
  let waitRequested = false;
  function drawNow() {
    if (!drawNeeded) return;
    drawNeeded = false;
    const started = performance.now();
    picture.draw();
    const run = currentRun();
    if (run) run.drawMs.push(performance.now() - started);
  }
  function afterStretch() {
    if (!drawNeeded || drawRequested || waitRequested) return;
    drawRequested = true;
    window.requestAnimationFrame(function () {
      drawRequested = false;
      drawNow();
    });
  }

  // Each step's main-thread time, the call into the demo timed whole.
  function noteWork(began, ended) {
    const run = currentRun();
    if (run) run.workMs.push(ended - began);
  }
  function step() {
    const began = performance.now();
    let next;
    try {
      next = program._web_run_step();
    } catch (error) {
      runFailed(error);
      return;
    }
    noteWork(began, performance.now());
    afterStretch();
    waitFor(next);
  }
  function waitFor(next) {
    if (next === wait.over) {
      onRunOver(program._web_run_status());
    } else if (next === wait.nothing) {
      stepChannel.port2.postMessage(0);
    } else {
      waitRequested = true;
      window.requestAnimationFrame(function frameCame() {
        drawNow();
        const ready = next === wait.key ? keys.length > 0 : visibleTimeMs() >= program._web_step_due_ms();
        if (!ready) {
          window.requestAnimationFrame(frameCame);
          return;
        }
        waitRequested = false;
        // The demo goes on in a task of its own, right after this animation
        // frame: there its request of the next one costs Chromium's main
        // thread about 0.01 ms, inside an animation frame's callback 0.09 ms.
        stepChannel.port2.postMessage(0);
      });
    }
  }
  stepChannel.port1.onmessage = step;
  // The program's exit (platform_exit) or a fault inside a step.
  function runFailed(error) {
    if (record.state === 'stopped') return;  // the page's exit said so already
    reportError(String(error));
    record.state = 'stopped';
  }

  return {
    currentRun,
    // A new run, unless one is running; its first frame at once.
    start: function () {
      if (record.state === 'running') return;
      const startDetail = detail.forRun();
      const startSmooth = motion.forRun();
      keys.length = 0;
      record.runs.push(newRun());
      record.state = 'running';
      element.start.hidden = true;
      element.again.hidden = true;
      element.console.textContent = notes.map(function (note) { return note + '\n'; }).join('');
      element.console.hidden = false;
      const run = currentRun();
      const began = performance.now();
      run.detail = startDetail;
      run.motion = startSmooth ? 'smooth' : 'original';
      onRunOver = function (status) {
        run.status = status;
        offerScreenshot(program, run);
        record.state = 'over';
        element.again.hidden = false;
      };
      try {
        program._web_run_begin(options.fps, deterministic ? options.frames : -1, deterministic ? options.hold : -1,
                               options.title ? 0 : 1, startDetail, startSmooth);
      } catch (error) {
        runFailed(error);
        return;
      }
      noteWork(began, performance.now());
      step();  // the first frame at once
    },
    // A demo key for the running run.
    press: function (character) {
      keys.push(character);
      currentRun().keys.push(character);
    },
    peekKey: function () { return keys.length > 0 ? keys[0] : -1; },
    dropKey: function () { keys.shift(); },
    // The frame kept is drawn at the next chance (see drawNow).
    drawSoon: function () { drawNeeded = true; },
  };
}
