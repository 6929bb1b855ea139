// The expertise and case-summary screens' rules apart from drawing: the
// protocols offered, the focus, the expert request, the document list and
// names, the summary fields and how an applied AI report fills them.
import { uiText } from '../../common/edition.js';
import { joinContext } from '../../common/cases/aipanel/aiPanelLogic.js';
import { datedStem } from '../../common/cases/context/caseContext.js';
import { expertProtocolLabel, requestExpertProtocol } from '../../common/cases/context/expertResults.js';
import { localDate, localDateOf } from '../../common/localDate.js';

const COMMERCIAL_BUTTONS = {
  child_profile: ['Характеристика', 'Profile'],
  conclusion: ['Заключение', 'Conclusion'],
  fba: ['Анализ случая', 'Case analysis'],
  audit: ['Методический разбор', 'Methodological analysis'],
};

// The protocols of the expert panel, with their button labels and tooltips.
export function expertiseProtocols(commercial) {
  const ids = commercial ? ['child_profile', 'conclusion', 'fba', 'audit'] : ['child_profile', 'conclusion', 'fba', 'mdr'];
  return ids.map((id) => ({
    id,
    label: commercial ? uiText(...COMMERCIAL_BUTTONS[id]) : expertProtocolLabel(id),
    tooltip: expertProtocolLabel(id),
  }));
}

export const EXPERTISE_DOC_PROTOCOLS = Object.freeze(['child_profile', 'conclusion', 'fba', 'bip', 'mdr']);

export const EXPERTISE_FILE_WORDS = Object.freeze({
  child_profile: 'Harakteristika',
  conclusion: '025u',
  fba: 'FAP',
  bip: 'BIP',
  mdr: 'PPk',
  audit: 'Audit',
  program_audit: 'ProgramAudit',
});

const DOC_TITLES = {
  child_profile: ['Характеристика', 'Profile'],
  conclusion: ['Заключение', 'Conclusion'],
  fba: ['FBA', 'FBA'],
  bip: ['BIP', 'BIP'],
  mdr: ['ПМПК/ППк', 'PMPC/PPk'],
  audit: ['Аудит', 'Audit'],
};

export function expertiseDocTitle(id) {
  return uiText(...(DOC_TITLES[id] ?? ['Экспертиза', 'Expertise']));
}

function cleanWord(word, limit) {
  const cleaned = String(word ?? '')
    .replace(/[^A-Za-z0-9_-]+/g, '-')
    .slice(0, limit);
  return cleaned === '' ? 'document' : cleaned;
}

export function expertiseFileStem(word, savedAt, now = new Date()) {
  return `Expertise_${cleanWord(word, 32)}_${localDateOf(typeof savedAt === 'string' ? savedAt : null, now)}`;
}

// The proposed file name of a case document: the consultation-report name
// with the kind replaced by the stem.
export function caseDocFileName(stem, now = new Date()) {
  return `Architect_${stem}_${localDate(now)}.docx`;
}

function hasText(result) {
  return typeof result?.text === 'string' && result.text.trim() !== '';
}

// The expert documents of the whole case, in protocol order.
export function expertiseDocuments(artifacts) {
  const expert = artifacts?.expert ?? {};
  return EXPERTISE_DOC_PROTOCOLS.filter((id) => hasText(expert[id])).map((id) => ({
    protocol: id,
    title: expertiseDocTitle(id),
    stem: expertiseFileStem(EXPERTISE_FILE_WORDS[id], expert[id].saved_at),
    result: expert[id],
  }));
}

// The focus kept after a reload: a participant only while the case has
// several and that one is among them.
export function keptFocus(focus, participants) {
  if (!focus || (participants ?? []).length <= 1) return '';
  return participants.some((p) => p.alias_id === focus) ? focus : '';
}

export function focusLabel(focus, participants, markerFor) {
  if (!focus) return 'всё дело';
  const p = (participants ?? []).find((x) => x.alias_id === focus);
  return p ? markerFor(p.role, p.role_no) : focus;
}

