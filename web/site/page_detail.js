// Detail: the demo drawn at K times its detail, 320K x 200K pixels (K = 1 is
// the original).  The control offers Original, Sharp (the largest K the
// picture's area shows whole, chosen again when the area changes) and each
// K.  A detail's art (the painted background and the rendered font) is
// fetched when that detail is first chosen, never with the page.  A run
// starts at the detail whose art is here; a change in a run takes effect
// between two frames, once the art is here.
import { fetchBytes, fetchError, megabytes } from './page_fetch.js';

const detailNames = { 1: 'Original', sharp: 'Sharp' };
const detailName = (k) => detailNames[k] || k + 'x';

function artFiles(k) {
  return k <= 1 ? [] : ['detail/background_' + Math.min(k, 4) + '.pak', 'detail/font_' + k + '.pak'];
}

// The detail's control and status (element.detail, element.detailStatus),
// record.detail for tests; `program`: the program's Module, whose calls are
// used once programReady() says they are there.
export function makeDetail({ element, record, options }, program) {
  const detail = {
    choice: String(options.detail),  // '1'..'8' or 'sharp'
    applied: 1,                      // the detail the next run starts at: its art is here
    art: new Map(),                  // file name -> its bytes, fetched
    handedOver: new Set(),           // file names whose bytes the program has
    fetching: null,                  // { detail, promise } of the fetch under way
    statusTimer: null,
    runtimeReady: false,             // the program's runtime is ready for the art
  };
  record.detail = {
    choice: detail.choice,
    applied: 1,
    running: null,      // the detail the running demo draws at
    status: '',         // the words shown next to the control ('' when none)
    fetched: [],        // file names fetched, in order
    failures: [],       // one line per failed fetch
  };

  function wantedDetail() {
    if (detail.choice !== 'sharp') return Number(detail.choice);
    return record.layout ? record.layout.sharpDetail : 1;
  }

  function showDetailStatus(text, lingerMs) {
    record.detail.status = text;
    element.detailStatus.textContent = text;
    element.detailStatus.hidden = text === '';
    // Just above the buttons, however tall the browser makes them.
    const stage = element.stage.getBoundingClientRect();
    element.detailStatus.style.bottom = (stage.bottom - element.controls.getBoundingClientRect().top + 6) + 'px';
    clearTimeout(detail.statusTimer);
    if (text !== '' && lingerMs) detail.statusTimer = setTimeout(function () { showDetailStatus(''); }, lingerMs);
  }
  function showChoice() {
    element.detail.value = detail.choice;
    record.detail.choice = detail.choice;
    record.detail.applied = detail.applied;
    const sharp = element.detail.querySelector('option[value="sharp"]');
    sharp.textContent = 'Sharp (' + (record.layout ? record.layout.sharpDetail : 1) + 'x)';
  }

  // The art of detail k in the program's memory (once the program runs).
  function handArtOver(k) {
    if (typeof program._web_detail_art_storage !== 'function') return false;
    for (const name of artFiles(k)) {
      if (detail.handedOver.has(name)) continue;
      const bytes = detail.art.get(name);
      const font = name.indexOf('/font_') >= 0 ? 1 : 0;
      const at = program._web_detail_art_storage(font, k, bytes.length);
      if (!at) return false;
      program.HEAPU8.set(bytes, at);
      detail.handedOver.add(name);
    }
    return true;
  }

  // Fetches the art of detail k (what is not here yet); resolves true when
  // all of it is here, false (said next to the control) when a file failed.
  function fetchDetail(k) {
    const missing = artFiles(k).filter(function (name) { return !detail.art.has(name); });
    if (missing.length === 0) return Promise.resolve(true);
    if (detail.fetching && detail.fetching.detail === k) return detail.fetching.promise;
    const arrived = {};
    const sizes = {};
    const failed = new Set();  // counted no more
    function progress() {
      let got = 0;
      let total = 0;
      let known = true;
      for (const name of missing) {
        if (failed.has(name)) continue;
        got += arrived[name] || 0;
        if (sizes[name]) total += sizes[name];
        else known = false;
      }
      known = known && got <= total;
      showDetailStatus('Fetching the ' + detailName(k) + ' picture\u2026 ' +
                       (known ? megabytes(got) + ' of ' + megabytes(total) + ' MB' : megabytes(got) + ' MB'));
    }
    progress();
    const promise = Promise.allSettled(missing.map(function (name) {
      return fetchBytes(name, function (got, size) {
        arrived[name] = got;
        if (size) sizes[name] = size;
        progress();
      }).catch(function (error) {
        failed.add(name);
        progress();
        throw error;
      });
    })).then(function (results) {
      if (detail.fetching && detail.fetching.promise === promise) detail.fetching = null;
      const errors = [];
      results.forEach(function (result, i) {
        if (result.status === 'fulfilled') {
          detail.art.set(missing[i], result.value);
          record.detail.fetched.push(missing[i]);
        } else {
          errors.push(fetchError(missing[i], result.reason));
        }
      });
      if (errors.length === 0) return true;
      record.detail.failures.push(errors.join('; '));
      showDetailStatus('The ' + detailName(k) + ' picture could not be loaded (' + errors.join('; ') +
                       '): the picture stays ' + (detail.applied === 1 ? 'the original' : 'at ' + detail.applied + 'x') +
                       '.', 15000);
      return false;
    });
    detail.fetching = { detail: k, promise: promise };
    return promise;
  }

  // Makes detail k the one runs start at (and the running one, between two
  // of its frames), once its art is here.  Resolves 'applied', 'failed' (a
  // file did not come) or 'passed over' (another choice came meanwhile).
  function applyDetail(k) {
    if (k === detail.applied) {
      showDetailStatus('');
      return Promise.resolve('applied');
    }
    return fetchDetail(k).then(function (fetched) {
      if (!fetched) return 'failed';
      if (k !== wantedDetail()) return 'passed over';
      if (detail.runtimeReady && !handArtOver(k)) return 'failed';
      detail.applied = k;
      // In a run: from the frame after the next present (see changed below).
      if (record.state === 'running') program._web_request_detail(k);
      showDetailStatus('');
      showChoice();
      return 'applied';
    });
  }

  function choose(choice) {
    const previous = detail.choice;
    detail.choice = choice;
    showChoice();
    return applyDetail(wantedDetail()).then(function (outcome) {
      // A failed fetch: back to the choice that was showing.
      if (outcome === 'failed' && detail.choice === choice) {
        detail.choice = previous;
        showChoice();
      }
    });
  }

  // Arrow keys step through the list one change at a time: a detail is
  // fetched once the list has rested a moment, not each one passed.
  const choiceRestMs = 400;
  let choiceTimer = null;
  element.detail.addEventListener('change', function () {
    clearTimeout(choiceTimer);
    choiceTimer = setTimeout(function () { choose(element.detail.value); }, choiceRestMs);
    // The next key is the demo's again.
    if (record.state === 'running') element.detail.blur();
  });

  return {
    showChoice,
    // Sharp follows the area: a larger or smaller window may take another K.
    followSharp: function () {
      showChoice();
      if (detail.choice === 'sharp' && wantedDetail() !== detail.applied) applyDetail(wantedDetail());
    },
    // The program's runtime is ready: the detail asked for is fetched and
    // handed over.  Resolves as applyDetail.
    programReady: function () {
      detail.runtimeReady = true;
      return applyDetail(wantedDetail());
    },
    // The detail a run starts at now: the applied one, or 1 when its art
    // did not fit in the program's memory.
    forRun: function () {
      if (!handArtOver(detail.applied)) detail.applied = 1;
      record.detail.running = detail.applied;
      return detail.applied;
    },
    // The running demo's change to detail k (changed: false when it could not).
    changed: function (k, changed) {
      if (changed) {
        record.detail.running = k;
        return;
      }
      showDetailStatus('The demo could not switch to the ' + detailName(k) + ' picture (too little memory?): it ' +
                       'stays ' + (record.detail.running === 1 ? 'the original' : 'at ' + record.detail.running + 'x') +
                       '.', 15000);
    },
  };
}
