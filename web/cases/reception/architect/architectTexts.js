// The fixed texts of the document constructor: the hint of each category
// and mode, the intro line and the reason the mode buttons stay locked.
export const ARCHITECT_SECTION_HINTS = Object.freeze({
  group: {
    plan: 'Опишите группу, цель и контекст — бот уточнит детали и предложит план с этапами и упражнениями.',
    report: 'Отчёт строится из карточки, заметок и сохранённого плана. Уточните, что включить в итоговый документ.',
  },
  consultation: {
    plan: 'План консультации / сопровождения: цели, формат встреч, методы. Можно без ИИ — вставьте текст в поле ниже.',
    report: 'Отчёт по сессии и кейсу. Учитываются протокол, экспертные заключения и сохранённый план.',
  },
  ipr: {
    plan: 'План ИПР: цели маршрута, шаги, сроки. Можно заполнить вручную в поле «План в карточке».',
    report: 'Отчёт о реализации ИПР: выполненные шаги, динамика, рекомендации.',
  },
  ipr_report: {
    plan: 'Отчёт о реализации ИПР: выполненные шаги, динамика, рекомендации.',
    report: 'Отчёт о реализации ИПР: выполненные шаги, динамика, рекомендации.',
  },
  safety: {
    plan: 'План профилактической программы организации. Можно вести карточку без ИИ — текст плана сохраняется локально.',
    report: 'Отчёт о реализации программы: охват, эффекты, корректировки.',
  },
});

export function sectionHint(category, mode) {
  return (Object.hasOwn(ARCHITECT_SECTION_HINTS, category) && ARCHITECT_SECTION_HINTS[category][mode]) || '';
}

export function introText({ panelIntro, bridgeMode }) {
  if (panelIntro) return panelIntro;
  if (bridgeMode === 'card_only') return 'План и отчёт по данным карточки и чату (без экспертиз).';
  return 'План и отчёт учитывают карточку, сохранённые экспертизы по личному делу и чат.';
}

export function lockedReason({ aiLockedReason, hideBranding }) {
  if (aiLockedReason) return aiLockedReason;
  return hideBranding
    ? 'Сначала сохраните паспорт плана — затем откроется генерация с ИИ.'
    : 'Сохраните черновик карточки — затем откроется конструктор документов.';
}

export function hasReplyContent(reply) {
  if (!reply) return false;
  const t = (v) => (typeof v === 'string' ? v.trim() : '');
  return t(reply.raw_text) !== '' || t(reply.reply) !== '' || (reply.segments != null && typeof reply.segments === 'object');
}
