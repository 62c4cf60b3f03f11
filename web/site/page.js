// The page around the demo: start screen, canvas, console panel, keys, Web
// Audio and the deterministic mode's record.  The program (taluvern.js and
// taluvern.wasm) calls in through Module.page (see page_bridge.h).
//
// Page parameters, all optional:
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
// A parameter out of range, malformed or given twice is ignored (its default
// holds) and said at the top of the console panel.
'use strict';

(function () {
  const originalWidth = 320;
  const originalHeight = 200;
  const maxDetail = 8;

  // Each parameter: a whole number in its range, given once.  Anything
  // else is ignored (the default holds) and said in the console panel;
  // parameters of other names are left alone.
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
  const parameterNotes = [];
  function readParameters(search) {
    const given = new Map();
    for (const [name, value] of new URLSearchParams(search)) {
      if (!given.has(name)) given.set(name, []);
      given.get(name).push(value);
    }
    const values = {};
    for (const [name, texts] of given) {
      const shown = (text) => JSON.stringify(text.length > 24 ? text.slice(0, 24) + '...' : text);
      const range = parameterRanges[name];
      if (!range) continue;  // not ours: links gain tracking parameters on their way
      const [low, high, fallback] = range;
      if (texts.length > 1) {
        parameterNotes.push(`Page parameter ${name} given ${texts.length} times: ignored, ${name} is ${fallback}.`);
        continue;
      }
      const text = texts[0];
      const number = /^\d{1,10}$/.test(text) ? Number(text) : NaN;
      if (!(number >= low && number <= high)) {
        parameterNotes.push(`Page parameter ${name}=${shown(text).slice(1, -1)} ignored (a whole number from ${low} ` +
                            `to ${high} is needed): ${name} is ${fallback}.`);
        continue;
      }
      values[name] = number;
    }
    return values;
  }
  const given = readParameters(window.location.search);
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
  };
  const deterministic = options.fps > 0;

  const element = {
    stage: document.getElementById('stage'),
    screen: document.getElementById('screen'),
    console: document.getElementById('console'),
    start: document.getElementById('start'),
    startNote: document.getElementById('start-note'),
    startPrompt: document.getElementById('start-prompt'),
    again: document.getElementById('again'),
    controls: document.getElementById('controls'),
    retry: document.getElementById('retry'),
    fullscreen: document.getElementById('fullscreen'),
    detail: document.getElementById('detail'),
    detailStatus: document.getElementById('detail-status'),
  };

  // What the page has seen, for tests and the curious (window.taluvern).
  const record = {
    state: 'loading',  // loading, failed (a file did not load), start, running, over, stopped, unsupported
    options: options,
    runs: [],          // one entry per run; see newRun()
    errors: [],
    parameterNotes: parameterNotes,  // the page parameters it ignored, as said in the console panel
    gestureMs: null,
    layout: null,
  };
  window.taluvern = record;

  function reportError(text) {
    record.errors.push(text);
  }
  window.addEventListener('error', function (event) { reportError(String(event.message)); });
  window.addEventListener('unhandledrejection', function (event) { reportError(String(event.reason)); });

  // ---- Visible time: stands still while the tab is in the background, so
  // a demo that comes back neither races to catch up nor plays stale music.
  let hiddenTotalMs = 0;
  let hiddenSinceMs = document.hidden ? performance.now() : null;
  function visibleTimeMs() {
    const now = performance.now();
    return now - hiddenTotalMs - (hiddenSinceMs === null ? 0 : now - hiddenSinceMs);
  }
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      if (hiddenSinceMs === null) hiddenSinceMs = performance.now();
      if (audio.context) audio.context.suspend();
    } else {
      if (hiddenSinceMs !== null) hiddenTotalMs += performance.now() - hiddenSinceMs;
      hiddenSinceMs = null;
      if (audio.context) audio.context.resume();
    }
  });

  // ---- The picture: the frame's palette indices and the palette, kept
  // here, shown in the largest centred 4:3 area of the window (black around
  // it, as the native window) by one of two renderers:
  //  - WebGL: indices and palette as textures, the whole-pixel enlargement
  //    and the smooth (bilinear) step down to the area in one draw;
  //  - the 2D canvas: through the palette into a 320x200 canvas, enlarged by
  //    whole pixels into another, then stepped down by the browser's
  //    bilinear drawImage.
  // The 2D canvas serves browsers without WebGL (or with webgl=0), and takes
  // over at once, without a blank frame, when WebGL is lost mid-run.
  // width x height: 320K x 200K at detail K.
  const frame = {
    width: originalWidth, height: originalHeight, indices: new Uint8Array(originalWidth * originalHeight),
    colours: new Uint32Array(256), changed: true,
  };
  frame.colourBytes = new Uint8Array(frame.colours.buffer);  // the same palette as bytes, for WebGL
  frame.colours.fill(0xFF000000);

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

  function make2dRenderer(canvas) {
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
  // each new frame over.  Browsers without OffscreenCanvas draw on the main
  // thread.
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
  function makeWorker2dRenderer(canvas) {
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
    // Frames handed over and not drawn yet (window.taluvern.drawsInFlight),
    // for whoever waits for the picture on the screen.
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

  const vertexShader = `
attribute vec2 corner;
void main() { gl_Position = vec4(corner, 0.0, 1.0); }`;
  // First draw, into a texture of the picture's size: each pixel its palette colour.
  // (High precision: a column's centre over the width, at 2560 columns,
  // needs more than a medium float's 10 bits.)
  const lookUpShader = `
precision highp float;
uniform sampler2D indices;  // the picture's size, luminance: the palette index / 255, top row first
uniform sampler2D palette;  // 256x1 RGBA
uniform vec2 size;          // the picture's width and height
void main() {
  float index = texture2D(indices, gl_FragCoord.xy / size).r;
  gl_FragColor = texture2D(palette, vec2((floor(index * 255.0 + 0.5) + 0.5) / 256.0, 0.5));
}`;
  // Second draw, into the area: the bilinear mix of the four nearest pixels
  // of the whole-pixel enlargement (centres at half pixels, edges clamped).
  // Two neighbours of the enlargement are one pixel of the picture or two
  // side by side, so one linear-filtered read of the picture at the right
  // place gives the mix, on each axis.
  const scaleShader = `
precision highp float;
uniform sampler2D picture;  // the picture, RGBA, linear filtering
uniform vec2 size;          // the picture's width and height
uniform vec2 area;          // output size in pixels
uniform vec2 enlarged;      // the whole-pixel enlargement's size
uniform vec2 factor;        // enlarged / size: whole numbers
void main() {
  vec2 at = vec2(gl_FragCoord.x, area.y - gl_FragCoord.y);  // top row first
  vec2 p = clamp(at * (enlarged / area) - 0.5, vec2(0.0), enlarged - 1.0);
  vec2 p0 = floor(p);
  vec2 p1 = min(p0 + 1.0, enlarged - 1.0);
  vec2 s0 = floor((p0 + 0.5) / factor);
  vec2 s1 = floor((p1 + 0.5) / factor);
  vec2 u = s0 + 0.5 + (p - p0) * step(s0 + 0.5, s1);
  gl_FragColor = vec4(texture2D(picture, u / size).rgb, 1.0);
}`;

  // Some software renderers pass failIfMajorPerformanceCaveat (Chromium's
  // SwiftShader, Mesa's llvmpipe): there the 2D canvas is the faster path
  // (measured in headless Chromium: 29 frames a second with WebGL, 57 with 2D).
  function drawsInSoftware(gl) {
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    if (!info) return false;
    const name = String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL) || '');
    return /swiftshader|llvmpipe|softpipe|software|basic render driver/i.test(name);
  }

  function makeGlRenderer(canvas) {
    if (typeof WebGLRenderingContext !== 'function') return null;
    const gl = canvas.getContext('webgl', {
      alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
      preserveDrawingBuffer: false, powerPreference: 'low-power',
      // A browser that would draw WebGL in software draws through the 2D
      // canvas instead, unless webgl=1 asks for WebGL all the same.
      failIfMajorPerformanceCaveat: !options.webglForced,
    });
    if (!gl) return null;
    if (!options.webglForced && drawsInSoftware(gl)) {
      const lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return null;
    }
    const highp = gl.getShaderPrecisionFormat(gl.FRAGMENT_SHADER, gl.HIGH_FLOAT);
    if (!highp || highp.precision < 23) return null;  // positions of large areas need a float's 24 bits
    function compile(type, text) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, text);
      gl.compileShader(shader);
      return gl.getShaderParameter(shader, gl.COMPILE_STATUS) ? shader : null;
    }
    function link(fragmentText) {
      const vertex = compile(gl.VERTEX_SHADER, vertexShader);
      const fragment = compile(gl.FRAGMENT_SHADER, fragmentText);
      if (!vertex || !fragment) return null;
      const program = gl.createProgram();
      gl.bindAttribLocation(program, 0, 'corner');
      gl.attachShader(program, vertex);
      gl.attachShader(program, fragment);
      gl.linkProgram(program);
      return gl.getProgramParameter(program, gl.LINK_STATUS) ? program : null;
    }
    const lookUp = link(lookUpShader);
    const scale = link(scaleShader);
    if (!lookUp || !scale) return null;

    const corners = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, corners);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);

    function texture(unit, format, w, h, filter) {
      const made = gl.createTexture();
      gl.activeTexture(gl.TEXTURE0 + unit);
      gl.bindTexture(gl.TEXTURE_2D, made);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, filter);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, filter);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.texImage2D(gl.TEXTURE_2D, 0, format, w, h, 0, format, gl.UNSIGNED_BYTE, null);
      return made;
    }
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    const paletteTexture = texture(1, gl.RGBA, 256, 1, gl.NEAREST);
    const pictureFramebuffer = gl.createFramebuffer();
    // The textures of the picture's size, made again when the detail changes it.
    let indicesTexture = null;
    let pictureTexture = null;
    let textureWidth = 0;
    let textureHeight = 0;
    function sizeTextures() {
      if (textureWidth === frame.width && textureHeight === frame.height) return true;
      if (indicesTexture) gl.deleteTexture(indicesTexture);
      if (pictureTexture) gl.deleteTexture(pictureTexture);
      indicesTexture = texture(0, gl.LUMINANCE, frame.width, frame.height, gl.NEAREST);
      pictureTexture = texture(2, gl.RGBA, frame.width, frame.height, gl.LINEAR);
      gl.bindFramebuffer(gl.FRAMEBUFFER, pictureFramebuffer);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, pictureTexture, 0);
      const complete = gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE;
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      textureWidth = frame.width;
      textureHeight = frame.height;
      gl.useProgram(lookUp);
      gl.uniform2f(uniform.lookUpSize, frame.width, frame.height);
      gl.useProgram(scale);
      gl.uniform2f(uniform.size, frame.width, frame.height);
      return complete;
    }
    gl.useProgram(lookUp);
    gl.uniform1i(gl.getUniformLocation(lookUp, 'indices'), 0);
    gl.uniform1i(gl.getUniformLocation(lookUp, 'palette'), 1);
    gl.useProgram(scale);
    gl.uniform1i(gl.getUniformLocation(scale, 'picture'), 2);
    const uniform = {
      lookUpSize: gl.getUniformLocation(lookUp, 'size'),
      size: gl.getUniformLocation(scale, 'size'),
      area: gl.getUniformLocation(scale, 'area'),
      enlarged: gl.getUniformLocation(scale, 'enlarged'),
      factor: gl.getUniformLocation(scale, 'factor'),
    };
    if (!sizeTextures()) return null;
    let lookedUp = false;

    // The picture through the palette, once per new frame or palette.
    function lookUpPicture() {
      if (!frame.changed && lookedUp) return;
      sizeTextures();
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, indicesTexture);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, frame.width, frame.height, gl.LUMINANCE, gl.UNSIGNED_BYTE,
                       frame.indices);
      gl.activeTexture(gl.TEXTURE1);
      gl.bindTexture(gl.TEXTURE_2D, paletteTexture);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 256, 1, gl.RGBA, gl.UNSIGNED_BYTE, frame.colourBytes);
      gl.bindFramebuffer(gl.FRAMEBUFFER, pictureFramebuffer);
      gl.viewport(0, 0, frame.width, frame.height);
      gl.useProgram(lookUp);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      lookedUp = true;
    }

    return {
      kind: 'webgl',
      backing: function (layout) { return [layout.width, layout.height]; },
      draw: function (layout) {
        lookUpPicture();
        gl.viewport(0, 0, layout.width, layout.height);
        gl.useProgram(scale);
        gl.uniform2f(uniform.area, layout.width, layout.height);
        gl.uniform2f(uniform.enlarged, layout.enlargedWidth, layout.enlargedHeight);
        gl.uniform2f(uniform.factor, layout.enlargedWidth / frame.width, layout.enlargedHeight / frame.height);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      },
      clear: function () {
        gl.clearColor(0, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
      },
      // The looked-up picture the area is scaled from, top row first.
      picture: function () {
        lookUpPicture();
        const pixels = new Uint8Array(frame.width * frame.height * 4);
        gl.bindFramebuffer(gl.FRAMEBUFFER, pictureFramebuffer);
        gl.readPixels(0, 0, frame.width, frame.height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
        return pixels;
      },
    };
  }

  // A canvas that refused or lost WebGL may still give a 2D context; a fresh
  // one (of the same backing size) surely does.
  // `inWorker`: drawn by a worker where the browser can (not after a loss
  // of WebGL: the fresh canvas must show the picture before the next paint).
  function switchTo2d(canvas, inWorker) {
    const fresh = canvas.cloneNode(false);
    fresh.width = canvas.width;
    fresh.height = canvas.height;
    renderer = (inWorker && makeWorker2dRenderer(fresh)) || make2dRenderer(fresh);
    canvas.replaceWith(fresh);
    element.screen = fresh;
    record.renderer = renderer.kind;
    record.drawnInWorker = renderer.worker === true;
  }

  let renderer = (options.webgl && makeGlRenderer(element.screen)) || null;
  if (renderer) record.renderer = renderer.kind;
  else switchTo2d(element.screen, true);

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
  if (renderer.kind === 'webgl') watchContextLoss(element.screen);

  record.picture = function () { return renderer.picture(); };

  // In device pixels; the same arithmetic as the native window's layout.
  function pictureLayout(outputWidth, outputHeight) {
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
      enlargedWidth: frame.width * Math.max(1, Math.ceil(w / frame.width)),
      enlargedHeight: frame.height * Math.max(1, Math.ceil(h / frame.height)),
      // The largest detail K whose 320K x 240K (the picture at 4:3) fits the area.
      sharpDetail: Math.max(1, Math.min(maxDetail, Math.floor(w / originalWidth), Math.floor(h / 240))),
    };
  }

  // Drawn once per animation frame at most, however fast presents come: in
  // the animation frame the demo waits for, before it resumes, or in one of
  // its own when the demo's stretch of work ended without such a wait.  (One
  // request of an animation frame fewer per frame: in Chromium the first
  // request in a frame can hold the main thread for milliseconds.)
  let drawNeeded = false;
  let drawRequested = false;
  let waitRequested = false;
  function drawPictureSoon() { drawNeeded = true; }
  function drawNow() {
    if (!drawNeeded) return;
    drawNeeded = false;
    const started = performance.now();
    drawPicture();
    const run = currentRun();
    if (run) run.drawMs.push(performance.now() - started);
  }
  function afterStretch() {
    if (!drawNeeded || drawRequested || waitRequested) return;
    drawRequested = true;
    window.requestAnimationFrame(function () {
      drawRequested = false;
      drawNow();
    });
  }

  function drawPicture() {
    if (!record.layout) return;
    renderer.draw(record.layout);
    frame.changed = false;
  }

  function placeScreen() {
    const ratio = window.devicePixelRatio || 1;
    const layout = pictureLayout(Math.round(element.stage.clientWidth * ratio),
                                 Math.round(element.stage.clientHeight * ratio));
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
    drawPicture();
  }
  window.addEventListener('resize', function () {
    placeScreen();
    followSharp();
  });

  // ---- Detail: the demo drawn at K times its detail, 320K x 200K pixels (K =
  // 1 is the original).  The control offers Original, Sharp (the largest K
  // the picture's area shows whole, chosen again when the area changes) and
  // each K.  A detail's art (the painted background and the rendered font)
  // is fetched when that detail is first chosen, never with the page.  A run
  // starts at the detail whose art is here; a change in a run takes effect
  // between two frames, once the art is here.
  const detail = {
    choice: String(options.detail),  // '1'..'8' or 'sharp'
    applied: 1,                      // the detail the next run starts at: its art is here
    art: new Map(),                  // file name -> its bytes, fetched
    handedOver: new Set(),           // file names whose bytes the program has
    fetching: null,                  // { detail, promise } of the fetch under way
    statusTimer: null,
  };
  record.detail = {
    choice: detail.choice,
    applied: 1,
    running: null,      // the detail the running demo draws at
    status: '',         // the words shown next to the control ('' when none)
    fetched: [],        // file names fetched, in order
    failures: [],       // one line per failed fetch
  };
  const detailNames = { 1: 'Original', sharp: 'Sharp' };
  const detailName = (k) => detailNames[k] || k + 'x';

  function artFiles(k) {
    return k <= 1 ? [] : ['detail/background_' + Math.min(k, 4) + '.pak', 'detail/font_' + k + '.pak'];
  }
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
    if (typeof Module._web_detail_art_storage !== 'function') return false;
    for (const name of artFiles(k)) {
      if (detail.handedOver.has(name)) continue;
      const bytes = detail.art.get(name);
      const font = name.indexOf('/font_') >= 0 ? 1 : 0;
      const at = Module._web_detail_art_storage(font, k, bytes.length);
      if (!at) return false;
      Module.HEAPU8.set(bytes, at);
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
      if (runtimeReady && !handArtOver(k)) return 'failed';
      detail.applied = k;
      // In a run: from the frame after the next present (see detailChanged).
      if (record.state === 'running') Module._web_request_detail(k);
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

  // Sharp follows the area: a larger or smaller window may take another K.
  function followSharp() {
    showChoice();
    if (detail.choice === 'sharp' && wantedDetail() !== detail.applied) applyDetail(wantedDetail());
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

  // A touch screen without a keyboard: taps start the demo and end it.
  const touchOnly = typeof window.matchMedia === 'function' &&
    window.matchMedia('(hover: none) and (pointer: coarse)').matches;

  // ---- Keys: what a PC keyboard gave as characters.  The start gesture and
  // keys outside a run are not demo keys.
  const keys = [];
  const tapKey = 27;
  const modifierKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock',
                                'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super', 'Dead', 'Process', 'Unidentified']);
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

  // ---- Music: buffers of the player's samples queued back to back on a Web
  // Audio context that runs at the player's own rate.
  const audio = { context: null, rate: 0, nextStart: 0, sources: new Set() };
  const AudioContextType = window.AudioContext || window.webkitAudioContext;
  const audioAvailable = typeof AudioContextType === 'function';
  record.audio = function () {
    return { state: audio.context ? audio.context.state : 'none', queuedSeconds: audioQueuedSeconds() };
  };
  record.visibleTimeMs = visibleTimeMs;

  function audioOpen(rate) {
    if (!audioAvailable || !options.sound) return false;
    try {
      audio.context = new AudioContextType({ sampleRate: rate });
    } catch (error) {
      try {
        audio.context = new AudioContextType();  // buffers at `rate` are then resampled by the browser
      } catch (error2) {
        audio.context = null;
        return false;
      }
    }
    audio.rate = rate;
    audio.nextStart = 0;
    currentRun().audioRate = audio.context.sampleRate;
    if (document.hidden) audio.context.suspend();
    else audio.context.resume();
    return true;
  }

  function audioClose() {
    if (!audio.context) return;
    for (const node of audio.sources) node.stop();
    audio.sources.clear();
    audio.context.close();
    audio.context = null;
  }

  function audioQueuedSeconds() {
    if (!audio.context) return 0;
    return Math.max(0, audio.nextStart - audio.context.currentTime);
  }

  // The two channels as Web Audio's samples (-1 to 1), made by the demo.
  function audioQueue(left, right) {
    const context = audio.context;
    if (!context) return;
    const frames = left.length;
    const buffer = context.createBuffer(2, frames, audio.rate);
    buffer.copyToChannel(left, 0);
    buffer.copyToChannel(right, 1);
    const node = context.createBufferSource();
    node.buffer = buffer;
    node.connect(context.destination);
    // A queue that ran dry starts again a little ahead of the output.
    const earliest = context.currentTime + 0.02;
    if (audio.nextStart < earliest) audio.nextStart = earliest;
    node.start(audio.nextStart);
    audio.nextStart += frames / audio.rate;
    audio.sources.add(node);
    node.onended = function () { audio.sources.delete(node); };
  }

  // ---- The run's steps: each call draws and presents one frame, then says
  // what to wait for before the next (web_run.h's WebWait).
  const wait = { nothing: 0, deadline: 1, key: 2, over: 3 };
  const stepChannel = new MessageChannel();
  let onRunOver = null;  // the running run's end, given its status

  // Each step's main-thread time, the call into the demo timed whole.
  function noteWork(began, ended) {
    const run = currentRun();
    if (run) run.workMs.push(ended - began);
  }
  function step() {
    const began = performance.now();
    let next;
    try {
      next = Module._web_run_step();
    } catch (error) {
      runFailed(error);
      return;
    }
    noteWork(began, performance.now());
    afterStretch();
    waitFor(next);
  }
  function waitFor(next) {
    if (next === wait.over) {
      onRunOver(Module._web_run_status());
    } else if (next === wait.nothing) {
      stepChannel.port2.postMessage(0);
    } else {
      waitRequested = true;
      window.requestAnimationFrame(function frameCame() {
        drawNow();
        const ready = next === wait.key ? keys.length > 0 : visibleTimeMs() >= Module._web_step_due_ms();
        if (!ready) {
          window.requestAnimationFrame(frameCame);
          return;
        }
        waitRequested = false;
        // The demo goes on in a task of its own, right after this animation
        // frame: there its request of the next one costs Chromium's main
        // thread about 0.01 ms, inside an animation frame's callback 0.09 ms.
        stepChannel.port2.postMessage(0);
      });
    }
  }
  stepChannel.port1.onmessage = step;
  // The program's exit (platform_exit) or a fault inside a step.
  function runFailed(error) {
    if (record.state === 'stopped') return;  // the page's exit said so already
    reportError(String(error));
    record.state = 'stopped';
  }

  // ---- One run.
  function newRun() {
    return {
      console: [],
      presents: 0,
      firstPresentMs: null,  // after the start gesture
      presentMs: [],         // visible time of each shown present (real time)
      workMs: [],            // main-thread time of each call into the demo (its start, then each step)
      drawMs: [],            // main-thread time of each enlarging and scaling of the picture
      frameDigests: [],      // deterministic with record=1: SHA-256 of each present, as promises
      palettes: [],          // deterministic: every uploaded palette
      music: [],             // deterministic with record=1: the music of each present
      keys: [],              // the demo keys it was given
      detail: 1,             // the detail it started at
      detailChanges: [],     // the detail changes in the run: { detail, changed, afterPresent }
      audioRate: 0,          // Hz of its Web Audio context; 0: no sound output
      status: null,
      screenshot: null,      // bytes of the screenshot it offered for download
    };
  }
  function currentRun() {
    return record.runs.length > 0 ? record.runs[record.runs.length - 1] : null;
  }

  function toHex(buffer) {
    return Array.from(new Uint8Array(buffer), function (b) { return b.toString(16).padStart(2, '0'); }).join('');
  }

  const page = {
    visibleTimeMs: visibleTimeMs,
    showPicture: function (indices, colours, present, pictureWidth, pictureHeight) {
      const resized = pictureWidth !== frame.width || pictureHeight !== frame.height;
      if (resized) {
        frame.width = pictureWidth;
        frame.height = pictureHeight;
        frame.indices = new Uint8Array(pictureWidth * pictureHeight);
      }
      frame.indices.set(indices);
      frame.colours.set(colours);
      frame.changed = true;
      if (resized) placeScreen();  // the new size's canvases, drawn with this frame at once
      drawPictureSoon();
      if (!present) return;
      // The first present covers the console lines the graphics screen had.
      if (!element.console.hidden) element.console.hidden = true;
      const run = currentRun();
      if (deterministic) return;
      run.presents += 1;
      run.presentMs.push(visibleTimeMs());
      if (run.firstPresentMs === null && record.gestureMs !== null) {
        run.firstPresentMs = performance.now() - record.gestureMs;
      }
    },
    setGraphicsMode: function (graphics) {
      element.screen.hidden = !graphics;
      element.console.hidden = false;
      if (!graphics) renderer.clear();
    },
    consolePrint: function (text) {
      const run = currentRun();
      run.console.push(text);
      element.console.textContent += text;
    },
    peekKey: function () { return keys.length > 0 ? keys[0] : -1; },
    dropKey: function () { keys.shift(); },
    audioOpen: audioOpen,
    audioClose: audioClose,
    audioQueuedSeconds: audioQueuedSeconds,
    audioQueue: audioQueue,
    recordFrame: function (pixels, number) {
      const run = currentRun();
      run.presents = number + 1;
      if (options.record) run.frameDigests.push(crypto.subtle.digest('SHA-256', pixels.slice()).then(toHex));
    },
    recordPalette: function (palette) { currentRun().palettes.push(Array.from(palette)); },
    recordMusic: function (samples) {
      if (options.record) currentRun().music.push(samples.slice());
    },
    detailChanged: function (k, changed) {
      const run = currentRun();
      run.detailChanges.push({ detail: k, changed: changed, afterPresent: run.presents });
      if (changed) {
        record.detail.running = k;
        return;
      }
      showDetailStatus('The demo could not switch to the ' + detailName(k) + ' picture (too little memory?): it ' +
                       'stays ' + (record.detail.running === 1 ? 'the original' : 'at ' + record.detail.running + 'x') +
                       '.', 15000);
    },
    exit: function (status) {
      currentRun().status = status;
      record.state = 'stopped';
    },
  };

  // ---- Screenshot: the file the program wrote, offered as a download.
  function offerScreenshot(run) {
    const name = 'taluvern.tga';
    if (!Module.FS.analyzePath('/' + name).exists) return;
    const bytes = Module.FS.readFile('/' + name);
    Module.FS.unlink('/' + name);
    run.screenshot = bytes;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  }

  function startRun() {
    if (record.state === 'running') return;
    if (!handArtOver(detail.applied)) detail.applied = 1;
    keys.length = 0;
    record.runs.push(newRun());
    record.state = 'running';
    element.start.hidden = true;
    element.again.hidden = true;
    element.console.textContent = parameterNotes.map(function (note) { return note + '\n'; }).join('');
    element.console.hidden = false;
    const run = currentRun();
    const began = performance.now();
    run.detail = detail.applied;
    record.detail.running = detail.applied;
    onRunOver = function (status) {
      run.status = status;
      offerScreenshot(run);
      record.state = 'over';
      element.again.hidden = false;
    };
    try {
      Module._web_run_begin(options.fps, deterministic ? options.frames : -1, deterministic ? options.hold : -1,
                            options.title ? 0 : 1, detail.applied);
    } catch (error) {
      runFailed(error);
      return;
    }
    noteWork(began, performance.now());
    step();  // the first frame at once
  }

  function gesture() {
    if (record.state === 'start' || record.state === 'over') {
      record.gestureMs = performance.now();
      startRun();
      return true;
    }
    return false;
  }

  window.addEventListener('keydown', function (event) {
    // Keys on the detail's control choose a detail: they are not demo keys.
    if (event.target === element.detail) return;
    if (record.state === 'running') {
      const character = keyCharacter(event);
      if (character === null) return;
      keys.push(character);
      currentRun().keys.push(character);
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
  element.start.addEventListener('click', gesture);
  // A tap on the picture during a run is a key (Escape: no screenshot), the
  // only way to end the demo on a screen without a keyboard.
  element.stage.addEventListener('pointerdown', function (event) {
    if (record.state !== 'running' || element.controls.contains(event.target)) return;
    if (event.pointerType === 'mouse' && !touchOnly) return;
    event.preventDefault();
    keys.push(tapKey);
    currentRun().keys.push(tapKey);
  });
  element.again.addEventListener('click', function () { gesture(); });

  const fullscreenAvailable = typeof element.stage.requestFullscreen === 'function';
  element.fullscreen.hidden = !fullscreenAvailable;
  element.fullscreen.addEventListener('click', function () {
    if (document.fullscreenElement) document.exitFullscreen();
    else element.stage.requestFullscreen().catch(function () {});
  });

  // ---- Loading.
  function unsupported(text) {
    record.state = 'unsupported';
    element.startPrompt.textContent = text;
    element.start.style.cursor = 'default';
  }

  let runtimeReady = false;
  placeScreen();
  showChoice();
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    unsupported('This browser cannot run the demo: it has no WebAssembly (or it is turned off).');
    return;
  }
  const endWord = touchOnly ? 'a tap' : 'a key';
  const notes = parameterNotes.slice();
  if (!audioAvailable) {
    notes.push('This browser has no Web Audio: the demo runs without music, and only ' + endWord + ' ends it.');
  } else if (!options.sound) {
    notes.push('Sound is off: only ' + endWord + ' ends the demo.');
  }
  element.startNote.textContent = notes.join(' ');

  window.Module = {
    page: page,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onRuntimeInitialized: function () {
      runtimeReady = true;
      if (deterministic) {
        // No sound to wait for a gesture for; the run starts at the detail
        // asked for once its art is here (or at 1 when it failed).
        applyDetail(wantedDetail()).then(startRun);
        return;
      }
      applyDetail(wantedDetail());
      record.state = 'start';
      element.startPrompt.textContent = touchOnly ? 'Tap to start' : 'Press a key or click to start';
    },
    onAbort: function (what) {
      reportError('abort: ' + what);
      unsupported('The demo stopped with an error: ' + what);
    },
  };

  // The program's files, fetched here so that the start screen can say how
  // much has arrived; a failed file is fetched again on "Try again".
  const loading = { files: { 'taluvern.js': null, 'taluvern.wasm': null }, arrived: {}, sizes: {} };
  record.loading = { arrivedBytes: 0, totalBytes: 0, failures: [] };
  const megabytes = (bytes) => (bytes / 1e6).toFixed(1);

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

  // A file's bytes; progress(arrivedBytes, sizeOrZero) as they come.
  async function fetchBytes(name, progress) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: the server answered ${response.status} ${response.statusText}`.trim());
    // A server that compresses on the way gives the compressed length.
    const size = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || typeof response.body.getReader !== 'function') {
      const bytes = new Uint8Array(await response.arrayBuffer());
      progress(bytes.length, size);
      return bytes;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      progress(length, size);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  function loadFailed(errors) {
    record.state = 'failed';
    record.loading.failures.push(errors.join('; '));
    element.startPrompt.textContent = 'The demo could not be loaded: ' + errors.join('; ') +
      '. Check the connection and try again.';
    element.retry.hidden = false;
    element.start.style.cursor = 'default';
  }

  function fetchError(name, reason) {
    return reason instanceof TypeError
      ? name + ': no answer from the server (' + reason.message + ')'
      : String(reason.message || reason);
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
    Module.wasmBinary = loading.files['taluvern.wasm'].buffer;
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
})();
