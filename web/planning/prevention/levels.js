// The five prevention levels in their three tiers, and the kinds of
// prevention work of each level. The labels of the levels are English in
// both editions; the work kinds and target populations are Russian.

const level = (key, tier, label, audience, workTypes) => Object.freeze({ key, tier, label, audience, workTypes: Object.freeze(workTypes) });

export const INTERVENTION_LEVELS = Object.freeze([
  level('L1_universal', 'primary', 'Universal Prevention', 'Вся популяция или молодёжная субпопуляция, территориальный уровень', [
    'Законодательные меры, социальные нормы и общественные инициативы',
    'Информирование через СМИ, полиграфию, массовые мероприятия (праздники, конкурсы, игры, постановки)',
    'Интеграция в школьную программу: жизненные навыки, эмоциональный интеллект, безопасность в жизни и интернете',
    'Программы психологической грамотности для учащихся, родителей и педагогов',
  ]),
  level('L2_selective', 'primary', 'Selective Prevention', 'Группы риска с общим высоким уровнем стресса, без выраженных нарушений', [
    'Раннее выявление представителей групп риска',
    'Групповая работа: беседы, дискуссии, тренинги, групповые консультации (стресс, развод родителей, отношения, насилие)',
    'Сетевое воздействие: «равный — равному», родительские клубы, лидеры мнений',
    'Индивидуальная работа: психологическое консультирование и психотерапия',
    'Дистанционная психологическая поддержка (телефоны доверия, боты)',
  ]),
  level('L3_indicated', 'primary', 'Indicated Prevention', 'Представители групп риска со специфическими признаками поведенческих трудностей', [
    'Выявление: наблюдение, тесты, диагностические интервью',
    'Программы «равный — равному» по наркомании, насилию, ЗППП, ВИЧ, суициду',
    'Психологическое сопровождение: индивидуальное, групповое, семейное',
    'Педагогическое сопровождение: ИОП, занятость, досуг',
    'Социальное сопровождение случая и кейс-менеджмент: реадаптация, медицина, трудоустройство, правовая помощь',
  ]),
  level('L4_secondary', 'secondary', 'Secondary Prevention', 'Лица с диагнозом или выраженными нарушениями поведенческих, социальных или правовых норм', [
    'Экстренная психологическая помощь; обучение персонала алгоритму действий при ЧС',
    'Медицинская, наркологическая, психиатрическая и психотерапевтическая помощь',
    'Аутрич в местах концентрации труднодоступных групп риска',
    'Социальное и юридическое сопровождение задержанных подростков (НКО и правоохранительная система)',
  ]),
  level('L5_tertiary', 'tertiary', 'Tertiary Prevention', 'Лица после лечения или преодоления острой фазы кризиса', [
    'Физическая и психологическая реабилитация после выздоровления или острой стадии',
    'Социальная реадаптация; работа с семьёй и учебным коллективом',
    'Долгосрочная поддержка, группы самопомощи',
  ]),
]);

export const DEFAULT_LEVEL = 'L1_universal';

export const LEVEL_LABELS = Object.freeze(Object.fromEntries(INTERVENTION_LEVELS.map((l) => [l.key, l.label])));

// Every kind of work, flat: id "<level>_<position>", with its level and tier.
export const WORK_TYPE_CATALOG = Object.freeze(
  INTERVENTION_LEVELS.flatMap((l) => l.workTypes.map((label, i) => Object.freeze({ id: `${l.key}_${i}`, link: l.key, tier: l.tier, label }))),
);

const WORK_TYPE_LABELS = new Map(WORK_TYPE_CATALOG.map((w) => [w.id, w.label]));

export const isWorkTypeId = (id) => WORK_TYPE_LABELS.has(id);
export const workTypeLabel = (id) => WORK_TYPE_LABELS.get(id) ?? String(id ?? '');

// The label of a level key; any other text trimmed, a blank one as "—".
export function levelLabel(text) {
  if (Object.hasOwn(LEVEL_LABELS, text)) return LEVEL_LABELS[text];
  const t = String(text ?? '').trim();
  return t === '' ? '—' : t;
}
