// The web page in the engine harness.mjs picks: start, exact pixels and music against
// the native capture, the song's end, the screenshot download, play again,
// the picture's layout, and browsers without WebAssembly or Web Audio.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFile, mkdtemp, readdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  startServer, launchBrowser, openPage, waitForState, nativeCapture, run, downloadFolder, cannot, cannotShow,
  expectedPicture,
} from './harness.mjs';

const expectedScreenshotProgram = process.env.TALUVERN_EXPECTED_SCREENSHOT;

let server;
let browser;
before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// No console error, and every request the page made was for its own files
// (or for a blob: address of its own origin: a script it made itself).
function assertCleanPage(opened) {
  assert.deepEqual(opened.problems, []);
  const ownBlobs = `blob:${new URL(server.base).origin}/`;
  for (const url of opened.urls) {
    assert.ok(url.startsWith(server.base) || url.startsWith(ownBlobs), `request outside the page: ${url}`);
  }
}

// The native capture's frames (as digests), palette and music for `args`.
const nativeRuns = new Map();
async function native(args) {
  const key = args.join(' ');
  if (!nativeRuns.has(key)) {
    const capture = await nativeCapture(args);
    const digests = [];
    for (const name of capture.frameNames) digests.push(sha256(await readFile(path.join(capture.dir, 'raw', name))));
    const palette = await readFile(path.join(capture.dir, 'raw', 'palette.raw'));
    const lastFrame = await readFile(path.join(capture.dir, 'raw', capture.frameNames[capture.frameNames.length - 1]));
    nativeRuns.set(key, { ...capture, digests, palette, lastFrame });
  }
  return nativeRuns.get(key);
}

// The samples of a WAV file's data chunk.
function wavSamples(bytes) {
  let at = 12;
  while (at + 8 <= bytes.length) {
    const id = bytes.toString('latin1', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === 'data') {
      const data = bytes.subarray(at + 8, at + 8 + size);
      return new Int16Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.length));
    }
    at += 8 + size + (size & 1);
  }
  throw new Error('no data chunk');
}

// What a finished deterministic run left on the page.
async function finishedRun(opened, runIndex = 0) {
  await waitForState(opened.page, ['over', 'stopped', 'unsupported'], 600000);
  return opened.page.evaluate(async (index) => {
    const record = window.taluvern;
    const runRecord = record.runs[index];
    const toBase64 = (bytes) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);
    };
    const music = runRecord.music;
    let frames = 0;
    for (const chunk of music) frames += chunk.length;
    const samples = new Int16Array(frames);
    let at = 0;
    for (const chunk of music) {
      samples.set(chunk, at);
      at += chunk.length;
    }
    return {
      state: record.state,
      errors: record.errors,
      status: runRecord.status,
      presents: runRecord.presents,
      digests: await Promise.all(runRecord.frameDigests),
      palettes: runRecord.palettes,
      console: runRecord.console,
      music: toBase64(new Uint8Array(samples.buffer)),
      picture: toBase64(record.picture()),
      detail: { run: runRecord.detail, applied: record.detail.applied, failures: record.detail.failures },
    };
  }, runIndex);
}

function decodeSamples(base64) {
  const bytes = Buffer.from(base64, 'base64');
  return new Int16Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
}

function firstDifference(a, b) {
  const length = Math.min(a.length, b.length);
  for (let i = 0; i < length; ++i) if (a[i] !== b[i]) return i;
  return a.length === b.length ? -1 : length;
}

