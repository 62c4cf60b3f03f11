// The picture through the 2D canvas: the frame's indices through the palette
// into a canvas of the frame's size, enlarged by whole pixels into another,
// then stepped down by the browser's bilinear drawImage.  Drawn on the page's
// main thread or by a worker.  Each renderer draws `frame` (see
// page_picture.js) into the area `layout` gives.

// The 2D canvas's steps, on the page or in a worker (which gets this
// function's text): the palette look-up into a canvas of the frame's size,
// the whole-pixel enlargement, and the smooth step down into `context`'s
// canvas, done here because a browser that scales a canvas as it composes
// the page may take the nearest pixel (WebKitGTK did).  makeCanvas gives a
// new canvas: the page's or an OffscreenCanvas.
function canvasSteps(context, makeCanvas) {
  // Opaque canvases: nothing to blend with what lies under them.
  const source = makeCanvas();
  const sourceContext = source.getContext('2d', { alpha: false });
  const enlarged = makeCanvas();
  const enlargedContext = enlarged.getContext('2d', { alpha: false });
  let sourceImage = null;
  let sourcePixels = null;  // RGBA, red in the lowest byte
  return {
    enlarge: function (layout) {
      enlarged.width = layout.enlargedWidth;
      enlarged.height = layout.enlargedHeight;
    },
    // indices: width x height (320K x 200K at detail K); colours: 256 RGBA words.
    lookUp: function (indices, colours, width, height) {
      if (!sourceImage || source.width !== width || source.height !== height) {
        source.width = width;
        source.height = height;
        sourceImage = sourceContext.createImageData(width, height);
        sourcePixels = new Uint32Array(sourceImage.data.buffer);
      }
      const size = width * height;
      for (let i = 0; i < size; ++i) sourcePixels[i] = colours[indices[i]];
      sourceContext.putImageData(sourceImage, 0, 0);
    },
    draw: function (layout) {
      enlargedContext.imageSmoothingEnabled = false;
      enlargedContext.drawImage(source, 0, 0, layout.enlargedWidth, layout.enlargedHeight);
      context.imageSmoothingEnabled = true;
      context.imageSmoothingQuality = 'low';  // bilinear, as the native window's linear step
      context.drawImage(enlarged, 0, 0, layout.width, layout.height);
    },
    picture: function () { return sourceContext.getImageData(0, 0, source.width, source.height).data; },
  };
}

// The 2D renderer on the page's main thread, or null when `canvas` gives no
// 2D context.
export function make2dRenderer(canvas, frame) {
  const context = canvas.getContext('2d', { alpha: false });
  if (!context) return null;
  const steps = canvasSteps(context, function () { return document.createElement('canvas'); });
  function convert() { steps.lookUp(frame.indices, frame.colours, frame.width, frame.height); }
  return {
    kind: '2d',
    backing: function (layout) {
      steps.enlarge(layout);
      return [layout.width, layout.height];
    },
    draw: function (layout) {
      convert();
      steps.draw(layout);
    },
    clear: function () { context.clearRect(0, 0, canvas.width, canvas.height); },
    picture: function () {
      convert();
      return steps.picture();
    },
  };
}

// The 2D canvas drawn by a worker (an OffscreenCanvas): canvasSteps and the
// canvas's rasterizing leave the page's main thread, which then only hands
// each new frame over.  The worker runs this function's text, given
// canvasSteps.
function canvasWorker(canvasSteps) {
  let context = null;
  let steps = null;
  let layout = null;
  self.onmessage = function (event) {
    const message = event.data;
    if (message.canvas) {
      context = message.canvas.getContext('2d', { alpha: false });
      steps = canvasSteps(context, function () { return new OffscreenCanvas(1, 1); });
      return;
    }
    if (message.layout) {
      layout = message.layout;
      context.canvas.width = layout.width;
      context.canvas.height = layout.height;
      steps.enlarge(layout);
    }
    if (message.clear) {
      context.clearRect(0, 0, context.canvas.width, context.canvas.height);
      return;
    }
    if (!message.frame || !layout) return;
    const { width, height } = message;
    steps.lookUp(new Uint8Array(message.frame, 0, width * height),
                 new Uint32Array(message.frame, width * height, 256), width, height);
    steps.draw(layout);
    self.postMessage('drawn');
  };
}

// WebKit's own engine (Safari, WebKitGTK, every browser on iOS) is passed
// over: WebKitGTK 2.50 (Debian 12) ended the page after about 20 s of frames
// drawn by a worker (the same with or without transferred buffers).
const webkitEngine = /AppleWebKit\//.test(navigator.userAgent) && !/(Chrome|Chromium)\//.test(navigator.userAgent);

// The 2D renderer in a worker, or null where the browser has no
// OffscreenCanvas with a 2D context (then the main thread draws).  It keeps
// record.drawsInFlight: frames handed over and not drawn yet, for whoever
// waits for the picture on the screen.
export function makeWorker2dRenderer(canvas, frame, record) {
  if (webkitEngine || typeof OffscreenCanvas !== 'function' || typeof Worker !== 'function' ||
      typeof canvas.transferControlToOffscreen !== 'function') return null;
  let worker;
  try {
    // A test context: an engine may have OffscreenCanvas without its 2D context.
    if (!new OffscreenCanvas(1, 1).getContext('2d')) return null;
    const url = URL.createObjectURL(new Blob(['(' + canvasWorker.toString() + ')(' + canvasSteps.toString() + ');'],
                                                 { type: 'text/javascript' }));
    worker = new Worker(url);
    URL.revokeObjectURL(url);
    const offscreen = canvas.transferControlToOffscreen();
    worker.postMessage({ canvas: offscreen }, [offscreen]);
  } catch (error) {
    if (worker) worker.terminate();
    return null;
  }
  let layoutSent = null;
  record.drawsInFlight = 0;
  // At most one frame on its way: a worker slower than the frames gets the
  // latest frame when it is free, not a queue that grows without end.
  let waitingLayout = null;
  function send(layout) {
    // A copy of the frame's indices and palette in one buffer, handed
    // over (not copied again) to the worker.
    const size = frame.width * frame.height;
    const bytes = new Uint8Array(size + 4 * 256);  // size is a multiple of 4: the palette's words stay aligned
    bytes.set(frame.indices);
    bytes.set(frame.colourBytes, size);
    const message = { frame: bytes.buffer, width: frame.width, height: frame.height };
    if (layout !== layoutSent) {
      message.layout = layout;
      layoutSent = layout;
    }
    worker.postMessage(message, [bytes.buffer]);
    record.drawsInFlight += 1;
  }
  worker.onmessage = function () {
    record.drawsInFlight -= 1;
    if (waitingLayout === null) return;
    const layout = waitingLayout;
    waitingLayout = null;
    send(layout);
  };
  return {
    kind: '2d',
    worker: true,  // the canvas's size is the worker's to set
    backing: function (layout) {
      worker.postMessage({ layout: layout });
      layoutSent = layout;
      return null;
    },
    draw: function (layout) {
      if (record.drawsInFlight > 0) waitingLayout = layout;
      else send(layout);
    },
    clear: function () {
      waitingLayout = null;
      worker.postMessage({ clear: true });
    },
    // The same look-up as the worker's, here, for whoever asks.
    picture: function () {
      const pixels = new Uint8ClampedArray(frame.width * frame.height * 4);
      const view = new Uint32Array(pixels.buffer);
      for (let i = 0; i < frame.indices.length; ++i) view[i] = frame.colours[frame.indices[i]];
      return pixels;
    },
  };
}
