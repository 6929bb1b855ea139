// What the case list and the new-case form show and do, apart from drawing:
// the heading texts, the marker preview of a participant row, the checks and
// the save road of a new case, and the texts of its outcome.
import { errorMentions } from '../../common/errorTexts.js';

function editionIsIntl() {
  const search = globalThis.window?.location?.search ?? '';
  return new URLSearchParams(search).get('edition') === 'intl';
}

// The list's heading and lead text. Unlike uiText, an address without an
// edition counts as Russian here.
export function caseListTexts(commercial) {
  const en = editionIsIntl();
  const heading = en ? 'Cases' : 'Кейсы';
  let lead;
  if (commercial) {
    lead = en
      ? "Multiple clients in one case — couples, families, groups, or corporate requests: combined synthesis and assessment. Conduct routine individual sessions under 'Consultations'."
      : 'Несколько клиентов в одном деле — пара, семья, группа, корпоративный запрос: общий синтез и экспертиза. Обычные индивидуальные визиты ведите в «Консультации».';
  } else {
    lead = en
      ? "Multiple participants in one case — classroom bullying, family & school, group prevention. Combined synthesis and links from Mirtavo. Conduct single-student sessions under 'Consultations'."
      : 'Несколько участников в одном разборе — буллинг в классе, семья и школа, профилактика с группой. Общий синтез и при необходимости ссылка из Mirtavo. Работу с одним учеником без совместного разбора ведите в «Консультации».';
  }
  return { heading, lead };
}

export const TITLE_REQUIRED = 'Укажите название дела — коротко, как вы его узнаете в работе.';
export const CONTENT_REQUIRED = 'Добавьте хотя бы одного участника или опишите контекст кейса.';
export const DB_LOCKED_TEXT = 'БД заблокирована. Разблокируйте мастер-паролем и повторите.';

// The check of a submission: a message, or null when it may be saved.
// The case list's row of a case just saved, as the back end's summary gives
// it, so that the list is updated in place instead of read again.
export function newCaseRow({ caseId, title, kind, participantCount, passport, now = new Date() }) {
  const stamp = String(Math.floor(now.getTime() / 1000));
  return {
    case_id: caseId,
    situation_title: String(title ?? '').trim(),
    situation_kind: String(kind ?? ''),
    participant_count: participantCount,
    y_level: String(passport?.y_level ?? ''),
    x_stage: String(passport?.x_stage ?? ''),
    created_at: stamp,
    updated_at: stamp,
    record_kind: 'situation',
  };
}

export function newCaseProblem({ title, participants, sanitizedText }) {
  if (String(title ?? '').trim() === '') return TITLE_REQUIRED;
  if ((participants ?? []).length === 0 && String(sanitizedText ?? '').trim() === '') return CONTENT_REQUIRED;
  return null;
}

export function saveFailureText(text) {
  const t = String(text ?? '');
  if (errorMentions(t, 'database_locked')) return DB_LOCKED_TEXT;
  return `Не удалось сохранить дело: ${t}`;
}

export function savedText({ title, caseId, preview, typeLabels }) {
  let out = `Кейс «${title}» сохранён локально. ID: ${caseId}`;
  if (preview?.hasMatches) {
    const labels = (preview.detectedTypes ?? []).map((t) => typeLabels?.[t] ?? t);
    out += ` · из заметок удалены персональные данные: ${labels.join(', ')}`;
  }
  return out;
}

// The first artifacts of a new situation.
export function newCasePatch({ title, kind, sanitizedText, links }) {
  const patch = {
    record_kind: 'situation',
    situation_title: String(title ?? '').trim(),
    situation_kind: kind,
    participant_links: links,
  };
  if (sanitizedText !== '') patch.situation_notes_append = sanitizedText;
  return patch;
}