test('the page starts on a key, which is not a demo key, and shows the title on the canvas', async () => {
  const opened = await openPage(browser, server, '');
  await waitForState(opened.page, ['start']);
  const prompt = await opened.page.$eval('#start', (element) => !element.hidden && element.textContent);
  assert.match(prompt, /press a key or click to start/i);
  assert.match(prompt, /demo/i);

  await opened.page.keyboard.press('Space');
  await waitForState(opened.page, ['running']);
  // The title's first line turns from the background's cyan ramp (0..127)
  // into the red ramp (128..255) once its level passes 256: 2 s in.
  await opened.page.waitForFunction(() => {
    const run = window.taluvern.runs[0];
    if (run.presents < 2) return false;
    const address = Module._web_visible_frame();
    return Module.HEAPU8.subarray(address, address + 64000).some((index) => index >= 128);
  }, { timeout: 30000, polling: 100 });
  const shown = await opened.page.evaluate(() => {
    const record = window.taluvern;
    const frame = Module._web_visible_frame();
    const palette = Module._web_demo_palette();
    return {
      state: record.state,
      keys: record.runs[0].keys,
      audioRate: record.runs[0].audioRate,
      console: record.runs[0].console,
      frame: Array.from(Module.HEAPU8.subarray(frame, frame + 64000)),
      palette: Array.from(Module.HEAPU8.subarray(palette, palette + 768)),
      picture: Array.from(record.picture()),
      canvasShown: !document.getElementById('screen').hidden,
    };
  });
  assert.equal(shown.state, 'running');
  assert.equal(shown.audioRate, 44100, 'the music is not played at the player\'s own rate');
  assert.deepEqual(shown.keys, [], 'the start key reached the demo');
  assert.deepEqual(shown.console, ['Please wait.\n', 'Starting demo animation\n']);
  assert.ok(shown.canvasShown);
  assert.equal(firstDifference(shown.picture, expectedPicture(shown.frame, shown.palette)), -1,
    'the canvas differs from the visible frame through the palette');

  // Any key ends the title and the animation; then the credits and "play again".
  await opened.page.keyboard.press('x');
  await waitForState(opened.page, ['over'], 30000);
  const end = await opened.page.evaluate(() => ({
    console: window.taluvern.runs[0].console,
    again: !document.getElementById('again').hidden,
    panel: document.getElementById('console').textContent,
  }));
  assert.equal(end.console[2], 'Demo animation is over\n');
  assert.equal(end.console.length, 3 + 13);
  assert.ok(end.again);
  assert.match(end.panel, /TALU VERN[\s\S]*talu\.vern@example\.org$/);
  assertCleanPage(opened);
  await opened.page.close();
});

// Deterministic runs against the native capture with the same options.
const exactCases = [
  { name: '600 title frames at 70 per second', query: '?fps=70&frames=600', args: ['--fps', '70', '--frames', '600'] },
  {
    name: '1000 animation frames at 70 per second',
    query: '?fps=70&frames=1000&title=0',
    args: ['--fps', '70', '--frames', '1000', '--no-title'],
  },
  {
    name: '400 animation frames at 24 per second',
    query: '?fps=24&frames=400&title=0',
    args: ['--fps', '24', '--frames', '400', '--no-title'],
  },
  // The demo drawn at 2 and 4 times its detail: the page fetches that
  // detail's art and gives the capture's frames of 640x400 and 1280x800.
  ...[2, 4].flatMap((detail) => [
    {
      name: `300 title frames at detail ${detail}`,
      query: `?fps=70&frames=300&detail=${detail}`,
      args: ['--fps', '70', '--frames', '300', '--detail', String(detail)],
      detail,
    },
    {
      name: `300 animation frames at detail ${detail}`,
      query: `?fps=70&frames=300&title=0&detail=${detail}`,
      args: ['--fps', '70', '--frames', '300', '--no-title', '--detail', String(detail)],
      detail,
    },
  ]),
  // Smooth motion: each frame at its own moment, 64 n / F ticks.
  {
    name: 'smooth: 200 title frames at 60 per second',
    query: '?fps=60&frames=200&motion=smooth',
    args: ['--fps', '60', '--frames', '200', '--motion', 'smooth'],
  },
  {
    name: 'smooth: 200 animation frames at 60 per second',
    query: '?fps=60&frames=200&title=0&motion=smooth',
    args: ['--fps', '60', '--frames', '200', '--no-title', '--motion', 'smooth'],
  },
  {
    name: 'smooth: 100 animation frames at 144 per second at detail 2',
    query: '?fps=144&frames=100&title=0&detail=2&motion=smooth',
    args: ['--fps', '144', '--frames', '100', '--no-title', '--detail', '2', '--motion', 'smooth'],
    detail: 2,
  },
  {
    name: 'smooth: 40 animation frames at 60 per second at detail 4',
    query: '?fps=60&frames=40&title=0&detail=4&motion=smooth',
    args: ['--fps', '60', '--frames', '40', '--no-title', '--detail', '4', '--motion', 'smooth'],
    detail: 4,
  },
];
const pageRuns = new Map();

