// Visible time: stands still while the tab is in the background, so a demo
// that comes back neither races to catch up nor plays stale music.

// A clock of the page's visible time in milliseconds.
export function makeVisibleClock() {
  let hiddenTotalMs = 0;
  let hiddenSinceMs = document.hidden ? performance.now() : null;
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      if (hiddenSinceMs === null) hiddenSinceMs = performance.now();
    } else {
      if (hiddenSinceMs !== null) hiddenTotalMs += performance.now() - hiddenSinceMs;
      hiddenSinceMs = null;
    }
  });
  return function visibleTimeMs() {
    const now = performance.now();
    return now - hiddenTotalMs - (hiddenSinceMs === null ? 0 : now - hiddenSinceMs);
  };
}
