// A small W3C WebDriver client over fetch, for WebKit's driver
// (WebKitWebDriver, which starts MiniBrowser --automation).  It offers the
// part of puppeteer's Browser and Page the page's tests use, so the same test
// files run in every engine:
//   browser.newPage(), browser.close()
//   page.goto(url), page.setViewport({width, height}), page.evaluate(fn, ...args),
//   page.waitForFunction(fn, {timeout, polling}, ...args), page.$eval(selector, fn, ...args),
//   page.click(selector), page.keyboard.press(key), page.mouse.click(x, y),
//   page.touchscreen.tap(x, y), page.screenshot(), page.bringToFront(),
//   page.evaluateOnNewDocument(fn), page.on('console' | 'pageerror' | 'request'), page.close()
// Arguments and results cross as JSON.  What classic WebDriver lacks is
// made up for as follows, and said where a test depends on it:
// - Scripts before the page's own (evaluateOnNewDocument, and the watcher of
//   console errors and uncaught errors): the test server puts them at the top
//   of the next index.html it serves (`preload` below).
// - 'console' gives console.error calls and 'pageerror' uncaught errors and
//   rejections, as the watcher saw them; 'request' gives the page's resource
//   timing entries.  All three are read whenever the test talks to the page.
// - No device scale factor other than 1, and no touch screen (its touch
//   actions arrive as mouse events, so tap() fails).
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

// Puppeteer's key names to WebDriver's key values.
const keyValues = {
  Space: ' ', Enter: '\uE007', Escape: '\uE00C', Backspace: '\uE003', Tab: '\uE004', Shift: '\uE008',
  Control: '\uE009', Alt: '\uE00A', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', F1: '\uE031', F2: '\uE032', F11: '\uE03B',
};

// Runs in the page before its own scripts: keeps console errors, uncaught
// errors and rejections for the client to collect.
const watcherSource = `(() => {
  const seen = [];
  Object.defineProperty(window, '__taluvernWatched', { value: seen });
  const consoleError = console.error.bind(console);
  console.error = (...parts) => { seen.push({ kind: 'console', text: parts.map(String).join(' ') }); consoleError(...parts); };
  window.addEventListener('error', (event) => seen.push({ kind: 'pageerror', text: String(event.message) }));
  window.addEventListener('unhandledrejection',
    (event) => seen.push({ kind: 'pageerror', text: String(event.reason && event.reason.message || event.reason) }));
})();`;

