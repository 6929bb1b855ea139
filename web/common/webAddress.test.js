import { describe, expect, it } from 'vitest';
import { webAddress } from './webAddress.js';

describe('remote addresses opened only as web addresses', () => {
  it.each([
    ['https://kovrel.example/notes/1.2', 'https://kovrel.example/notes/1.2'],
    ['http://app.example/pwa?x=1', 'http://app.example/pwa?x=1'],
    ['  HTTPS://App.Example/  ', 'https://app.example/'],
    ['javascript:alert(1)', null],
    ['JavaScript:alert(1)', null],
    [' javascript:alert(1)', null],
    ['data:text/html,<script>alert(1)</script>', null],
    ['file:///etc/passwd', null],
    ['mailto:a@b.example', null],
    ['tel:+100', null],
    ['kovrel://localhost/index.html', null],
    ['//evil.example/x', null],
    ['/notes', null],
    ['notes.html', null],
    ['https://user:pw@evil.example/', null],
    ['https://', null],
    ['http:evil.example', null],
    ['', null],
    [null, null],
    [undefined, null],
    [42, null],
    [{ href: 'https://a.example/' }, null],
  ])('%j → %j', (input, expected) => {
    expect(webAddress(input)).toBe(expected);
  });
});
