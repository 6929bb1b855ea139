import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { localDate } from '../../common/localDate.js';
import {
  caseDocFileName,
  caseDocSegments,
  expertRequest,
  expertiseDocuments,
  expertiseFileStem,
  expertiseProtocols,
  keptFocus,
  reportStem,
  summaryWithReport,
} from './expertiseLogic.js';

// A stored time stamp of a moment on the computer's own clock.
const stamp = (...parts) => new Date(...parts).toISOString();

beforeEach(() => {
  globalThis.window = { location: { search: '?edition=ru' } };
});
afterEach(() => {
  delete globalThis.window;
});

describe('protocols and documents', () => {
  it('offers the commercial or the school list', () => {
    expect(expertiseProtocols(true).map((p) => [p.id, p.label, p.tooltip])).toEqual([
      ['child_profile', 'Характеристика', 'Характеристика'],
      ['conclusion', 'Заключение', '025/у'],
      ['fba', 'Анализ случая', 'ФАП'],
      ['audit', 'Методический разбор', 'Аудит'],
    ]);
    expect(expertiseProtocols(false).map((p) => p.label)).toEqual(['Характеристика', '025/у', 'ФАП', 'ППк']);
  });

  it('lists the whole-case documents of the five protocols only', () => {
    const docs = expertiseDocuments({
      expert: {
        audit: { text: 'аудит' },
        bip: { text: 'план', saved_at: stamp(2024, 2, 5, 10, 0) },
        fba: { text: ' ' },
        child_profile: { text: 'характеристика', saved_at: stamp(2024, 0, 2, 0, 0) },
      },
      expert_by_participant: { a: { mdr: { text: 'ППк' } } },
    });
    expect(docs.map((d) => [d.protocol, d.stem, d.title])).toEqual([
      ['child_profile', 'Expertise_Harakteristika_2024-01-02', 'Характеристика'],
      ['bip', 'Expertise_BIP_2024-03-05', 'BIP'],
    ]);
  });

  it('names documents by stem and date', () => {
    expect(expertiseFileStem('FAP', stamp(2024, 2, 5, 12, 0))).toBe('Expertise_FAP_2024-03-05');
    expect(expertiseFileStem('Ф А П', stamp(2024, 2, 5, 12, 0))).toBe('Expertise_-_2024-03-05');
    // A time stored day first names that day; one that reads no single way keeps today; no ":" or "/" ever.
    const today = new Date(2026, 5, 1, 9, 0);
    expect(['05.03.2024 14:00', '5.3.2024, 14:00:00', '03/05/2024 14:00', '31.02.2024 14:00'].map((t) => expertiseFileStem('FAP/x:y', t, today))).toEqual([
      'Expertise_FAP-x-y_2024-03-05',
      'Expertise_FAP-x-y_2024-03-05',
      'Expertise_FAP-x-y_2026-06-01',
      'Expertise_FAP-x-y_2026-06-01',
    ]);
    expect(caseDocFileName('Expertise_FAP_2024-03-05', new Date(2025, 0, 31, 23, 0))).toBe('Architect_Expertise_FAP_2024-03-05_2025-01-31.docx');
    expect(caseDocSegments('текст', null)).toEqual({ conclusion: 'текст' });
    expect(caseDocSegments('текст', { passport: 'п' })).toEqual({ passport: 'п' });
  });
});

describe('focus and requests', () => {
  const two = [{ alias_id: 'a' }, { alias_id: 'b' }];
  it.each([
    ['a', two, 'a'],
    ['gone', two, ''],
    ['a', [{ alias_id: 'a' }], ''],
    ['', two, ''],
  ])('focus %j over %j stays %j', (focus, participants, kept) => {
    expect(keptFocus(focus, participants)).toBe(kept);
  });

  it('sends the default prompt without a comment, the comment alone otherwise', () => {
    const base = {
      protocolId: 'child_profile',
      documentContext: 'ctx',
      attachmentText: '',
      terminalUserId: 'u',
      lang: 'ru',
      defaultPrompt: (id) => `DEFAULT ${id}`,
    };
    expect(expertRequest({ ...base, comment: '  ' })).toMatchObject({
      mode: 'expert',
      message: 'DEFAULT child_profile',
      expertProtocol: 'audit',
      context: 'ctx',
    });
    expect(expertRequest({ ...base, protocolId: 'fba', comment: ' мой ' })).toMatchObject({ message: 'мой', expertProtocol: 'fba' });
  });
});

describe('summary report', () => {
  const now = new Date('2025-02-03T04:05:06.000Z');
  it('fills the summary fields the answer carries and keeps unsaved edits', () => {
    const edited = { format: 'consultation_case_summary_v1', conclusions: 'мои выводы', dynamics: '', recommendations: '' };
    expect(summaryWithReport(edited, 'ОТЧЁТ', { dynamics: 'лучше', homework: ' ', title: 'T' }, now)).toEqual({
      ...edited,
      dynamics: 'лучше',
      report_text: 'ОТЧЁТ',
      report_created_at: '2025-02-03T04:05:06.000Z',
    });
    expect(summaryWithReport(edited, 'ОТЧЁТ', undefined, now).conclusions).toBe('мои выводы');
  });

  it('dates the report stem by the report, the save or today', () => {
    expect(reportStem({ report_created_at: stamp(2024, 4, 6, 0, 0) })).toBe('Otchet_2024-05-06');
    expect(reportStem({ updated_at: stamp(2024, 6, 8, 0, 0) })).toBe('Otchet_2024-07-08');
    expect(reportStem({})).toBe(`Otchet_${localDate(new Date())}`);
  });
});
