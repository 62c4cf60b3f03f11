// What the page has seen, for tests and the curious: window.taluvern.  Made
// by this classic script, there as soon as the document is parsed; the
// page's modules (page.js and what it imports) run only after that, fill in
// the options and the parameter notes, and each part adds its own fields.
'use strict';
window.taluvern = {
  state: 'loading',  // loading, failed (a file did not load), start, running, over, stopped, unsupported
  options: null,     // the page's parameters (page_parameters.js)
  runs: [],          // one entry per run; see page_steps.js
  errors: [],
  parameterNotes: [],  // the page parameters it ignored, as said in the console panel
  gestureMs: null,
  layout: null,      // the picture's area (page_picture.js)
};