for (const exact of exactCases) {
  test(`deterministic mode: ${exact.name} equal the native capture's screens and palette`, async () => {
    const opened = await openPage(browser, server, exact.query + '&record=1');
    const page = await finishedRun(opened);
    pageRuns.set(exact.query, page);
    const expected = await native(exact.args);
    assert.equal(page.state, 'over');
    assert.equal(page.status, 0);
    assert.equal(page.digests.length, expected.digests.length);
    const firstBad = page.digests.findIndex((digest, i) => digest !== expected.digests[i]);
    assert.equal(firstBad, -1, `frame ${firstBad} differs from the native capture's`);
    assert.equal(page.palettes.length, 1);
    assert.deepEqual(Buffer.from(page.palettes[0]), expected.palette);
    const picture = Buffer.from(page.picture, 'base64');
    assert.equal(firstDifference(picture, expectedPicture(expected.lastFrame, expected.palette)), -1,
      'the canvas does not show the last frame through the palette');
    const detail = exact.detail ?? 1;
    assert.equal(expected.lastFrame.length, 64000 * detail * detail);
    assert.deepEqual(page.detail, { run: detail, applied: detail, failures: [] });
    assertCleanPage(opened);
    await opened.page.close();
  });
}

// The motion switched in a deterministic run at 60 frames a second: to
// smooth after present 100, back to the original after present 170, by the
// control's own call.  The fish's drawn position moves on from frame to
// frame by no more than the ticks between them allow (2.5 units a tick, at
// most two ticks a frame at 60 a second), across both switches too.
test('switching the motion in a run keeps the fish\'s path without a jump', async () => {
  const page = await browser.newPage();
  // Around each step of the run: the fish's position after it, and the
  // switches, asked for once the run has shown presents 100 and 170.
  await page.evaluateOnNewDocument(() => {
    let program;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => program,
      set: (value) => {
        program = value;
        let step;
        Object.defineProperty(program, '_web_run_step', {
          configurable: true,
          get: () => function () {
            const next = step();
            const run = window.taluvern.runs[0];
            const at = program._web_fish_position() >> 2;
            window.fishPath.push({ presents: run.presents, position: Array.from(program.HEAP32.subarray(at, at + 3)) });
            const switchTo = { 100: 1, 170: 0 }[run.presents];
            if (switchTo !== undefined && !window.switched.includes(run.presents)) {
              window.switched.push(run.presents);
              program._web_request_motion(switchTo);
            }
            return next;
          },
          set: (inner) => { step = inner; },
        });
      },
    });
    window.fishPath = [];
    window.switched = [];
  });
  const opened = { page, problems: [], urls: [] };
  page.on('console', (message) => { if (message.type() === 'error') opened.problems.push(message.text()); });
  await page.goto(`${server.base}?fps=60&frames=240&title=0`, { waitUntil: 'load' });
  await waitForState(page, ['over'], 120000);
  const seen = await page.evaluate(() => ({
    path: window.fishPath,
    changes: window.taluvern.runs[0].motionChanges,
    running: window.taluvern.motion.running,
    errors: window.taluvern.errors,
  }));
  assert.deepEqual(seen.errors, []);
  assert.deepEqual(seen.changes, [{ motion: 'smooth', afterPresent: 101 }, { motion: 'original', afterPresent: 171 }]);
  assert.equal(seen.running, 'original');
  // One position per shown frame, in order.
  const path = seen.path.filter((entry, i) => i === 0 || entry.presents !== seen.path[i - 1].presents);
  assert.ok(path.length >= 230, `${path.length} frames seen`);
  const unit = 65536;
  let largest = 0;
  let largestAt = 0;
  for (let i = 1; i < path.length; ++i) {
    const [a, b] = [path[i - 1].position, path[i].position];
    const step = Math.hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]) / unit;
    if (step > largest) [largest, largestAt] = [step, path[i].presents];
  }
  assert.ok(largest > 0, 'the fish stands still');
  assert.ok(largest <= 2 * 2.5 + 0.01, `the fish jumps ${largest} units at present ${largestAt}`);
  await page.close();
});

