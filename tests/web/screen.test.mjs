// The page as a person sees it: which element is on top over the picture's
// area before, during and after a run, at a desktop and a phone size; the
// console's lines and "Play again" after the run; a touch screen's taps; the
// pixels of a held frame in a screenshot; loading and its failure; bad page
// parameters.
//
// Only page.evaluate, page.waitForFunction, page.keyboard.press,
// page.mouse.click, page.screenshot, page.setViewport and
// page.touchscreen.tap are used on a page, so that every engine's driver
// can run this file.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer, request as httpRequest } from 'node:http';
import { readFile, rm } from 'node:fs/promises';
import { inflateSync } from 'node:zlib';
import path from 'node:path';
import {
  startServer, launchBrowser, openPage, waitForState, nativeCapture, cannot, cannotShow, touchScreenBrowser,
  expectedPicture, widenDac, siteDir,
} from './harness.mjs';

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

const sizes = [
  { name: 'desktop', viewport: { width: 1280, height: 800 } },
  { name: 'phone', viewport: { width: 390, height: 844 } },
];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The element on top at a 9x9 grid of points spread over the picture's area
// (CSS pixels, 2 px inside its edges), named by the page part it belongs to.
async function onTopOverPicture(page) {
  return page.evaluate(() => {
    const layout = window.taluvern.layout;
    const ratio = window.devicePixelRatio || 1;
    const left = layout.x / ratio;
    const top = layout.y / ratio;
    const width = layout.width / ratio;
    const height = layout.height / ratio;
    const controls = document.getElementById('controls').getBoundingClientRect();
    const points = [];
    for (let row = 0; row < 9; ++row) {
      for (let column = 0; column < 9; ++column) {
        const x = left + 2 + (width - 4) * column / 8;
        const y = top + 2 + (height - 4) * row / 8;
        const element = document.elementFromPoint(x, y);
        const part = element && element.closest('#start, #screen, #console, #controls, #stage');
        const inControls = x >= controls.left && x <= controls.right && y >= controls.top && y <= controls.bottom;
        points.push({ x: Math.round(x), y: Math.round(y), part: part ? part.id : String(element), inControls });
      }
    }
    return { points, controls: [controls.left, controls.top, controls.width, controls.height], area: [left, top, width, height] };
  });
}

// What did not show `part` (outside the small buttons where `controls` is allowed).
function notOnTop(seen, part) {
  return seen.points.filter((point) => point.part !== part && !(point.inControls && point.part === 'controls'))
    .map((point) => `${point.x},${point.y}: ${point.part}`);
}

// The console panel's lines of text (their middle points) and "Play again",
// with what is on top at each.
async function consoleAndAgainOnTop(page) {
  return page.evaluate(() => {
    const panel = document.getElementById('console');
    const lines = [];
    const walker = document.createTreeWalker(panel, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const rect of range.getClientRects()) {
        if (rect.width < 1 || rect.height < 1) continue;
        const x = rect.left + Math.min(rect.width / 2, 20);
        const y = rect.top + rect.height / 2;
        if (x < 0 || y < 0 || x >= window.innerWidth || y >= window.innerHeight) continue;
        const element = document.elementFromPoint(x, y);
        const part = element && element.closest('#start, #screen, #console, #controls, #stage');
        lines.push({ x: Math.round(x), y: Math.round(y), part: part ? part.id : String(element) });
      }
    }
    const again = document.getElementById('again').getBoundingClientRect();
    const x = again.left + again.width / 2;
    const y = again.top + again.height / 2;
    const element = document.elementFromPoint(x, y);
    return { lines, again: { x, y, width: again.width, id: element ? element.id : null } };
  });
}

for (const { name, viewport } of sizes) {
  test(`${name} ${viewport.width}x${viewport.height}: the start screen, then only the picture, then the console and "Play again" on top`,
    { skip: cannotShow(viewport) }, async () => {
    const opened = await openPage(browser, server, '?title=0', viewport);
    const { page } = opened;
    await waitForState(page, ['start']);

    // Before: the start screen over the whole area, its prompt readable.
    const beforeRun = await onTopOverPicture(page);
    assert.deepEqual(beforeRun.points.filter((point) => point.part !== 'start' && !point.inControls)
      .map((point) => `${point.x},${point.y}: ${point.part}`), [], 'the start screen is not on top before the run');

    // During: the canvas everywhere but the small buttons in their corner.
    await page.keyboard.press(' ');
    await page.waitForFunction(() => window.taluvern.runs.length > 0 && window.taluvern.runs[0].presents >= 10,
      { timeout: 30000, polling: 50 });
    const during = await onTopOverPicture(page);
    assert.deepEqual(notOnTop(during, 'screen'), [], 'something covers the picture during the run');
    const [controlsLeft, controlsTop, controlsWidth, controlsHeight] = during.controls;
    const [areaLeft, areaTop, areaWidth, areaHeight] = during.area;
    assert.ok(controlsWidth * controlsHeight < 0.1 * areaWidth * areaHeight,
      `the buttons cover ${controlsWidth}x${controlsHeight} of a ${areaWidth}x${areaHeight} picture`);
    assert.ok(controlsLeft + controlsWidth > viewport.width - 40 && controlsTop + controlsHeight > viewport.height - 40,
      'the buttons are not in the bottom right corner');
    assert.ok(during.points.filter((point) => point.part === 'screen').length > 70, 'the canvas is hardly on top');

    // After: the console's lines and "Play again" on top and usable.
    await page.keyboard.press('x');
    await waitForState(page, ['over'], 30000);
    const afterRun = await consoleAndAgainOnTop(page);
    assert.ok(afterRun.lines.length >= 10, `only ${afterRun.lines.length} console lines on screen`);
    assert.deepEqual(afterRun.lines.filter((line) => line.part !== 'console').map((line) => `${line.x},${line.y}: ${line.part}`),
      [], 'console lines are covered after the run');
    assert.equal(afterRun.again.id, 'again', '"Play again" is covered after the run');
    const atRest = await onTopOverPicture(page);
    assert.deepEqual(atRest.points.filter((point) => point.part === 'start'), [], 'the start screen came back');

    await page.mouse.click(afterRun.again.x, afterRun.again.y);
    await page.waitForFunction(() => window.taluvern.runs.length === 2 && window.taluvern.runs[1].presents >= 5,
      { timeout: 30000, polling: 50 });
    const again = await onTopOverPicture(page);
    assert.deepEqual(notOnTop(again, 'screen'), [], 'something covers the picture in the second run');
    await page.keyboard.press('Escape');
    await waitForState(page, ['over'], 30000);
    assert.deepEqual(opened.problems, []);
  });
}

