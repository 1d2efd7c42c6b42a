// The page around the game: the canvas and its letter-boxing, the drawing of each frame's draw list,
// text measures, pointer and keyboard input, fetch, storage and the notices. The game (lumora.js and
// lumora.wasm) calls in through LumoraPage; this file calls the game through Module._lumora_*.
'use strict';

const LumoraPage = (() => {
  const CANVAS_W = 1080;
  const CANVAS_H = 1920;
  const FAMILIES = ['LumoraDisplay', 'LumoraText', 'LumoraIcons'];  // FontFace::Display, Text, Icons
  const SHAPE_RECT = 1, SHAPE_ELLIPSE = 2, SHAPE_RING = 3;
  const FILL_HORIZONTAL = 1, FILL_VERTICAL = 2, FILL_RADIAL = 3;
  const GRADIENT_VERTICAL = 1, GRADIENT_HORIZONTAL = 2;
  const RADIAL_STARTS = [-90, 0, 90, 180];  // top, right, bottom, left

  let canvas = null, ctx = null;  // ctx: the page's canvas, or a bitmap being made
  let view = {scale: 1, ox: 0, oy: 0, width: 1, height: 1};
  const measure = document.createElement('canvas').getContext('2d');
  const fontMetrics = [null, null, null];
  const pictures = new Map();  // picture name -> HTMLImageElement (or null while loading / missing)
  const pictureTries = new Map();  // picture name -> failed loads so far

  // The bitmap caches keep their entries in insertion order: the oldest go first until the cache is
  // back within its pixels and count. Gives the pixels left.
  function evictOldest(cache, pixels, maxPixels, maxCount) {
    for (const [k, old] of cache) {
      if (pixels <= maxPixels && cache.size < maxCount) break;
      cache.delete(k);
      old.bitmap.close();
      pixels -= old.pixels;
    }
    return pixels;
  }

  function fontCss(face, bold, size) {
    return (bold ? '700 ' : '400 ') + size + 'px ' + (FAMILIES[face] || FAMILIES[0]);
  }

  function rgba(n, i) {
    const a = Math.max(0, Math.min(1, n[i + 3]));
    return 'rgba(' + Math.round(n[i] * 255) + ',' + Math.round(n[i + 1] * 255) + ',' + Math.round(n[i + 2] * 255) +
           ',' + a.toFixed(3) + ')';
  }

  // ---- canvas and letter-boxing -------------------------------------------------------------

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    const scale = Math.min(w / CANVAS_W, h / CANVAS_H);
    view = {scale, ox: Math.round((w - CANVAS_W * scale) / 2), oy: Math.round((h - CANVAS_H * scale) / 2),
            width: w, height: h};
  }

  // The canvas fitted to the page, its pixel size for the game: width in the low 16 bits.
  function fitCanvas() {
    fit();
    return (Math.min(view.width, 0xffff) | (Math.min(view.height, 0x7fff) << 16));
  }

  function toCanvas(clientX, clientY) {
    const box = canvas.getBoundingClientRect();
    const ratio = canvas.width / Math.max(1, box.width);
    return [((clientX - box.left) * ratio - view.ox) / view.scale, ((clientY - box.top) * ratio - view.oy) / view.scale];
  }

  // The command's own box (centred on 0,0) to device pixels.
  function setTransform(n, i) {
    const s = view.scale;
    if (spriteCentre) ctx.setTransform(s * n[i], 0, 0, s * n[i + 3], spriteCentre[0], spriteCentre[1]);
    else ctx.setTransform(s * n[i], s * n[i + 1], s * n[i + 2], s * n[i + 3], s * n[i + 4] + view.ox, s * n[i + 5] + view.oy);
  }

  // ---- shadowed shapes kept as bitmaps ------------------------------------------------------
  // A blurred shadow is the costliest thing a software canvas draws: an upright shadowed shape drawn
  // the same way twice is kept as a bitmap at its pixel size and its position's fraction of a pixel (to
  // an eighth), then copied onto whole pixels. Its pixels are those of drawing it directly, since
  // source-over composition does not depend on grouping.
  const SPRITE_PIXELS = 8 * 1024 * 1024;  // kept at most (32 MB), the least recently used let go first
  const SUBPIXEL = 8;
  const sprites = new Map();  // key -> {bitmap, x, y, pixels}, in order of last use
  const spriteSightings = new Set();  // keys drawn directly once so far
  let spritePixels = 0, spriteCentre = null;

  function spriteKey(n, i, name, a, d, fx, fy) {
    return a + ',' + d + ',' + fx + ',' + fy + ',' + name + ',' + Array.prototype.join.call(n.subarray(i + 6, i + 38), ',');
  }

  // Draws the shape command at `i` from its bitmap when it is kept or worth keeping; false when it is
  // to be drawn directly (no shadow, turned or mirrored, a picture not yet arrived, seen once so far).
  function drawShapeKept(n, i, texts, isPicture, b) {
    if (!(n[i + 25] > 0 && n[i + 31] > 0) || (n[i + 32] > 0 && n[i + 33] < 1)) return false;
    const s = view.scale, a = s * n[i], d = s * n[i + 3];
    if (n[i + 1] !== 0 || n[i + 2] !== 0 || !(a > 0) || !(d > 0)) return false;
    let name = '';
    if (isPicture && n[i + 36] >= 0) {
      name = texts.get(n[i + 36]);
      const file = gameFile(name);
      const key = file ? file.key : name;
      if (!pictures.get(key)) return false;  // the placeholder is not kept
      name = key;
    }
    const tx = s * n[i + 4] + view.ox, ty = s * n[i + 5] + view.oy;
    let ix = Math.floor(tx), iy = Math.floor(ty);
    let fx = Math.round((tx - ix) * SUBPIXEL), fy = Math.round((ty - iy) * SUBPIXEL);
    if (fx === SUBPIXEL) ++ix, fx = 0;
    if (fy === SUBPIXEL) ++iy, fy = 0;
    const key = spriteKey(n, i, name, a, d, fx, fy);
    let sprite = sprites.get(key);
    if (!sprite) {
      // A shape that changes every frame (a growing bar, a tween) is never kept.
      if (!spriteSightings.has(key)) {
        if (spriteSightings.size > 20000) spriteSightings.clear();
        spriteSightings.add(key);
        return false;
      }
      spriteSightings.delete(key);
      sprite = makeSprite(n, i, texts, isPicture, a, d, fx / SUBPIXEL, fy / SUBPIXEL);
      if (!sprite) return false;
    }
    sprites.delete(key);
    sprites.set(key, sprite);
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.beginPath();
    ctx.rect(n[b] + boxShift[0], n[b + 1] + boxShift[1], n[b + 2], n[b + 3]);
    ctx.clip();
    ctx.drawImage(sprite.bitmap, ix - sprite.x, iy - sprite.y);
    ctx.restore();
    return true;
  }

  function makeSprite(n, i, texts, isPicture, a, d, fx, fy) {
    const big = Math.max(a, d);
    const reach = (n[i + 25] + Math.hypot(n[i + 26], n[i + 27])) * big;
    const x = Math.ceil(a * n[i + 6] / 2 + reach) + 3, y = Math.ceil(d * n[i + 7] / 2 + reach) + 3;
    const w = 2 * x + 1, h = 2 * y + 1;
    if (w * h > SPRITE_PIXELS / 8) return null;
    const canvas = new OffscreenCanvas(w, h);
    const saved = ctx;
    ctx = canvas.getContext('2d');
    spriteCentre = [x + fx, y + fy];
    try {
      drawShape(n, i, texts, isPicture, -1);
    } finally {
      ctx = saved;
      spriteCentre = null;
    }
    // An image bitmap is copied from as it is; a canvas would be snapshotted first.
    const sprite = {bitmap: canvas.transferToImageBitmap(), x, y, pixels: w * h};
    spritePixels = evictOldest(sprites, spritePixels + sprite.pixels, SPRITE_PIXELS, Infinity);
    return sprite;
  }

  // ---- drawing one frame --------------------------------------------------------------------

  let lastFrame = null;  // what the last frame drew, for tests
  // While a test steps many frames at once, only the last one is drawn (the game's state is the same);
  // each of them is then handed over whole, since the canvas never saw the ones before.
  let holdDrawing = false, heldFrame = null, lastHeld = null;
  // The canvas's pixels are out of date (a picture arrived): the next frame is asked for whole.
  let staleCanvas = false;

  // The frame's texts, decoded only when a drawn command needs one.
  function textTable(heap, at, count) {
    const decoded = new Array(count);
    return {
      count,
      get(k) {
        if (decoded[k] === undefined) decoded[k] = UTF8ToString(heap[at + 2 * k], heap[at + 2 * k + 1]);
        return decoded[k];
      },
      // A copy that no longer reads the game's memory, which may move before it is drawn.
      keep() {
        for (let k = 0; k < count; ++k) this.get(k);
        return {count, get: (k) => decoded[k], keep() { return this; }};
      },
    };
  }

  // ---- what each frame drew, with "?timings" -------------------------------------------------
  // The benchmark asks what its slow frames drew: per frame, the commands of each kind, the text runs,
  // the pixels redrawn and the time the page spent issuing and finishing them.
  const recording = new URLSearchParams(location.search).has('timings');
  const RECORDED = 20000;  // frames kept, about five minutes of them
  let frameStats = null, recorded = [];

  function newStats() {
    return {moved: 0, shapes: 0, shadowed: 0, kept: 0, pictures: 0, texts: 0, runs: 0, keptRuns: 0, outlined: 0, clips: 0,
            layer: 0, issueMs: 0, pageMs: 0};
  }

  function countShape(n, i, isPicture, kept) {
    ++frameStats[isPicture ? 'pictures' : 'shapes'];
    if (n[i + 25] > 0 && n[i + 31] > 0) ++frameStats.shadowed;
    if (kept) ++frameStats.kept;
  }

  function countText(n, i) {
    ++frameStats.texts;
    frameStats.runs += n[i + 19];
    if (n[i + 14] > 0) frameStats.outlined += n[i + 19];
  }

  // The game counts this frame as one of a running match, which took `totalMs` in all; `still`: how
  // many of its drawn commands at the start were those of the frame before; `changed`: the first that
  // was not, described (kept for the slow frames).
  function noteMatchFrame(totalMs, gameMs, still, changed) {
    if (!frameStats || recorded.length >= RECORDED) return;
    Object.assign(frameStats, {totalMs, gameMs, still});
    if (totalMs > 16 && changed) frameStats.firstChanged = JSON.parse(changed);
    if (totalMs <= 16) delete frameStats.rects;
    recorded.push(frameStats);
  }

  // Layout of a frame: see WebCanvas::EncodeHeader.
  const HEADER = 15;
  function drawFrame(n, texts) {
    if (holdDrawing) {
      heldFrame = [n.slice(), texts.keep()];
      return false;
    }
    backdropUsed = 0;
    runMakes = 0;
    const issued = recording ? performance.now() : 0;
    frameStats = recording ? newStats() : null;
    view = {scale: n[8], ox: n[9], oy: n[10], width: n[11], height: n[12]};
    const whole = n[13] > 0, areas = n[14];
    // The canvas's area in whole pixels, as the damage areas and the desktop take it: a pixel half
    // over the bars is the bars' in a frame drawn whole and in one drawn in parts alike.
    const left = Math.round(view.ox), top = Math.round(view.oy);
    const right = Math.min(view.width, Math.round(view.ox + CANVAS_W * view.scale));
    const bottom = Math.min(view.height, Math.round(view.oy + CANVAS_H * view.scale));
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.save();
    if (whole) {
      ctx.fillStyle = rgba(n, 0);
      ctx.fillRect(0, 0, view.width, view.height);
      ctx.beginPath();
      ctx.rect(left, top, right - left, bottom - top);
      ctx.clip();
      ctx.fillStyle = rgba(n, 4);
      ctx.fillRect(left, top, right - left, bottom - top);
    } else if (areas > 0) {
      // One clip of all the areas, inside the canvas: a pixel inside one gets every command that
      // touches it, in order.
      ctx.beginPath();
      ctx.rect(left, top, right - left, bottom - top);
      ctx.clip();
      ctx.beginPath();
      for (let a = 0, at = HEADER; a < areas; ++a, at += 4) ctx.rect(n[at], n[at + 1], n[at + 2], n[at + 3]);
      ctx.clip();
      ctx.fillStyle = rgba(n, 4);
      for (let a = 0, at = HEADER; a < areas; ++a, at += 4) ctx.fillRect(n[at], n[at + 1], n[at + 2], n[at + 3]);
    }
    let i = HEADER + 4 * areas, commands = 0;
    if (whole || areas > 0) {
      commands = drawCommands(n, i, n.length, texts, whole);
    } else if (n[i] === 6 && n[i + 1] === 1 && backdrop && backdrop.key === n[i + 2] * 0x1000000 + n[i + 3]) {
      backdropUsed = 1;  // nothing to redraw, the bitmap still stands for the screen beneath
    }
    ctx.restore();
    let area = 0;
    for (let a = 0, at = HEADER; a < areas; ++a, at += 4) area += n[at + 2] * n[at + 3];
    lastFrame = {commands, numbers: n.length, whole, areas, areaPixels: whole ? view.width * view.height : area,
                 backdrop: backdropUsed};
    // Not asked for this frame: the screen has no window over it any more, and the bitmap is let go.
    if (!backdropUsed) dropBackdrop();
    if (frameStats) {
      Object.assign(frameStats, {commands, whole, areas, areaPixels: lastFrame.areaPixels, began: issued,
                                 layer: backdropUsed, rects: Array.from(n.subarray(HEADER, HEADER + 4 * areas))});
      frameStats.issueMs = performance.now() - issued;
    }
    if (staleCanvas) {
      staleCanvas = false;
      dropBackdrop();
      dropMoved();
      Module._lumora_redraw_whole();
    }
    return backdrop !== null && backdropUsed > 0;
  }

  // ---- the screen beneath a window, kept as one bitmap ---------------------------------------
  // While a window dims the screen, the game hands over the screen beneath it once, asks the page to
  // keep the canvas as it stands after it (2), then names the bitmap instead of those commands (1)
  // until one of them changes. The bitmap is the canvas's own pixels, copied back on whole pixels.
  let backdrop = null;  // {key, bitmap}: at most one, the canvas's size
  // "?backdrop=0" draws every command, for measuring what the bitmap saves.
  const keepsBackdrops = typeof OffscreenCanvas !== 'undefined' &&
                         new URLSearchParams(location.search).get('backdrop') !== '0';
  let backdropUsed = 0;  // this frame: 1 drawn from the bitmap, 2 kept

  function backdropCommand(n, i, whole) {
    const mode = n[i], key = n[i + 1] * 0x1000000 + n[i + 2];
    if (mode === 1) {
      if (backdrop && backdrop.key === key) {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.drawImage(backdrop.bitmap, 0, 0);
        backdropUsed = 1;
      } else {
        // Not held after all: what lies beneath was not handed over, so the next frame is drawn whole.
        staleCanvas = true;
      }
    } else if (mode === 2 && whole && keepsBackdrops) {
      dropBackdrop();
      const copy = new OffscreenCanvas(canvas.width, canvas.height);
      copy.getContext('2d', {alpha: false}).drawImage(canvas, 0, 0);
      backdrop = {key, bitmap: copy.transferToImageBitmap()};
      backdropUsed = 2;
    }
    return i + 3;
  }

  function dropBackdrop() {
    if (!backdrop) return;
    backdrop.bitmap.close();
    backdrop = null;
  }

  // Draws the commands of `n` from `i` up to `end`; says how many.
  function drawCommands(n, i, end, texts, whole) {
    let commands = 0;
    while (i < end) {
      const code = n[i];
      if (code === 1 || code === 2) {
        const at = i + 5;
        const kept = drawShapeKept(n, at, texts, code === 2, i + 1);
        if (frameStats) countShape(n, at, code === 2, kept);
        i = kept ? at + 38 : drawShape(n, at, texts, code === 2, i + 1);
      } else if (code === 3) {
        if (frameStats) countText(n, i + 5);
        i = drawText(n, i + 5, texts);
      } else if (code === 6) {
        i = backdropCommand(n, i + 1, whole);
      } else if (code === 7) {
        i = drawMoved(n, i + 1, texts, whole);
      } else if (code === 4) {
        if (frameStats) ++frameStats.clips;
        i = pushClip(n, i + 1);
      } else if (code === 5) {
        ctx.restore();
        i += 1;
      } else {
        console.error('draw: unknown command ' + code + ' at ' + i + '; the rest of the frame is lost');
        return commands;
      }
      ++commands;
    }
    return commands;
  }

  // ---- groups that move together, kept as bitmaps --------------------------------------------
  // A group of commands shifted alike (a panel shaking) is drawn once into a bitmap as it lies at rest,
  // then copied at its shift on whole pixels for as long as it moves (see WebMovedGroups.h).
  const MOVED_PIXELS = 8 * 1024 * 1024;  // kept at most (32 MB), the least recently used let go first
  const MOVED_COUNT = 32;
  const movedGroups = new Map();  // key -> {bitmap, pixels}, in order of last use
  let movedPixels = 0;
  let boxShift = [0, 0];  // while a group's bitmap is made: from the canvas's pixels to the bitmap's
  const keepsMoved = typeof OffscreenCanvas !== 'undefined' &&
                     new URLSearchParams(location.search).get('moved') !== '0';

  function drawMoved(n, i, texts, whole) {
    const key = n[i] * 0x1000000 + n[i + 1];
    const rx = n[i + 2], ry = n[i + 3], rw = n[i + 4], rh = n[i + 5], sx = n[i + 6], sy = n[i + 7];
    const start = i + 9, end = start + n[i + 8];
    let group = keepsMoved ? movedGroups.get(key) : null;
    if (!group && keepsMoved) group = makeMoved(n, start, end, texts, whole, rx, ry, rw, rh, sx, sy);
    if (!group) {
      drawCommands(n, start, end, texts, whole);
      return end;
    }
    movedGroups.delete(key);
    movedGroups.set(key, group);
    if (frameStats) ++frameStats.moved;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(group.bitmap, rx + Math.round(sx), ry + Math.round(sy));
    return end;
  }

  function makeMoved(n, start, end, texts, whole, rx, ry, rw, rh, sx, sy) {
    if (!(rw > 0 && rh > 0) || rw * rh > MOVED_PIXELS / 4) return null;
    const canvas = new OffscreenCanvas(rw, rh);
    const saved = ctx, savedView = view;
    ctx = canvas.getContext('2d');
    // The commands are where the group is now: drawn back at rest, from the box's corner.
    boxShift = [-sx - rx, -sy - ry];
    view = Object.assign({}, view, {ox: view.ox + boxShift[0], oy: view.oy + boxShift[1]});
    try {
      drawCommands(n, start, end, texts, whole);
    } finally {
      ctx = saved;
      view = savedView;
      boxShift = [0, 0];
    }
    const group = {bitmap: canvas.transferToImageBitmap(), pixels: rw * rh};
    movedPixels = evictOldest(movedGroups, movedPixels + group.pixels, MOVED_PIXELS, MOVED_COUNT);
    return group;
  }

  function dropMoved() {
    for (const group of movedGroups.values()) group.bitmap.close();
    movedGroups.clear();
    movedPixels = 0;
  }

  // On whole pixels, widened outwards, as the desktop clips: an edge through a pixel would be blended
  // once more each time the area around it is redrawn over the kept canvas.
  function pushClip(n, i) {
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    const x0 = Math.floor(n[i] * view.scale + view.ox), y0 = Math.floor(n[i + 1] * view.scale + view.oy);
    const x1 = Math.ceil((n[i] + n[i + 2]) * view.scale + view.ox);
    const y1 = Math.ceil((n[i + 1] + n[i + 3]) * view.scale + view.oy);
    ctx.beginPath();
    ctx.rect(x0, y0, x1 - x0, y1 - y0);
    ctx.clip();
    return i + 4;
  }

  function shapePath(shape, w, h, radius, ring) {
    ctx.beginPath();
    if (shape === SHAPE_RECT) {
      const r = Math.max(0, Math.min(radius, w / 2, h / 2));
      if (r > 0) ctx.roundRect(-w / 2, -h / 2, w, h, r);
      else ctx.rect(-w / 2, -h / 2, w, h);
    } else if (shape === SHAPE_ELLIPSE || shape === SHAPE_RING) {
      ctx.ellipse(0, 0, Math.max(0, w / 2), Math.max(0, h / 2), 0, 0, 2 * Math.PI);
      if (shape === SHAPE_RING) {
        const rx = Math.max(0, w / 2 - ring), ry = Math.max(0, h / 2 - ring);
        ctx.moveTo(rx, 0);
        ctx.ellipse(0, 0, rx, ry, 0, 0, 2 * Math.PI, true);
      }
    }
  }

  // The part of the box a fill amount leaves visible.
  function fillMask(method, amount, origin, clockwise, w, h) {
    const a = Math.max(0, Math.min(1, amount));
    ctx.beginPath();
    if (method === FILL_HORIZONTAL) {
      if (origin === 1) ctx.rect(w / 2 - a * w, -h / 2, a * w, h);
      else ctx.rect(-w / 2, -h / 2, a * w, h);
    } else if (method === FILL_VERTICAL) {
      if (origin === 1) ctx.rect(-w / 2, -h / 2, w, a * h);
      else ctx.rect(-w / 2, h / 2 - a * h, w, a * h);
    } else {
      const start = RADIAL_STARTS[Math.max(0, Math.min(3, origin))] * Math.PI / 180;
      const sweep = 2 * Math.PI * a * (clockwise ? 1 : -1);
      const r = w + h;
      ctx.moveTo(0, 0);
      ctx.arc(0, 0, r, start, start + sweep, !clockwise);
      ctx.closePath();
    }
    ctx.clip();
  }

  function fillStyle(n, i, gradient, w, h) {
    if (gradient !== GRADIENT_VERTICAL && gradient !== GRADIENT_HORIZONTAL) return rgba(n, i);
    const g = gradient === GRADIENT_VERTICAL ? ctx.createLinearGradient(0, -h / 2, 0, h / 2)
                                             : ctx.createLinearGradient(-w / 2, 0, w / 2, 0);
    g.addColorStop(0, rgba(n, i));
    g.addColorStop(1, rgba(n, i + 4));
    return g;
  }

  // Layout of a shape or picture command: see WebCanvas::EncodeShape.
  // `b`: the command's pixel box, which also bounds its shadow (the desktop's reach), so a frame drawn
  // in parts has the same pixels as one drawn whole.
  function drawShape(n, i, texts, isPicture, b) {
    const w = n[i + 6], h = n[i + 7], shape = n[i + 8];
    const gradient = n[i + 17], radius = n[i + 18], ring = n[i + 19];
    const outline = n[i + 20], shadow = n[i + 25];
    const fillMethod = n[i + 32], fillAmount = n[i + 33], fillOrigin = n[i + 34], clockwise = n[i + 35] > 0;
    const picture = n[i + 36], preserveAspect = n[i + 37] > 0;
    const next = i + 38;
    const masked = fillMethod > 0 && fillAmount < 1;
    if (masked && fillAmount <= 0) return next;
    ctx.save();
    const shadowed = !masked && shadow > 0 && n[i + 31] > 0;
    if (shadowed && b >= 0) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);  // the box is in the canvas's own pixels
      ctx.beginPath();
      ctx.rect(n[b] + boxShift[0], n[b + 1] + boxShift[1], n[b + 2], n[b + 3]);
      ctx.clip();
    }
    setTransform(n, i);
    if (masked) fillMask(fillMethod, fillAmount, fillOrigin, clockwise, w, h);
    if (shadowed) {
      // Canvas shadows are given in device pixels, whatever the transform.
      const m = ctx.getTransform();
      ctx.shadowColor = rgba(n, i + 28);
      ctx.shadowBlur = shadow * Math.hypot(m.a, m.b);
      ctx.shadowOffsetX = m.a * n[i + 26] + m.c * n[i + 27];
      ctx.shadowOffsetY = m.b * n[i + 26] + m.d * n[i + 27];
    }
    const name = isPicture && picture >= 0 ? texts.get(picture) : '';
    if (name) drawPicture(name, n, i, w, h, preserveAspect, shape, radius);
    else if (shape > 0) {
      shapePath(shape, w, h, radius, ring);
      ctx.fillStyle = fillStyle(n, i + 9, gradient, w, h);
      ctx.fill(shape === SHAPE_RING ? 'evenodd' : 'nonzero');
    }
    ctx.shadowColor = 'transparent';
    if (outline > 0 && n[i + 24] > 0 && shape > 0) {
      // Inside the shape's edge, as the desktop draws it: the stroke runs half its width in from it.
      const inset = Math.min(outline, w / 2, h / 2) / 2;
      shapePath(shape, w - 2 * inset, h - 2 * inset, Math.max(0, radius - inset), Math.max(0, ring - 2 * inset));
      ctx.lineWidth = outline;
      ctx.strokeStyle = rgba(n, i + 21);
      ctx.stroke();
    }
    ctx.restore();
    return next;
  }

  // A picture the game wrote into its own files (the rival's face, the player's picture) is read from
  // there, and again whenever the file is rewritten; any other comes from the server.
  function gameFile(name) {
    if (!name.startsWith('/')) return null;
    const found = Module.FS.analyzePath(name);
    if (!found.exists || !found.object || found.object.isFolder) return null;
    const stat = Module.FS.stat(name);
    return {key: name + '@' + stat.mtime.getTime() + ':' + stat.size};
  }

  let picturesLoading = 0;
  function loadPicture(key, name, file) {
    pictures.set(key, null);
    ++picturesLoading;
    const img = new Image();
    img.onload = () => {
      --picturesLoading;
      pictures.set(key, img);
      staleCanvas = true;
      if (file) URL.revokeObjectURL(img.src);
    };
    // Tried again a few times, later each time: the server may have been out of reach for a moment.
    img.onerror = () => {
      --picturesLoading;
      const tries = (pictureTries.get(key) || 0) + 1;
      pictureTries.set(key, tries);
      if (tries < 4) setTimeout(() => pictures.delete(key), 5000 * tries);
    };
    if (file) img.src = URL.createObjectURL(new Blob([Module.FS.readFile(name)]));
    else img.src = /^(https?:|data:|blob:|\/)/.test(name) ? name : 'pictures/' + name;
  }

  // The desktop's colour of a picture not there (yet).
  const PLACEHOLDER = 'rgb(207,200,220)';

  // As the desktop draws it: within the command's own shape (an ellipse, else its rounded box), fitted
  // to the picture's proportions when asked, the placeholder colour until the picture has arrived.
  function drawPicture(name, n, i, w, h, preserveAspect, shape, radius) {
    const file = gameFile(name);
    const key = file ? file.key : name;
    let image = pictures.get(key);
    if (image === undefined) {
      image = null;
      loadPicture(key, name, file);
    }
    let dw = w, dh = h;
    if (image && preserveAspect && image.naturalWidth > 0 && image.naturalHeight > 0) {
      const aspect = image.naturalWidth / image.naturalHeight;
      if (w / h > aspect) dw = h * aspect;
      else dh = w / aspect;
    }
    shapePath(shape === SHAPE_ELLIPSE ? SHAPE_ELLIPSE : SHAPE_RECT, dw, dh, radius, 0);
    ctx.globalAlpha = Math.max(0, Math.min(1, n[i + 12]));
    if (image) {
      ctx.save();
      ctx.clip();
      ctx.drawImage(image, -dw / 2, -dh / 2, dw, dh);
      ctx.restore();
    } else {
      ctx.fillStyle = PLACEHOLDER;
      ctx.fill();
    }
    ctx.globalAlpha = 1;
  }

  // Layout of a text command: see WebCanvas::EncodeText.
  function drawText(n, i, texts) {
    const w = n[i + 6], h = n[i + 7], face = n[i + 8], size = n[i + 9];
    const outline = n[i + 14], lineCount = n[i + 19];
    let k = i + 20;
    if (size <= 0) return k + lineCount * 6;
    setTransform(n, i);
    const fill = rgba(n, i + 10), stroke = rgba(n, i + 15);
    const m = faceMetrics(face);
    const ascent = m.ascent * size, extent = (m.ascent + m.descent) * size;
    for (let line = 0; line < lineCount; ++line, k += 6) {
      const text = texts.get(n[k]);
      if (!text) continue;
      const bold = n[k + 4] > 0;
      const lineHeight = n[k + 5] > 0 ? n[k + 5] : m.lineHeight * size;
      // Centred on the span the layout measured, as the desktop draws it.
      const x = -w / 2 + n[k + 1] + n[k + 3] / 2;
      const y = -h / 2 + n[k + 2] + (lineHeight - extent) / 2 + ascent;
      const font = fontCss(face, bold, size);
      if (drawRunKept(n, i, text, font, fill, outline > 0 ? stroke : '', outline, x, y)) {
        if (frameStats) ++frameStats.keptRuns;
        continue;
      }
      paintRun(ctx, text, font, fill, outline > 0 ? stroke : '', outline, x, y);
    }
    return k;
  }

  function paintRun(c, text, font, fill, stroke, outline, x, y) {
    c.font = font;
    c.textAlign = 'center';
    c.textBaseline = 'alphabetic';
    c.lineJoin = 'round';
    if (stroke) {
      c.lineWidth = 2 * outline;
      c.strokeStyle = stroke;
      c.strokeText(text, x, y);
    }
    c.fillStyle = fill;
    c.fillText(text, x, y);
  }

  // ---- text runs kept as bitmaps --------------------------------------------------------------
  // Laying out and rasterizing a run (an outlined one above all) costs more than copying it: an upright
  // run drawn the same way twice is kept at its pixel size and its position's fraction of a pixel, then
  // copied onto whole pixels.
  const RUN_PIXELS = 4 * 1024 * 1024;  // kept at most (16 MB), the least recently used let go first
  const RUN_COUNT = 3000;
  const keptRuns = new Map();  // key -> {bitmap, x, y, pixels}, in order of last use
  const runSightings = new Set();
  let runPixels = 0;
  // Making a bitmap costs more than drawing the run once: a frame where many runs move to new fractions
  // of a pixel (the screen shaking) makes only a few, and draws the rest directly.
  const RUN_MAKES_PER_FRAME = 4;
  let runMakes = 0;
  const keepsRuns = typeof OffscreenCanvas !== 'undefined' &&
                    new URLSearchParams(location.search).get('textcache') !== '0';

  // Draws the run `text` at (x, y) of the text command at `i` from its bitmap; false when it is to be
  // drawn directly (turned or mirrored, seen once so far).
  function drawRunKept(n, i, text, font, fill, stroke, outline, x, y) {
    if (!keepsRuns) return false;
    const s = view.scale, a = s * n[i], d = s * n[i + 3];
    if (n[i + 1] !== 0 || n[i + 2] !== 0 || !(a > 0) || !(d > 0)) return false;
    // At the exact fraction of a pixel, so a copy has the pixels of drawing the run there: a run drawn
    // directly in one frame and copied in the next leaves no seam where an area redraws part of it.
    const px = a * x + s * n[i + 4] + view.ox, py = d * y + s * n[i + 5] + view.oy;
    const ix = Math.floor(px), iy = Math.floor(py), fx = px - ix, fy = py - iy;
    const key = a + ',' + d + ',' + fx + ',' + fy + ',' + font + ',' + fill + ',' + stroke + ',' + outline + ',' + text;
    let run = keptRuns.get(key);
    if (!run) {
      if (!runSightings.has(key)) {
        if (runSightings.size > 20000) runSightings.clear();
        runSightings.add(key);
        return false;
      }
      if (runMakes >= RUN_MAKES_PER_FRAME) return false;
      ++runMakes;
      runSightings.delete(key);
      run = makeRun(text, font, fill, stroke, outline, a, d, fx, fy);
      if (!run) return false;
    }
    keptRuns.delete(key);
    keptRuns.set(key, run);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.drawImage(run.bitmap, ix - run.x, iy - run.y);
    setTransform(n, i);
    return true;
  }

  function makeRun(text, font, fill, stroke, outline, a, d, fx, fy) {
    measure.font = font;
    measure.textAlign = 'center';
    measure.textBaseline = 'alphabetic';
    const m = measure.measureText(text);
    const pad = Math.ceil(Math.max(0, outline) * Math.max(a, d)) + 3;
    const x = pad + Math.ceil(Math.max(0, m.actualBoundingBoxLeft) * a);
    const y = pad + Math.ceil(Math.max(0, m.actualBoundingBoxAscent) * d);
    const w = x + Math.ceil(Math.max(0, m.actualBoundingBoxRight) * a) + pad + 1;
    const h = y + Math.ceil(Math.max(0, m.actualBoundingBoxDescent) * d) + pad + 1;
    if (!(w > 0 && h > 0) || w * h > RUN_PIXELS / 16) return null;
    const canvas = new OffscreenCanvas(w, h);
    const c = canvas.getContext('2d');
    c.setTransform(a, 0, 0, d, x + fx, y + fy);
    paintRun(c, text, font, fill, stroke, outline, 0, 0);
    const run = {bitmap: canvas.transferToImageBitmap(), x, y, pixels: w * h};
    runPixels = evictOldest(keptRuns, runPixels + run.pixels, RUN_PIXELS, RUN_COUNT);
    return run;
  }

  // ---- text measures ------------------------------------------------------------------------

  // Ascent, descent and line height of a face, per pixel of font size.
  function faceMetrics(face) {
    if (!fontMetrics[face]) {
      measure.font = fontCss(face, false, 100);
      const m = measure.measureText('Hg');
      const ascent = (m.fontBoundingBoxAscent || 80) / 100, descent = (m.fontBoundingBoxDescent || 20) / 100;
      fontMetrics[face] = {ascent, descent, lineHeight: ascent + descent};
    }
    return fontMetrics[face];
  }

  function textWidth(face, bold, size, text) {
    measure.font = fontCss(face, !!bold, size);
    return measure.measureText(text).width;
  }

  function lineHeight(face, size) { return faceMetrics(face).lineHeight * size; }

  // ---- input --------------------------------------------------------------------------------

  let pointerId = null;
  let keyboard = null;  // a hidden text field that brings up the on-screen keyboard

  function pointer(kind, event) {
    const [x, y] = toCanvas(event.clientX, event.clientY);
    Module._lumora_pointer(kind, x, y);
  }

  function installInput() {
    canvas.addEventListener('pointerdown', (e) => {
      LumoraAudio.unlock();  // browsers start sound only inside a touch or a click
      if (pointerId !== null || !e.isPrimary || (e.pointerType === 'mouse' && e.button !== 0)) return;
      pointerId = e.pointerId;
      canvas.setPointerCapture(e.pointerId);
      pointer(0, e);
      e.preventDefault();
    });
    canvas.addEventListener('pointermove', (e) => {
      if (e.pointerId === pointerId) pointer(1, e);
    });
    const up = (e) => {
      if (e.pointerId !== pointerId) return;
      pointerId = null;
      pointer(2, e);
      // Delivered now, inside the touch, so a text field it focused may open the keyboard.
      syncKeyboard(Module._lumora_dispatch_input() !== 0);
      e.preventDefault();
    };
    canvas.addEventListener('pointerup', up);
    canvas.addEventListener('pointercancel', up);
    canvas.addEventListener('wheel', (e) => {
      const [x, y] = toCanvas(e.clientX, e.clientY);
      const lines = e.deltaMode === 0 ? e.deltaY / 100 : e.deltaY / 3;
      if (lines !== 0) Module._lumora_wheel(x, y, -lines);
      e.preventDefault();
    }, {passive: false});
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());

    keyboard = document.getElementById('keyboard');
    keyboard.addEventListener('input', () => {
      if (keyboard.value) callWithText('_lumora_text', keyboard.value);
      keyboard.value = '';
    });
    window.addEventListener('keydown', (e) => {
      const names = {Escape: 'Escape', Enter: 'Enter', Backspace: 'Backspace', F11: 'F11'};
      if (!names[e.key]) return;
      callWithText('_lumora_key', names[e.key]);
      if (e.key === 'Enter' && document.activeElement === keyboard) keyboard.blur();
      if (e.key === 'F11') e.preventDefault();
    });
  }

  function syncKeyboard(focused) {
    if (focused && document.activeElement !== keyboard) keyboard.focus({preventScroll: true});
    else if (!focused && document.activeElement === keyboard) keyboard.blur();
  }

  function callWithText(fn, text) {
    const bytes = new TextEncoder().encode(text);
    const p = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, p);
    Module.HEAPU8[p + bytes.length] = 0;
    Module[fn](p);
    Module._free(p);
  }

  // ---- fetch --------------------------------------------------------------------------------

  const transfers = new Map();  // id -> AbortController

  function writeBytes(bytes) {
    const p = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, p);
    Module.HEAPU8[p + bytes.length] = 0;
    return p;
  }

  function finishFetch(id, status, error, body, headers) {
    if (!transfers.delete(id)) return;  // cancelled
    const e = writeBytes(new TextEncoder().encode(error));
    const b = writeBytes(body);
    const h = writeBytes(new TextEncoder().encode(JSON.stringify(headers)));
    Module._lumora_http_finished(id, status, e, b, body.length, h);
    Module._free(e);
    Module._free(b);
    Module._free(h);
  }

  function startFetch(id, method, url, headers, body, timeoutMs, maxBytes) {
    const control = new AbortController();
    transfers.set(id, control);
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      control.abort();
    }, timeoutMs);
    const sent = new Headers();
    for (const [name, value] of headers) {
      // The browser sets its own User-Agent; the game names its platform in its own headers.
      if (name.toLowerCase() !== 'user-agent') sent.append(name, value);
    }
    fetch(url, {method, headers: sent, body: method === 'GET' ? undefined : body, signal: control.signal,
                cache: 'no-store', credentials: 'same-origin', redirect: 'follow'})
        .then(async (reply) => {
          const bytes = new Uint8Array(await reply.arrayBuffer());
          clearTimeout(timer);
          const pairs = [];
          reply.headers.forEach((value, name) => pairs.push([name, value]));
          if (bytes.length > maxBytes) finishFetch(id, 0, 'reply larger than ' + maxBytes + ' bytes', new Uint8Array(0), []);
          else finishFetch(id, reply.status, '', bytes, pairs);
        })
        .catch((err) => {
          clearTimeout(timer);
          const why = timedOut ? 'Timeout was reached' : 'Could not connect to server (' + (err && err.message) + ')';
          finishFetch(id, 0, why, new Uint8Array(0), []);
        });
  }

  function cancelFetch(id) {
    const control = transfers.get(id);
    transfers.delete(id);
    if (control) control.abort();
  }

  // ---- storage, device, notices -------------------------------------------------------------

  // undefined when storage cannot be used at all, null when the item is absent.
  function storageGet(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (e) {
      return undefined;
    }
  }

  function storageSet(key, text) {
    try {
      window.localStorage.setItem(key, text);
      return true;
    } catch (e) {
      return false;
    }
  }

  let sessionDevice = null;
  function deviceId() {
    const stored = storageGet('lumora.device');
    if (stored && /^[0-9a-f]{32}$/.test(stored)) return stored;
    if (!sessionDevice) {
      const words = crypto.getRandomValues(new Uint32Array(4));
      sessionDevice = Array.from(words, (w) => w.toString(16).padStart(8, '0')).join('');
    }
    storageSet('lumora.device', sessionDevice);
    return sessionDevice;
  }

  function notice(id) {
    const el = document.getElementById(id);
    if (el) el.hidden = false;
  }

  function openUrl(url) {
    if (/^https?:\/\//.test(url)) window.open(url, '_blank', 'noopener');
  }

  function copyText(text) {
    if (navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {});
  }

  // ---- start --------------------------------------------------------------------------------

  let last = 0;
  let started = false;
  // "?manual-clock": frames advance only when step() is called, for tests that need the same virtual time
  // as a headless run.
  const manualClock = new URLSearchParams(location.search).has('manual-clock');
  function loop(now) {
    const dt = last ? Math.min((now - last) / 1000, 0.25) : 1 / 60;
    last = now;
    if (!manualClock) Module._lumora_frame(dt);
    requestAnimationFrame(loop);
  }

  // Advances up to `frames` frames of `dt` seconds. As in a headless run, the clock stands still while a
  // transfer is in flight (the caller steps again once it is answered); it also stops once `scene`, when
  // given, is the active screen. Says how many frames ran, whether a transfer holds the clock and the
  // active screen.
  function step(frames, dt, scene) {
    let ran = 0;
    let active = ask({q: 'scene'}).scene;
    holdDrawing = true;
    try {
      while (ran < frames && transfers.size === 0 && active !== scene) {
        Module._lumora_redraw_whole();
        Module._lumora_frame(dt);
        ++ran;
        active = ask({q: 'scene'}).scene;
      }
    } finally {
      holdDrawing = false;
      if (heldFrame) drawFrame(...heldFrame);
      lastHeld = heldFrame || lastHeld;
      heldFrame = null;
    }
    return {ran, waiting: transfers.size > 0, scene: active};
  }

  // Draws the last stepped frame again, with the pictures that have arrived since.
  function redraw() {
    if (lastHeld) drawFrame(...lastHeld);
  }

  // For tests of the drawing in parts: draws `frames` frames of `dt` seconds each over the last, as a
  // player's page does, then the last of them again whole, and says how many pixels differ by more
  // than `levels` in a channel, the largest difference, and how many of the frames were drawn in parts.
  function checkRetained(frames, dt, levels) {
    let inParts = 0, fromBackdrop = 0;
    for (let k = 0; k < frames && transfers.size === 0; ++k) {
      Module._lumora_frame(dt);
      if (lastFrame && !lastFrame.whole && lastFrame.areas > 0) ++inParts;
      if (lastFrame && lastFrame.backdrop === 1) ++fromBackdrop;
    }
    const kept = ctx.getImageData(0, 0, view.width, view.height).data;
    Module._lumora_draw_again_whole();
    const whole = ctx.getImageData(0, 0, view.width, view.height).data;
    let differing = 0, largest = 0;
    const box = [view.width, view.height, -1, -1];  // where they differ, to find what left them
    for (let p = 0; p < kept.length; p += 4) {
      const most = Math.max(Math.abs(kept[p] - whole[p]), Math.abs(kept[p + 1] - whole[p + 1]),
                            Math.abs(kept[p + 2] - whole[p + 2]));
      if (most > levels) {
        ++differing;
        const x = (p / 4) % view.width, y = Math.floor(p / 4 / view.width);
        box[0] = Math.min(box[0], x), box[1] = Math.min(box[1], y);
        box[2] = Math.max(box[2], x), box[3] = Math.max(box[3], y);
      }
      largest = Math.max(largest, most);
    }
    return {differing, largest, pixels: kept.length / 4, inParts, fromBackdrop, box: differing ? box : null};
  }

  // Reading one pixel back makes the browser finish the drawing it may still hold queued.
  function finishDrawing() {
    ctx.getImageData(0, 0, 1, 1);
    if (frameStats) frameStats.pageMs = performance.now() - frameStats.began;
  }

  async function loadFonts() {
    const faces = [['LumoraDisplay', 'fonts/Comfortaa-Regular.ttf', '400'],
                   ['LumoraDisplay', 'fonts/Comfortaa-Bold.ttf', '700'],
                   ['LumoraText', 'fonts/DejaVuSans.ttf', '400'], ['LumoraText', 'fonts/DejaVuSans-Bold.ttf', '700'],
                   ['LumoraIcons', 'fonts/MaterialDesignIcons.ttf', '100 900']];
    await Promise.all(faces.map(async ([family, url, weight]) => {
      const face = new FontFace(family, 'url(' + url + ')', {weight});
      document.fonts.add(await face.load());
    }));
  }

  // Called by the game's module once it is ready: fonts first, since the first layout measures text.
  async function start() {
    canvas = document.getElementById('game');
    ctx = canvas.getContext('2d', {alpha: false});
    fit();
    window.addEventListener('resize', fit);
    // A phone may close a hidden tab without warning: the preferences are saved as it goes.
    const save = () => started && Module._lumora_save();
    window.addEventListener('pagehide', save);
    document.addEventListener('visibilitychange', () => document.visibilityState === 'hidden' && save());
    installInput();
    await pageFiles;
    Module.callMain([]);
    started = true;
    requestAnimationFrame(loop);
  }

  // Fetched as soon as the page runs, while the game's code downloads and compiles beside them.
  const pageFiles = Promise.all([loadFonts(), LumoraAudio.loadTable()]);

  // A question to the running game (see WebAutomation.h), answered as an object.
  function ask(question) {
    const bytes = new TextEncoder().encode(JSON.stringify(question));
    const p = writeBytes(bytes);
    const answer = Module._lumora_automation(p);
    Module._free(p);
    let end = answer;
    while (Module.HEAPU8[end]) ++end;
    const text = new TextDecoder().decode(Module.HEAPU8.subarray(answer, end));
    Module._free(answer);
    return JSON.parse(text);
  }

  // Canvas coordinates to the page's CSS pixels, where a touch lands.
  function toPage(x, y) {
    const box = canvas.getBoundingClientRect();
    const ratio = Math.max(1e-6, canvas.width / Math.max(1, box.width));
    return [box.left + (x * view.scale + view.ox) / ratio, box.top + (y * view.scale + view.oy) / ratio];
  }

  return {
    start, ask, toPage, noteMatchFrame, recordedFrames: () => recorded, step, redraw, checkRetained, fitCanvas, textTable, picturesLoading: () => picturesLoading, finishDrawing, ready: () => started, lastFrame: () => lastFrame, drawFrame, textWidth, lineHeight, fetch: startFetch, cancelFetch, storageGet, storageSet, deviceId,
    progressNotKept: () => notice('unkept'), openUrl, copyText,
    pixelWidth: () => view.width, pixelHeight: () => view.height,
    view: () => view,
  };
})();

var Module = {
  noInitialRun: true,
  onRuntimeInitialized: () => LumoraPage.start(),
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};