test('music: the first 10 s the page renders equal the native capture\'s samples', async () => {
  const exact = exactCases[1];
  const page = pageRuns.get(exact.query) ?? await finishedRun(await openPage(browser, server, exact.query + '&record=1'));
  const expected = wavSamples(await readFile(path.join((await native(exact.args)).dir, 'music.wav')));
  const samples = decodeSamples(page.music);
  const tenSeconds = 10 * 44100 * 2;
  assert.ok(samples.length >= tenSeconds && expected.length >= tenSeconds);
  let differing = 0;
  let largest = 0;
  let loud = 0;
  for (let i = 0; i < tenSeconds; ++i) {
    const difference = Math.abs(samples[i] - expected[i]);
    if (difference !== 0) differing += 1;
    largest = Math.max(largest, difference);
    if (Math.abs(expected[i]) > 1000) loud += 1;
  }
  assert.ok(loud > 10000, 'the native capture has hardly any music to compare with');
  assert.equal(differing, 0, `${differing} samples differ, by at most ${largest}`);
});

test('the song\'s end ends a deterministic run at the native capture\'s frame', async () => {
  const query = '?fps=10&title=0';
  const opened = await openPage(browser, server, query);
  await waitForState(opened.page, ['over', 'stopped'], 600000);
  const page = await opened.page.evaluate(() => ({
    state: window.taluvern.state, presents: window.taluvern.runs[0].presents, status: window.taluvern.runs[0].status,
  }));
  const wav = path.join(await mkdtemp(path.join(tmpdir(), 'taluvern-song-')), 'music.wav');
  const { stderr } = await run(process.env.TALUVERN_CAPTURE, ['--fps', '10', '--no-title', '--wav', wav]);
  const nativePresents = Number(/(\d+) frames at 10 per second/.exec(stderr)[1]);
  assert.ok(nativePresents > 10 * 200, `the song ended after ${nativePresents} frames at 10 a second`);
  assert.equal(page.state, 'over');
  assert.equal(page.status, 0);
  assert.equal(page.presents, nativePresents);
  assertCleanPage(opened);
  await opened.page.close();
});

test('"s" after the title downloads taluvern.tga equal to the native screenshot of that frame', async () => {
  const hold = 200;
  const opened = await openPage(browser, server, `?fps=70&title=0&hold=${hold}`);
  const downloads = await downloadFolder(opened.page);
  await opened.page.waitForFunction((n) => window.taluvern.runs.length > 0 && window.taluvern.runs[0].presents === n,
    { timeout: 120000, polling: 50 }, hold);
  await opened.page.keyboard.press('s');
  await waitForState(opened.page, ['over'], 30000);
  let names = [];
  for (let tries = 0; tries < 100 && !names.includes('taluvern.tga'); ++tries) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    names = await readdir(downloads);
  }
  assert.deepEqual(names, ['taluvern.tga']);
  const downloaded = await readFile(path.join(downloads, 'taluvern.tga'));

  const expected = await native(['--fps', '70', '--frames', String(hold), '--no-title']);
  const frame = path.join(expected.dir, 'raw', expected.frameNames[hold - 1]);
  const expectedFile = path.join(expected.dir, 'expected.tga');
  await run(expectedScreenshotProgram, [frame, path.join(expected.dir, 'raw', 'palette.raw'), expectedFile]);
  const wanted = await readFile(expectedFile);
  assert.equal(downloaded.length, 192018);
  assert.deepEqual(downloaded.subarray(0, 18), wanted.subarray(0, 18));
  assert.equal(firstDifference(downloaded, wanted), -1, 'the pixels differ from the native screenshot');
  assertCleanPage(opened);
  await opened.page.close();
});

test('"play again" after a finished run gives the same frames, palette and music as the first run', async () => {
  // At 7 frames a second the title ends after about 520 frames: both parts run.
  const query = '?fps=7&frames=700&record=1';
  const opened = await openPage(browser, server, query);
  const first = await finishedRun(opened, 0);
  await opened.page.click('#again');
  const second = await finishedRun(opened, 1);
  const expected = await native(['--fps', '7', '--frames', '700']);
  assert.equal(first.digests.length, 700);
  assert.deepEqual(first.digests, expected.digests, 'the first run differs from the native capture');
  assert.deepEqual(second.digests, first.digests);
  assert.deepEqual(second.palettes, first.palettes);
  assert.equal(second.music, first.music);
  assert.deepEqual(second.console, first.console);
  assertCleanPage(opened);
  await opened.page.close();
});

