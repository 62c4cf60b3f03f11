// What the page's tests share: a static server for the site folder (under a
// sub-folder, as a web host may put it), headless Chromium from the system,
// and the native capture to compare with.
import { createServer } from 'node:http';
import { readFile, mkdtemp, readdir } from 'node:fs/promises';
import { execFile } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const siteDir = process.env.TALUVERN_SITE_DIR;
export const captureProgram = process.env.TALUVERN_CAPTURE;
if (!siteDir) throw new Error('set TALUVERN_SITE_DIR to the built page (web/build.sh)');

// Where the page is served from: not the root, to show it needs none.
export const sitePath = '/demos/taluvern/';

const contentTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
};

// Serves the site folder under sitePath; records every file it served.
export async function startServer() {
  const requests = [];  // path and bytes of every answer
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let name = url.pathname.startsWith(sitePath) ? url.pathname.slice(sitePath.length) : null;
    if (name === '') name = 'index.html';
    if (name === null || name.includes('/') || name.startsWith('.')) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(path.join(siteDir, name));
      response.writeHead(200, { 'Content-Type': contentTypes[path.extname(name)] || 'application/octet-stream' });
      response.end(body);
      requests.push({ path: url.pathname, bytes: body.length });
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}${sitePath}`;
  return { base, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

export async function launchBrowser() {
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
  page.on('request', (request) => urls.push(request.url()));
  await page.goto(server.base + query, { waitUntil: 'load' });
  return { page, problems, urls };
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
