// What the page's tests share: a static server for the site folder (under a
// sub-folder, as a web host may put it), a browser from the system, and the
// native capture to compare with.  TALUVERN_BROWSER picks the engine:
//   chromium (default)  headless Chromium through puppeteer (DevTools protocol)
//   firefox             headless Firefox ESR through puppeteer (WebDriver BiDi)
//   webkit              WebKitGTK's MiniBrowser through our WebDriver client
//                       (webdriver.mjs); it needs an X display (Xvfb).
import { createServer } from 'node:http';
import { readFile, mkdtemp, readdir, mkdir, writeFile } from 'node:fs/promises';
import { execFile } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { launchWebDriver } from './webdriver.mjs';

export const siteDir = process.env.TALUVERN_SITE_DIR;
export const captureProgram = process.env.TALUVERN_CAPTURE;
if (!siteDir) throw new Error('set TALUVERN_SITE_DIR to the built page (web/build.sh)');

export const engine = process.env.TALUVERN_BROWSER || 'chromium';
const engines = ['chromium', 'firefox', 'webkit'];
if (!engines.includes(engine)) throw new Error(`TALUVERN_BROWSER is one of ${engines.join(', ')}, not '${engine}'`);

// Where the page is served from: not the root, to show it needs none.
export const sitePath = '/demos/taluvern/';

const contentTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
};

// The server the WebKit pages load from: scripts that must run before the
// page's own go at the top of the next index.html it serves.
let preloadServer = null;

// What an engine cannot do here (headless, with no sound card), with the
// reason; the tests skip those checks with it and test the rest.
export const cannot = {
  chromium: {},
  firefox: {
    sound: 'Firefox opens no sound output without a sound card: its Web Audio context stays suspended',
    webgl: 'headless Firefox gives no WebGL context without a graphics card (webgl.force-enabled neither)',
  },
  webkit: {
    deviceScale: 'WebKit\'s WebDriver sets no device scale factor',
    narrowWindow: 'MiniBrowser\'s window is at least 447 CSS pixels wide (its toolbar)',
    touch: 'WebKitGTK\'s WebDriver gives no touch screen: its touch actions arrive as mouse events',
  },
}[engine];

// Why the engine cannot show the page in `viewport` (puppeteer's setViewport
// argument), or false.
export function cannotShow(viewport) {
  if ((viewport.deviceScaleFactor ?? 1) !== 1 && cannot.deviceScale) return cannot.deviceScale;
  if ((viewport.hasTouch || viewport.isMobile) && cannot.touch) return cannot.touch;
  if (viewport.width < 447 && cannot.narrowWindow) return cannot.narrowWindow;
  return false;
}

