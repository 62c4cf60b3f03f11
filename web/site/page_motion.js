// Motion: the original's stepping (each frame shows the last whole tick) or
// smooth (each frame drawn at its own moment between two ticks).  A run
// starts at the choice; a change in a run takes effect between two frames,
// the fish's path going on without a jump.

// The motion's control (element.motion) and record.motion for tests;
// `program`: the program's Module.
export function makeMotion({ element, record, options }, program) {
  record.motion = {
    choice: options.motion,  // 'original' or 'smooth'
    running: null,           // the motion the running demo moves by
  };
  element.motion.value = options.motion;
  element.motion.addEventListener('change', function () {
    record.motion.choice = element.motion.value;
    if (record.state === 'running') {
      program._web_request_motion(record.motion.choice === 'smooth' ? 1 : 0);
      element.motion.blur();  // the next key is the demo's again
    }
  });
  return {
    // The motion a run starts at: 1 smooth, 0 original.
    forRun: function () {
      record.motion.running = record.motion.choice;
      return record.motion.choice === 'smooth' ? 1 : 0;
    },
    // The running demo's motion after a change.
    changed: function (smooth) { record.motion.running = smooth ? 'smooth' : 'original'; },
  };
}
