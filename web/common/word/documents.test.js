import JSZip from 'jszip';
import { describe, expect, it, vi } from 'vitest';
import { aiDocumentSections, aiDocumentToBytes, aiDocumentTitle, demoIprToBytes, riskLevelText } from '../documents/aiDocument.js';
import { attachmentStatusText, isDocumentFileName, uploadStatusText } from '../ai/documentFiles.js';
import { bytesToBase64 } from '../base64.js';
import { architectFileName, demoIprFileName, parseRowMarkers } from './documentRules.js';
import { exportAiReply, replyDocumentInput, saveWordDocument, WARM_UP_GAP_MS, WARM_UP_PASSES, WARM_UP_START_MS, warmWordExport } from './wordExport.js';

async function documentXml(bytes) {
  const zip = await JSZip.loadAsync(bytes);
  return zip.file('word/document.xml').async('string');
}

function paragraphTexts(xml) {
  return [...xml.matchAll(/<w:p>([\s\S]*?)<\/w:p>/g)].map((m) => [...m[1].matchAll(/<w:t[^>]*>([^<]*)<\/w:t>/g)].map((t) => t[1]).join(''));
}

describe('row markers', () => {
  it.each([
    ['markers in any case with blanks around cells', '[row] a | b [/ROW]', [['a', 'b']]],
    ['a row across lines', 'x [ROW]Этап 1|\n10 мин\n|Цель[/ROW] y', [['Этап 1', '10 мин', 'Цель']]],
    ['an empty interior cell keeps the later cells in their columns', '[ROW]a||c[/ROW]', [['a', '', 'c']]],
    ['only the edge cells of leading and trailing bars are dropped', '[ROW]| a |  | c |[/ROW]', [['a', '', 'c']]],
    ['an empty first column after a leading bar stays', '[ROW]|| b | c[/ROW]', [['', 'b', 'c']]],
    ['a row of separators is dropped', '[ROW] | | [/ROW][ROW]b[/ROW]', [['b']]],
    ['a second opening marker stays in the first cell', '[ROW]a [ROW] b|c[/ROW]', [['a [ROW] b', 'c']]],
    ['rows may differ in length', '[ROW]1|2|3[/ROW]\n[ROW]4[/ROW]', [['1', '2', '3'], ['4']]],
    ['text without markers', 'Просто текст | с чертой', []],
    ['an unclosed marker', '[ROW]a|b', []],
    ['nothing', undefined, []],
  ])('%s', (_, text, rows) => {
    expect(parseRowMarkers(text)).toEqual(rows);
  });
});

describe('default file names', () => {
  const day = new Date(2025, 0, 31, 12, 0);
  it.each([
    ['group_plan', 'Architect_group_plan_2025-01-31.docx'],
    ['План занятия', 'Architect_-_2025-01-31.docx'],
    ['', 'Architect_document_2025-01-31.docx'],
    [undefined, 'Architect_document_2025-01-31.docx'],
    ['a'.repeat(40), `Architect_${'a'.repeat(32)}_2025-01-31.docx`],
    ['case report/../x', 'Architect_case-report-x_2025-01-31.docx'],
  ])('architect name of %j', (kind, name) => {
    expect(architectFileName(kind, day)).toBe(name);
  });

  it('takes the local date: half past midnight is already the new day', () => {
    expect(architectFileName('case_report', new Date(2025, 1, 1, 0, 30))).toBe('Architect_case_report_2025-02-01.docx');
  });

  it.each([
    ['case-42', 'IPR_case-42_demo.docx'],
    ['Дело 7', 'IPR_-7_demo.docx'],
    ['', 'IPR_case_demo.docx'],
    ['x'.repeat(60), `IPR_${'x'.repeat(48)}_demo.docx`],
  ])('demo IPR name of %j', (caseId, name) => {
    expect(demoIprFileName(caseId)).toBe(name);
  });
});

describe('base64', () => {
  it.each([0, 1, 2, 3, 32767, 32768, 32769, 1024 * 1024 + 7])('%i bytes encode as one pass would', (n) => {
    const bytes = new Uint8Array(n);
    for (let i = 0; i < n; i += 1) bytes[i] = (i * 131 + 7) & 0xff;
    expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString('base64'));
  });
});

