// The web page's numbers in a headless browser: what it downloads, the time
// from the start gesture to the first title frame, and over 20 s of
// animation at 960x720, for each renderer (WebGL and the 2D canvas): frames
// per second, the demo's main-thread time per frame and where it goes, the
// picture's drawing, and (in Chromium) how busy its main thread is.  With
// TALUVERN_CAPTURE set, the native capture's cost of the same frames and
// music for comparison (back to back, as the capture runs); with
// TALUVERN_BENCH_STEPS set (bench/native_steps.cpp), the native cost of the
// page's own steps, back to back and paced at 70 a second as the page runs.
// Goals: the demo's time per frame at most 3 times the native cost, the
// main thread busy at most 25 % of the time.
//
//   TALUVERN_SITE_DIR=build-web/site [TALUVERN_CAPTURE=.../taluvern-capture]
//     [TALUVERN_BENCH_STEPS=.../taluvern_bench_steps] node bench/web_page.mjs
//
// Headless Chromium has no graphics card: its WebGL runs in software
// (SwiftShader) in the GPU process, off the page's main thread.
//
// TALUVERN_BROWSER=firefox or webkit (under xvfb-run) measures another engine
// (tests/web/harness.mjs); the main thread's busy time and its trace are
// Chromium's only.  Firefox and WebKit round performance.now() to 1 ms, so
// their per-stretch medians read whole milliseconds (the sums still count).
//
// `--detail K --area WxH` measures only the animation, drawn at detail K
// (320K x 200K, its art fetched first) in a W x H page, e.g.
// `--detail 4 --area 1280x960`.
//
// Needs the Node.js packages of tests/web (npm ci there).
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startServer, launchBrowser, waitForState, run, engine } from '../tests/web/harness.mjs';

const argument = (name) => {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : undefined;
};
const detail = Number(argument('--detail') ?? 1);
const [areaWidth, areaHeight] = (argument('--area') ?? '960x720').split('x').map(Number);
if (!(Number.isInteger(detail) && detail >= 1 && detail <= 8) || !(areaWidth > 0 && areaHeight > 0)) {
  throw new Error('usage: node bench/web_page.mjs [--detail 1..8] [--area WxH]');
}
const animationOnly = argument('--detail') !== undefined || argument('--area') !== undefined;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
};

// The native program's cost of frames and their music: the capture of
// `frames` animation frames at 70 a second with the music only (median of 3).
async function nativeMsPerFrameOf(frames) {
  const dir = await mkdtemp(path.join(tmpdir(), 'taluvern-bench-'));
  const times = [];
  for (let attempt = 0; attempt < 3; ++attempt) {
    const started = performance.now();
    await run(process.env.TALUVERN_CAPTURE, ['--fps', '70', '--no-title', '--frames', String(frames),
      '--wav', path.join(dir, 'music.wav')]);
    times.push(performance.now() - started);
  }
  return median(times) / frames;
}
// The native steps, back to back and paced (the second run's, after a warm-up run).
async function nativeStepsMs() {
  let said = '';
  for (let attempt = 0; attempt < 2; ++attempt) said = (await run(process.env.TALUVERN_BENCH_STEPS, ['1500'])).stdout;
  const read = (what) => Number(new RegExp(`${what}: mean ([0-9.]+) ms`).exec(said)[1]);
  return { backToBack: read('back to back'), paced: read('paced at 70 a second') };
}
let nativeSteps = null;
if (process.env.TALUVERN_BENCH_STEPS) {
  nativeSteps = await nativeStepsMs();
  console.log(`native steps of the page's work (ticks, music, frame): back to back ${nativeSteps.backToBack.toFixed(3)} ms, ` +
              `paced at 70 a second ${nativeSteps.paced.toFixed(3)} ms per frame`);
}
const sameWorkFrames = 3000;
let nativeMsPerFrame = null;
if (process.env.TALUVERN_CAPTURE && !animationOnly) {
  nativeMsPerFrame = await nativeMsPerFrameOf(sameWorkFrames);
  console.log(`native capture, ${sameWorkFrames} animation frames at 70 a second with their music: ` +
              `${nativeMsPerFrame.toFixed(3)} ms per frame (median of 3, start-up included)`);
}

