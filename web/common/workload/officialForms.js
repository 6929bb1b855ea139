// The catalogue of the official record-keeping forms. Every form is exported
// as a four-column table: the form's printed columns (sourceColumns) are
// merged into four cells by fourCol.pack. Only the seven workload journals
// are read by the screens today; the other descriptors are catalogue data.

const col = (source, field) => Object.freeze({ source, field });

function form(id, number, title, category, dataSource, sourceColumns, headers, pack, widths, notes) {
  return Object.freeze({
    id,
    number,
    title,
    category,
    sourceColumns: Object.freeze(sourceColumns),
    fourCol: Object.freeze({ headers: Object.freeze(headers), pack: Object.freeze(pack.map((p) => Object.freeze(p))), widths: Object.freeze(widths) }),
    dataSource: Object.freeze(dataSource),
    ...(notes ? { notes } : {}),
  });
}

const NONE = [[], [], [], []];
const cycleogramColumns = [col('День недели', 'weekday'), col('Время', 'time_slot'), col('Содержание работы', 'title')];

const FORMS = [
  form(
    'form_01_year_plan',
    '1',
    'План работы на учебный год',
    'period_plan',
    { kind: 'period_plan', period: 'year' },
    [
      col('Контингент', 'audience_contingent'),
      col('Вид деятельности', 'activity_label'),
      col('Предполагаемые формы и средства', 'forms_and_means'),
      col('Цели и задачи', 'goals'),
      col('Сроки', 'period'),
    ],
    ['Контингент / вид', 'Формы и средства', 'Цели и задачи', 'Сроки'],
    [[0, 1], [2], [3], [4]],
    [1.4, 2.2, 2.6, 1.2],
  ),
  form(
    'form_02_month_plan',
    '2',
    'Дифференцированный план на месяц',
    'period_plan',
    { kind: 'period_plan', period: 'month' },
    [
      col('Виды профессиональной деятельности', 'activity_label'),
      col('Срок проведения', 'period'),
      col('Участники (возрастная группа)', 'audience_note'),
      col('Формы и средства проф. деятельности', 'forms_and_means'),
      col('Ожидаемые результаты', 'expected_results'),
    ],
    ['Вид деятельности', 'Срок', 'Участники', 'Формы / результат'],
    [[0], [1], [2], [3, 4]],
    [1.6, 1.2, 1.6, 2],
  ),
  form(
    'form_02a_week_plan',
    '2А',
    'План работы на рабочую неделю',
    'period_plan',
    { kind: 'period_plan', period: 'week' },
    [col('Дата', 'work_date'), col('Планируемые мероприятия', 'title'), col('Время и место проведения', 'time_and_place'), col('Примечание', 'notes')],
    ['Дата', 'Мероприятия', 'Время и место', 'Примечание'],
    [[0], [1], [2], [3]],
    [1, 2.8, 1.6, 1],
  ),
  form(
    'form_03a_cycleogram_dou',
    '3А',
    'Циклограмма (дошкольное учреждение)',
    'cycleogram',
    { kind: 'cycleogram', preset: 'dou' },
    cycleogramColumns,
    ['День недели', 'Время', 'Содержание', 'Минуты'],
    [[0], [1], [2], []],
    [1.2, 1.2, 3.2, 0.8],
    'Четвёртая колонка — фактические минуты из work_entry.',
  ),
  form(
    'form_03b_cycleogram_school',
    '3Б',
    'Циклограмма (образовательное учреждение)',
    'cycleogram',
    { kind: 'cycleogram', preset: 'school' },
    cycleogramColumns,
    ['День недели', 'Время', 'Содержание', 'Минуты'],
    [[0], [1], [2], []],
    [1.2, 1.2, 3.2, 0.8],
  ),
  form(
    'journal_4a_diagnostic',
    '4А',
    'Журнал диагностики',
    'workload_journal',
    { kind: 'work_entries', activityKinds: ['assessment'] },
    [
      col('Дата, время', 'work_datetime'),
      col('Ф.И.О.', 'subject_name'),
      col('Возраст', 'age'),
      col('От кого поступил запрос', 'referrer'),
      col('Характер диагностики', 'diagnostic_kind'),
      col('Примечания / рекомендации', 'notes'),
    ],
    ['Дата и время', 'Обследуемый', 'Запрос и характер', 'Примечания'],
    [[0], [1, 2], [3, 4], [5]],
    [1.2, 1.6, 2.4, 1.2],
  ),
  form(
    'journal_4b_consultation',
    '4Б',
    'Журнал консультирования',
    'workload_journal',
    { kind: 'consultations' },
    [
      col('№ п/п', 'row_no'),
      col('Время проведения', 'work_datetime'),
      col('Консультируемые (код)', 'subject_code'),
      col('Повод обращения', 'reason'),
      col('Проблемы (выявленные)', 'problems'),
      col('Динамика изменений', 'dynamics'),
      col('Примечание', 'notes'),
    ],
    ['Время', 'Консультируемые', 'Повод и проблемы', 'Динамика / примечание'],
    [[1], [2], [3, 4], [5, 6]],
    [1, 1.6, 2.6, 1.2],
    'Первичная/повторная и анонимный код — поля consultation / work_entry.',
  ),
  form(
    'journal_4c_correction_individual',
    '4В',
    'Журнал инд. коррекционно-развивающей работы',
    'workload_journal',
    { kind: 'work_entries', activityKinds: ['individual_session'] },
    [col('Дата', 'work_date'), col('С кем проводится занятие', 'subject_name'), col('Тема занятия', 'title'), col('Примечание', 'notes')],
    ['Дата', 'С кем', 'Тема', 'Примечание'],
    [[0], [1], [2], [3]],
    [1, 1.8, 2.6, 1],
  ),
  form(
    'journal_4d_correction_group',
    '4Г',
    'Журнал групповой коррекционно-развивающей работы',
    'workload_journal',
    { kind: 'work_entries', activityKinds: ['group_session'] },
    [
      col('№ п/п', 'row_no'),
      col('Список участников', 'participants'),
      col('Дата проведения', 'work_date'),
      col('Тема и название занятия', 'title'),
      col('Примечание', 'notes'),
    ],
    ['Дата', 'Участники', 'Тема занятия', 'Примечание'],
    [[2], [1], [3], [4]],
    [1, 2.2, 2.4, 1],
  ),
  form(
    'journal_4e_enlightenment',
    '4Д',
    'Журнал просветительской работы',
    'workload_journal',
    { kind: 'work_entries', activityKinds: ['program_event'] },
    [
      col('Дата проведения', 'work_date'),
      col('Категория слушателей', 'audience_note'),
      col('Форма мероприятия', 'event_form'),
      col('Тема', 'title'),
      col('Примечание', 'notes'),
    ],
    ['Дата', 'Слушатели', 'Форма и тема', 'Примечание'],
    [[0], [1], [2, 3], [4]],
    [1, 1.6, 2.8, 1],
  ),
  form(
    'journal_4f_expert',
    '4Е',
    'Журнал экспертной работы',
    'workload_journal',
    { kind: 'work_entries', activityKinds: ['evaluation', 'referral'] },
    [col('Дата проведения', 'work_date'), col('Цель проведения, форма', 'title'), col('Примечание', 'notes')],
    ['Дата', 'Цель и форма', 'Примечание', ''],
    [[0], [1], [2], []],
    [1, 3.4, 2, 0.2],
  ),
  form(
    'journal_4g_org_method',
    '4Ж',
    'Журнал организационно-методической работы',
    'workload_journal',
    { kind: 'work_entries', activityKinds: ['methodology_work', 'admin_other'] },
    [col('Дата', 'work_date'), col('Содержание работы', 'title'), col('Примечание', 'notes')],
    ['Дата', 'Содержание', 'Примечание', ''],
    [[0], [1], [2], []],
    [1, 3.6, 2, 0.2],
  ),
  form(
    'form_05a_statistics',
    '5А',
    'Статистическая справка',
    'aggregate_report',
    { kind: 'aggregates', template: 'form_05a' },
    [],
    ['Показатель', 'Дети', 'Взрослые', 'Итого'],
    NONE,
    [2.4, 1.4, 1.4, 1.2],
    'Таблица счётчиков; возрастные корзины — отдельный блок PASSPORT.',
  ),
  form(
    'form_05_analytical_report',
    '5',
    'Аналитический отчёт за учебный год',
    'aggregate_report',
    { kind: 'aggregates', template: 'form_05' },
    [],
    ['Направление', 'Учащиеся', 'Педагоги / родители', 'Администрация'],
    NONE,
    [1.6, 1.6, 1.6, 1.6],
    'Сводная таблица п.5 + нарратив ИИ в JUSTIFICATION.',
  ),
  form(
    'form_06_conclusion',
    '6',
    'Заключение по психодиагностике',
    'case_artifact',
    { kind: 'case_artifact', artifactType: 'diagnostic_conclusion' },
    [],
    ['Задание / блок', 'Факты', 'Интерпретация', 'Рекомендации'],
    NONE,
    [1.4, 2, 2, 1],
    'Варианты 6А–Г — подтип шаблона; основной текст в PASSPORT.',
  ),
  form(
    'form_07_ipp_card',
    '7',
    'ИПП-карта ребёнка',
    'case_artifact',
    { kind: 'case_artifact', artifactType: 'ipp_card' },
    [],
    ['Сфера', 'Наблюдения', 'Динамика', 'Рекомендации'],
    NONE,
    [1.2, 2.4, 1.6, 1.2],
  ),
  form(
    'form_08_group_program',
    '8',
    'Программа работы с группой',
    'plan_card',
    { kind: 'plan_card', planType: 'group' },
    [],
    ['№ / тема', 'Цели и задачи', 'Формы работы', 'Часы / дата'],
    NONE,
    [1.4, 2.4, 2, 1.6],
  ),
  form(
    'form_09_individual_program',
    '9',
    'Программа инд. коррекционных занятий',
    'plan_card',
    { kind: 'plan_card', planType: 'ipr' },
    [],
    ['Этап', 'Действие', 'Срок', 'Результат'],
    NONE,
    [1, 2.8, 1.2, 1.4],
  ),
  form(
    'form_11_protocol',
    '11',
    'Протокол беседы / занятия / обследования',
    'case_artifact',
    { kind: 'case_artifact', artifactType: 'session_protocol' },
    [],
    ['Этап', 'Ход', 'Наблюдения', 'Примечания'],
    NONE,
    [1, 2.8, 2, 1.6],
  ),
  form(
    'form_12_consilium',
    '12',
    'Представление на школьный консилиум',
    'case_artifact',
    { kind: 'case_artifact', artifactType: 'consilium_brief' },
    [],
    ['Сфера', 'Факты', 'Оценка', 'Рекомендации'],
    NONE,
    [1.2, 2.4, 1.6, 1.2],
  ),
  form(
    'form_14_methods_registry',
    '14',
    'Реестр диагностических методик',
    'workload_journal',
    { kind: 'methods_catalog' },
    [col('Название методики', 'title'), col('Возраст', 'age_range'), col('Направленность', 'focus'), col('Автор, источник', 'source_ref')],
    ['Методика', 'Возраст', 'Направленность', 'Автор / источник'],
    [[0], [1], [2], [3]],
    [2, 1.2, 2, 1.2],
  ),
  form(
    'form_15_characteristic',
    '15',
    'Психолого-педагогическая характеристика',
    'case_artifact',
    { kind: 'case_artifact', artifactType: 'child_characteristic' },
    [],
    ['Блок', 'Наблюдения', 'Оценка', 'Рекомендации'],
    NONE,
    [1.2, 2.6, 1.6, 1],
  ),
  form(
    'form_16_parent_consent',
    '16',
    'Согласие родителей на обследование',
    'case_artifact',
    { kind: 'case_artifact', artifactType: 'parent_consent' },
    [],
    ['Сторона', 'ФИО / подпись', 'Дата', 'Примечание'],
    NONE,
    [1.6, 2.4, 1.2, 1.2],
    'В основном PASSPORT; таблица — для реквизитов подписей.',
  ),
];

