// @vitest-environment happy-dom
// The gate's first frame, drawn before React's code is loaded: the same
// markup as React's gate for every phase the profile list leads to, and a
// hand-over to React that keeps what the user did on the frame: the typed
// fields, the chosen profile, the focus and its caret, an open section and a
// submit, which then runs once.
import { act, createElement } from 'react';
import { createRoot, hydrateRoot } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NO_BRIDGE_MESSAGE } from '../../common/invoke.js';
import { button, settle, type } from '../../common/testing/screenHarness.js';
import { GATE_KIND } from '../frameView.js';
import { ShellFrame } from '../ShellFrame.jsx';
import { drawFirstFrame, startFirstFrame, takeOverFirstFrame } from './firstFrame.js';
import ProfileGate from './ProfileGate.jsx';

const anna = Object.freeze({ slug: 'anna', display_name: 'Анна Петрова', is_initialized: true });
const boris = Object.freeze({ slug: 'boris', display_name: 'Борис', is_initialized: false });

let roots = [];
let calls = [];
let submits = [];
const onSubmit = (event) => submits.push(event);

afterEach(async () => {
  for (const root of roots) await act(async () => root.unmount());
  roots = [];
  document.body.replaceChildren();
  window.removeEventListener('submit', onSubmit);
  delete window.webkit;
});

// The bridge with the profiles `list`; every command is noted in `calls`.
// The unlock's answer never comes, so the gate stays as the submit left it.
function bridge(list) {
  calls = [];
  submits = [];
  window.addEventListener('submit', onSubmit);
  const answers = {
    db_list_profiles: () => list,
    db_profile_is_initialized: ({ profileSlug }) => profileSlug === anna.slug,
    db_create_profile: ({ displayName }) => ({ slug: 'new', display_name: displayName, is_initialized: false }),
    db_unlock_profile: () => new Promise(() => {}),
  };
  window.webkit = {
    messageHandlers: {
      kovrel: {
        postMessage: ({ cmd, args }) => {
          calls.push([cmd, args]);
          return answers[cmd](args);
        },
      },
    },
  };
}

const page = () => {
  const container = document.createElement('div');
  container.id = 'root';
  document.body.appendChild(container);
  return container;
};

const gate = (answer, state) =>
  createElement(ShellFrame, { kind: GATE_KIND }, createElement(ProfileGate, { firstList: answer, firstState: state, onAuthorized() {} }));

// React takes the frame over as the entry script has it; gives what React
// said on the console meanwhile (a hydration that found other markup says so).
async function takeOver(first, container) {
  const said = vi.spyOn(console, 'error').mockImplementation(() => {});
  try {
    await act(async () => roots.push(await takeOverFirstFrame(first, container, gate, { createRoot, hydrateRoot, flushSync })));
    return said.mock.calls.map((c) => c.map(String).join(' '));
  } finally {
    said.mockRestore();
  }
}

// What a user sees of a drawn tree: tags, attributes, texts and the
// fields' values, adjacent texts joined.
function shape(node) {
  if (node.nodeType === 3) return node.textContent;
  const children = [];
  for (const child of node.childNodes) {
    const s = shape(child);
    if (typeof s === 'string' && typeof children.at(-1) === 'string') children[children.length - 1] += s;
    else children.push(s);
  }
  // A style by what it sets, not by how its text is written; the autofocus
  // attribute left out (React's markup has it, its drawing in the page
  // focuses the field instead).
  const attributes = [...node.attributes]
    .filter((a) => a.name !== 'autofocus')
    .map((a) => (a.name === 'style' ? `style=${node.style.cssText}` : `${a.name}=${a.value}`))
    .sort();
  const value = node.tagName === 'INPUT' || node.tagName === 'SELECT' ? node.value : undefined;
  return { tag: node.tagName, attributes, value, disabled: node.disabled, readOnly: node.readOnly, children };
}

describe('the first frame', () => {
  it.each([
    ['login', { list: [anna, boris] }, true],
    ['register', { list: [boris] }, true],
    ['profile required', { list: [] }, true],
    ['the list unavailable', { errorText: 'database folder is not readable' }, true],
    ['the preview without the bridge', { errorText: NO_BRIDGE_MESSAGE }, false],
  ])('draws the gate as React draws it: %s', async (_, answer, bridgePresent) => {
    if (bridgePresent) bridge([]);
    const early = page();
    drawFirstFrame(early, answer, { bridgePresent, platform: 'linux' });
    const drawn = page();
    const root = createRoot(drawn);
    roots.push(root);
    await act(async () => root.render(gate(answer, null)));
    expect(early.firstChild.className).toBe('terminal-shell');
    expect(shape(early)).toEqual(shape(drawn));
  });
});

const fieldOf = (container, label) => [...container.querySelectorAll('label')].find((l) => l.firstChild.textContent === label).querySelector('input');
const PASSWORD = 'Пароль для входа';
const REPEAT = 'Повторите пароль';
const NEW_NAME = /^Создать новый профиль|^Создайте ваш профиль/;
const nameField = (container) => [...container.querySelectorAll('label')].find((l) => NEW_NAME.test(l.firstChild.textContent)).querySelector('input');

function focusAt(field, start, end) {
  field.focus();
  field.setSelectionRange(start, end);
}