// The page's own script: its modules, page.js and page_*.js.
const pageModule = /\/page(_\w+)?\.js$/;

// The page's main thread in a Chromium trace: its top-level tasks' wall and
// CPU time (a machine busy with other work stretches the wall time only).
function mainThreadTime(trace) {
  const events = trace.traceEvents || trace;
  const mainThreads = new Set();
  for (const event of events) {
    if (event.ph === 'M' && event.name === 'thread_name' && event.args && event.args.name === 'CrRendererMain') {
      mainThreads.add(`${event.pid}:${event.tid}`);
    }
  }
  const perThread = new Map();
  for (const event of events) {
    if (event.ph !== 'X' || event.cat !== 'toplevel' || !mainThreads.has(`${event.pid}:${event.tid}`)) continue;
    const key = `${event.pid}:${event.tid}`;
    const sums = perThread.get(key) || { wallMs: 0, cpuMs: 0, first: Infinity, last: 0 };
    sums.wallMs += (event.dur || 0) / 1000;
    sums.cpuMs += (event.tdur || 0) / 1000;
    sums.first = Math.min(sums.first, event.ts);
    sums.last = Math.max(sums.last, event.ts + (event.dur || 0));
    perThread.set(key, sums);
  }
  let busiest = null;
  let busiestKey = null;
  for (const [key, sums] of perThread) {
    if (!busiest || sums.wallMs > busiest.wallMs) [busiest, busiestKey] = [sums, key];
  }
  if (!busiest) return null;
  // The CPU time of the page's script calls: the demo's stretches (resumed
  // from the page's message channel), the rest of the page's modules (page.js
  // and page_*.js) on the main thread (animation-frame callbacks, audio
  // events), and the drawing worker's.
  const script = { demoCpuMs: 0, demoCalls: 0, pageCpuMs: 0, workerCpuMs: 0 };
  for (const event of events) {
    if (event.ph !== 'X' || event.name !== 'FunctionCall') continue;
    const data = (event.args && event.args.data) || {};
    const url = String(data.url || '');
    const cpuMs = (event.tdur || 0) / 1000;
    if (url.startsWith('blob:')) {
      script.workerCpuMs += cpuMs;
    } else if (`${event.pid}:${event.tid}` === busiestKey && pageModule.test(url)) {
      if (data.functionName === 'step') {
        script.demoCpuMs += cpuMs;
        script.demoCalls += 1;
      } else {
        script.pageCpuMs += cpuMs;
      }
    }
  }
  return { wallMs: busiest.wallMs, cpuMs: busiest.cpuMs, spanMs: (busiest.last - busiest.first) / 1000, script };
}

