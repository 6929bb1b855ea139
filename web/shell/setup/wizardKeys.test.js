import { describe, expect, it } from 'vitest';
import { cancelsEnter } from './wizardKeys.js';

describe('Enter in the setup wizard', () => {
  it.each([
    ['the button "Далее"', { tagName: 'BUTTON', type: 'button' }, false],
    ['a submit button', { tagName: 'BUTTON', type: 'submit' }, false],
    ['an input of type button', { tagName: 'INPUT', type: 'button' }, false],
    ['a link', { tagName: 'A', href: 'https://example.org/' }, false],
    ['a disclosure summary', { tagName: 'SUMMARY' }, false],
    ['a multi-line text', { tagName: 'TEXTAREA' }, false],
    ['a text field', { tagName: 'INPUT', type: 'text' }, true],
    ['a number field', { tagName: 'INPUT', type: 'number' }, true],
    ['a checkbox', { tagName: 'INPUT', type: 'checkbox' }, true],
    ['a choice list', { tagName: 'SELECT' }, true],
    ['an anchor without address', { tagName: 'A', href: '' }, true],
    ['no element', null, true],
  ])('%s: cancelled %s', (_, element, cancelled) => {
    expect(cancelsEnter(element)).toBe(cancelled);
  });
});