describe('the hand-over to React', () => {
  it.each([
    {
      name: 'login: the password typed, the caret in it, Enter',
      list: [anna, boris],
      act: (c) => {
        type(fieldOf(c, PASSWORD), 'секрет-2026');
        focusAt(fieldOf(c, PASSWORD), 2, 5);
        c.querySelector('form.gate-form').requestSubmit();
      },
      fields: { [PASSWORD]: 'секрет-2026' },
      focus: (c) => [fieldOf(c, PASSWORD), 2, 5],
      sent: [['db_unlock_profile', { profileSlug: 'anna', password: 'секрет-2026' }]],
    },
    {
      name: 'register: both passwords, the focus in the second, a click on «Создать и войти»',
      list: [boris],
      act: (c) => {
        type(fieldOf(c, PASSWORD), 'длинный-пароль');
        type(fieldOf(c, REPEAT), 'длинный-пароль');
        focusAt(fieldOf(c, REPEAT), 14, 14);
        button(c, /^Создать и войти$/).click();
      },
      fields: { [PASSWORD]: 'длинный-пароль', [REPEAT]: 'длинный-пароль' },
      focus: (c) => [fieldOf(c, REPEAT), 14, 14],
      sent: [['db_unlock_profile', { profileSlug: 'boris', password: 'длинный-пароль' }]],
    },
    {
      name: 'profile required: the name typed, a click on «Создать профиль»',
      list: [],
      act: (c) => {
        type(nameField(c), 'Иванова Ирина');
        focusAt(nameField(c), 0, 7);
        button(c, /^Создать профиль$/).click();
      },
      // The new profile is chosen once created, and its state read.
      sent: [
        ['db_create_profile', { displayName: 'Иванова Ирина' }],
        ['db_profile_is_initialized', { profileSlug: 'new' }],
      ],
      after: (c) => expect([...c.querySelectorAll('h2')].at(-1).textContent).toBe('Создайте пароль для входа'),
    },
    {
      name: 'login: a colleague’s name typed, then the other profile chosen',
      list: [anna, boris],
      act: (c) => {
        type(nameField(c), 'Коллега');
        type(fieldOf(c, PASSWORD), 'не-для-бориса');
        const select = c.querySelector('select');
        select.value = 'boris';
        select.dispatchEvent(new Event('change', { bubbles: true }));
        // The choice is drawn as React draws it: the profile's state is read first.
        expect(c.querySelector('section.gate').textContent).toBe('Проверяем состояние локальной базы…');
      },
      // Read once, by React; the choice cleared the password, not the name.
      sent: [['db_profile_is_initialized', { profileSlug: 'boris' }]],
      after: (c) => {
        expect(c.querySelector('select').value).toBe('boris');
        expect(nameField(c).value).toBe('Коллега');
        expect(fieldOf(c, PASSWORD).value).toBe('');
      },
    },
    {
      name: 'login: the password typed, the help opened, the focus taken off the gate',
      list: [anna],
      act: (c) => {
        type(fieldOf(c, PASSWORD), 'секрет');
        c.querySelector('details.forgot-password-details').open = true;
        fieldOf(c, PASSWORD).blur();
      },
      fields: { [PASSWORD]: 'секрет' },
      focus: () => [document.body],
      sent: [],
      after: (c) => expect(c.querySelector('details.forgot-password-details').open).toBe(true),
    },
  ])('$name', async (row) => {
    bridge(row.list);
    const container = page();
    const first = startFirstFrame(window);
    expect((await first).frame).not.toBeNull();
    expect(container.querySelector('section.card.gate')).not.toBeNull();
    row.act(container);
    // Nothing the user did went to the back end before React took over.
    expect(calls.map(([cmd]) => cmd)).toEqual(['db_list_profiles']);

    const frame = container.firstChild;
    expect(await takeOver(first, container)).toEqual([]);
    // React took the frame's own elements over rather than drawing them anew.
    expect(container.firstChild).toBe(frame);
    for (const [label, value] of Object.entries(row.fields ?? {})) expect(fieldOf(container, label).value).toBe(value);
    if (row.focus) {
      const [field, start, end] = row.focus(container);
      expect(document.activeElement).toBe(field);
      if (start !== undefined) expect([field.selectionStart, field.selectionEnd]).toEqual([start, end]);
    }
    await settle();
    await settle();
    expect(calls.slice(1)).toEqual(row.sent);
    // No submit was left to the browser, before the hand-over or after it.
    expect(submits.every((e) => e.defaultPrevented)).toBe(true);
    row.after?.(container);
  });

  it.each([
    ['no first frame', () => Promise.resolve(null), ['db_list_profiles']],
    // The page has no #root when the frame's script runs: the list it read serves React.
    ['a frame that could not be drawn', () => startFirstFrame({ document: { getElementById: () => null }, navigator: {} }), ['db_list_profiles']],
  ])('leaves the gate to React after %s, with the list read once', async (_, start, sent) => {
    bridge([anna]);
    const first = start();
    const container = page();
    expect(await takeOver(first, container)).toEqual([]);
    await settle();
    expect(calls.map(([cmd]) => cmd)).toEqual(sent);
    expect(container.querySelector('section.gate p.muted strong').textContent).toBe('Анна Петрова');
  });
});
