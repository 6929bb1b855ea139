import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeCaseBackend } from '../../cases/testing/fakeCaseBackend.js';
import { IMPORT_BATCH_PEOPLE } from '../../common/cases/caseRecords.js';
import { runRegistryImport } from './registryImport.js';

let backend;
beforeEach(() => {
  backend = installFakeCaseBackend();
});
afterEach(() => backend.uninstall());

const ru = (text) => text;
const bytes = (lines) => new TextEncoder().encode(lines.join('\r\n'));
const B = IMPORT_BATCH_PEOPLE;
const classList = bytes(['ФИО;Класс;Дата рождения', ...Array.from({ length: B + 5 }, (_, i) => `Ученик ${i};5А;${i === 1 ? '31.02.2015' : ''}`)]);
const failedReload = async () => undefined;

describe('one import run', () => {
  it('after a stopped run whose reload failed, says how many were stored, and the retry stores the rest once', async () => {
    let sent = 0;
    backend.handle('db_insert_registry_subjects', ({ subjects }) => {
      sent += 1;
      if (sent === 2) return { created: 0, error: 'sqlite insert cases failed: disk I/O error' };
      for (const s of subjects) backend.seedCase(s.case_id, { artifacts: JSON.parse(s.case_artifacts_json) });
      return { created: subjects.length, error: null };
    });
    const stopped = await runRegistryImport({ bytes: classList, commercial: false, reload: failedReload, uiText: ru });
    expect(stopped).toMatchObject({
      type: 'importStopped',
      notice: `Импорт прерван ошибкой. Добавлено до ошибки: ${B}. Повторный импорт того же файла пропустит уже добавленных.`,
      error: 'sqlite insert cases failed: disk I/O error Список реестра не перечитан.',
      dateLines: ['Строка 3: «Ученик 1» — даты рождения «31.02.2015» нет в календаре, она сохранена так, как записана в файле.'],
    });
    const retry = await runRegistryImport({ bytes: classList, commercial: false, reload: failedReload, uiText: ru });
    expect(retry).toMatchObject({ type: 'importDone', notice: `Добавлено: 5, пропущено дубликатов: ${B}.`, reloadAfter: true });
    expect(backend.cases.size).toBe(B + 5);
  });

  it('says nobody was stored when the registry to compare with cannot be read', async () => {
    backend.fail('db_list_registry_subjects');
    expect(await runRegistryImport({ bytes: classList, commercial: false, reload: failedReload, uiText: ru })).toMatchObject({
      type: 'importStopped',
      notice: 'Импорт прерван ошибкой. Добавлено до ошибки: 0. Повторный импорт того же файла пропустит уже добавленных.',
      error: 'db_list_registry_subjects failed',
    });
    expect(backend.cases.size).toBe(0);
  });

  it('refuses a file it cannot read before any command', async () => {
    expect(await runRegistryImport({ bytes: bytes(['Фамилия', 'Иванов']), commercial: false, reload: failedReload, uiText: ru })).toMatchObject({
      type: 'failed',
      error: 'Не найдена колонка «ФИО». Первая строка должна содержать заголовки (ФИО, Телефон, Email…).',
    });
    expect(backend.calls).toHaveLength(0);
  });
});
