// Loading the program: its files (taluvern.js and taluvern.wasm) fetched
// here so that the start screen can say how much has arrived; a failed file
// is fetched again on "Try again".  The program then runs with `program` as
// its Module.
import { fetchBytes, fetchError, megabytes } from './page_fetch.js';

// Loads the program; record.state is 'loading', then 'failed' until "Try
// again" (the program's own start says what comes next).
export function loadProgram({ element, record }, program) {
  const loading = { files: { 'taluvern.js': null, 'taluvern.wasm': null }, arrived: {}, sizes: {} };
  record.loading = { arrivedBytes: 0, totalBytes: 0, failures: [] };

  function showProgress() {
    let arrived = 0;
    let total = 0;
    let totalKnown = true;
    for (const name in loading.files) {
      arrived += loading.arrived[name] || 0;
      if (loading.sizes[name]) total += loading.sizes[name];
      else totalKnown = false;
    }
    record.loading.arrivedBytes = arrived;
    // A server that compresses on the way gives the compressed length: no total then.
    if (arrived > total) totalKnown = false;
    record.loading.totalBytes = totalKnown ? total : 0;
    element.startPrompt.textContent = totalKnown && total > 0
      ? `Loading\u2026 ${megabytes(arrived)} of ${megabytes(total)} MB`
      : `Loading\u2026 ${megabytes(arrived)} MB`;
  }

  async function fetchFile(name) {
    loading.arrived[name] = 0;
    return fetchBytes(name, function (arrived, size) {
      if (size > 0) loading.sizes[name] = size;
      loading.arrived[name] = arrived;
      showProgress();
    });
  }

  function loadFailed(errors) {
    record.state = 'failed';
    record.loading.failures.push(errors.join('; '));
    element.startPrompt.textContent = 'The demo could not be loaded: ' + errors.join('; ') +
      '. Check the connection and try again.';
    element.retry.hidden = false;
    element.start.style.cursor = 'default';
  }

  async function load() {
    record.state = 'loading';
    element.retry.hidden = true;
    element.start.style.cursor = '';
    showProgress();
    const names = Object.keys(loading.files).filter(function (name) { return loading.files[name] === null; });
    const results = await Promise.allSettled(names.map(fetchFile));
    const errors = [];
    results.forEach(function (result, i) {
      if (result.status === 'fulfilled') loading.files[names[i]] = result.value;
      else errors.push(fetchError(names[i], result.reason));
    });
    if (errors.length > 0) {
      loadFailed(errors);
      return;
    }
    program.wasmBinary = loading.files['taluvern.wasm'].buffer;
    const script = document.createElement('script');
    script.textContent = new TextDecoder().decode(loading.files['taluvern.js']);
    loading.files['taluvern.js'] = true;  // run once; the text is no longer needed
    document.body.appendChild(script);
  }

  element.retry.addEventListener('click', function (event) {
    event.stopPropagation();
    if (record.state === 'failed') load();
  });
  load();
}