describe('AI document layout', () => {
  const rows = '[ROW]Этап|Время[/ROW]';
  it.each([
    ['title alone', { title: 'Фолбэк', segments: { title: 'Свой' } }, []],
    [
      'every section in order',
      { segments: { conclusion: 'З', data_stream_body: rows, justification: 'О', passport: 'П' }, rawFallback: 'raw' },
      [
        { heading: 'Паспорт', body: 'П' },
        { heading: 'Обоснование', body: 'О' },
        { heading: 'План мероприятий', rows: [['Этап', 'Время']] },
        { heading: 'Заключение', body: 'З' },
      ],
    ],
    ['a blank passport counts as present; no raw text then', { segments: { passport: '   ' }, rawFallback: 'raw' }, [{ heading: 'Паспорт', body: '   ' }]],
    [
      'table text without markers gives the raw fallback',
      { segments: { data_stream_body: 'без маркеров' }, rawFallback: 'Сырой ответ' },
      [{ body: 'Сырой ответ' }],
    ],
    ['the raw fallback is cut to 12000 code units', { segments: {}, rawFallback: 'я'.repeat(12005) }, [{ body: 'я'.repeat(12000) }]],
    ['no segments at all', { title: 'T' }, []],
  ])('%s', (_, input, sections) => {
    expect(aiDocumentSections(input)).toEqual(sections);
  });

  it('titles the document by its segments, else the input', () => {
    expect(aiDocumentTitle({ title: 'A', segments: { title: 'B' } })).toBe('B');
    expect(aiDocumentTitle({ title: 'A', segments: { title: '' } })).toBe('A');
  });

  it('writes a .docx with the title, headings, table cells and line breaks', async () => {
    const bytes = await aiDocumentToBytes({
      title: 'План',
      segments: { passport: 'Строка 1\nСтрока 2', data_stream_body: '[ROW]Этап 1|Разминка[/ROW][ROW]Этап 2|Игра|5 мин[/ROW]' },
    });
    expect([...bytes.slice(0, 4)]).toEqual([0x50, 0x4b, 0x03, 0x04]);
    const xml = await documentXml(bytes);
    expect(paragraphTexts(xml).slice(0, 3)).toEqual(['План', 'Паспорт', 'Строка 1Строка 2']);
    expect(xml).toContain('<w:pStyle w:val="Title"/><w:jc w:val="center"/>');
    expect(xml).toMatch(/<w:br\/><w:t xml:space="preserve">Строка 2<\/w:t>/);
    expect(xml).toContain('<w:tblW w:type="pct" w:w="5000"/>');
    expect(xml.match(/<w:tr>/g)).toHaveLength(2);
    expect(xml.match(/<w:gridCol /g)).toHaveLength(3);
    const zip = await JSZip.loadAsync(bytes);
    expect(await zip.file('docProps/core.xml').async('string')).toMatch(
      /<dc:creator>Kovrel Terminal<\/dc:creator>[\s\S]*<dc:title>План<\/dc:title>|<dc:title>План<\/dc:title>[\s\S]*<dc:creator>Kovrel Terminal<\/dc:creator>/,
    );
  });

  it('prints a text line that reads like a page field as plain text', async () => {
    const xml = await documentXml(await aiDocumentToBytes({ title: 'T', segments: { conclusion: 'CURRENT' } }));
    expect(xml).not.toContain('w:fldChar');
    expect(paragraphTexts(xml)).toContain('CURRENT');
  });
});

describe('demo IPR document', () => {
  it.each([
    ['high', 'Высокий'],
    ['medium', 'Средний'],
    ['low', 'Низкий'],
    [undefined, 'Низкий'],
  ])('level %s reads %s', (level, text) => {
    expect(riskLevelText(level)).toBe(text);
  });

  it('lays out the fields, the risk table with its repeated header and the numbered recommendations', async () => {
    const xml = await documentXml(
      await demoIprToBytes({
        title: 'Демо ИПР',
        caseId: 'case-1',
        generatedAt: '05.03.2025',
        contextSummary: ['Контекст'],
        goals: ['Цель'],
        riskSignals: [{ label: 'Пропуски', level: 'high', description: 'Часто' }],
        recommendations: [{ title: 'Встреча', rationale: 'Зачем', owner: 'Психолог', due: 'Март', steps: ['Шаг'] }],
        monitoringPlan: ['Раз в месяц'],
        privacyNote: 'Без ФИО',
        disclaimer: 'Черновик',
      }),
    );
    const texts = paragraphTexts(xml);
    expect(texts.slice(0, 4)).toEqual(['Демо ИПР', 'Кейс: case-1', 'Дата формирования: 05.03.2025', 'Режим: demo / mock, без обращения к ИИ API']);
    expect(texts).toEqual(
      expect.arrayContaining(['Сигнал', 'Уровень', 'Описание', 'Пропуски', 'Высокий', '1. Встреча', 'Ответственный: Психолог', 'Срок: Март']),
    );
    expect(xml).toContain('<w:tblHeader/>');
    expect(xml.match(/w:fill="EFF6FF"/g)).toHaveLength(3);
    expect(xml).toMatch(/<w:top w:val="single" w:color="CBD5E1" w:sz="1"\/>/);
    expect(texts.indexOf('6. Приватность и ограничения')).toBeGreaterThan(texts.indexOf('5. Мониторинг динамики'));
  });
});