test('the picture fills the largest centred 4:3 area, enlarged by whole pixels first', async (t) => {
  // Device pixels: the area, then the whole-pixel enlargement it is stepped down from.
  const cases = [
    { viewport: { width: 960, height: 720 }, area: [0, 0, 960, 720], enlarged: [960, 800] },
    { viewport: { width: 1000, height: 700 }, area: [33, 0, 933, 700], enlarged: [960, 800] },
    { viewport: { width: 800, height: 900 }, area: [0, 150, 800, 600], enlarged: [960, 600] },
    { viewport: { width: 320, height: 240 }, area: [0, 0, 320, 240], enlarged: [320, 400] },
    { viewport: { width: 640, height: 480, deviceScaleFactor: 2 }, area: [0, 0, 1280, 960], enlarged: [1280, 1000] },
  ];
  const opened = await openPage(browser, server, '?fps=70&frames=5&title=0');
  await waitForState(opened.page, ['over']);
  for (const { viewport, area, enlarged } of cases) {
    const skip = cannotShow(viewport);
    if (skip) {
      await t.test(JSON.stringify(viewport), { skip }, () => {});
      continue;
    }
    await opened.page.setViewport(viewport);
    await opened.page.waitForFunction((w) => window.taluvern.layout.width === w, { timeout: 5000 }, area[2]);
    // A canvas drawn by a worker takes its new size when the worker has drawn
    // into it: a moment later.  Waited for here, checked below.
    await opened.page.waitForFunction((w, h) => {
      const canvas = document.getElementById('screen');
      return canvas.width === w && canvas.height === h;
    }, { timeout: 5000 }, area[2], area[3]).catch(() => {});
    const seen = await opened.page.evaluate(() => {
      const layout = window.taluvern.layout;
      const canvas = document.getElementById('screen');
      const style = canvas.style;
      const ratio = window.devicePixelRatio;
      return {
        area: [layout.x, layout.y, layout.width, layout.height],
        enlarged: [layout.enlargedWidth, layout.enlargedHeight],
        canvas: [canvas.width, canvas.height],
        box: [style.left, style.top, style.width, style.height].map((css) => Math.round(parseFloat(css) * ratio)),
      };
    });
    assert.deepEqual(seen.area, area, JSON.stringify(viewport));
    assert.deepEqual(seen.enlarged, enlarged, JSON.stringify(viewport));
    assert.deepEqual(seen.canvas, area.slice(2), JSON.stringify(viewport));
    assert.deepEqual(seen.box, area, JSON.stringify(viewport));
  }
  await opened.page.close();
});

test('keys reach the demo as the characters a PC keyboard gave; a modifier alone is no key', async () => {
  const cases = [
    { key: 'a', expected: [97] },
    { key: 'S', shiftKey: true, expected: [83] },
    { key: '5', expected: [53] },
    { key: ' ', expected: [32] },
    { key: 'Enter', expected: [13] },
    { key: 'Escape', expected: [27] },
    { key: 'Backspace', expected: [8] },
    { key: 'Tab', expected: [9] },
    { key: 'c', ctrlKey: true, expected: [3] },
    { key: 'F2', expected: [0] },
    { key: 'ArrowLeft', expected: [0] },
    { key: 'Shift', shiftKey: true, expected: [] },
    { key: 'Control', ctrlKey: true, expected: [] },
  ];
  // Held after the first frame: every key of the table arrives before the demo reads one.
  const opened = await openPage(browser, server, '?fps=70&title=0&hold=1');
  await opened.page.waitForFunction(() => window.taluvern.runs.length > 0 && window.taluvern.runs[0].presents === 1,
    { timeout: 30000, polling: 50 });
  const seen = await opened.page.evaluate((table) => table.map(({ expected, ...init }) => {
    const keys = window.taluvern.runs[0].keys;
    const before = keys.length;
    window.dispatchEvent(new KeyboardEvent('keydown', init));
    return keys.slice(before);
  }), cases);
  cases.forEach(({ key, expected }, i) => assert.deepEqual(seen[i], expected, `key ${key}`));
  await waitForState(opened.page, ['over']);
  assertCleanPage(opened);
  await opened.page.close();
});

