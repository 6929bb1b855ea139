// The academy's fixed course: three modules of lectures, each closed by a
// checkpoint whose quiz tests the module named after "test-".
const lecture = (id, ru, en) => Object.freeze({ id, title: [ru, en], isHeader: false, isTest: false });
const header = (ru, en) => Object.freeze({ isHeader: true, title: [ru, en] });
const checkpoint = (n, ru, en) => Object.freeze({ id: `test-${n}`, title: [ru, en], isHeader: false, isTest: true });

export const courseOutline = Object.freeze([
  header('Модуль 1. ОСНОВЫ ПСИХОЛОГИИ ЗДОРОВЬЯ', 'Module 1. FOUNDATIONS OF HEALTH PSYCHOLOGY'),
  lecture(1, '1. Здоровье и болезнь в психологии', '1. Health and Illness in Psychology'),
  lecture(2, '2. Стресс и резистентность', '2. Stress and Resistance'),
  lecture(3, '3. Девиантность', '3. Deviance'),
  lecture(4, '4. Модели профилактики', '4. Prevention Models'),
  lecture(5, '5. Тенденции развития системы профилактики в современном мире', '5. Trends in Prevention System Development in the Modern World'),
  checkpoint(1, 'Тест к модулю 1', 'Checkpoint 1'),
  header('Модуль 2. МЕТОДЫ ИССЛЕДОВАНИЯ', 'Module 2. RESEARCH METHODS'),
  lecture(6, '6. Исследования в системе профилактики', '6. Research in the Prevention System'),
  lecture(7, '7. Неструктурированное интервью', '7. Unstructured Interview'),
  lecture(8, '8. Полуструктурированное интервью', '8. Semi-Structured Interview'),
  lecture(9, '9. Наблюдение', '9. Observation'),
  lecture(10, '10. Эксперимент', '10. Experiment'),
  lecture(11, '11. Социально-статистическое исследование', '11. Socio-Statistical Research'),
  lecture(12, '12. Социологические (популяционные) опросы', '12. Sociological (Population) Surveys'),
  lecture(13, '13. Психологическое тестирование', '13. Psychological Testing'),
  lecture(14, '14. Диагностические и профилактические мероприятия', '14. Diagnostic and Preventive Measures'),
  lecture(15, '15. Дизайн исследования и доказательная профилактика', '15. Research Design and Evidence-Based Prevention'),
  checkpoint(2, 'Тест к модулю 2', 'Checkpoint 2'),
  header('Модуль 3. РАЗРАБОТКА ПРОФИЛАКТИЧЕСКИХ ПРОГРАММ', 'Module 3. DEVELOPMENT OF PREVENTION PROGRAMS'),
  lecture(16, '16. Логика и структура профилактического проекта', '16. Logic and Structure of a Prevention Project'),
  lecture(17, '17. План мероприятий профилактической программы', '17. Prevention Program Action Plan'),
  lecture(18, '18. Оценка эффективности профилактики', '18. Prevention Efficiency Evaluation'),
  lecture(19, '19. Общая схема профилактической работы', '19. General Scheme of Prevention Work'),
  lecture(20, '20. Автоматизация психологической службы', '20. Automation of Psychological Service'),
  checkpoint(3, 'Тест к модулю 3', 'Checkpoint 3'),
]);

// The module a checkpoint id tests ("test-2" gives 2), or null for a lecture.
export function checkpointModule(id) {
  const m = /^test-(\d+)$/.exec(String(id ?? ''));
  return m ? Number(m[1]) : null;
}
