// The page around the game, on any shape of screen: the game's 9:16 picture
// as large as the room left for it allows, centred, at the device's pixel
// ratio; the venue's backdrop in whatever is left around it (a tall phone's
// top and bottom, a desktop browser's sides); and on a phone held sideways,
// where the picture would be a third of the screen's height, a note to turn
// it over the paused game. Loaded before host.js, which asks it.
'use strict';

(function () {
  const ASPECT = 9 / 16; // the scene's canvas, 720 x 1280
  const canvas = document.getElementById('game');
  const turn = document.getElementById('turn');
  // A phone sideways: a touch screen too low for the picture to be read.
  const sideways = window.matchMedia('(orientation: landscape) and (pointer: coarse) and (max-height: 540px)');
  const turned = [];
  let stale = true;
  let backdrop = null;

  const changed = () => (stale = true);
  window.addEventListener('resize', changed);
  if (window.ResizeObserver) {
    const observer = new ResizeObserver(changed);
    for (const element of document.body.children) if (element !== canvas) observer.observe(element);
    observer.observe(document.body);
  }
  const showTurn = () => {
    turn.hidden = !sideways.matches;
    stale = true;
    for (const listener of turned) listener(sideways.matches);
  };
  if (sideways.addEventListener) sideways.addEventListener('change', showTurn);
  else sideways.addListener(showTurn);
  turn.hidden = !sideways.matches;

  // The room the page leaves the game: the box it sits in (the page's main
  // landmark), which fills the page less its padding (the safe areas) and
  // what else lies in its flow (the save's links).
  function room() {
    const box = canvas.parentElement;
    return { width: Math.max(1, box.clientWidth), height: Math.max(1, box.clientHeight) };
  }

  window.encoreScreen = {
    // Sizes the canvas when the screen changed: whole device pixels in the
    // 9:16 shape, so the game's picture fills it to the pixel.
    fit() {
      if (!stale) return;
      stale = false;
      const dpr = window.devicePixelRatio || 1;
      const space = room();
      let w = Math.max(1, Math.round(space.width * dpr));
      let h = Math.max(1, Math.round(space.height * dpr));
      if (w / h > ASPECT) w = Math.max(1, Math.round(h * ASPECT));
      else h = Math.max(1, Math.round(w / ASPECT));
      canvas.style.width = w / dpr + 'px';
      canvas.style.height = h / dpr + 'px';
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
      }
    },
    // The venue's backdrop picture (a file of the build) drawn now: it
    // fills the page behind the game, a little darker than the game's own.
    backdrop(file) {
      if (file === backdrop) return;
      backdrop = file;
      document.body.style.backgroundImage = `linear-gradient(rgba(0, 0, 0, 0.45), rgba(0, 0, 0, 0.45)), url("${file}")`;
    },
    // True while the phone is held sideways: the game waits.
    paused: () => sideways.matches,
    // Calls `listener(paused)` when the phone is turned.
    onTurn: (listener) => turned.push(listener),
  };
  // In its shape before the first paint: nothing moves when the game starts.
  window.encoreScreen.fit();
})();
