// The picture: the frame's palette indices and the palette, kept here, shown
// in the largest centred 4:3 area of the window (black around it, as the
// native window) by one of two renderers:
//  - WebGL (page_webgl.js): the look-up, the whole-pixel enlargement and the
//    smooth step down on the graphics card;
//  - the 2D canvas (page_canvas.js), on the main thread or in a worker.
// The 2D canvas serves browsers without WebGL (or with webgl=0), and takes
// over at once, without a blank frame, when WebGL is lost mid-run.
import { maxDetail } from './page_parameters.js';
import { make2dRenderer, makeWorker2dRenderer } from './page_canvas.js';
import { makeGlRenderer } from './page_webgl.js';

const originalWidth = 320;
const originalHeight = 200;

// The area of the picture in an output of that size, in device pixels; the
// same arithmetic as the native window's layout.  frameWidth x frameHeight:
// the picture's pixels.
export function pictureLayout(outputWidth, outputHeight, frameWidth, frameHeight) {
  outputWidth = Math.max(outputWidth, 1);
  outputHeight = Math.max(outputHeight, 1);
  let w;
  let h;
  if (outputWidth * 3 >= outputHeight * 4) {
    h = outputHeight;
    w = Math.min(Math.max(1, Math.floor((outputHeight * 4 + 1) / 3)), outputWidth);
  } else {
    w = outputWidth;
    h = Math.min(Math.max(1, Math.floor((outputWidth * 3 + 2) / 4)), outputHeight);
  }
  return {
    x: Math.floor((outputWidth - w) / 2),
    y: Math.floor((outputHeight - h) / 2),
    width: w,
    height: h,
    enlargedWidth: frameWidth * Math.max(1, Math.ceil(w / frameWidth)),
    enlargedHeight: frameHeight * Math.max(1, Math.ceil(h / frameHeight)),
    // The largest detail K whose 320K x 240K (the picture at 4:3) fits the area.
    sharpDetail: Math.max(1, Math.min(maxDetail, Math.floor(w / originalWidth), Math.floor(h / 240))),
  };
}

// The picture on element.screen (replaced by a fresh canvas when the
// renderer changes), the console panel over the same area; record: the page's
// record (window.taluvern), which gets the layout, the renderer's kind and
// a picture() for tests.
export function makePicture({ element, record, options }) {
  // width x height: 320K x 200K at detail K.
  const frame = {
    width: originalWidth, height: originalHeight, indices: new Uint8Array(originalWidth * originalHeight),
    colours: new Uint32Array(256), changed: true,
  };
  frame.colourBytes = new Uint8Array(frame.colours.buffer);  // the same palette as bytes, for WebGL
  frame.colours.fill(0xFF000000);

  let renderer = null;

  // A canvas that refused or lost WebGL may still give a 2D context; a fresh
  // one (of the same backing size) surely does.
  // `inWorker`: drawn by a worker where the browser can (not after a loss
  // of WebGL: the fresh canvas must show the picture before the next paint).
  function switchTo2d(canvas, inWorker) {
    const fresh = canvas.cloneNode(false);
    fresh.width = canvas.width;
    fresh.height = canvas.height;
    renderer = (inWorker && makeWorker2dRenderer(fresh, frame, record)) || make2dRenderer(fresh, frame);
    canvas.replaceWith(fresh);
    element.screen = fresh;
    record.renderer = renderer.kind;
    record.drawnInWorker = renderer.worker === true;
  }

  // WebGL lost mid-run: a fresh canvas with the 2D renderer in its place,
  // drawn before the browser paints again.
  function watchContextLoss(canvas) {
    canvas.addEventListener('webglcontextlost', function (event) {
      event.preventDefault();
      if (element.screen !== canvas) return;
      switchTo2d(canvas, false);
      if (record.layout) {
        [element.screen.width, element.screen.height] = renderer.backing(record.layout);
        renderer.draw(record.layout);
      }
    });
  }

  renderer = (options.webgl && makeGlRenderer(element.screen, frame, options.webglForced)) || null;
  if (renderer) record.renderer = renderer.kind;
  else switchTo2d(element.screen, true);
  if (renderer.kind === 'webgl') watchContextLoss(element.screen);

  record.picture = function () { return renderer.picture(); };

  // The frame as it stands, in the area.
  function draw() {
    if (!record.layout) return;
    renderer.draw(record.layout);
    frame.changed = false;
  }

  // The area for the stage's size now: the canvas's backing, the screen's
  // and the console panel's boxes; the frame drawn there.
  function place() {
    const ratio = window.devicePixelRatio || 1;
    const layout = pictureLayout(Math.round(element.stage.clientWidth * ratio),
                                 Math.round(element.stage.clientHeight * ratio), frame.width, frame.height);
    record.layout = layout;
    const backing = renderer.backing(layout);
    if (backing) [element.screen.width, element.screen.height] = backing;
    for (const box of [element.screen, element.console]) {
      box.style.left = layout.x / ratio + 'px';
      box.style.top = layout.y / ratio + 'px';
      box.style.width = layout.width / ratio + 'px';
      box.style.height = layout.height / ratio + 'px';
    }
    // 80 columns of text across the area, as the text mode had.
    element.console.style.fontSize = (layout.width / ratio / 80 / 0.6).toFixed(2) + 'px';
    draw();
  }

  return {
    place,
    draw,
    // A new frame (or palette): its indices (width x height) and 256 RGBA
    // colours, kept; a new size is placed (and drawn) at once.
    keep: function (indices, colours, width, height) {
      const resized = width !== frame.width || height !== frame.height;
      if (resized) {
        frame.width = width;
        frame.height = height;
        frame.indices = new Uint8Array(width * height);
      }
      frame.indices.set(indices);
      frame.colours.set(colours);
      frame.changed = true;
      if (resized) place();  // the new size's canvases, drawn with this frame at once
    },
    clear: function () { renderer.clear(); },
  };
}