describe('Word export flow', () => {
  function fakeNative(path, { fail } = {}) {
    const log = [];
    return {
      log,
      saveDialog: async (options) => {
        log.push(['dialog', options]);
        return path;
      },
      invoke: async (cmd, args) => {
        log.push([cmd, args]);
        if (fail) throw new Error(fail);
        return null;
      },
    };
  }

  it('builds, asks for a path with the Word filter and writes the bytes in base64', async () => {
    const native = fakeNative('/home/u/Документ.docx');
    const result = await saveWordDocument({ build: async () => new Uint8Array([80, 75, 3, 4]), defaultPath: 'A.docx' }, native);
    expect(result).toEqual({ saved: true, path: '/home/u/Документ.docx' });
    expect(native.log).toEqual([
      ['dialog', { defaultPath: 'A.docx', filters: [{ name: 'Word document', extensions: ['docx'] }] }],
      ['save_docx', { targetPath: '/home/u/Документ.docx', base64Data: 'UEsDBA==' }],
    ]);
  });

  it('writes nothing when the dialog is cancelled', async () => {
    const native = fakeNative(null);
    expect(await saveWordDocument({ build: async () => new Uint8Array([1]), defaultPath: 'A.docx' }, native)).toEqual({ saved: false });
    expect(native.log.map((e) => e[0])).toEqual(['dialog']);
  });

  it('opens no dialog when building fails, and passes the back end text of a failed write', async () => {
    const native = fakeNative('/x.docx', { fail: 'payload is not a valid DOCX (ZIP signature missing)' });
    await expect(saveWordDocument({ build: async () => Promise.reject(new Error('pack failed')) }, native)).rejects.toThrow('pack failed');
    expect(native.log).toEqual([]);
    await expect(saveWordDocument({ build: async () => new Uint8Array([1]) }, native)).rejects.toThrow('payload is not a valid DOCX (ZIP signature missing)');
  });

  it.each([
    ['segments with a title', { segments: { title: 'С' }, raw_text: 'r', reply: 'p' }, { title: 'С', segments: { title: 'С' }, rawFallback: 'r' }],
    ['no segments, the reply as fallback', { raw_text: '', reply: 'ответ' }, { title: 'Документ ИИ', segments: {}, rawFallback: 'ответ' }],
    ['nothing usable', {}, { title: 'Документ ИИ', segments: {}, rawFallback: '' }],
  ])('reply input: %s', (_, reply, input) => {
    expect(replyDocumentInput(reply, 'Документ ИИ')).toEqual(input);
  });

  it('proposes the architect name of the kind for a reply', async () => {
    const native = fakeNative(null);
    await exportAiReply({ reply: 'x' }, { fallbackTitle: 'T', kind: 'group_plan' }, native);
    expect(native.log[0][1].defaultPath).toMatch(/^Architect_group_plan_\d{4}-\d{2}-\d{2}\.docx$/);
  });
});

describe('document files', () => {
  it.each([
    ['plan.docx', true],
    ['ПЛАН.DOCX', true],
    ['scan.Pdf', true],
    ['old.doc', false],
    ['notes.txt', false],
    ['docx', false],
  ])('%s is taken: %s', (name, ok) => {
    expect(isDocumentFileName(name)).toBe(ok);
  });

  it('reports what was read', () => {
    expect(uploadStatusText('абв')).toBe('Текст прочитан на этом компьютере: 3 симв.');
    expect(attachmentStatusText('План.docx', 'ab')).toBe('«План.docx» — 2 chars., read on this computer');
  });
});

describe('warming the document library', () => {
  it('waits on timers, first for the first screen, then between documents and for the commands under way, once a page life', async () => {
    const waits = [];
    const wait = async (ms) => {
      waits.push(ms);
    };
    let quiets = 0;
    const quiet = async () => {
      quiets += 1;
    };
    const first = warmWordExport(wait, quiet);
    expect(warmWordExport(wait, quiet)).toBe(first);
    await expect(first).resolves.toBeUndefined();
    expect(waits).toEqual([WARM_UP_START_MS, ...Array(WARM_UP_PASSES).fill(WARM_UP_GAP_MS)]);
    expect(quiets).toBe(WARM_UP_PASSES); // each document waits for the commands under way
  });
});

describe('warming the document library during the unlock', () => {
  it('packs documents one after another while the unlock is under way, the rest as after the workspace opened', async () => {
    vi.resetModules();
    const { warmWordExport: warmAgain, WARM_UP_GAP_MS: gap, WARM_UP_PASSES: passes, WARM_UP_START_MS: start } = await import('./wordExport.js');
    const waits = [];
    let answer;
    const unlocking = new Promise((resolve) => (answer = resolve));
    let quiets = 0;
    // The unlock is answered while the third document is packed.
    const wait = async (ms) => {
      waits.push(ms);
      if (waits.filter((w) => w === 0).length === 2) answer();
      await Promise.resolve();
    };
    await warmAgain(
      wait,
      async () => {
        quiets += 1;
      },
      unlocking,
    );
    const during = waits.indexOf(start);
    expect(during).toBeGreaterThan(0);
    expect(waits.slice(0, during).every((w) => w === 0)).toBe(true);
    expect(waits.slice(during)).toEqual([start, ...Array(passes - during).fill(gap)]);
    expect(quiets).toBe(passes - during); // only those after the unlock wait for commands
  });
});