// An engine whose driver cannot emulate a touch screen skips this test.
const touchViewport = { width: 390, height: 844, hasTouch: true, isMobile: true };
test('a touch screen: "Tap to start", and a tap on the picture ends the run as a key does',
  { skip: cannotShow(touchViewport) }, async () => {
    const viewport = touchViewport;
    const touch = await touchScreenBrowser(browser);
    try {
      const opened = await openPage(touch.browser, server, '', viewport);
      const { page } = opened;
      await waitForState(page, ['start']);
      const start = await page.evaluate(() => ({
        touch: window.matchMedia('(hover: none) and (pointer: coarse)').matches,
        prompt: document.getElementById('start-prompt').textContent,
      }));
      assert.ok(start.touch, 'the emulated touch screen is not seen as one');
      assert.equal(start.prompt, 'Tap to start');
      await page.touchscreen.tap(195, 422);
      await page.waitForFunction(() => window.taluvern.runs.length > 0 && window.taluvern.runs[0].presents >= 10,
        { timeout: 30000, polling: 50 });
      assert.deepEqual(await page.evaluate(() => window.taluvern.runs[0].keys), [], 'the starting tap reached the demo');
      // As any key: one tap ends the title and the animation.
      await page.touchscreen.tap(100, 400);
      await waitForState(page, ['over'], 30000);
      const end = await page.evaluate(() => ({
        console: window.taluvern.runs[0].console,
        keys: window.taluvern.runs[0].keys,
      }));
      assert.equal(end.console[2], 'Demo animation is over\n');
      assert.deepEqual(end.keys, [27]);
      assert.deepEqual(opened.problems, []);
    } finally {
      await touch.close();
    }
  });

// ---- The page's own pixels.

// RGBA of a PNG (8 bits per channel, RGB or RGBA, not interlaced).
function decodePng(bytes) {
  assert.equal(bytes.toString('latin1', 1, 4), 'PNG');
  let at = 8;
  let header = null;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  assert.ok(header && header.depth === 8 && (header.colour === 2 || header.colour === 6) && header.interlace === 0,
    `PNG kind ${JSON.stringify(header)}`);
  const channels = header.colour === 6 ? 4 : 3;
  const stride = header.width * channels;
  const raw = inflateSync(Buffer.concat(data));
  const rows = Buffer.alloc(stride * header.height);
  for (let y = 0; y < header.height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? out[i - channels] : 0;
      const b = up[i];
      const c = i >= channels ? up[i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
      }
      out[i] = (line[i] + predictor) & 255;
    }
  }
  const rgba = Buffer.alloc(header.width * header.height * 4);
  for (let i = 0; i < header.width * header.height; ++i) {
    rgba[4 * i] = rows[channels * i];
    rgba[4 * i + 1] = rows[channels * i + 1];
    rgba[4 * i + 2] = rows[channels * i + 2];
    rgba[4 * i + 3] = channels === 4 ? rows[channels * i + 3] : 255;
  }
  return { width: header.width, height: header.height, rgba };
}

// The picture a person should see: the frame (320K x 200K at detail K)
// through the palette, enlarged by whole pixels (each axis by its own
// factor), then stepped down to the area's size by bilinear filtering (pixel
// centres at half pixels, edges clamped).
function expectedOnScreen(frame, palette, layout, detail) {
  const frameWidth = 320 * detail;
  const big = { width: layout.enlargedWidth, height: layout.enlargedHeight };
  const factorX = big.width / frameWidth;
  const factorY = big.height / (200 * detail);
  const colour = (bx, by, channel) => {
    const index = frame[Math.floor(by / factorY) * frameWidth + Math.floor(bx / factorX)];
    return widenDac(palette[3 * index + channel]);
  };
  const out = new Float32Array(layout.width * layout.height * 3);
  const scaleX = big.width / layout.width;
  const scaleY = big.height / layout.height;
  for (let y = 0; y < layout.height; ++y) {
    const sy = Math.min(Math.max((y + 0.5) * scaleY - 0.5, 0), big.height - 1);
    const y0 = Math.floor(sy);
    const y1 = Math.min(y0 + 1, big.height - 1);
    const fy = sy - y0;
    for (let x = 0; x < layout.width; ++x) {
      const sx = Math.min(Math.max((x + 0.5) * scaleX - 0.5, 0), big.width - 1);
      const x0 = Math.floor(sx);
      const x1 = Math.min(x0 + 1, big.width - 1);
      const fx = sx - x0;
      for (let channel = 0; channel < 3; ++channel) {
        const top = colour(x0, y0, channel) * (1 - fx) + colour(x1, y0, channel) * fx;
        const bottom = colour(x0, y1, channel) * (1 - fx) + colour(x1, y1, channel) * fx;
        out[3 * (y * layout.width + x) + channel] = top * (1 - fy) + bottom * fy;
      }
    }
  }
  return out;
}