export class TimeoutError extends Error {}

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// Starts the driver and one session of MiniBrowser.  `preload(text)` is called
// before each navigation with the script the next page must run first.
// `env`: the environment of the driver and its browser.
export async function launchWebDriver({ driver, browserBinary, preload, env = process.env }) {
  const port = await freePort();
  const child = spawn(driver, [`--port=${port}`], { stdio: ['ignore', 'ignore', 'pipe'], env });
  let driverLog = '';
  child.stderr.on('data', (data) => { driverLog = (driverLog + data).slice(-4000); });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  // The driver (and its browser) does not outlive a test run that stops early.
  const stopDriver = () => child.kill();
  const stopOnSignal = (signal) => {
    child.kill();
    process.exit(128 + (signal === 'SIGINT' ? 2 : 15));
  };
  process.on('exit', stopDriver);
  process.on('SIGINT', stopOnSignal);
  process.on('SIGTERM', stopOnSignal);
  const base = `http://127.0.0.1:${port}`;

  // No command of the tests takes a driver long: a stuck one fails the test.
  async function call(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(120000),
    }).catch((error) => {
      throw new Error(`WebDriver ${method} ${path}: ${error.message}`);
    });
    const answer = await response.json();
    if (!response.ok) {
      const { error, message } = answer.value || {};
      throw new Error(`WebDriver ${method} ${path}: ${error}: ${message}`);
    }
    return answer.value;
  }

  for (let tries = 0; ; ++tries) {
    try {
      if ((await call('GET', '/status')).ready) break;
    } catch (error) {
      if (tries >= 100 || child.exitCode !== null) {
        child.kill();
        throw new Error(`${driver} did not start: ${error.message}\n${driverLog}`);
      }
    }
    await sleep(100);
  }

  let session;
  try {
    session = await call('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: browserBinary, args: ['--automation'] },
          timeouts: { script: 100000, pageLoad: 100000, implicit: 0 },
        },
      },
    });
  } catch (error) {
    child.kill();
    throw new Error(`${error.message}\n${driverLog}`);
  }
  const sessionPath = `/session/${session.sessionId}`;
  const command = (method, path, body) => call(method, sessionPath + path, body);

  // The first window stays open and empty: closing a session's last window ends the session.
  const homeWindow = await command('GET', '/window');
  let currentWindow = homeWindow;
  async function switchTo(handle) {
    if (currentWindow === handle) return;
    await command('POST', '/window', { handle });
    currentWindow = handle;
  }

  // As in a browser's tabs, one page is in front and the others are hidden:
  // their windows are minimized, and a minimized window is given back its size.
  const openWindows = new Map();  // handle -> { rect, minimized }
  async function bringToFront(handle) {
    for (const [other, state] of openWindows) {
      if (other === handle || state.minimized) continue;
      await switchTo(other);
      state.rect = await command('GET', '/window/rect');
      await command('POST', '/window/minimize', {});
      state.minimized = true;
    }
    await switchTo(handle);
    const state = openWindows.get(handle);
    if (state.minimized) {
      await command('POST', '/window/rect', { width: state.rect.width, height: state.rect.height });
      state.minimized = false;
    }
  }

  function newPage(handle) {
    openWindows.set(handle, { rect: null, minimized: false });
    const listeners = { console: [], pageerror: [], request: [] };
    const preloads = [];
    const requestsSeen = new Set();
    let closed = false;

    async function inWindow(method, path, body) {
      if (closed) throw new Error('the page is closed');
      await switchTo(handle);
      return command(method, path, body);
    }

    // Runs a function's source with JSON arguments; waits for a promise it returns.
    async function run(source, args) {
      const script = `const done = arguments[arguments.length - 1];
        const watched = window.__taluvernWatched ? window.__taluvernWatched.splice(0) : [];
        const requests = performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
          .map((entry) => entry.name);
        Promise.resolve().then(() => (${source}).apply(null, arguments[0]))
          .then((value) => done({ value, watched, requests }),
                (error) => done({ error: String(error && error.stack || error), watched, requests }));`;
      const answer = await inWindow('POST', '/execute/async', { script, args: [args] });
      for (const { kind, text } of answer.watched) {
        if (kind === 'console') {
          for (const listener of listeners.console) listener({ type: () => 'error', text: () => text });
        } else {
          for (const listener of listeners.pageerror) listener(new Error(text));
        }
      }
      for (const url of answer.requests) {
        if (requestsSeen.has(url)) continue;
        requestsSeen.add(url);
        for (const listener of listeners.request) listener({ url: () => url });
      }
      if ('error' in answer) throw new Error(`in the page: ${answer.error}`);
      return answer.value;
    }

    async function actions(sources) {
      await inWindow('POST', '/actions', { actions: sources });
      await inWindow('DELETE', '/actions');
    }
    async function pointer(type, x, y) {
      await actions([{
        type: 'pointer',
        id: type,
        parameters: { pointerType: type },
        actions: [
          { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      }]);
    }

    const page = {
      on(event, listener) {
        if (!listeners[event]) throw new Error(`no '${event}' events from WebDriver`);
        listeners[event].push(listener);
        return page;
      },
      async goto(url) {
        preload([watcherSource, ...preloads].join('\n'));
        await inWindow('POST', '/url', { url });
        requestsSeen.clear();
        await run('() => null', []);  // collects what happened while loading
      },
      async evaluateOnNewDocument(fn, ...args) {
        preloads.push(`(${fn})(...${JSON.stringify(args)});`);
      },
      // Sizes the window so that the page's viewport is width x height CSS pixels.
      async setViewport({ width, height, deviceScaleFactor = 1, hasTouch = false, isMobile = false }) {
        if (deviceScaleFactor !== 1) throw new Error('WebDriver sets no device scale factor');
        if (hasTouch || isMobile) throw new Error('WebDriver emulates no touch screen or phone');
        for (let tries = 0; tries < 3; ++tries) {
          const inner = await run('() => [innerWidth, innerHeight, outerWidth, outerHeight]', []);
          if (inner[0] === width && inner[1] === height) return;
          await inWindow('POST', '/window/rect', {
            width: width + inner[2] - inner[0], height: height + inner[3] - inner[1],
          });
          await sleep(100);
        }
        const inner = await run('() => [innerWidth, innerHeight]', []);
        if (inner[0] !== width || inner[1] !== height) {
          throw new Error(`the viewport is ${inner[0]}x${inner[1]}, not ${width}x${height}`);
        }
      },
      evaluate: (fn, ...args) => run(String(fn), args),
      async waitForFunction(fn, options = {}, ...args) {
        const timeout = options.timeout ?? 30000;
        const polling = typeof options.polling === 'number' ? options.polling : 50;
        const deadline = Date.now() + timeout;
        for (;;) {
          const value = await run(String(fn), args);
          if (value) return value;
          if (Date.now() > deadline) throw new TimeoutError(`waiting for ${String(fn)} failed: ${timeout} ms passed`);
          await sleep(polling);
        }
      },
      $eval(selector, fn, ...args) {
        return run(`(selector, ...args) => {
          const element = document.querySelector(selector);
          if (!element) throw new Error('no element matches ' + selector);
          return (${fn})(element, ...args);
        }`, [selector, ...args]);
      },
      // As puppeteer does: a mouse click at the middle of the element.
      async click(selector) {
        const [x, y] = await page.$eval(selector, (element) => {
          element.scrollIntoView({ block: 'center', inline: 'center' });
          const box = element.getBoundingClientRect();
          return [box.left + box.width / 2, box.top + box.height / 2];
        });
        await pointer('mouse', x, y);
      },
      keyboard: {
        async press(key) {
          const value = keyValues[key] ?? key;
          if ([...value].length !== 1) throw new Error(`no WebDriver key for '${key}'`);
          await actions([{
            type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }],
          }]);
        },
      },
      mouse: { click: (x, y) => pointer('mouse', x, y) },
      // WebKitGTK's driver turns touch actions into mouse events: no tap.
      touchscreen: {
        async tap() { throw new Error('WebKitGTK\'s WebDriver gives no touch events'); },
      },
      async screenshot() {
        return Buffer.from(await inWindow('GET', '/screenshot'), 'base64');
      },
      bringToFront: () => bringToFront(handle),
      async close() {
        if (closed) return;
        await switchTo(handle);
        await command('DELETE', '/window');
        openWindows.delete(handle);
        closed = true;
        currentWindow = null;
        await switchTo(homeWindow);
      },
    };
    return page;
  }

  return {
    version: session.capabilities.browserVersion,
    async newPage() {
      const { handle } = await command('POST', '/window/new', { type: 'window' });
      await switchTo(handle);
      return newPage(handle);
    },
    async close() {
      try {
        await command('DELETE', '');
      } finally {
        process.off('exit', stopDriver);
        process.off('SIGINT', stopOnSignal);
        process.off('SIGTERM', stopOnSignal);
        child.kill();
        await exited;
      }
    },
  };
}
