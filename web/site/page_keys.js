// Keys: what a PC keyboard gave as characters, and taps on a touch screen.
// The start gesture and keys outside a run are not demo keys.

// A touch screen without a keyboard: taps start the demo and end it.
export const touchOnly = typeof window.matchMedia === 'function' &&
  window.matchMedia('(hover: none) and (pointer: coarse)').matches;

const tapKey = 27;  // Escape: ends the run without a screenshot
const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock',
                              'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super', 'Dead', 'Process', 'Unidentified']);

// The character a PC keyboard gave for a keydown event; 0 for function and
// cursor keys, null for none (a modifier alone, a key in composition).
function keyCharacter(event) {
  const key = event.key;
  if (event.isComposing || modifierKeys.has(key)) return null;
  switch (key) {
    case 'Enter': return 13;
    case 'Escape': return 27;
    case 'Backspace': return 8;
    case 'Tab': return 9;
  }
  if (key.length === 1) {
    const code = key.charCodeAt(0);
    if (event.ctrlKey && /^[a-z]$/i.test(key)) return key.toUpperCase().charCodeAt(0) - 64;
    return code < 256 ? code : 0;
  }
  return 0;  // function and cursor keys
}

// Keys and taps while record.state is 'running' go to press(character); a
// key on the start screen is the start gesture (gesture()).
export function listenForKeys({ element, record }, { press, gesture }) {
  window.addEventListener('keydown', function (event) {
    // Keys on the detail's and the motion's controls choose: they are not demo keys.
    if (event.target === element.detail || event.target === element.motion) return;
    if (record.state === 'running') {
      const character = keyCharacter(event);
      if (character === null) return;
      press(character);
      // The browser keeps its own shortcuts (function keys, with Ctrl, Alt or Meta).
      if (character !== 0 && !event.ctrlKey && !event.altKey && !event.metaKey) event.preventDefault();
      return;
    }
    // Tab moves the focus (to the controls) and starts nothing.
    if (record.state === 'start' && event.key !== 'Tab' && keyCharacter(event) !== null) {
      event.preventDefault();
      gesture();
    }
  });
  // A tap on the picture during a run is a key (Escape: no screenshot), the
  // only way to end the demo on a screen without a keyboard.
  element.stage.addEventListener('pointerdown', function (event) {
    if (record.state !== 'running' || element.controls.contains(event.target)) return;
    if (event.pointerType === 'mouse' && !touchOnly) return;
    event.preventDefault();
    press(tapKey);
  });
}