// Tolerance of the comparison: the browser's own bilinear filter rounds
// and weighs in its own fixed point, so a channel may be off by a few
// levels, and by more than 12 levels at hardly any: headless Chromium shows
// at most 4 of 2.6 million channels so (the mean 0.02 to 0.13 levels), where
// a nearest-pixel step down instead of the smooth one shows 335 of 0.34
// million at the phone's size and 496 of 2.6 million at the desktop's, and
// anything laid over the picture far more.
const pixelTolerance = { meanLevels: 1, largeLevels: 12, largeShare: 0.00002 };

// Bytes out of the page as base64 (a picture of a million pixels as an
// array of numbers is more than Firefox's driver carries): 'picture', the
// canvas's picture, or 'moment', the visible frame, the palette and the
// picture of one moment (the demo is held by the evaluation that reads them).
function pageBytes(page, what) {
  return page.evaluate((wanted) => {
    const picture = window.taluvern.picture();
    let bytes = picture;
    if (wanted === 'moment') {
      const frame = Module._web_visible_frame();
      const palette = Module._web_demo_palette();
      const size = Module._web_screen_width() * Module._web_screen_height();
      bytes = new Uint8Array(size + 768 + picture.length);
      bytes.set(Module.HEAPU8.subarray(frame, frame + size), 0);
      bytes.set(Module.HEAPU8.subarray(palette, palette + 768), size);
      bytes.set(picture, size + 768);
    }
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, what).then((text) => Buffer.from(text, 'base64'));
}

const hasWebGl = (page) => page.evaluate(() => !!document.createElement('canvas').getContext('webgl'));

// The screenshot of the held frame against the native frame enlarged as the
// page does; black around the area.  `t` reports the differences seen.
async function assertScreenShowsFrame(t, page, viewport, frame, palette, detail = 1) {
  const shot = decodePng(await page.screenshot());
  const seen = await page.evaluate(() => {
    const controls = document.getElementById('controls').getBoundingClientRect();
    return {
      layout: window.taluvern.layout,
      ratio: window.devicePixelRatio,
      controls: [controls.left, controls.top, controls.right, controls.bottom],
    };
  });
  assert.equal(seen.ratio, 1);
  assert.deepEqual([shot.width, shot.height], [viewport.width, viewport.height]);
  const { layout } = seen;
  assert.equal(frame.length, 64000 * detail * detail);
  const expected = expectedOnScreen(frame, palette, layout, detail);
  const [cl, ct, cr, cb] = seen.controls;
  const inControls = (x, y) => x >= cl - 1 && x <= cr + 1 && y >= ct - 1 && y <= cb + 1;

  let sum = 0;
  let count = 0;
  let large = 0;
  let worst = null;
  for (let y = 0; y < layout.height; ++y) {
    for (let x = 0; x < layout.width; ++x) {
      const sx = layout.x + x;
      const sy = layout.y + y;
      if (inControls(sx, sy)) continue;
      for (let channel = 0; channel < 3; ++channel) {
        const difference = Math.abs(shot.rgba[4 * (sy * shot.width + sx) + channel] - expected[3 * (y * layout.width + x) + channel]);
        sum += difference;
        count += 1;
        if (difference > pixelTolerance.largeLevels) {
          large += 1;
          worst ??= { x: sx, y: sy, channel, difference };
        }
      }
    }
  }
  const mean = sum / count;
  t.diagnostic(`mean difference ${mean.toFixed(3)} levels; ${large} of ${count} channels off by more than ${pixelTolerance.largeLevels}`);
  assert.ok(mean <= pixelTolerance.meanLevels, `mean difference ${mean.toFixed(2)} levels over the picture`);
  assert.ok(large <= pixelTolerance.largeShare * count,
    `${large} of ${count} channels differ by more than ${pixelTolerance.largeLevels}, first ${JSON.stringify(worst)}`);

  // Black around the area (the small buttons aside).
  let lit = 0;
  for (let y = 0; y < shot.height; ++y) {
    for (let x = 0; x < shot.width; ++x) {
      const inside = x >= layout.x && x < layout.x + layout.width && y >= layout.y && y < layout.y + layout.height;
      if (inside || inControls(x, y)) continue;
      const i = 4 * (y * shot.width + x);
      if (shot.rgba[i] + shot.rgba[i + 1] + shot.rgba[i + 2] > 0) lit += 1;
    }
  }
  assert.equal(lit, 0, 'pixels outside the picture\'s area are not black');
}

const heldHold = 200;
const heldNative = new Map();
// The native frame at present heldHold, at `detail` (1..8).
async function heldNativeFrame(detail = 1) {
  if (!heldNative.has(detail)) {
    const native = await nativeCapture(['--fps', '70', '--frames', String(heldHold), '--no-title', '--detail', String(detail)]);
    heldNative.set(detail, {
      frame: await readFile(path.join(native.dir, 'raw', native.frameNames[heldHold - 1])),
      palette: await readFile(path.join(native.dir, 'raw', 'palette.raw')),
    });
    await rm(native.dir, { recursive: true });
  }
  return heldNative.get(detail);
}

// Both renderers (WebGL where the browser has it, asked for by webgl=1 as
// headless browsers draw it in software, and the 2D canvas), at both sizes;
// WebGL lost while the frame is held; the demo at a higher detail
// (?detail=K), whose finer picture the canvas steps down.
const screenshotCases = [
  { size: sizes[0], renderer: 'webgl' },
  { size: sizes[1], renderer: 'webgl' },
  { size: sizes[0], renderer: '2d' },
  { size: sizes[1], renderer: '2d' },
  { size: sizes[0], renderer: 'webgl', lose: true },
  { size: sizes[0], renderer: '2d', detail: 4 },
  { size: sizes[1], renderer: '2d', detail: 2 },
  { size: sizes[0], renderer: 'webgl', detail: 2 },
  { size: sizes[1], renderer: 'webgl', detail: 4 },
];

for (const { size: { name, viewport }, renderer, lose, detail = 1 } of screenshotCases) {
  const what = (lose ? 'WebGL lost while a frame is held: the 2D canvas shows it at once' : `the ${renderer} renderer`) +
    (detail > 1 ? ` at detail ${detail}` : '');
  test(`${name} ${viewport.width}x${viewport.height}, ${what}: a screenshot shows the native frame enlarged, black around it`,
    { skip: cannotShow(viewport) || (renderer === 'webgl' && cannot.webgl) }, async (t) => {
    const opened = await openPage(browser, server,
      `?fps=70&title=0&hold=${heldHold}&webgl=${renderer === '2d' ? 0 : 1}&detail=${detail}`, viewport);
    const { page } = opened;
    if (renderer === 'webgl') assert.ok(await hasWebGl(page), 'no WebGL in this browser, and the harness gives no reason');
    await page.waitForFunction((n) => window.taluvern.runs.length > 0 && window.taluvern.runs[0].presents === n,
      { timeout: 120000, polling: 50 }, heldHold);
    assert.equal(await page.evaluate(() => window.taluvern.renderer), renderer);
    // The drawing worker (if the 2D canvas has one) has drawn the held
    // present, then two animation frames: it is on the screen.
    await page.waitForFunction(() => !(window.taluvern.drawsInFlight > 0), { timeout: 10000, polling: 20 });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    if (lose) {
      // Lost, then looked at in the same task as the page's handling of the loss,
      // before any animation frame: the new canvas already shows the picture.
      const atLoss = await page.evaluate(() => new Promise((resolve) => {
        const canvas = document.getElementById('screen');
        canvas.addEventListener('webglcontextlost', () => {
          const now = document.getElementById('screen');
          const pixels = now.getContext('2d').getImageData(0, 0, now.width, now.height).data;
          let lit = 0;
          for (let i = 0; i < pixels.length; i += 4) if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 0) lit += 1;
          resolve({ replaced: now !== canvas, renderer: window.taluvern.renderer, lit, size: now.width * now.height });
        });
        canvas.getContext('webgl').getExtension('WEBGL_lose_context').loseContext();
      }));
      assert.equal(atLoss.replaced, true);
      assert.equal(atLoss.renderer, '2d');
      assert.ok(atLoss.lit > 0.9 * atLoss.size, `only ${atLoss.lit} of ${atLoss.size} pixels lit right after the loss`);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    }
    const { frame, palette } = await heldNativeFrame(detail);
    await assertScreenShowsFrame(t, page, viewport, frame, palette, detail);
    const onTop = await onTopOverPicture(page);
    assert.deepEqual(notOnTop(onTop, 'screen'), [], 'something covers the held picture');
    await page.keyboard.press('Escape');
    await waitForState(page, ['over'], 30000);
    assert.deepEqual(await page.evaluate(() => window.taluvern.errors), []);
    assert.deepEqual(opened.problems, []);
  });
}

