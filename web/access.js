// The game for assistive technology and the keyboard: real elements laid
// over the canvas, one for each control and text of the screen the player
// can act on, made from the game's own description of it (the same one the
// desktop window moves its keyboard focus through, platform/draw/Accessibility.h).
// A window on top is a modal dialog named by its title; what changes is said
// in a polite live region. Loaded after host.js, before encore.js.
'use strict';

(function () {
  const host = window.encoreHost;
  const canvas = document.getElementById('game');
  const field = document.getElementById('name-field');
  const layer = document.getElementById('access');
  const live = document.getElementById('announce');
  // At most one announcement of the totals every few seconds, however often
  // the key is pressed; events are said at once.
  const TOTALS_EVERY = 5000; // ms
  let told = null; // the last description: {dialog, dialogName, focus, items}
  let elements = []; // one per item, in reading order
  let shape = ''; // what the elements were made for
  let totalsSaid = -Infinity;

  const module = () => window.encore && window.encore.module;

  // The layer holds the page's text field while the name field is on screen.
  host.holdsField = () => elements.includes(field);

  function itemName(item) {
    if (item.role === 'text') return item.name ? item.name + ': ' + item.value : item.value;
    return item.name;
  }

  // The text inside an element, for assistive technology only: the game
  // draws what the eye sees.
  function spoken(element, text) {
    let span = element.querySelector('.spoken');
    if (!span) {
      span = document.createElement('span');
      span.className = 'spoken';
      element.appendChild(span);
    }
    if (span.textContent !== text) span.textContent = text;
  }

  function make(item, index) {
    let element;
    if (item.role === 'textbox') {
      element = field;
      field.hidden = false;
    } else if (item.role === 'text') {
      element = document.createElement('p');
      element.id = 'access-text-' + index;
    } else {
      element = document.createElement('button');
      element.type = 'button';
      if (item.role === 'switch') element.setAttribute('role', 'switch');
      element.addEventListener('click', () => press(index));
    }
    element.classList.add('control');
    element.dataset.index = String(index);
    // The page's one text field comes back on every screen that has it.
    if (!element.dataset.listening) {
      element.dataset.listening = 'yes';
      element.addEventListener('focus', () => focused(Number(element.dataset.index)));
    }
    return element;
  }

  function update(element, item) {
    const dpr = canvas.width / canvas.clientWidth || 1;
    element.style.left = canvas.offsetLeft + item.x / dpr + 'px';
    element.style.top = canvas.offsetTop + item.y / dpr + 'px';
    element.style.width = item.w / dpr + 'px';
    element.style.height = item.h / dpr + 'px';
    if (element === field) {
      field.setAttribute('aria-label', item.name || 'Text');
      if (document.activeElement !== field) field.value = item.value;
    } else {
      spoken(element, itemName(item));
    }
    if (item.role === 'switch') element.setAttribute('aria-checked', String(item.on));
    if (item.role !== 'text') {
      if (item.enabled) element.removeAttribute('aria-disabled');
      else element.setAttribute('aria-disabled', 'true');
    }
    element.dataset.path = item.path;
  }

  // The dialog (or the main screen's group) and its elements, made again
  // only when the screen's shape changed; else only their words and places.
  function render(description) {
    const newShape = description.dialog + '|' + description.items.map((i) => i.role + ':' + i.path).join('|');
    const hadFocus = layer.contains(document.activeElement) ? document.activeElement.dataset.path : null;
    if (newShape !== shape) {
      shape = newShape;
      if (elements.includes(field)) {
        field.hidden = true;
        document.body.appendChild(field);
      }
      layer.replaceChildren();
      const group = document.createElement('div');
      if (description.dialog) {
        group.setAttribute('role', 'dialog');
        group.setAttribute('aria-modal', 'true');
        group.setAttribute('aria-label', description.dialogName);
      } else {
        group.setAttribute('role', 'group');
        group.setAttribute('aria-label', 'Encore');
      }
      elements = description.items.map(make);
      for (const element of elements) group.appendChild(element);
      // A window's texts describe it: read with its name as it opens (the
      // question, the reward for time away).
      if (description.dialog) {
        const texts = elements.filter((e) => e.tagName === 'P').slice(1);
        if (texts.length > 0) group.setAttribute('aria-describedby', texts.map((e) => e.id).join(' '));
      }
      layer.appendChild(group);
      // The focus stays on the same control when it is still there.
      if (hadFocus !== null && !description.moved) {
        const same = elements.find((e) => e.dataset && e.dataset.path === hadFocus && e.tagName !== 'P');
        if (same) same.focus({ preventScroll: true });
      }
    }
    description.items.forEach((item, i) => update(elements[i], item));
    told = description;
    if (description.moved && description.focus >= 0) {
      const target = elements[description.focus];
      if (target && document.activeElement !== target) target.focus({ preventScroll: true });
    }
    if (description.say.length > 0) say(description.say.join('. '));
  }

  function press(index) {
    const game = module();
    if (!game || !told) return;
    game._encore_press(index);
  }

  function focused(index) {
    const game = module();
    if (!game || !told) return;
    game._encore_focused(index);
    const item = told.items[index];
    // The name field takes the typing as soon as it has the focus, its text
    // selected so that typing replaces it.
    if (item && item.role === 'textbox' && item.enabled) {
      game._encore_press(index);
      field.select();
    }
  }

  let clear = null;
  function say(text) {
    // Set anew, so that the same words are said again.
    live.textContent = '';
    clearTimeout(clear);
    setTimeout(() => (live.textContent = text), 50);
    clear = setTimeout(() => (live.textContent = ''), 10000);
  }

  function sayTotals() {
    if (!told || performance.now() - totalsSaid < TOTALS_EVERY) return;
    totalsSaid = performance.now();
    const totals = told.items.filter((i) => i.total).map(itemName);
    say(totals.length > 0 ? totals.join(', ') : 'Totals are on the main screen');
  }

  host.access = (json) => render(JSON.parse(json));
  // For tests: the last description.
  host.accessScreen = () => told;

  // T says the totals; held Enter taps or presses once, not on and on.
  window.addEventListener('keydown', (event) => {
    if (document.activeElement === field) return;
    if ((event.key === 't' || event.key === 'T') && !event.ctrlKey && !event.metaKey && !event.altKey) {
      sayTotals();
    } else if (event.repeat && (event.key === 'Enter' || event.key === ' ')) {
      event.preventDefault();
    }
  });
  window.addEventListener('resize', () => told && told.items.forEach((item, i) => update(elements[i], item)));
})();
