// The page's parameters, read from its URL; all optional:
//   fps=F      deterministic mode: the capture's virtual clock at F presents a second
//   frames=N   deterministic: N presents in all, then the run ends as by Escape
//   hold=N     deterministic: after N presents wait for a key (any key ends, "s" saves)
//   title=0    skip the title, as if a key ended it at once (the capture's --no-title)
//   record=1   deterministic: keep a digest of every present and the music, for tests
//   sound=0    no Web Audio (silent, as the native program without a sound device)
//   webgl=0    the picture through the 2D canvas, not WebGL; webgl=1: WebGL even
//              where the browser would draw it in software
//   detail=K   the demo drawn at K times its detail (320K x 200K pixels), 1..8;
//              1, the default, is the original picture
//   motion=M   original (the default): each frame shows the last whole tick;
//              smooth: each frame drawn at its own moment between two ticks
// A parameter out of range, malformed or given twice is ignored (its default
// holds) and said at the top of the console panel.

export const maxDetail = 8;

// Each parameter: a whole number in its range, given once; the words say
// its default.
const parameterRanges = {
  fps: [1, 1000, 'real time'],
  frames: [1, 1000000000, 'no limit'],
  hold: [1, 1000000000, 'no hold'],
  title: [0, 1, '1'],
  record: [0, 1, '0'],
  sound: [0, 1, '1'],
  webgl: [0, 1, '1'],
  detail: [1, maxDetail, '1'],
};

// Each parameter of words: the words it takes, its default first.
const parameterWords = {
  motion: ['original', 'smooth'],
};

// The values given well, by name; a note in `notes` for each ignored one.
// Parameters of other names are left alone.
function readParameters(search, notes) {
  const given = new Map();
  for (const [name, value] of new URLSearchParams(search)) {
    if (!given.has(name)) given.set(name, []);
    given.get(name).push(value);
  }
  const values = {};
  for (const [name, texts] of given) {
    const shown = (text) => JSON.stringify(text.length > 24 ? text.slice(0, 24) + '...' : text);
    const range = parameterRanges[name];
    const words = parameterWords[name];
    if (!range && !words) continue;  // not ours: links gain tracking parameters on their way
    const fallback = range ? range[2] : words[0];
    if (texts.length > 1) {
      notes.push(`Page parameter ${name} given ${texts.length} times: ignored, ${name} is ${fallback}.`);
      continue;
    }
    const text = texts[0];
    if (words) {
      if (words.includes(text)) {
        values[name] = text;
      } else {
        notes.push(`Page parameter ${name}=${shown(text).slice(1, -1)} ignored (${words.join(' or ')} is ` +
                   `needed): ${name} is ${fallback}.`);
      }
      continue;
    }
    const [low, high] = range;
    const number = /^\d{1,10}$/.test(text) ? Number(text) : NaN;
    if (!(number >= low && number <= high)) {
      notes.push(`Page parameter ${name}=${shown(text).slice(1, -1)} ignored (a whole number from ${low} ` +
                 `to ${high} is needed): ${name} is ${fallback}.`);
      continue;
    }
    values[name] = number;
  }
  return values;
}

// The page's options from its URL's search part (location.search), and the
// notes on the parameters it ignored.
export function readOptions(search) {
  const notes = [];
  const given = readParameters(search, notes);
  const options = {
    fps: given.fps ?? 0,
    frames: given.frames ?? -1,
    hold: given.hold ?? -1,
    title: (given.title ?? 1) !== 0,
    record: (given.record ?? 0) !== 0,
    sound: (given.sound ?? 1) !== 0,
    webgl: (given.webgl ?? 1) !== 0,
    webglForced: given.webgl === 1,
    detail: given.detail ?? 1,
    motion: given.motion ?? 'original',
  };
  return { options, notes };
}