for (const detail of [1, 4]) {
test(`the WebGL and the 2D renderer give the same ${320 * detail}x${200 * detail} picture: the native frame through the palette`, async (t) => {
  const pictures = {};
  for (const query of ['&webgl=1', '&webgl=0']) {
    const opened = await openPage(browser, server, `?fps=70&title=0&hold=${heldHold}${query}&detail=${detail}`);
    const { page } = opened;
    await page.waitForFunction((n) => window.taluvern.runs.length > 0 && window.taluvern.runs[0].presents === n,
      { timeout: 120000, polling: 50 }, heldHold);
    pictures[await page.evaluate(() => window.taluvern.renderer)] = await pageBytes(page, 'picture');
    await page.keyboard.press('Escape');
    await waitForState(page, ['over'], 30000);
  }
  const { frame, palette } = await heldNativeFrame(detail);
  const expected = expectedPicture(frame, palette);
  assert.ok(pictures['2d'], 'no 2D renderer run');
  assert.ok(pictures['2d'].equals(expected), 'the 2D renderer\'s picture differs from the native frame');
  if (cannot.webgl) {
    t.skip(`the 2D renderer's picture is checked; ${cannot.webgl}`);
    return;
  }
  assert.ok(pictures.webgl, 'no WebGL renderer run, and the harness gives no reason');
  assert.ok(pictures.webgl.equals(expected), 'the WebGL renderer\'s picture differs from the native frame');
});
}

// Without webgl=1 the page takes WebGL only where the browser does not draw
// it in software: a software renderer that names itself gets the 2D canvas.
test('by default a software WebGL renderer is passed over for the 2D canvas', async () => {
  const opened = await openPage(browser, server, '?fps=70&title=0&hold=5');
  const { page } = opened;
  await page.waitForFunction(() => window.taluvern.runs.length > 0 && window.taluvern.runs[0].presents === 5,
    { timeout: 120000, polling: 50 });
  const seen = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl');
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    return {
      renderer: window.taluvern.renderer,
      hasGl: !!gl,
      glName: info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '',
    };
  });
  const software = /swiftshader|llvmpipe|softpipe|software|basic render driver/i.test(seen.glName);
  const expected = seen.hasGl && !software ? 'webgl' : '2d';
  assert.equal(seen.renderer, expected, `WebGL ${seen.hasGl ? `drawn by '${seen.glName}'` : 'missing'}`);
  await page.keyboard.press('Escape');
  await waitForState(page, ['over'], 30000);
  assert.deepEqual(opened.problems, []);
});

// ---- Loading.