export function expertDocumentContext(caseContext, label) {
  return `${caseContext ?? ''}\n\nФокус экспертизы: ${label}`;
}

export function savedCount(results, protocols) {
  return protocols.filter((p) => hasText(results?.[p.id])).length;
}

export function expertRequest({ comment, protocolId, documentContext, attachmentText, terminalUserId, lang, defaultPrompt }) {
  const typed = String(comment ?? '').trim();
  return {
    mode: 'expert',
    message: typed || defaultPrompt(protocolId),
    context: joinContext(documentContext, attachmentText),
    expertProtocol: requestExpertProtocol(protocolId),
    terminalUserId,
    lang,
  };
}

export const SYNTHESIS_MESSAGE =
  'Сопоставь профили участников, внешние сигналы и контекст дела. Дай психологу краткий синтез ситуации и 5–7 приоритетных шагов. Без подмены очной работы.';

export function synthesisRequest({ caseContext, terminalUserId, lang }) {
  return { mode: 'consultant', consultantSub: 'case', message: SYNTHESIS_MESSAGE, context: caseContext, terminalUserId, lang };
}

export function synthesisText(reply) {
  const raw = typeof reply?.raw_text === 'string' ? reply.raw_text.trim() : '';
  return raw !== '' ? raw : String(reply?.reply ?? '').trim();
}

// Whether a reply has something to download or keep.
export function replyHasContent(reply) {
  if (!reply) return false;
  return Boolean(reply.raw_text) || Boolean(reply.segments) || String(reply.reply ?? '') !== '';
}

export const SUMMARY_FIELDS = Object.freeze([
  {
    id: 'conclusions',
    title: ['Текущие выводы', 'Current conclusions'],
    key: 'conclusions',
    notesKey: 'conclusions_notes',
    placeholder: ['Выводы по делу…', 'Case conclusions...'],
    notesPlaceholder: ['Краткие заметки по выводам…', 'Brief notes on conclusions...'],
  },
  {
    id: 'dynamics',
    title: ['Динамика', 'Dynamics'],
    key: 'dynamics',
    notesKey: 'dynamics_notes',
    placeholder: ['Что изменилось с карточки / прошлых визитов…', 'Changes since the card / previous visits...'],
    notesPlaceholder: ['Заметки по динамике…', 'Dynamics notes...'],
  },
  {
    id: 'recommendations',
    title: ['Рекомендации', 'Recommendations'],
    key: 'recommendations',
    notesKey: 'recommendations_notes',
    placeholder: ['Рекомендации клиенту, семье, организации…', 'Recommendations for client, family, organization...'],
    notesPlaceholder: ['Заметки для рекомендаций…', 'Notes for recommendations...'],
  },
  {
    id: 'homework',
    title: ['Задания на дом / удержание', 'Homework / retention'],
    key: 'homework',
    notesKey: 'homework_notes',
    placeholder: ['Домашние задания, материалы для клиента…', 'Homework, materials for client...'],
    notesPlaceholder: ['Заметки по домашнему заданию…', 'Homework notes...'],
  },
]);

// The summary after an AI report is applied: the report text and its time,
// and every summary field the answer's segments fill.
export function summaryWithReport(summary, text, segments, now = new Date()) {
  const out = { ...summary, report_text: text, report_created_at: now.toISOString() };
  for (const f of SUMMARY_FIELDS) {
    const v = segments?.[f.key];
    if (typeof v === 'string' && v.trim() !== '') out[f.key] = v;
  }
  return out;
}

export function reportStem(summary) {
  return datedStem('Otchet', summary?.report_created_at || summary?.updated_at || undefined);
}

// The segments of a case document: the given ones, else the text as its
// conclusion.
export function caseDocSegments(text, segments) {
  if (segments && typeof segments === 'object' && Object.keys(segments).length > 0) return segments;
  return { conclusion: text };
}
