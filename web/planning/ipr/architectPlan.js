// The demonstration plan of an individual route: asked of the architect
// worker, and built into the page for when the worker gives none. Its texts
// are fixed demonstration texts; no AI service is asked. The worker never
// makes the plan fail: every failure of the request gives the built-in plan
// with a notice that names the cause.
import { hosts } from '../../common/hosts.js';
import { postJsonForText } from '../../common/remote.js';
import { errorText } from '../../common/invoke.js';

export const ARCHITECT_TIMEOUT_MS = 8000;
export const DETAIL_LIMIT = 240;

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

export function demoIprPlan(caseId, now = new Date()) {
  return {
    title: 'Индивидуальная программа профилактической работы',
    caseId,
    generatedAt: now.toLocaleDateString('ru-RU'),
    modelMode: 'mock',
    addressee: 'Специалист образовательной организации',
    contextSummary: [
      'В деле зафиксирован затяжной конфликт ученика со сверстниками и напряжение в общении со взрослыми.',
      'Реальные имена заменены устойчивыми псевдонимными маркерами; в плане нет персональных данных.',
      'Цель текущего этапа — снизить напряжение и договориться о едином плане действий взрослых.',
    ],
    goals: [
      'Снизить число конфликтных эпизодов в течение 2–4 недель.',
      'Согласовать единый план действий педагогов, семьи и специалиста.',
      'Наладить регулярное наблюдение с понятными критериями прогресса.',
    ],
    riskSignals: [
      { label: 'Эскалация конфликта', level: 'medium', description: 'Повторяющиеся ссоры на переменах, жалобы одноклассников.' },
      { label: 'Нагрузка на семью', level: 'medium', description: 'Родители сообщают об усталости и нехватке времени.' },
      { label: 'Критические угрозы', level: 'low', description: 'Признаков угрозы жизни и здоровью не выявлено.' },
    ],
    recommendations: [
      {
        title: 'Короткая стабилизационная встреча',
        rationale: 'Снять острое напряжение и услышать позицию ученика.',
        steps: ['Договориться о времени встречи', 'Провести беседу 20–30 минут', 'Зафиксировать договорённости'],
        owner: 'Психолог / социальный педагог',
        due: '1–3 рабочих дня',
      },
      {
        title: 'Синхронизация взрослых',
        rationale: 'Одинаковые правила и реакции взрослых снижают число конфликтов.',
        steps: ['Собрать классного руководителя и родителей', 'Согласовать правила и реакции', 'Назначить ответственного за связь'],
        owner: 'Классный руководитель + специалист',
        due: 'Первая неделя',
      },
      {
        title: 'План наблюдения и повторная оценка',
        rationale: 'Наблюдение показывает, работают ли принятые меры.',
        steps: ['Выбрать 2–3 наблюдаемых признака', 'Отмечать их ежедневно', 'Повторно оценить ситуацию'],
        owner: 'Специалист',
        due: '7–10 дней',
      },
    ],
    monitoringPlan: [
      'Раз в неделю — короткий статус от классного руководителя.',
      'Красные флаги (угрозы, самоповреждение, уходы из дома) отмечать отдельно и сразу.',
      'Через 30 дней — короткое заключение о динамике и решение о продолжении.',
    ],
    privacyNote: 'Документ сформирован локально в терминале. Реальные имена и чувствительные данные не передаются в облако.',
    disclaimer: 'Это демонстрационный план на тестовых данных; он не заменяет решения специалиста.',
  };
}

function serverDetail(text) {
  if (text === '') return '';
  const cut = text.length > DETAIL_LIMIT ? `${text.slice(0, DETAIL_LIMIT - 1)}…` : text;
  return `Server detail: ${cut}`;
}

// {document, source: "worker" | "local-fallback", notice (fallback only)}.
export async function requestArchitectPlan(
  caseId,
  { endpoint = hosts.architectUrl, timeoutMs = ARCHITECT_TIMEOUT_MS, anonymizedContext = '', fetchImpl, now = () => new Date() } = {},
) {
  const id = typeof caseId === 'string' ? caseId.trim() : '';
  if (id === '') throw new Error('requestArchitectPlan: caseId must be a non-empty string');
  const fallback = (notice) => ({ document: demoIprPlan(id, now()), source: 'local-fallback', notice });
  let reply;
  try {
    reply = await postJsonForText(
      endpoint,
      { case_id: id, client_mode: 'demo', anonymized_context: anonymizedContext ?? '' },
      { timeoutMs, fetchImpl, guard: ['anonymized_context'] },
    );
  } catch (err) {
    return fallback(`Worker unreachable (${errorText(err)}); used local demo plan.`);
  }
  if (!reply.ok) return fallback(`Worker responded with HTTP ${reply.status}; used local demo plan. ${serverDetail(reply.body)}`);
  let answer;
  try {
    answer = JSON.parse(reply.body);
  } catch (err) {
    return fallback(`Worker unreachable (${errorText(err)}); used local demo plan.`);
  }
  const doc = answer?.ipr_document;
  if (!isObject(doc) || !Object.hasOwn(doc, 'caseId')) return fallback('Worker response missing `ipr_document`; used local demo plan.');
  return { document: doc, source: 'worker' };
}

export const STAGE_TEXTS = Object.freeze({
  connecting: 'Подключение к Архитектору…',
  planning: 'Получение плана…',
  'awaiting-path': 'Выбор файла для сохранения…',
  packing: 'Сборка DOCX…',
  saving: 'Запись файла…',
});

export function sourceText(source) {
  return source === 'worker' ? 'Cloudflare Worker (demo)' : 'локальный fallback';
}

// The second line of the saved state.
export function savedSourceLine({ source, notice }) {
  const base = `Источник плана: ${sourceText(source)}`;
  return typeof notice === 'string' && notice !== '' ? `${base}. ${notice}` : base;
}