// Serves the site folder under sitePath; records every file it served.
export async function startServer() {
  const requests = [];  // path and bytes of every answer
  let preload = null;
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let name = url.pathname.startsWith(sitePath) ? url.pathname.slice(sitePath.length) : null;
    if (name === '') name = 'index.html';
    // The site's files, and those of its detail/ folder.
    const parts = name === null ? [] : name.split('/');
    if (parts.length === 0 || parts.length > 2 || (parts.length === 2 && parts[0] !== 'detail') ||
        parts.some((part) => part === '' || part.startsWith('.'))) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(path.join(siteDir, name));
      response.writeHead(200, { 'Content-Type': contentTypes[path.extname(name)] || 'application/octet-stream' });
      if (name === 'index.html' && preload !== null) {
        response.end(body.toString().replace('<head>', () => `<head>\n<script>${preload}</script>`));
        preload = null;
      } else {
        response.end(body);
      }
      requests.push({ path: url.pathname, bytes: body.length });
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}${sitePath}`;
  preloadServer = { setPreload: (text) => { preload = text; } };
  return { base, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

// Firefox and MiniBrowser save downloads here without asking (their
// download folder is set at start).
let browserDownloads = null;

// `touchScreen`: Firefox reports a touch screen's pointer (coarse, without
// hover) to the page's media queries; see touchScreenBrowser.
export async function launchBrowser({ touchScreen = false } = {}) {
  if (engine === 'firefox') {
    browserDownloads ??= await mkdtemp(path.join(tmpdir(), 'taluvern-firefox-downloads-'));
    const firefox = await puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.TALUVERN_FIREFOX || '/usr/bin/firefox-esr',
      headless: true,
      extraPrefsFirefox: {
        'browser.download.folderList': 2,
        'browser.download.dir': browserDownloads,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream',
        'media.autoplay.default': 0,
        // Pointer capabilities: 1 is a coarse pointer, without hover.
        ...(touchScreen ? { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 } : {}),
      },
    });
    // Puppeteer's BiDi keyboard knows no key named 'Space' (its DevTools one does).
    const newPage = firefox.newPage.bind(firefox);
    firefox.newPage = async (...args) => {
      const page = await newPage(...args);
      const press = page.keyboard.press.bind(page.keyboard);
      page.keyboard.press = (key, options) => press(key === 'Space' ? ' ' : key, options);
      return page;
    };
    return firefox;
  }
  if (engine === 'webkit') {
    if (!process.env.DISPLAY) throw new Error('WebKit needs an X display: run the tests under xvfb-run');
    // A home of its own, as Chromium's profile folder: its data, and its
    // downloads in the folder named by the home's user-dirs.dirs.
    const home = await mkdtemp(path.join(tmpdir(), 'taluvern-webkit-'));
    browserDownloads = path.join(home, 'downloads');
    await mkdir(browserDownloads);
    await mkdir(path.join(home, '.config'));
    await writeFile(path.join(home, '.config', 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/downloads"\n');
    return launchWebDriver({
      env: { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config') },
      driver: process.env.TALUVERN_WEBKIT_DRIVER || 'WebKitWebDriver',
      browserBinary: process.env.TALUVERN_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
      preload: (text) => {
        if (!preloadServer) throw new Error('start the test server before opening a page');
        preloadServer.setPreload(text);
      },
    });
  }
  const userDataDir = await mkdtemp(path.join(tmpdir(), 'taluvern-chromium-'));
  return puppeteer.launch({
    executablePath: process.env.TALUVERN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir,
    args: [
      '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-default-apps', '--mute-audio',
    ],
  });
}

// A browser whose pages can be a touch screen, with setViewport's hasTouch
// and isMobile, and page.touchscreen.  Chromium's emulation does it in any
// page.  Firefox's driver sends touch input, but its media queries still see
// no coarse pointer ('(hover: none) and (pointer: coarse)' does not match), so
// a Firefox of its own is started that has a touch screen's pointer.  Close it
// with close().
export async function touchScreenBrowser(browser) {
  if (engine !== 'firefox') return { browser, close: async () => {} };
  const firefox = await launchBrowser({ touchScreen: true });
  return { browser: firefox, close: () => firefox.close() };
}

// Opens `query` on the served page; collects console errors and every
// request the page makes.
export async function openPage(browser, server, query, viewport = { width: 960, height: 720 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const problems = [];
  const urls = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  // A data: URL (the page's empty icon) fetches nothing; Firefox reports it as a request.
  page.on('request', (request) => {
    if (!request.url().startsWith('data:')) urls.push(request.url());
  });
  await page.goto(server.base + query, { waitUntil: 'load' });
  return { page, problems, urls };
}

// The folder the page's downloads land in, made ready before they start.
export async function downloadFolder(page) {
  if (engine !== 'chromium') return browserDownloads;
  const folder = await mkdtemp(path.join(tmpdir(), 'taluvern-download-'));
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
  return folder;
}

// Waits until window.taluvern.state is one of `states`.
export async function waitForState(page, states, timeout = 120000) {
  await page.waitForFunction((wanted) => wanted.includes(window.taluvern && window.taluvern.state), {
    timeout, polling: 50,
  }, states);
}

export function run(program, args) {
  return new Promise((resolve, reject) => {
    execFile(program, args, { maxBuffer: 1 << 26 }, (error, stdout, stderr) => {
      if (error) reject(new Error(`${program} ${args.join(' ')}: ${error.message}\n${stderr}`));
      else resolve({ stdout, stderr });
    });
  });
}

// The native capture of the same run: its raw frames, palette and sound.
export async function nativeCapture(args) {
  if (!captureProgram) throw new Error('set TALUVERN_CAPTURE to taluvern-capture');
  const dir = await mkdtemp(path.join(tmpdir(), 'taluvern-native-'));
  const { stderr } = await run(captureProgram, ['--raw', path.join(dir, 'raw'), '--wav', path.join(dir, 'music.wav'),
    ...args]);
  const frameNames = (await readdir(path.join(dir, 'raw'))).filter((name) => /^screen_\d+\.raw$/.test(name)).sort();
  return { dir, stderr, frameNames };
}

// A 6-bit DAC value as 8 bits: 63 -> 255.
export const widenDac = (v) => ((v & 63) << 2) | ((v & 63) >> 4);

// The native frame through the native palette, as the page's canvas must hold it.
export function expectedPicture(frame, palette) {
  const rgba = Buffer.alloc(frame.length * 4);
  for (let i = 0; i < frame.length; ++i) {
    const entry = 3 * frame[i];
    rgba[4 * i] = widenDac(palette[entry]);
    rgba[4 * i + 1] = widenDac(palette[entry + 1]);
    rgba[4 * i + 2] = widenDac(palette[entry + 2]);
    rgba[4 * i + 3] = 255;
  }
  return rgba;
}