// A server in front of the page's that can fail a file once or hold it
// halfway until released; `base` and `requests` as the page's server's.
async function startFaultyServer(behaviour) {
  const requests = [];
  const released = {};
  const proxy = createServer((incoming, outgoing) => {
    const name = new URL(incoming.url, 'http://127.0.0.1').pathname.split('/').pop();
    requests.push(name);
    const rule = behaviour[name];
    if (rule === 'fail once') {
      delete behaviour[name];
      outgoing.writeHead(503, { 'Content-Type': 'text/plain' }).end('busy');
      return;
    }
    const upstream = httpRequest(new URL(server.base).origin + incoming.url, (answer) => {
      const chunks = [];
      answer.on('data', (chunk) => chunks.push(chunk));
      answer.on('end', () => {
        const body = Buffer.concat(chunks);
        outgoing.writeHead(answer.statusCode, { ...answer.headers, 'content-length': body.length });
        if (rule !== 'hold halfway') {
          outgoing.end(body);
          return;
        }
        const half = body.length >> 1;
        outgoing.write(body.subarray(0, half));
        released[name] = () => outgoing.end(body.subarray(half));
      });
    });
    upstream.end();
  });
  await new Promise((resolve) => proxy.listen(0, '127.0.0.1', resolve));
  return {
    base: `http://127.0.0.1:${proxy.address().port}${new URL(server.base).pathname}`,
    requests,
    release: (name) => released[name](),
    isHeld: (name) => typeof released[name] === 'function',
    close: () => { proxy.closeAllConnections(); return new Promise((resolve) => proxy.close(resolve)); },
  };
}

test('while the files load the start screen says how much has arrived', async () => {
  const faulty = await startFaultyServer({ 'taluvern.wasm': 'hold halfway' });
  try {
    const opened = await openPage(browser, faulty, '', sizes[0].viewport);
    const { page } = opened;
    for (let tries = 0; tries < 200 && !faulty.isHeld('taluvern.wasm'); ++tries) await sleep(50);
    assert.ok(faulty.isHeld('taluvern.wasm'));
    await page.waitForFunction(() => window.taluvern.loading.arrivedBytes > 800000, { timeout: 10000, polling: 50 });
    const shown = await page.evaluate(() => {
      const prompt = document.getElementById('start-prompt');
      const box = prompt.getBoundingClientRect();
      return {
        state: window.taluvern.state,
        text: prompt.textContent,
        loading: window.taluvern.loading,
        onTop: document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2)?.id,
      };
    });
    assert.equal(shown.state, 'loading');
    assert.match(shown.text, /^Loading\u2026 (0\.9|1\.0) of 1\.8 MB$/);
    assert.ok(shown.loading.totalBytes > 1700000 && shown.loading.totalBytes < 1900000, `${shown.loading.totalBytes} bytes in all`);
    assert.equal(shown.onTop, 'start-prompt');
    faulty.release('taluvern.wasm');
    await waitForState(page, ['start'], 30000);
    assert.deepEqual(opened.problems, []);
  } finally {
    await faulty.close();
  }
});

test('a file that fails to load: the start screen says so, and "Try again" loads it and the demo runs', async () => {
  const faulty = await startFaultyServer({ 'taluvern.wasm': 'fail once' });
  try {
    const opened = await openPage(browser, faulty, '', sizes[0].viewport);
    const { page } = opened;
    await waitForState(page, ['failed'], 30000);
    const failed = await page.evaluate(() => {
      const retry = document.getElementById('retry').getBoundingClientRect();
      const x = retry.left + retry.width / 2;
      const y = retry.top + retry.height / 2;
      return {
        text: document.getElementById('start-prompt').textContent,
        retry: { x, y, onTop: document.elementFromPoint(x, y)?.id, label: document.getElementById('retry').textContent },
      };
    });
    assert.match(failed.text, /could not be loaded: taluvern\.wasm: the server answered 503.*try again/i);
    assert.equal(failed.retry.onTop, 'retry');
    assert.equal(failed.retry.label, 'Try again');
    await page.mouse.click(failed.retry.x, failed.retry.y);
    await waitForState(page, ['start'], 30000);
    // The file that had arrived is not fetched again.
    assert.deepEqual(faulty.requests.filter((name) => name.startsWith('taluvern.')).sort(),
      ['taluvern.js', 'taluvern.wasm', 'taluvern.wasm']);
    await page.keyboard.press(' ');
    await page.waitForFunction(() => window.taluvern.runs[0].presents >= 10, { timeout: 30000, polling: 50 });
    await page.keyboard.press('Escape');
    await waitForState(page, ['over'], 30000);
    assert.deepEqual(await page.evaluate(() => window.taluvern.errors), []);
    // The failed answer is the only problem the browser reported.
    assert.ok(opened.problems.every((problem) => /503/.test(problem)), opened.problems.join('\n'));
  } finally {
    await faulty.close();
  }
});

// ---- Bad page parameters: each is ignored with a line in the console
// panel saying so, its default holds, and the run goes on to its end.
const parameterCases = [
  { query: '?fps=abc&frames=30&title=0', said: ['fps=abc'], realTime: true },
  { query: '?fps=70&frames=-5&title=0', said: ['frames=-5'], unlimited: true },
  { query: '?fps=70&frames=30&hold=99999999999&title=0', said: ['hold=99999999999'], presents: 30 },
  { query: '?fps=70&fps=24&frames=30&title=0', said: ['fps given 2 times'], realTime: true },
  { query: '?fps=5000&frames=30&title=0', said: ['fps=5000'], realTime: true },
  { query: '?fps=70&frames=1e3&title=0&record=yes', said: ['frames=1e3', 'record=yes'], unlimited: true },
  { query: '?fps=70&frames=30&title=0&hold=', said: ['hold='], presents: 30 },
  // Not the page's: left alone (shared links gain such parameters).
  { query: '?fps=70&frames=30&title=0&utm_source=x', said: [], presents: 30 },
  { query: '?fps=70&frames=30&title=0&detail=9', said: ['detail=9'], presents: 30 },
  { query: '?fps=70&frames=30&title=0&detail=2.5', said: ['detail=2.5'], presents: 30 },
  { query: '?fps=70&frames=30&title=0&motion=fast', said: ['motion=fast'], presents: 30 },
  { query: '?fps=70&frames=30&title=0&motion=Smooth', said: ['motion=Smooth'], presents: 30 },
  // "+" is a space in a query.
  { query: '?fps=+70&frames=0030&title=0', said: ['fps= 70'], realTime: true },
];

