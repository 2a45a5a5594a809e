// The page's side of the web build: what the game's C++ asks of the browser
// (a canvas to paint on, Web Audio, storage, vibration, a text field) and the
// browser's events handed to the game (animation frames, the pointer, the
// page being hidden or shown). Loaded before encore.js, which emscripten makes.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const headless = params.has('headless');
  const canvas = document.getElementById('game');
  // Opaque: the page need not blend the canvas with what lies under it.
  // Desynchronized: a frame's painting goes to the screen as it is, instead
  // of the whole canvas being copied for the page's next frame (in
  // Chromium, half the main thread's work on the idle screen). Each frame
  // is painted in one go, so nothing half-painted shows for long; browsers
  // that do not know the hint ignore it.
  const ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const field = document.getElementById('name-field');
  const notice = document.getElementById('notice');
  const host = {};
  window.encoreHost = host;
  let game = null; // emscripten's Module once it runs
  const screen = window.encoreScreen; // the page around the game (screen.js)
  // The build's files under their versioned names (scripts/web_page.py):
  // {art: {picture: file}, files: {name: file}}.
  const built = window.encoreFiles || { art: {}, files: {} };

  // --- the save ------------------------------------------------------------
  // One name holds the whole save; setItem replaces it in one step. The
  // driver's page (?headless) keeps its save in memory, away from the
  // player's.
  const SAVE = 'encore.save';
  const memory = new Map();
  const storage = headless
    ? {
        getItem: (k) => (memory.has(k) ? memory.get(k) : null),
        setItem: (k, v) => memory.set(k, String(v)),
        removeItem: (k) => memory.delete(k),
      }
    : window.localStorage;
  // A write the browser refuses (its storage full, or storage turned off)
  // changes nothing stored: the game plays on with its progress in memory,
  // and the page says so once, until a write works again.
  let refused = false;
  function whyRefused(error) {
    return error && error.name === 'QuotaExceededError'
      ? "the browser's storage is full"
      : 'the browser refuses to store it (' + ((error && error.name) || error) + ')';
  }
  function wrote(error) {
    if (error === undefined) {
      if (refused) notice.hidden = true;
      refused = false;
      return true;
    }
    if (!refused) {
      const why = error && error.name === 'QuotaExceededError' ? 'Storage full' : 'Cannot save (' + whyRefused(error) + ')';
      say(why + ': progress is kept only in this open page.');
    }
    refused = true;
    return false;
  }
  host.store = {
    read() {
      return storage.getItem(SAVE);
    },
    // True once the whole text is stored; false when the browser refused.
    write(text) {
      try {
        storage.setItem(SAVE, text);
      } catch (error) {
        return wrote(error);
      }
      return wrote();
    },
    // Copies the stored save under a name of its own, then stores the text
    // in its place: {keptAs} (null when nothing was stored), or {error} when
    // the browser refused, with nothing changed.
    keepAndWrite(text) {
      const before = storage.getItem(SAVE);
      let name = null;
      try {
        if (before !== null) {
          name = SAVE + '.before-upload';
          for (let n = 2; storage.getItem(name) !== null; ++n) name = SAVE + '.before-upload.' + n;
          storage.setItem(name, before);
        }
        storage.setItem(SAVE, text);
      } catch (error) {
        if (name !== null) storage.removeItem(name);
        return { error: whyRefused(error) };
      }
      return { keptAs: name };
    },
    // Keeps the stored save under a name of its own: {keptAs}, or {error}
    // when the browser has no room for the copy, the stored text left where
    // it is.
    setAside() {
      const text = storage.getItem(SAVE);
      let name = SAVE + '.unreadable';
      for (let n = 2; storage.getItem(name) !== null; ++n) name = SAVE + '.unreadable.' + n;
      try {
        storage.setItem(name, text);
      } catch (error) {
        return { error: whyRefused(error) };
      }
      storage.removeItem(SAVE);
      return { keptAs: name };
    },
  };

  // --- pictures and texts ----------------------------------------------------
  // Both are surfaces numbered from 1, drawn tinted by multiplying with a
  // colour. A picture is known from the build's list of art; it loads on
  // first use and draws nothing until it has loaded.
  const surfaces = new Map(); // id -> {source, w, h, tints, lastUsed, text}
  let nextSurface = 1;
  const pictureIds = new Map(); // name -> id
  const artFiles = built.art;
  const warned = new Set();
  const texts = new Map(); // key -> id
  const KEEP_FRAMES = 120; // texts not drawn for two seconds are dropped
  let frame = 0;
  let clipped = false;
  // A picture that came in, or a tinted copy made again larger, changes
  // pixels that the calls drawing it do not; so does a canvas that lost them.
  let lost = false;
  canvas.addEventListener('contextlost', () => (lost = true));
  canvas.addEventListener('contextrestored', () => (lost = true));

  function addSurface(surface) {
    const id = nextSurface++;
    surface.tints = new Map();
    surfaces.set(id, surface);
    return id;
  }

  function loadPicture(name) {
    const image = new Image();
    // The venue's backdrop also fills the page around the game (screen.js).
    const surface = { source: null, w: 0, h: 0, backdrop: name.startsWith('env_') ? name : null };
    image.onload = () => {
      surface.w = image.naturalWidth || 1;
      surface.h = image.naturalHeight || 1;
      surface.source = image;
      lost = true;
    };
    image.src = artFiles[name];
    return addSurface(surface);
  }

  // The surface multiplied by the colour, as a bitmap. A picture gets one
  // rasterised at the very size it covers on the output (w x h), so that it
  // is copied pixel for pixel, as the desktop draws it: a scaled copy costs a
  // software-drawn page several times as much. One drawn at ever new sizes (a
  // window growing in) gets, past a few of them, one bitmap at least the
  // largest size wanted on its longer side, scaled to each.
  const EXACT_SIZES = 4; // bitmaps of one picture and colour at sizes of their own
  const LARGEST = 2048; // pixels on a scaled bitmap's longer side

  function rasterise(surface, r, g, b, w, h) {
    const copy = document.createElement('canvas');
    copy.width = w;
    copy.height = h;
    const c = copy.getContext('2d');
    c.drawImage(surface.source, 0, 0, w, h);
    if (r !== 255 || g !== 255 || b !== 255) {
      c.globalCompositeOperation = 'multiply';
      c.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
      c.fillRect(0, 0, w, h);
      c.globalCompositeOperation = 'destination-in';
      c.drawImage(surface.source, 0, 0, w, h);
    }
    return copy;
  }

  function tinted(surface, r, g, b, w, h) {
    const white = r === 255 && g === 255 && b === 255;
    if (white && surface.text) return surface.source;
    if (surface.text) {
      // Texts are made at the size they are drawn.
      w = surface.w;
      h = surface.h;
    }
    w = Math.max(1, Math.min(LARGEST, Math.round(w)));
    h = Math.max(1, Math.min(LARGEST, Math.round(h)));
    const key = r + ',' + g + ',' + b;
    let copies = surface.tints.get(key);
    if (!copies) {
      copies = { exact: new Map(), scaled: null };
      surface.tints.set(key, copies);
    }
    const size = w + 'x' + h;
    const exact = copies.exact.get(size);
    if (exact) {
      exact.lastUsed = frame;
      return exact.bitmap;
    }
    if (copies.exact.size < EXACT_SIZES) {
      const bitmap = rasterise(surface, r, g, b, w, h);
      copies.exact.set(size, { bitmap, lastUsed: frame });
      return bitmap;
    }
    // The calls that drew from exact bitmaps, or from a smaller scaled one,
    // show other pixels than this one gives: the next frame is drawn whole.
    const wanted = Math.max(w, h);
    let copy = copies.scaled;
    if (!copy || Math.max(copy.width, copy.height) < wanted) {
      lost = true;
      const scale = wanted / Math.max(surface.w, surface.h);
      copy = rasterise(surface, r, g, b, Math.max(1, Math.round(surface.w * scale)), Math.max(1, Math.round(surface.h * scale)));
      copies.scaled = copy;
    }
    return copy;
  }

  // Exact bitmaps not drawn from for a while are let go. Made again, they
  // give the same pixels; but a size that a scaled bitmap stood in for
  // (while the exact ones were all taken) may now get an exact one of its
  // own, which differs from it by a shade: the next frame is painted whole,
  // so that no piece shows the one beside the other.
  function dropUnusedBitmaps() {
    for (const surface of surfaces.values()) {
      for (const copies of surface.tints.values()) {
        for (const [size, exact] of copies.exact) {
          if (frame - exact.lastUsed > KEEP_FRAMES) {
            copies.exact.delete(size);
            if (copies.scaled) lost = true;
          }
        }
      }
    }
  }

  // A source coordinate a hair off a whole pixel is taken as the whole pixel:
  // a copy from whole pixels is a plain copy.
  function snapped(value) {
    const whole = Math.round(value);
    return Math.abs(value - whole) < 0.01 ? whole : value;
  }

  function fontOf(pixels, bold) {
    return (bold ? 'bold ' : '') + pixels + 'px "DejaVu Sans"';
  }

  // Lines as the desktop wraps them: at line breaks, and at spaces before a
  // line would pass `wrap` pixels (a longer word stands alone).
  function wrapLines(c, text, wrap) {
    const lines = [];
    for (const paragraph of text.split('\n')) {
      if (wrap <= 0) {
        lines.push(paragraph);
        continue;
      }
      let line = '';
      for (const word of paragraph.split(' ')) {
        const tried = line === '' ? word : line + ' ' + word;
        if (line !== '' && c.measureText(tried).width > wrap) {
          lines.push(line);
          line = word;
        } else {
          line = tried;
        }
      }
      lines.push(line);
    }
    return lines;
  }

  const measure = document.createElement('canvas').getContext('2d');

  // The page starts with small fonts (Latin); a text with a character they
  // lack (a band's name in another script) has the browser fetch the full
  // font, and once it has come every text is made again on its next use
  // (the frame on the canvas may still show the old ones). Each text asks
  // once: offline, the full font may never come.
  const asked = new Set();
  function fetchGlyphs(font, text) {
    const drawn = text.replace(/[\u0000-\u001f]/g, ''); // line breaks have no glyph
    if (document.fonts.check(font, drawn)) return;
    const key = font + '|' + drawn;
    if (asked.has(key)) return;
    asked.add(key);
    document.fonts
      .load(font, drawn)
      .then(() => {
        if (!document.fonts.check(font, drawn)) return;
        for (const id of texts.values()) surfaces.get(id).stale = true;
        lost = true;
      })
      .catch(() => {});
  }
  // DejaVu Sans: ascent 0.928 and descent 0.236 of the size.
  const ASCENT = 0.928;
  const LINE = 1.164;

  host.painter = {
    width: () => canvas.width,
    height: () => canvas.height,
    // The output is painted in pieces: each cleared to black, then drawn
    // through a clip (platform/draw/DrawList.h).
    clear(x, y, w, h) {
      host.painter.unclip();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      ctx.fillStyle = '#000';
      ctx.fillRect(x, y, w, h);
    },
    clip(x, y, w, h) {
      host.painter.unclip();
      ctx.save();
      clipped = true;
      ctx.beginPath();
      ctx.rect(x, y, w, h);
      ctx.clip();
    },
    unclip() {
      if (!clipped) return;
      ctx.restore();
      clipped = false;
    },
    // True once after the canvas changed in a way no drawing call tells of:
    // the next frame is painted whole.
    lost() {
      const was = lost;
      lost = false;
      return was;
    },
    endFrame() {
      ++frame;
      if (frame % KEEP_FRAMES === 0) dropUnusedBitmaps();
      for (const [key, id] of texts) {
        if (frame - surfaces.get(id).lastUsed > KEEP_FRAMES) {
          surfaces.delete(id);
          texts.delete(key);
        }
      }
    },
    picture(name, pixels, quiet) {
      let id = pictureIds.get(name);
      if (id !== undefined) return id;
      if (!Object.prototype.hasOwnProperty.call(artFiles, name)) {
        if (!quiet && !warned.has(name)) {
          warned.add(name);
          console.warn('encore: no picture "' + name + '"');
        }
        return 0;
      }
      id = loadPicture(name);
      pictureIds.set(name, id);
      return id;
    },
    quad(id, x, y, w, h, u0, v0, u1, v1, r, g, b, a) {
      // Edges on whole pixels, so that pieces that meet leave no seam.
      const x0 = Math.round(x);
      const y0 = Math.round(y);
      const x1 = Math.round(x + w);
      const y1 = Math.round(y + h);
      if (x1 <= x0 || y1 <= y0) return;
      ctx.globalAlpha = a / 255;
      if (id === 0) {
        ctx.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
        ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
        return;
      }
      const surface = surfaces.get(id);
      if (!surface || !surface.source) return;
      if (surface.text) surface.lastUsed = frame;
      if (surface.backdrop) screen.backdrop(artFiles[surface.backdrop]);
      // The whole picture's size on the output, of which this is the part u0..u1, v0..v1.
      const spanU = Math.abs(u1 - u0);
      const spanV = v1 - v0;
      if (spanU <= 0 || spanV <= 0) return;
      const source = tinted(surface, r, g, b, (x1 - x0) / spanU, (y1 - y0) / spanV);
      const sw = source === surface.source ? surface.w : source.width;
      const sh = source === surface.source ? surface.h : source.height;
      const mirrored = u0 > u1;
      const left = snapped(Math.min(u0, u1) * sw);
      const width = snapped(spanU * sw);
      const top = snapped(v0 * sh);
      const height = snapped(spanV * sh);
      if (width <= 0 || height <= 0) return;
      if (mirrored) {
        ctx.save();
        ctx.translate(x0 + x1, 0);
        ctx.scale(-1, 1);
      }
      // Drawn at its own size, a bitmap is copied as it is: filtering it
      // would cost a software-drawn page half its time and change nothing.
      ctx.imageSmoothingEnabled = Math.abs(width - (x1 - x0)) >= 1 || Math.abs(height - (y1 - y0)) >= 1;
      ctx.drawImage(source, left, top, width, height, x0, y0, x1 - x0, y1 - y0);
      if (mirrored) ctx.restore();
    },
    pie(id, x, y, w, h, outline, r, g, b, a) {
      ctx.save();
      ctx.beginPath();
      ctx.moveTo(outline[0], outline[1]);
      for (let i = 4; i < outline.length; i += 4) ctx.lineTo(outline[i], outline[i + 1]);
      ctx.closePath();
      ctx.globalAlpha = a / 255;
      const surface = id !== 0 ? surfaces.get(id) : null;
      if (id === 0) {
        ctx.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
        ctx.fill();
      } else if (surface && surface.source) {
        ctx.clip();
        ctx.drawImage(tinted(surface, r, g, b, w, h), x, y, w, h);
      }
      ctx.restore();
    },
    text(text, pixels, bold, wrap, align) {
      const key = pixels + '|' + bold + '|' + wrap + '|' + align + '|' + text;
      let found = texts.get(key);
      if (found !== undefined && surfaces.get(found).stale) {
        surfaces.delete(found);
        texts.delete(key);
        found = undefined;
      }
      if (found !== undefined) {
        const surface = surfaces.get(found);
        surface.lastUsed = frame;
        return { id: found, w: surface.w, h: surface.h };
      }
      measure.font = fontOf(pixels, bold);
      fetchGlyphs(measure.font, text);
      const lines = wrapLines(measure, text, wrap);
      const widths = lines.map((line) => Math.ceil(measure.measureText(line).width));
      const lineHeight = Math.ceil(pixels * LINE);
      const w = Math.max(1, ...widths);
      const h = lineHeight * lines.length;
      const made = document.createElement('canvas');
      made.width = w;
      made.height = h;
      const c = made.getContext('2d');
      c.font = fontOf(pixels, bold);
      c.fillStyle = '#fff';
      lines.forEach((line, i) => {
        const lx = align === 0 ? 0 : align === 2 ? w - widths[i] : (w - widths[i]) / 2;
        c.fillText(line, lx, i * lineHeight + Math.round(pixels * ASCENT));
      });
      const id = addSurface({ source: made, w, h, text: true, lastUsed: frame });
      texts.set(key, id);
      return { id, w, h };
    },
    // The picture as the page rasterises it at w x h (RGBA bytes), for the
    // game to read where it is opaque and where it holds anything; null
    // until it has come in.
    pixels(id, w, h) {
      const surface = surfaces.get(id);
      if (!surface || !surface.source || surface.text) return null;
      return rasterise(surface, 255, 255, 255, w, h).getContext('2d').getImageData(0, 0, w, h).data;
    },
    lastLineWidth(text, pixels, bold) {
      measure.font = fontOf(pixels, bold);
      return Math.ceil(measure.measureText(text.slice(text.lastIndexOf('\n') + 1)).width);
    },
  };

  // --- sound -----------------------------------------------------------------
  // The audio context may only start after a gesture: until then one-shots
  // go unheard and loops wait, to start in time on the first tap.
  let audio = null;
  const voices = new Map(); // id -> {clip, loop, volume, node, gain, start}
  const buffers = new Map(); // clip -> AudioBuffer or null
  const FADE = 0.005; // seconds: a loop joining mid-note does not click
  const LEAD = 0.02; // seconds

  function bufferOf(clip) {
    if (buffers.has(clip)) return buffers.get(clip);
    let buffer = null;
    const sizes = game._malloc(8);
    const samples = game.ccall('encore_clip', 'number', ['string', 'number', 'number', 'number'], [clip, audio.sampleRate, sizes, sizes + 4]);
    const frames = game.HEAP32[sizes >> 2];
    const channels = game.HEAP32[(sizes >> 2) + 1];
    game._free(sizes);
    if (samples !== 0 && frames > 0 && channels > 0) {
      buffer = audio.createBuffer(channels, frames, audio.sampleRate);
      const pcm = game.HEAP16.subarray(samples >> 1, (samples >> 1) + frames * channels);
      for (let c = 0; c < channels; ++c) {
        const out = buffer.getChannelData(c);
        for (let i = 0; i < frames; ++i) out[i] = pcm[i * channels + c] / 32768;
      }
    }
    buffers.set(clip, buffer);
    return buffer;
  }

  function startVoice(voice) {
    const buffer = bufferOf(voice.clip);
    if (!buffer) return;
    const node = audio.createBufferSource();
    const gain = audio.createGain();
    node.buffer = buffer;
    node.connect(gain).connect(audio.destination);
    // A little ahead, so that the start lands on the very sample planned.
    const now = audio.currentTime + LEAD;
    let offset = 0;
    if (voice.loop) {
      node.loop = true;
      // The band's parts are loops of one length: a part joins the others at
      // the very sample they have reached.
      for (const other of voices.values()) {
        if (other !== voice && other.loop && other.node && other.node.buffer.length === buffer.length) {
          offset = (now - other.start) % buffer.duration;
          break;
        }
      }
      gain.gain.setValueAtTime(0, now);
      gain.gain.linearRampToValueAtTime(voice.volume, now + FADE);
    } else {
      gain.gain.value = voice.volume;
      node.onended = () => {
        if (voice.node === node) voice.node = null;
      };
    }
    voice.start = now - offset;
    voice.node = node;
    voice.gain = gain;
    node.start(now, offset);
  }

  // A loop fades out over the same few milliseconds, so that a pause does
  // not click either.
  function stopVoice(voice) {
    if (!voice || !voice.node) return;
    voice.node.onended = null;
    if (voice.loop && audio.state === 'running') {
      const now = audio.currentTime;
      voice.gain.gain.cancelScheduledValues(now);
      voice.gain.gain.setValueAtTime(voice.gain.gain.value, now);
      voice.gain.gain.linearRampToValueAtTime(0, now + FADE);
      voice.node.stop(now + FADE);
    } else {
      voice.node.stop();
    }
    voice.node = null;
  }

  host.audio = {
    play(id, clip, loop, volume) {
      stopVoice(voices.get(id));
      const voice = { clip, loop, volume, node: null, start: 0 };
      voices.set(id, voice);
      if (audio && audio.state === 'running') startVoice(voice);
    },
    stop(id) {
      stopVoice(voices.get(id));
      voices.delete(id);
    },
    stopAll() {
      for (const voice of voices.values()) stopVoice(voice);
      voices.clear();
    },
    state: () => (audio ? audio.state : 'none'),
    // The sources that are heard now.
    heard: () => [...voices.values()].filter((v) => v.node).map((v) => v.clip),
  };

  function startAudio() {
    if (headless || !game) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    if (!audio) audio = new Context();
    // The loops that waited for sound join in, in time with each other.
    const waiting = () => {
      for (const voice of voices.values()) if (voice.loop && !voice.node) startVoice(voice);
    };
    if (audio.state === 'running') {
      waiting();
      return;
    }
    audio
      .resume()
      .then(waiting)
      .catch((error) => console.warn('encore: no sound: ' + error));
  }

  // --- vibration -------------------------------------------------------------
  // Browsers refuse a vibration before the player has tapped the page (and
  // say so each time), so none is asked for until the first tap; a browser
  // with no vibrator has no navigator.vibrate, and gets no pulse at all.
  let tapped = false;
  host.vibrate = (ms) => {
    if (tapped && typeof navigator.vibrate === 'function') navigator.vibrate(ms);
  };

  // --- the band name's text field ----------------------------------------------
  // A real text field over the label, so that a phone shows its keyboard;
  // the game draws the label, the field only takes the typing.
  // Typing starts with the whole text selected, so that it replaces it.
  // The accessible layer (access.js) may keep the field in place as the
  // name field's own element; focused there, it is already set up.
  let typing = false;
  host.textField = (shown, x, y, w, h, text, maxLength) => {
    if (!shown) {
      if (!typing) return;
      typing = false;
      if (host.holdsField && host.holdsField()) return;
      field.hidden = true;
      field.blur();
      return;
    }
    const dpr = canvas.width / canvas.clientWidth;
    field.style.left = canvas.offsetLeft + x / dpr + 'px';
    field.style.top = canvas.offsetTop + y / dpr + 'px';
    field.style.width = w / dpr + 'px';
    field.style.height = h / dpr + 'px';
    if (!typing) {
      typing = true;
      if (maxLength > 0) field.maxLength = maxLength;
      if (document.activeElement === field) return;
      field.value = text;
      field.hidden = false;
      field.focus();
      field.select();
    }
  };
  field.addEventListener('input', () => {
    if (!game) return;
    touched();
    game.ccall('encore_typed', null, ['string'], [field.value]);
  });
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === 'Escape') {
      event.preventDefault();
      game._encore_stop_typing();
    }
  });
  field.addEventListener('blur', () => game && game._encore_stop_typing());

  // --- the output ---------------------------------------------------------------
  // The canvas takes the game's 9:16 shape inside the phone's safe areas, at
  // the device's pixel ratio (screen.js).
  function fitCanvas() {
    screen.fit();
  }

  function outputPoint(event) {
    const box = canvas.getBoundingClientRect();
    return [((event.clientX - box.left) * canvas.width) / box.width, ((event.clientY - box.top) * canvas.height) / box.height];
  }

  // Pointer events only (no mouse or touch events), so a tap counts once.
  canvas.addEventListener('pointerdown', (event) => {
    if (!event.isPrimary || !game) return;
    event.preventDefault();
    touched();
    startAudio();
    game._encore_pointer(1, ...outputPoint(event));
  });
  canvas.addEventListener('pointerup', (event) => {
    if (!event.isPrimary || !game) return;
    event.preventDefault();
    touched();
    startAudio(); // a touch's release is what lets sound start, and vibration
    tapped = true;
    game._encore_pointer(0, ...outputPoint(event));
  });
  // A cancelled touch (a scroll, a system gesture) clicks nothing.
  canvas.addEventListener('pointercancel', (event) => {
    if (event.isPrimary && game) game._encore_pointer(0, -1e9, -1e9);
  });
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && game && document.activeElement !== field) game._encore_escape();
  });

  // --- the page's life ----------------------------------------------------------
  // Hidden or closed: the quit steps run and the save is written (a killed
  // tab gets no event: its last frame's save stands). Shown again: the game
  // starts again as a restarted desktop game would.
  //
  // An idle screen (no touch for a few seconds) plays and is drawn 20 times
  // a second instead of at the display's rate: painting is what costs a
  // phone its battery, and the idle scene moves slowly. Its frames run off a
  // timer rather than the display's frames, so that a frame that changes
  // nothing costs the browser no frame of its own either.
  const IDLE_AFTER = 3000; // ms without a touch
  const IDLE_FRAME = 1000 / 20;
  let last = null;
  let firstFrame = null;
  let lastTouch = -Infinity;
  let scheduled = false;

  function schedule() {
    if (scheduled || document.hidden || screen.paused()) return;
    scheduled = true;
    const idle = performance.now() - lastTouch >= IDLE_AFTER && firstFrame !== null;
    if (idle) {
      const wait = last === null ? IDLE_FRAME : IDLE_FRAME - (performance.now() - last);
      setTimeout(() => loop(performance.now()), Math.max(0, wait));
    } else {
      requestAnimationFrame(loop);
    }
  }

  function loop(now) {
    scheduled = false;
    if (document.hidden || screen.paused()) return;
    const seconds = last === null ? 0 : (now - last) / 1000;
    last = now;
    fitCanvas();
    game._encore_frame(seconds);
    if (firstFrame === null) {
      firstFrame = performance.now();
      document.documentElement.dataset.firstFrame = String(firstFrame);
      document.getElementById('loading').hidden = true;
    }
    schedule();
  }

  function touched() {
    lastTouch = performance.now();
    schedule();
  }

  function hide() {
    if (!game) return;
    game._encore_hide();
    if (audio) audio.suspend();
    last = null;
  }
  function show() {
    if (!game) return;
    game._encore_show();
    tellNotice();
    schedule();
    if (audio && audio.state === 'suspended') startAudio();
  }
  document.addEventListener('visibilitychange', () => (document.hidden ? hide() : show()));
  // A phone held sideways pauses the game (screen.js shows why): no frames,
  // no sound; turned back, it goes on from where it was.
  screen.onTurn((paused) => {
    if (!game || headless) return;
    last = null;
    if (paused) {
      if (audio) audio.suspend();
      return;
    }
    schedule();
    if (audio && audio.state === 'suspended') startAudio();
  });
  window.addEventListener('pagehide', hide);
  window.addEventListener('pageshow', (event) => event.persisted && show());

  function tellNotice() {
    const told = game.UTF8ToString(game._encore_notice());
    if (told) say('Your saved game could not be read (' + told + ').');
  }

  // One line across the top; gone after `ms` when given.
  let unsay = null;
  function say(line, ms) {
    notice.textContent = line;
    notice.hidden = false;
    clearTimeout(unsay);
    if (ms) unsay = setTimeout(() => (notice.hidden = true), ms);
  }

  // --- the saved game's download and upload ---------------------------------------
  // The portable save document, the same file as `encore save export` writes
  // and `encore save import` reads, so a game moves between desktop and phone.
  const upload = document.getElementById('save-upload');

  function exportName() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `encore-save-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}.json`;
  }

  // Offers the document as a download; the file's name.
  host.download = (text) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
    link.download = exportName();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    return link.download;
  };
  // The settings window's Import, pressed in a tap's handler: the browser
  // lets the page open its file chooser there.
  host.chooseUpload = () => upload.click();

  // The file's bytes go to the game as they are, checked as an import is.
  upload.addEventListener('change', async () => {
    const file = upload.files[0];
    upload.value = '';
    if (!file || !game) return;
    const bytes = new Uint8Array(await file.slice(0, game._encore_upload_limit()).arrayBuffer());
    const memory = game._malloc(Math.max(1, bytes.length));
    game.HEAPU8.set(bytes, memory);
    const answer = game.ccall('encore_upload', 'number', ['number', 'number', 'string'], [memory, bytes.length, file.name]);
    game._free(memory);
    const result = JSON.parse(game.UTF8ToString(answer));
    if (result.error !== undefined) {
      say('Upload refused, nothing changed: ' + result.error);
      return;
    }
    say('Playing ' + file.name + '.' + (result.keptAs ? ' The game it replaced is kept in this browser.' : ''), 8000);
    schedule();
  });

  // --- start ---------------------------------------------------------------------
  const fonts = Promise.all([
    document.fonts.load('24px "DejaVu Sans"'),
    document.fonts.load('bold 24px "DejaVu Sans"'),
  ]).catch(() => {});
  let resolveReady;
  const ready = new Promise((resolve) => (resolveReady = resolve));
  window.encore = {
    ready,
    headless,
    // For tests: the audio context's state ("none" before the first tap).
    audioState: () => host.audio.state(),
    // For tests: the clips heard now, one entry a source.
    heard: () => host.audio.heard(),
    // The headless driver's words (docs/headless.md), in ?headless: the
    // answers, one JSON text each, as encore headless prints them. A bad
    // command throws an Error with the driver's one line and its exit status.
    driver(text) {
      const result = JSON.parse(game.UTF8ToString(game.ccall('encore_driver', 'number', ['string'], [text])));
      if (result.status !== 0) {
        const error = new Error(result.error);
        error.status = result.status;
        error.answers = result.answers;
        throw error;
      }
      return result.answers;
    },
    // A read-only word (get, pref get, pref has, pref dump) on the game as it
    // plays; its answer as the driver prints it.
    query(line) {
      const result = JSON.parse(game.UTF8ToString(game.ccall('encore_query', 'number', ['string'], [line])));
      if (result.error !== undefined) throw new Error(result.error);
      return result.answer;
    },
    // For tests: where an object (a scene or field path) is drawn, in the
    // canvas's pixels; null when it is not shown.
    rect: (path) => JSON.parse(game.UTF8ToString(game.ccall('encore_rect', 'number', ['string'], [path]))),
    // For tests: every text drawn now, where and how large ({path, text,
    // size, bold, x, y, w, h}, the canvas's pixels).
    texts: () => JSON.parse(game.UTF8ToString(game._encore_texts())),
    // For tests: whether a label's text is drawn inside its box; null when
    // it is not shown.
    textFits: (path) => JSON.parse(game.UTF8ToString(game.ccall('encore_text_fits', 'number', ['string'], [path]))),
    // For tests and the benchmark: how the frames so far were put on the
    // canvas ({nothing, pieces, whole, piecePixels}).
    drawCounts: () => JSON.parse(game.UTF8ToString(game._encore_draw_counts())),
    // For tests: every frame drawn whole (false), or only what changed.
    setCaching: (on) => game._encore_set_caching(on ? 1 : 0),
    // For tests: paints the last frame again, whole, over the canvas.
    redrawWhole: () => game._encore_redraw_whole(),
    // For tests: whether the next frame is painted whole, whatever changed
    // (a picture came in, or a larger copy of one was made).
    wholeNext: () => lost,
  };

  window.Module = {
    canvas,
    // The wasm and the data under the build's versioned names.
    locateFile: (name, prefix) => built.files[name] || prefix + name,
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    onRuntimeInitialized() {
      fonts.then(() => {
        game = window.Module;
        window.encore.module = game;
        if (headless) {
          const status = game.ccall('encore_driver_start', 'number', ['number', 'number', 'string'], [
            Number(params.get('seed') || 0),
            Number(params.get('fps') || 60),
            params.get('clock') || '',
          ]);
          if (status !== 0) say(game.UTF8ToString(game._encore_error()));
          document.getElementById('loading').hidden = true;
          resolveReady();
          return;
        }
        fitCanvas();
        if (game._encore_start() !== 0) {
          say('Encore cannot start: ' + game.UTF8ToString(game._encore_error()));
          document.getElementById('loading').hidden = true;
          resolveReady();
          return;
        }
        tellNotice();
        schedule();
        resolveReady();
      });
    },
  };

  if ('serviceWorker' in navigator && !headless) {
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
  }
})();
