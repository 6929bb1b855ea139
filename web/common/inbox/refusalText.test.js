import { describe, expect, it } from 'vitest';
import { refusalNotice, refusalTileLine, refusalsToday } from './refusalText.js';

const en = (_ru, english) => english;

describe('refused leads of today', () => {
  it.each([
    ['nothing refused', { day: '2026-12-17', budget: 0, disk: 0, rate: 0 }],
    ['no counts read', null],
    ['not numbers', { budget: '3', disk: -1, rate: 1.5 }],
  ])('says nothing when %s', (_what, counts) => {
    expect(refusalsToday(counts)).toBeNull();
    expect(refusalNotice(counts)).toBeNull();
    expect(refusalTileLine(counts)).toBeNull();
  });

  it('gives one reason without repeating its count', () => {
    const counts = { budget: 0, disk: 0, rate: 7 };
    expect(refusalNotice(counts)).toBe('Сегодня сервер не принял заявок с сайта: 7 (слишком частые отправки с одного адреса).');
    expect(refusalTileLine(counts)).toBe('Не принято сегодня: 7 (частота)');
    expect(refusalTileLine(counts, en)).toBe('Refused today: 7 (rate)');
  });

  it('counts each reason, and asks for disk space when the disk refused', () => {
    const counts = { budget: 990, disk: 2, rate: 20 };
    expect(refusalsToday(counts).total).toBe(1012);
    expect(refusalNotice(counts)).toBe(
      'Сегодня сервер не принял заявок с сайта: 1012 (990 — исчерпан суточный объём заявок; 2 — мало места на диске; 20 — слишком частые отправки с одного адреса). Освободите место на диске, чтобы заявки снова принимались.',
    );
    expect(refusalTileLine(counts)).toBe('Не принято сегодня: 1012 (лимит 990, диск 2, частота 20)');
  });
});