for (const { query, said, realTime, unlimited, presents } of parameterCases) {
  const what = said.length > 0 ? `${said.join(', ')} ignored, said in the console panel, the default used` : 'no note';
  test(`page parameters ${query}: ${what}`, async () => {
    const opened = await openPage(browser, server, query, sizes[0].viewport);
    const { page } = opened;
    if (realTime) {
      // The default: real time, started by a gesture, ended by a key.
      await waitForState(page, ['start']);
      const note = await page.evaluate(() => document.getElementById('start-note').textContent);
      for (const text of said) assert.ok(note.includes(text), `the start screen does not say ${text}: ${note}`);
      await page.keyboard.press(' ');
    }
    if (realTime || unlimited) {
      await page.waitForFunction(() => window.taluvern.runs.length > 0 && window.taluvern.runs[0].presents >= 40,
        { timeout: 30000, polling: 50 });
      await page.keyboard.press('Escape');
    }
    await waitForState(page, ['over'], 60000);
    const seen = await page.evaluate(() => ({
      options: window.taluvern.options,
      presents: window.taluvern.runs[0].presents,
      panel: document.getElementById('console').textContent,
      panelShown: !document.getElementById('console').hidden,
      errors: window.taluvern.errors,
    }));
    assert.ok(seen.panelShown);
    const lines = seen.panel.split('\n');
    for (const text of said) {
      const line = lines.findIndex((candidate) => candidate.includes(text) && /ignored/.test(candidate));
      assert.ok(line >= 0 && line < said.length + 1, `the console panel does not say ${text} was ignored first:\n${seen.panel}`);
    }
    assert.equal(lines[said.length], 'Please wait.', `the notes are not just the ignored parameters:\n${seen.panel}`);
    assert.match(seen.panel, /talu\.vern@example\.org$/, 'the credits are not shown after the notes');
    if (realTime) assert.equal(seen.options.fps, 0);
    assert.equal(seen.options.motion, 'original');
    if (unlimited) assert.ok(seen.presents >= 40 && seen.options.frames === -1, `${seen.presents} presents`);
    if (presents !== undefined) assert.equal(seen.presents, presents);
    assert.deepEqual(seen.errors, []);
    assert.deepEqual(opened.problems, []);
  });
}

// ---- The detail: the control next to the buttons and ?detail=K.

// The detail control's box and what is on top at its middle.
async function detailControl(page) {
  return page.evaluate(() => {
    const control = document.getElementById('detail');
    const box = control.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    return {
      box: [box.left, box.top, box.right, box.bottom],
      x, y,
      onTop: document.elementFromPoint(x, y)?.id,
      value: control.value,
      options: Array.from(control.options, (option) => option.textContent),
      focused: document.activeElement === control,
    };
  });
}

// Picks `value` as a person does from the control's list: the driver
// cannot click into the browser's own list, so the choice is set and
// announced as the list does.
const pickDetail = (page, value) => page.evaluate((wanted) => {
  const control = document.getElementById('detail');
  control.value = wanted;
  control.dispatchEvent(new Event('change', { bubbles: true }));
}, value);

const detailRequests = (requests) => requests.filter((request) => request.path.includes('/detail/')).map((request) => request.path.split('/').pop());

test('the first download has no detail art; a detail\'s art is fetched once, when it is chosen, at most 4 MB', async () => {
  const requestsBefore = server.requests.length;
  const opened = await openPage(browser, server, '', sizes[0].viewport);
  const { page } = opened;
  await waitForState(page, ['start']);
  const first = server.requests.slice(requestsBefore);
  assert.deepEqual(detailRequests(first), []);
  const firstBytes = first.reduce((sum, request) => sum + request.bytes, 0);
  assert.ok(firstBytes <= 2e6, `the first download is ${firstBytes} bytes`);

  // Keyboard only, on the start screen: Tab reaches the control without
  // starting the demo, arrows choose 4x (Original, Sharp, 2x, 3x, 4x).
  for (let tries = 0; tries < 6 && !(await detailControl(page)).focused; ++tries) await page.keyboard.press('Tab');
  assert.ok((await detailControl(page)).focused, 'Tab does not reach the detail control');
  for (let i = 0; i < 4; ++i) await page.keyboard.press('ArrowDown');
  await page.waitForFunction(() => window.taluvern.detail.applied === 4, { timeout: 30000, polling: 50 });
  const chosen = await page.evaluate(() => ({ state: window.taluvern.state, value: document.getElementById('detail').value }));
  assert.deepEqual(chosen, { state: 'start', value: '4' });
  // Back to Original and to 4x again: nothing fetched twice.
  await pickDetail(page, '1');
  await pickDetail(page, '4');
  await page.waitForFunction(() => window.taluvern.detail.applied === 4, { timeout: 30000, polling: 50 });
  const fetched = server.requests.slice(requestsBefore).filter((request) => request.path.includes('/detail/'));
  assert.deepEqual(fetched.map((request) => request.path.split('/').pop()).sort(), ['background_4.pak', 'font_4.pak']);
  assert.ok(fetched.reduce((sum, request) => sum + request.bytes, 0) <= 4e6);
  assert.deepEqual(opened.problems, []);
  await page.close();

  // Every detail's files within the same bound.
  for (let detail = 2; detail <= 8; ++detail) {
    const names = [`background_${Math.min(detail, 4)}.pak`, `font_${detail}.pak`];
    let bytes = 0;
    for (const name of names) bytes += (await readFile(path.join(siteDir, 'detail', name))).length;
    assert.ok(bytes <= 4e6, `detail ${detail}: ${bytes} bytes`);
  }
});

