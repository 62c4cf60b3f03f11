// The picture through WebGL: the frame's indices and palette as textures,
// the palette look-up in one draw, the whole-pixel enlargement and the
// smooth (bilinear) step down to the area in another.  The renderer draws
// `frame` (see page_picture.js) into the area `layout` gives.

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

// The WebGL renderer, or null where the browser gives no WebGL fit for it.
// `forced`: WebGL even where the browser would draw it in software.
export function makeGlRenderer(canvas, frame, forced) {
  if (typeof WebGLRenderingContext !== 'function') return null;
  const gl = canvas.getContext('webgl', {
    alpha: false, antialias: false, depth: false, stencil: false, premultipliedAlpha: false,
    preserveDrawingBuffer: false, powerPreference: 'low-power',
    // A browser that would draw WebGL in software draws through the 2D
    // canvas instead, unless webgl=1 asks for WebGL all the same.
    failIfMajorPerformanceCaveat: !forced,
  });
  if (!gl) return null;
  if (!forced && drawsInSoftware(gl)) {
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