const server = await startServer();
const browser = await launchBrowser();
try {
  // Download and start-up: a fresh page each time, started by a key.
  const startTimes = [];
  let download = null;
  for (let attempt = 0; attempt < (animationOnly ? 0 : 5); ++attempt) {
    const page = await browser.newPage();
    if (page.setCacheEnabled) await page.setCacheEnabled(false);  // WebDriver (WebKit) has no cache switch
    await page.setViewport({ width: 960, height: 720 });
    server.requests.length = 0;
    await page.goto(server.base, { waitUntil: 'load' });
    await waitForState(page, ['start']);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.taluvern.runs[0].firstPresentMs !== null, { polling: 10 });
    startTimes.push(await page.evaluate(() => window.taluvern.runs[0].firstPresentMs));
    download ??= server.requests.map((request) => ({ ...request }));
    await page.close();
  }
  if (download) {
    const total = download.reduce((sum, request) => sum + request.bytes, 0);
    console.log('download:');
    for (const request of download) console.log(`  ${request.path}  ${request.bytes} bytes`);
    console.log(`  total ${total} bytes (${(total / 1048576).toFixed(2)} MiB)`);
    console.log(`start gesture to first title frame: median ${median(startTimes).toFixed(0)} ms ` +
                `(${startTimes.map((ms) => ms.toFixed(0)).join(', ')})`);
  }

  // The same work in the page: the deterministic mode's frames and music,
  // as fast as it goes, without recording; the time of its steps per frame.
  if (!animationOnly) {
    const page = await browser.newPage();
    if (engine === 'chromium') await page.tracing.start({ categories: ['toplevel', '__metadata', 'devtools.timeline'] });
    await page.goto(server.base + `?fps=70&title=0&frames=${sameWorkFrames}`, { waitUntil: 'load' });
    await waitForState(page, ['over'], 600000);
    const main = engine === 'chromium'
      ? mainThreadTime(JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'))) : null;
    const work = await page.evaluate(() => {
      const run = window.taluvern.runs[0];
      return { presents: run.presents, ms: run.workMs.reduce((total, ms) => total + ms, 0) };
    });
    const perFrame = work.ms / work.presents;
    const timesNative = (ms) => (nativeMsPerFrame === null ? '' : `, ${(ms / nativeMsPerFrame).toFixed(1)} times the native`);
    console.log(`deterministic mode, ${work.presents} animation frames with their music: the time of the demo's ` +
                `steps ${perFrame.toFixed(3)} ms per frame` + timesNative(perFrame));
    if (main && main.script.demoCalls > 0) {
      const cpuPerFrame = main.script.demoCpuMs / work.presents;
      console.log(`  its CPU time in the trace ${cpuPerFrame.toFixed(3)} ms per frame` + timesNative(cpuPerFrame));
    }
    await page.close();
  }

  // 20 s of animation in real time (the title skipped), after 2 s to settle.
  const costsOf = () => {
    const run = window.taluvern.runs[0];
    const at = typeof Module._web_frame_costs === 'function' ? Module._web_frame_costs() >> 3 : null;
    const costs = at === null ? null : Array.from(Module.HEAPF64.subarray(at, at + 4));
    return { presents: run.presents, work: run.workMs.length, draw: run.drawMs.length, costs };
  };
  // WebGL asked for (headless Chromium draws it in software, where the page
  // by itself would take the 2D canvas; an engine without WebGL falls back to
  // the 2D canvas, as the renderer line says), then the 2D canvas.
  const chromium = engine === 'chromium';
  for (const renderer of ['webgl', '2d']) {
    const page = await browser.newPage();
    await page.setViewport({ width: areaWidth, height: areaHeight });
    await page.goto(server.base + `?title=0&detail=${detail}&webgl=` + (renderer === '2d' ? 0 : 1), { waitUntil: 'load' });
    await waitForState(page, ['start']);
    await page.waitForFunction((k) => window.taluvern.detail.applied === k, { polling: 50, timeout: 60000 }, detail);
    await page.keyboard.press('Space');
    await sleep(2000);
    if (chromium) await page.tracing.start({ categories: ['toplevel', '__metadata', 'devtools.timeline'] });
    const before = chromium ? await page.metrics() : null;
    const from = await page.evaluate(costsOf);
    await sleep(20000);
    const after = chromium ? await page.metrics() : null;
    const to = await page.evaluate(costsOf);
    const main = chromium ? mainThreadTime(JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'))) : null;
    const seen = await page.evaluate((start) => {
      const run = window.taluvern.runs[0];
      const times = run.presentMs.slice(start.presents);
      return {
        state: window.taluvern.state,
        renderer: (window.taluvern.renderer || '2d') + (window.taluvern.drawnInWorker ? ', drawn by a worker' : ''),
        seconds: (times[times.length - 1] - times[0]) / 1000,
        work: run.workMs.slice(start.work),
        draw: run.drawMs.slice(start.draw),
      };
    }, from);
    const presents = to.presents - from.presents;
    const sum = (values) => values.reduce((total, value) => total + value, 0);
    const perFrame = (ms) => `${(ms / presents).toFixed(3)} ms`;
    const workPerFrame = sum(seen.work) / presents;
    console.log(`animation in ${engine} at ${areaWidth}x${areaHeight}, detail ${detail}, 20 s in real time, ` +
                `renderer ${seen.renderer} (${seen.state}):`);
    console.log(`  ${presents} frames, ${(presents / seen.seconds).toFixed(1)} frames per second`);
    console.log(`  demo's main-thread time (its steps, each call timed whole): ${workPerFrame.toFixed(3)} ms per frame; ` +
                `per stretch median ${median(seen.work).toFixed(2)} ms, 95th percentile ${percentile(seen.work, 0.95).toFixed(2)} ms`);
    if (to.costs) {
      const part = (i) => to.costs[i] - from.costs[i];
      const known = part(0) + part(1) + part(2);
      console.log(`    scene and present ${perFrame(part(0))}, frame to the page ${perFrame(part(1))}, ` +
                  `music ${perFrame(part(2))}, rest (the calls in and out, the detail's check, the next deadline) ` +
                  `${perFrame(sum(seen.work) - known)}`);
      if (nativeMsPerFrame !== null) {
        console.log(`    ${(workPerFrame / nativeMsPerFrame).toFixed(1)} times the native capture's ${nativeMsPerFrame.toFixed(3)} ms (back to back)`);
      }
      if (nativeSteps !== null) {
        console.log(`    ${(workPerFrame / nativeSteps.paced).toFixed(1)} times the native steps paced as the page ` +
                    `(${nativeSteps.paced.toFixed(3)} ms), ${(workPerFrame / nativeSteps.backToBack).toFixed(1)} times them back to back`);
      }
    }
    console.log(`  picture drawing per drawn frame (palette look-up in the 2D renderer): mean ${(sum(seen.draw) / seen.draw.length).toFixed(3)} ms, ` +
                `95th percentile ${percentile(seen.draw, 0.95).toFixed(2)} ms`);
    if (chromium) {
      const busySeconds = after.TaskDuration - before.TaskDuration;
      console.log(`  main thread busy (Chromium's task time): ${(1000 * busySeconds / presents).toFixed(2)} ms ` +
                  `per frame, ${(100 * busySeconds / 20).toFixed(0)} % of the time`);
    }
    if (main) {
      console.log(`  main thread from the trace, ${(main.spanMs / 1000).toFixed(1)} s: tasks ${(100 * main.wallMs / main.spanMs).toFixed(0)} % ` +
                  `of the time, their CPU time ${(100 * main.cpuMs / main.spanMs).toFixed(0)} % ` +
                  `(${(main.cpuMs / presents).toFixed(2)} ms per frame; the rest of the tasks' time they waited for a core)`);
      // CPU time does not grow when other programs take the cores, as the
      // clock's time of the steps does.
      const cpu = main.script;
      const framesTraced = presents * main.spanMs / 20000;
      const perTraced = (ms) => `${(ms / framesTraced).toFixed(3)} ms`;
      console.log(`  CPU time per frame in the trace: the page's script on the main thread ${perTraced(cpu.demoCpuMs + cpu.pageCpuMs)}` +
                  (cpu.demoCalls > 0 ? ` (of it the demo's stretches ${perTraced(cpu.demoCpuMs)}` +
                    (nativeMsPerFrame === null ? '' : `, ${(cpu.demoCpuMs / framesTraced / nativeMsPerFrame).toFixed(1)} times the native`) + ')' : '') +
                  `, the drawing worker ${perTraced(cpu.workerCpuMs)}`);
    }
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