for (const { name, viewport } of sizes) {
  test(`${name} ${viewport.width}x${viewport.height}: the detail control is on top in the corner; choosing 4x in a run does not end it, and the canvas then shows the 1280x800 picture`,
    { skip: cannotShow(viewport) }, async () => {
    const opened = await openPage(browser, server, '?title=0', viewport);
    const { page } = opened;
    await waitForState(page, ['start']);
    await page.keyboard.press(' ');
    await page.waitForFunction(() => window.taluvern.runs.length > 0 && window.taluvern.runs[0].presents >= 10,
      { timeout: 30000, polling: 50 });
    const control = await detailControl(page);
    assert.equal(control.onTop, 'detail', 'the detail control is covered');
    assert.equal(control.value, '1');
    assert.deepEqual(control.options.slice(0, 3), ['Original', `Sharp (${await page.evaluate(() => window.taluvern.layout.sharpDetail)}x)`, '2x']);
    const [left, top, right, bottom] = control.box;
    assert.ok(left >= 0 && top >= 0 && right <= viewport.width && bottom <= viewport.height, `the control at ${control.box}`);
    assert.ok(right > viewport.width - 200 && bottom > viewport.height - 40, `the control is not in the bottom right corner: ${control.box}`);

    await page.mouse.click(control.x, control.y);
    await pickDetail(page, '4');
    await page.waitForFunction(() => window.taluvern.detail.running === 4 && Module._web_screen_width() === 1280,
      { timeout: 30000, polling: 50 });
    const presentsAtChange = await page.evaluate(() => window.taluvern.runs[0].presents);
    await page.waitForFunction((n) => window.taluvern.runs[0].presents >= n + 10, { timeout: 30000, polling: 50 }, presentsAtChange);
    const shown = await page.evaluate(() => ({
      state: window.taluvern.state,
      keys: window.taluvern.runs[0].keys,
      changes: window.taluvern.runs[0].detailChanges.map((change) => [change.detail, change.changed]),
      focused: document.activeElement === document.getElementById('detail'),
    }));
    // The frame, palette and canvas picture of one moment: the demo is held
    // by the evaluation that reads them.
    const moment = await pageBytes(page, 'moment');
    const [frame, palette, picture] = [moment.subarray(0, 1024000), moment.subarray(1024000, 1024768), moment.subarray(1024768)];
    assert.equal(shown.state, 'running');
    assert.deepEqual(shown.keys, [], 'the control\'s click or choice reached the demo as a key');
    assert.deepEqual(shown.changes, [[4, true]]);
    assert.equal(shown.focused, false, 'the control keeps the keys after the choice');
    assert.ok(picture.equals(expectedPicture(frame, palette)), 'the canvas does not show the 1280x800 frame through the palette');
    const during = await onTopOverPicture(page);
    assert.deepEqual(notOnTop(during, 'screen'), [], 'something covers the picture after the change');

    // The next key is the demo's again: it ends the run.
    await page.keyboard.press('x');
    await waitForState(page, ['over'], 30000);
    assert.deepEqual(await page.evaluate(() => window.taluvern.errors), []);
    assert.deepEqual(opened.problems, []);
  });
}

// ---- The motion: the list beside the detail's, in a real-time run.
test('the motion list switches a running demo to smooth and back; the choice is no demo key and the run goes on', async () => {
  const opened = await openPage(browser, server, '?title=0', sizes[0].viewport);
  const { page } = opened;
  await waitForState(page, ['start']);
  await page.keyboard.press(' ');
  const presentsAtLeast = (n) => page.waitForFunction((k) => window.taluvern.runs[0].presents >= k,
    { timeout: 30000, polling: 50 }, n);
  await presentsAtLeast(10);
  const shown = [];
  for (const wanted of ['smooth', 'original']) {
    const before = await page.evaluate((value) => {
      const control = document.getElementById('motion');
      control.focus();
      control.value = value;
      control.dispatchEvent(new Event('change', { bubbles: true }));
      return window.taluvern.runs[0].presents;
    }, wanted);
    await presentsAtLeast(before + 20);
    shown.push(await page.evaluate(() => ({
      running: window.taluvern.motion.running,
      focused: document.activeElement === document.getElementById('motion'),
      onTop: (() => {
        const box = document.getElementById('motion').getBoundingClientRect();
        return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2)?.id;
      })(),
    })));
  }
  const run = await page.evaluate(() => ({
    changes: window.taluvern.runs[0].motionChanges.map((change) => change.motion),
    keys: window.taluvern.runs[0].keys,
    state: window.taluvern.state,
  }));
  assert.deepEqual(shown.map((seen) => seen.running), ['smooth', 'original']);
  assert.ok(shown.every((seen) => !seen.focused), 'the list keeps the keys after a choice');
  assert.ok(shown.every((seen) => seen.onTop === 'motion'), 'the motion list is covered');
  assert.deepEqual(run.changes, ['smooth', 'original']);
  assert.deepEqual(run.keys, [], 'the choice reached the demo as a key');
  assert.equal(run.state, 'running');
  await page.keyboard.press('x');
  await waitForState(page, ['over'], 30000);
  assert.deepEqual(await page.evaluate(() => window.taluvern.errors), []);
  assert.deepEqual(opened.problems, []);
});

// The share of adjacent rows of the picture's area, in a screenshot, that
// repeat the row before: the original's 200 rows enlarged to 800 repeat
// three rows in four; at detail 4 each screen row is a row of its own.
function repeatedRowShare(shot, layout) {
  let repeated = 0;
  const rows = Math.floor(layout.height * 0.8);  // above the buttons
  for (let y = layout.y + 1; y < layout.y + rows; ++y) {
    const row = shot.rgba.subarray(4 * (y * shot.width + layout.x), 4 * (y * shot.width + layout.x + layout.width));
    const above = shot.rgba.subarray(4 * ((y - 1) * shot.width + layout.x), 4 * ((y - 1) * shot.width + layout.x + layout.width));
    if (row.equals(above)) repeated += 1;
  }
  return repeated / (rows - 1);
}