export const OFFICIAL_FORMS = Object.freeze(Object.fromEntries(FORMS.map((f) => [f.id, f])));

export function officialForm(id) {
  return Object.hasOwn(OFFICIAL_FORMS, id) ? OFFICIAL_FORMS[id] : undefined;
}

// The activity kinds of a workload tab, or undefined (the tab "all", a form
// whose rows are not work entries, an unknown id).
export function formActivityKinds(tabId) {
  const source = officialForm(tabId)?.dataSource;
  if (source?.kind === 'work_entries') return [...source.activityKinds];
  if (source?.kind === 'consultations') return ['consultation', 'family_session'];
  return undefined;
}

// The four cells of a source row: each cell the row's values at its indices,
// trimmed, empty ones dropped, joined by "; ".
export function packFourColumns(row, pack) {
  return [0, 1, 2, 3].map((cell) =>
    (pack?.[cell] ?? [])
      .map((i) => String(row?.[i] ?? '').trim())
      .filter((v) => v !== '')
      .join('; '),
  );
}

// Rows as "[ROW]a|b|c|d[/ROW]" lines; a "|" inside a cell becomes "/".
export function toRowText(rows) {
  return rows.map((cells) => `[ROW]${cells.map((c) => String(c ?? '').replaceAll('|', '/')).join('|')}[/ROW]`).join('\n');
}

export function fourColumnTable(formId, rows) {
  const f = officialForm(formId);
  return { headers: [...f.fourCol.headers], body: toRowText(rows.map((row) => packFourColumns(row, f.fourCol.pack))) };
}