test('the fullscreen button puts the picture\'s stage in full screen and takes it back', async () => {
  const opened = await openPage(browser, server, '?fps=70&frames=5&title=0');
  await waitForState(opened.page, ['over']);
  await opened.page.click('#fullscreen');
  // WebKit animates the change: on a busy machine it can take seconds.
  await opened.page.waitForFunction(() => document.fullscreenElement?.id === 'stage', { timeout: 20000 });
  await opened.page.click('#fullscreen');
  await opened.page.waitForFunction(() => document.fullscreenElement === null, { timeout: 20000 });
  assertCleanPage(opened);
  await opened.page.close();
});

test('without WebAssembly the page says so; without Web Audio the demo runs silently until a key', async () => {
  const noWasm = await browser.newPage();
  await noWasm.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await noWasm.goto(server.base, { waitUntil: 'load' });
  await waitForState(noWasm, ['unsupported']);
  const said = await noWasm.$eval('#start', (element) => !element.hidden && element.textContent);
  assert.match(said, /no WebAssembly/);
  await noWasm.close();

  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    delete window.AudioContext;
    delete window.webkitAudioContext;
  });
  await page.goto(server.base, { waitUntil: 'load' });
  await waitForState(page, ['start']);
  assert.match(await page.$eval('#start-note', (element) => element.textContent), /no Web Audio/);
  await page.click('#start');
  await page.waitForFunction(() => window.taluvern.runs[0].presents >= 10, { timeout: 30000 });
  const silent = await page.evaluate(() => ({ state: window.taluvern.state, rate: window.taluvern.runs[0].audioRate }));
  assert.deepEqual(silent, { state: 'running', rate: 0 });
  await page.keyboard.press('Escape');
  await waitForState(page, ['over'], 30000);
  assert.deepEqual(await page.evaluate(() => window.taluvern.errors), []);
  await page.close();
});

test('a tab in the background pauses: no frames, no music, and no ticks to catch up when it comes back', async (t) => {
  const opened = await openPage(browser, server, '?title=0');
  const { page } = opened;
  await waitForState(page, ['start']);
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.taluvern.runs[0].presents >= 20, { timeout: 30000 });
  const clock = () => page.evaluate(() => ({
    hidden: document.hidden,
    presents: window.taluvern.runs[0].presents,
    ticks: Module._web_tick_count(),
    visibleMs: window.taluvern.visibleTimeMs(),
    audio: window.taluvern.audio(),
  }));
  const shown = await clock();
  const shownAt = Date.now();

  const other = await browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden, { timeout: 10000 });
  const hidden = await clock();
  // Firefox may still show one frame that was on its way when the tab was hidden.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const settled = await clock();
  assert.ok(settled.presents - hidden.presents <= 1, `${settled.presents - hidden.presents} frames after hiding`);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const stillHidden = await clock();
  assert.equal(stillHidden.presents, settled.presents, 'frames went on in the background');

  await page.bringToFront();
  await page.waitForFunction((n) => window.taluvern.runs[0].presents >= n + 10, { timeout: 10000 }, stillHidden.presents);
  const back = await clock();
  const wallMs = Date.now() - shownAt;
  const visibleMs = back.visibleMs - shown.visibleMs;
  assert.ok(visibleMs < wallMs - 2500, `visible time ${visibleMs} ms of ${wallMs} ms counted the hidden time`);
  // 64 ticks a second of visible time; a few more for the frames in flight.
  assert.ok(back.ticks - shown.ticks <= (visibleMs * 64) / 1000 + 4,
    `${back.ticks - shown.ticks} ticks in ${visibleMs} ms of visible time`);
  await t.test('the music stops in the background and comes back without a backlog', { skip: cannot.sound }, () => {
    assert.equal(shown.audio.state, 'running');
    assert.equal(stillHidden.audio.state, 'suspended', 'the music went on in the background');
    assert.equal(back.audio.state, 'running');
    assert.ok(back.audio.queuedSeconds < 0.5, `${back.audio.queuedSeconds} s of music queued`);
  });
  assertCleanPage(opened);
  await other.close();
  await page.close();
});