test('a held frame at detail 4 has finer edges on screen than at detail 1: hardly a row repeats', async (t) => {
  const shares = {};
  for (const detail of [1, 4]) {
    const opened = await openPage(browser, server, `?fps=70&title=0&hold=${heldHold}&detail=${detail}`, sizes[0].viewport);
    const { page } = opened;
    await page.waitForFunction((n) => window.taluvern.runs.length > 0 && window.taluvern.runs[0].presents === n,
      { timeout: 120000, polling: 50 }, heldHold);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    // A page that draws in a worker: its frames drawn too.
    await page.waitForFunction(() => !window.taluvern.drawsInFlight, { timeout: 10000, polling: 50 });
    const shot = decodePng(await page.screenshot());
    shares[detail] = repeatedRowShare(shot, await page.evaluate(() => window.taluvern.layout));
    await page.keyboard.press('Escape');
    await waitForState(page, ['over'], 30000);
    assert.deepEqual(opened.problems, []);
    await page.close();
  }
  t.diagnostic(`rows repeating the row above: ${shares[1].toFixed(3)} at detail 1, ${shares[4].toFixed(3)} at detail 4`);
  assert.ok(shares[1] > 0.6, `detail 1 repeats only ${shares[1]} of its rows: not the enlarged original`);
  assert.ok(shares[4] < 0.1, `detail 4 repeats ${shares[4]} of its rows: an enlargement, not the finer picture`);
});

test('a detail\'s art that fails: said next to the control, the picture stays, and choosing it again fetches it', async () => {
  const faulty = await startFaultyServer({ 'font_4.pak': 'fail once', 'background_4.pak': 'hold halfway' });
  try {
    const opened = await openPage(browser, faulty, '', sizes[0].viewport);
    const { page } = opened;
    await waitForState(page, ['start']);
    await pickDetail(page, '4');
    for (let tries = 0; tries < 200 && !faulty.isHeld('background_4.pak'); ++tries) await sleep(50);
    assert.ok(faulty.isHeld('background_4.pak'));
    // While it comes: how much has arrived, in plain words, on top.
    await page.waitForFunction(() => /of 2\.\d MB/.test(window.taluvern.detail.status), { timeout: 10000, polling: 50 });
    const status = () => page.evaluate(() => {
      const box = document.getElementById('detail-status').getBoundingClientRect();
      return {
        text: document.getElementById('detail-status').textContent,
        shown: !document.getElementById('detail-status').hidden && box.width > 0,
        onTop: document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2)?.id,
        value: document.getElementById('detail').value,
        applied: window.taluvern.detail.applied,
      };
    });
    const loading = await status();
    assert.match(loading.text, /^Fetching the 4x picture\u2026 1\.\d of 2\.\d MB$/);
    assert.ok(loading.shown);
    assert.equal(loading.onTop, 'detail-status');
    faulty.release('background_4.pak');
    await page.waitForFunction(() => /could not be loaded/.test(window.taluvern.detail.status), { timeout: 10000, polling: 50 });
    const failed = await status();
    assert.match(failed.text, /^The 4x picture could not be loaded \(detail\/font_4\.pak: the server answered 503.*\): the picture stays the original\.$/);
    assert.equal(failed.value, '1');
    assert.equal(failed.applied, 1);

    // The run goes on at the original detail.
    await page.keyboard.press(' ');
    await page.waitForFunction(() => window.taluvern.runs[0].presents >= 10, { timeout: 30000, polling: 50 });
    assert.equal(await page.evaluate(() => [window.taluvern.runs[0].detail, Module._web_screen_width()].join()), '1,320');
    // Chosen again: only the missing file is fetched, and the run switches.
    await pickDetail(page, '4');
    await page.waitForFunction(() => window.taluvern.detail.running === 4, { timeout: 30000, polling: 50 });
    assert.deepEqual(faulty.requests.filter((name) => name.endsWith('.pak')).sort(),
      ['background_4.pak', 'font_4.pak', 'font_4.pak']);
    assert.equal((await status()).shown, false);
    await page.keyboard.press('Escape');
    await waitForState(page, ['over'], 30000);
    assert.ok(opened.problems.every((problem) => /503/.test(problem)), opened.problems.join('\n'));
  } finally {
    await faulty.close();
  }
});

// Sharp: the largest K whose 320K x 240K fits the picture's area, chosen
// again as the window changes size.
const sharpSizes = [
  { viewport: { width: 1280, height: 800 }, detail: 3 },   // area 1067x800
  { viewport: { width: 1600, height: 1000 }, detail: 4 },  // area 1333x1000
  { viewport: { width: 640, height: 700 }, detail: 2 },    // area 640x480
];

test('"Sharp" follows the window: the largest detail whose 4:3 picture fits the area, changed in the run', async () => {
  const opened = await openPage(browser, server, '?title=0', sharpSizes[0].viewport);
  const { page } = opened;
  await waitForState(page, ['start']);
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.taluvern.runs.length > 0 && window.taluvern.runs[0].presents >= 5,
    { timeout: 30000, polling: 50 });
  await pickDetail(page, 'sharp');
  for (const { viewport, detail } of sharpSizes) {
    await page.setViewport(viewport);
    await page.waitForFunction((k) => window.taluvern.detail.running === k && Module._web_screen_width() === 320 * k,
      { timeout: 30000, polling: 50 }, detail);
    const control = await detailControl(page);
    assert.equal(control.value, 'sharp');
    assert.equal(control.options[1], `Sharp (${detail}x)`);
  }
  assert.equal(await page.evaluate(() => window.taluvern.state), 'running');
  await page.keyboard.press('Escape');
  await waitForState(page, ['over'], 30000);
  assert.deepEqual(await page.evaluate(() => window.taluvern.errors), []);
  assert.deepEqual(opened.problems, []);
});
