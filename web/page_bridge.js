// The web front end's calls into the page (see page_bridge.h); the page
// object is Module.page, made by page.js before the program loads.
mergeInto(LibraryManager.library, {
  page_visible_time_ms: function () { return Module.page.visibleTimeMs(); },
  page_show_picture: function (indices, colours, present, width, height) {
    Module.page.showPicture(HEAPU8.subarray(indices, indices + width * height),
                            HEAPU32.subarray(colours >> 2, (colours >> 2) + 256), present !== 0, width, height);
  },
  page_set_graphics_mode: function (graphics) { Module.page.setGraphicsMode(graphics !== 0); },
  page_console_print: function (text) { Module.page.consolePrint(UTF8ToString(text)); },
  page_peek_key: function () { return Module.page.peekKey(); },
  page_drop_key: function () { Module.page.dropKey(); },
  page_audio_open: function (rate) { return Module.page.audioOpen(rate) ? 1 : 0; },
  page_audio_close: function () { Module.page.audioClose(); },
  page_audio_queued_seconds: function () { return Module.page.audioQueuedSeconds(); },
  page_audio_queue: function (left, right, frames) {
    Module.page.audioQueue(HEAPF32.subarray(left >> 2, (left >> 2) + frames),
                           HEAPF32.subarray(right >> 2, (right >> 2) + frames));
  },
  page_record_frame: function (pixels, size, number) {
    Module.page.recordFrame(HEAPU8.subarray(pixels, pixels + size), number);
  },
  page_record_palette: function (palette) { Module.page.recordPalette(HEAPU8.subarray(palette, palette + 768)); },
  page_record_music: function (samples, frames) {
    Module.page.recordMusic(HEAP16.subarray(samples >> 1, (samples >> 1) + 2 * frames));
  },
  page_detail_changed: function (detail, changed) { Module.page.detailChanged(detail, changed !== 0); },
  page_motion_changed: function (smooth) { Module.page.motionChanged(smooth !== 0); },
  page_exit: function (status) { Module.page.exit(status); },
});
