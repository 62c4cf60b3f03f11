// The web page's numbers in headless Chromium: what it downloads, the time
// from the start gesture to the first title frame, and frames per second and
// main-thread time per frame over 20 s of animation.
//
//   TALUVERN_SITE_DIR=build-web/site node bench/web_page.mjs
//
// TALUVERN_BROWSER=firefox or webkit (under xvfb-run) measures another engine
// (tests/web/harness.mjs); the main thread's busy time is Chromium's only.
//
// Needs the Node.js packages of tests/web (npm ci there).
import { startServer, launchBrowser, waitForState, engine } from '../tests/web/harness.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
};

const server = await startServer();
const browser = await launchBrowser();
try {
  // Download and start-up: a fresh page each time, started by a key.
  const startTimes = [];
  let download = null;
  for (let attempt = 0; attempt < 5; ++attempt) {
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
  const total = download.reduce((sum, request) => sum + request.bytes, 0);
  console.log('download:');
  for (const request of download) console.log(`  ${request.path}  ${request.bytes} bytes`);
  console.log(`  total ${total} bytes (${(total / 1048576).toFixed(2)} MiB)`);
  console.log(`start gesture to first title frame: median ${median(startTimes).toFixed(0)} ms ` +
              `(${startTimes.map((ms) => ms.toFixed(0)).join(', ')})`);

  // 20 s of animation in real time (the title skipped), after 2 s to settle.
  const page = await browser.newPage();
  await page.setViewport({ width: 960, height: 720 });
  await page.goto(server.base + '?title=0', { waitUntil: 'load' });
  await waitForState(page, ['start']);
  await page.keyboard.press('Space');
  await sleep(2000);
  const metrics = () => (engine === 'chromium' ? page.metrics() : null);
  const before = await metrics();
  const from = await page.evaluate(() => {
    const run = window.taluvern.runs[0];
    return { presents: run.presents, work: run.workMs.length, draw: run.drawMs.length };
  });
  await sleep(20000);
  const after = await metrics();
  const seen = await page.evaluate((start) => {
    const run = window.taluvern.runs[0];
    const times = run.presentMs.slice(start.presents);
    return {
      state: window.taluvern.state,
      presents: run.presents - start.presents,
      seconds: (times[times.length - 1] - times[0]) / 1000,
      work: run.workMs.slice(start.work),
      draw: run.drawMs.slice(start.draw),
    };
  }, from);
  console.log(`animation in ${engine}, 20 s in real time (${seen.state}):`);
  console.log(`  ${seen.presents} frames, ${(seen.presents / seen.seconds).toFixed(1)} frames per second`);
  console.log(`  demo per frame (wasm, between yields): median ${median(seen.work).toFixed(2)} ms, ` +
              `95th percentile ${percentile(seen.work, 0.95).toFixed(2)} ms`);
  console.log(`  picture scaling per drawn frame: median ${median(seen.draw).toFixed(2)} ms, ` +
              `95th percentile ${percentile(seen.draw, 0.95).toFixed(2)} ms`);
  if (engine === 'chromium') {
    const busySeconds = after.TaskDuration - before.TaskDuration;
    console.log(`  main thread busy (Chromium's task time): ${(1000 * busySeconds / seen.presents).toFixed(2)} ms ` +
                `per frame, ${(100 * busySeconds / 20).toFixed(0)} % of the time`);
  }
  await page.close();
} finally {
  await browser.close();
  await server.close();
}
